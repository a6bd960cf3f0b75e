// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The volume roots the scan dialog offers, and the mount points the walk never enters.
//
// A volume root is the mount point of a real file system (a disk, a partition, a network
// share, a removable medium), or the user's home or music folder. Pseudo file systems
// (proc, sysfs, devtmpfs, cgroup, ...) are neither offered nor entered; memory-backed ones
// (tmpfs, ramfs) and read-only images (squashfs) are entered when a walk reaches them but
// not offered, as a RAM disk is not.
//
// Pure functions over the text of a mount table (/proc/self/mounts format), plus
// systemVolumeRoots(), systemVolumes(), systemDeviceLabel() and systemPseudoMounts(),
// which read the running system's table and /dev/disk/by-label.
// Any thread.

#include <string>
#include <string_view>
#include <vector>

struct MountEntry {
  std::string source;      // device or share ("/dev/sda1", "server:/music", "proc")
  std::string mountPoint;  // octal escapes (\040 for a blank) decoded
  std::string type;        // file system type ("ext4", "proc", ...)
};

// The lines of a mount table; malformed lines are left out.
std::vector<MountEntry> parseMountTable(std::string_view text);

// Whether the walk may enter a mounted file system of this type.
bool isEnterableFileSystem(std::string_view type);
// Whether a mounted file system of this type is offered as a volume root.
bool isOfferedFileSystem(std::string_view type);

// The offered roots: the mount points of offered file systems for which isFolder is true,
// plus home and music when they are not empty and isFolder is true for them; sorted by
// byte value, each once, without a trailing '/' (except the root "/").
std::vector<std::string> volumeRoots(const std::vector<MountEntry>& mounts, const std::string& home,
                                     const std::string& music, bool (*isFolder)(const std::string&));

// The mount points of file systems the walk must not enter.
std::vector<std::string> pseudoMountPoints(const std::vector<MountEntry>& mounts);

// The same for the running system (/proc/self/mounts; an unreadable table gives only home
// and music).
std::vector<std::string> systemVolumeRoots(const std::string& home, const std::string& music);
std::vector<std::string> systemPseudoMounts();

// A root as the scan dialog lists it: its path and what names it beside the path.
struct VolumeRoot {
  std::string path;   // as volumeRoots() gives it
  std::string label;  // a disk's label, a network share's source; "" for none
};

// Whether a mounted file system of this type lies on another machine (NFS, SMB/CIFS,
// SSHFS, WebDAV, ...): it is offered with its share as label.
bool isNetworkFileSystem(std::string_view type);

// A label's name in /dev/disk/by-label, decoded: udev writes a blank as "\x20" and other
// bytes it escapes the same way.
std::string decodeLabelName(std::string_view name);

// The roots of volumeRoots() with their labels: a network share is labelled with its
// source; a device with the label that `labelOf` gives for it ("" for none); home, music
// and the rest with "". Same order as volumeRoots(). labelOf may be null.
std::vector<VolumeRoot> labelledVolumeRoots(const std::vector<MountEntry>& mounts, const std::string& home,
                                            const std::string& music, bool (*isFolder)(const std::string&),
                                            std::string (*labelOf)(const std::string& device));

// The label of a device of the running system (/dev/disk/by-label, symbolic links
// resolved on both sides); "" when it has none.
std::string systemDeviceLabel(const std::string& device);
// labelledVolumeRoots() of the running system.
std::vector<VolumeRoot> systemVolumes(const std::string& home, const std::string& music);

// Whether path names an existing folder (symbolic links followed).
bool isExistingFolder(const std::string& path);
