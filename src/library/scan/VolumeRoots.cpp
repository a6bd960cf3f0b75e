// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/scan/VolumeRoots.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// How the scan treats a mounted file system, by type. Types not in the table are real
// file systems: offered and entered.
struct FileSystemRule {
  std::string_view type;
  // False puts the type's mount points into pseudoMountPoints(), the list of places the walk stays
  // out of.
  bool entered;
  // False keeps the mount out of volumeRoots(), but home or music may still lie on such a mount
  // and be listed.
  bool offered;
};

// The flags are independent: the last three rows are entered but not offered, the others neither.
// Matching is by the exact type string, so a FUSE helper needs its full "fuse." name here; a bare
// prefix would match nothing.
constexpr std::array kFileSystemRules = {
    FileSystemRule{"proc", false, false},        FileSystemRule{"sysfs", false, false},
    FileSystemRule{"devtmpfs", false, false},    FileSystemRule{"devpts", false, false},
    FileSystemRule{"cgroup", false, false},      FileSystemRule{"cgroup2", false, false},
    FileSystemRule{"securityfs", false, false},  FileSystemRule{"debugfs", false, false},
    FileSystemRule{"tracefs", false, false},     FileSystemRule{"configfs", false, false},
    FileSystemRule{"fusectl", false, false},     FileSystemRule{"pstore", false, false},
    FileSystemRule{"bpf", false, false},         FileSystemRule{"mqueue", false, false},
    FileSystemRule{"hugetlbfs", false, false},   FileSystemRule{"binfmt_misc", false, false},
    FileSystemRule{"autofs", false, false},      FileSystemRule{"efivarfs", false, false},
    FileSystemRule{"rpc_pipefs", false, false},  FileSystemRule{"nsfs", false, false},
    FileSystemRule{"selinuxfs", false, false},   FileSystemRule{"fuse.portal", false, false},
    FileSystemRule{"fuse.gvfsd-fuse", false, false},
    FileSystemRule{"tmpfs", true, false},        FileSystemRule{"ramfs", true, false},
    FileSystemRule{"squashfs", true, false},
};

// File systems whose files lie on another machine; "fuse." types by their helper.
constexpr std::array<std::string_view, 14> kNetworkFileSystems = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "glusterfs", "davfs", "fuse.sshfs",
    "fuse.rclone", "fuse.davfs2", "fuse.glusterfs"};

// The pointer leads into the static table, so it stays valid. Null means the type is unlisted,
// which both callers read as yes.
const FileSystemRule* ruleFor(std::string_view type) {
  for (const FileSystemRule& rule : kFileSystemRules)
    if (rule.type == type) return &rule;
  return nullptr;
}

// Mount tables escape blanks, tabs, newlines and backslashes as three octal digits.
std::string decodeOctalEscapes(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The bound makes sure three characters follow the backslash. A shorter tail, or one with a
    // digit outside 0 to 7, falls through and is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        // Each digit supplies three bits: "\040" gives 0, 4 << 3 and 0, which is 32, a blank.
        out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0'));
        // Skips the digits; the loop's own step passes the backslash.
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The size test keeps "/" from becoming an empty string, while "/mnt/" becomes "/mnt".
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Reads to the end of the stream instead of asking for a size, since files under /proc report a
// length of 0. A file that does not open yields an empty string, which parseMountTable() turns
// into an empty list.
std::string readWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<MountEntry> parseMountTable(std::string_view text) {
  std::vector<MountEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then moves past the end and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    std::istringstream line{std::string(text.substr(start, end - start))};
    std::string source, mountPoint, type;
    // The line is split at blanks before the escapes are decoded. Decoding first would let a mount
    // point such as "/mnt/My\040Disk" break into two fields and shift the type. Fields after the
    // third are ignored, and an entry whose mount point is not an absolute path is dropped.
    if (line >> source >> mountPoint >> type && !mountPoint.empty() && mountPoint[0] == '/')
      entries.push_back({decodeOctalEscapes(source), decodeOctalEscapes(mountPoint), type});
    start = end + 1;
  }
  return entries;
}

bool isEnterableFileSystem(std::string_view type) {
  const FileSystemRule* rule = ruleFor(type);
  return rule == nullptr || rule->entered;
}

bool isOfferedFileSystem(std::string_view type) {
  const FileSystemRule* rule = ruleFor(type);
  return rule == nullptr || rule->offered;
}

std::vector<std::string> volumeRoots(const std::vector<MountEntry>& mounts, const std::string& home,
                                     const std::string& music, bool (*isFolder)(const std::string&)) {
  std::vector<std::string> roots;
  for (const MountEntry& mount : mounts)
    if (isOfferedFileSystem(mount.type) && isFolder(mount.mountPoint))
      roots.push_back(withoutTrailingSlash(mount.mountPoint));
  for (const std::string& folder : {home, music})
    if (!folder.empty() && isFolder(folder)) roots.push_back(withoutTrailingSlash(folder));
  // unique() drops only neighbouring duplicates, so the sort must come first. A home folder that
  // is itself a mount point is thus listed once.
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

bool isNetworkFileSystem(std::string_view type) {
  return std::find(kNetworkFileSystems.begin(), kNetworkFileSystems.end(), type) != kNetworkFileSystems.end();
}

std::string decodeLabelName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The cast to unsigned char is needed because isxdigit() is undefined for negative values,
    // which bytes of UTF-8 names can be where char is signed.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      // Both digits were checked above, so stoi() cannot throw here: "\x20" passes "20" and gives
      // 32, a blank.
      out += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
      i += 3;
      continue;
    }
    out += name[i];
  }
  return out;
}

// Takes the paths from volumeRoots() and searches the mount table again for each, because the
// sorted path list no longer tells which mount a path came from. A home or music folder that
// matches no offered mount keeps its empty label.
std::vector<VolumeRoot> labelledVolumeRoots(const std::vector<MountEntry>& mounts, const std::string& home,
                                            const std::string& music, bool (*isFolder)(const std::string&),
                                            std::string (*labelOf)(const std::string& device)) {
  std::vector<VolumeRoot> roots;
  for (const std::string& path : volumeRoots(mounts, home, music, isFolder)) {
    VolumeRoot root{path, ""};
    for (const MountEntry& mount : mounts) {  // the first mount of that point names it
      // The mount point is trimmed as volumeRoots() trimmed it, or the two would not compare
      // equal. Types that are not offered are passed over, so where an autofs entry and an nfs
      // entry share a point, the nfs one supplies the label.
      if (withoutTrailingSlash(mount.mountPoint) != path || !isOfferedFileSystem(mount.type)) continue;
      if (isNetworkFileSystem(mount.type)) root.label = mount.source;
      else if (labelOf && mount.source.rfind("/dev/", 0) == 0) root.label = labelOf(mount.source);
      // Stops at the first match even when it gave no label, so a later mount on the same point
      // does not change the result.
      break;
    }
    roots.push_back(std::move(root));
  }
  return roots;
}

// Looks the label up backwards: the directory holds links named by label, so each link is resolved
// until one leads to the same device node.
std::string systemDeviceLabel(const std::string& device) {
  constexpr const char* kLabels = "/dev/disk/by-label";
  char resolved[PATH_MAX];
  // The device may itself be a link, so it is resolved before comparing. One that does not resolve
  // has no label.
  if (!::realpath(device.c_str(), resolved)) return std::string();
  const std::string target(resolved);
  DIR* folder = ::opendir(kLabels);
  if (!folder) return std::string();
  std::string label;
  while (const dirent* entry = ::readdir(folder)) {
    // Passes over "." and "..", along with other names that begin with a dot.
    if (entry->d_name[0] == '.') continue;
    char linked[PATH_MAX];
    const std::string link = std::string(kLabels) + "/" + entry->d_name;
    if (::realpath(link.c_str(), linked) && target == linked) {
      label = decodeLabelName(entry->d_name);
      // Leaves the loop instead of returning, so that the directory is closed below.
      break;
    }
  }
  ::closedir(folder);
  return label;
}

std::vector<VolumeRoot> systemVolumes(const std::string& home, const std::string& music) {
  return labelledVolumeRoots(parseMountTable(readWholeFile("/proc/self/mounts")), home, music, &isExistingFolder,
                             &systemDeviceLabel);
}

// The points are trimmed because LibraryScanner expects its excluded mounts without a trailing
// slash.
std::vector<std::string> pseudoMountPoints(const std::vector<MountEntry>& mounts) {
  std::vector<std::string> points;
  for (const MountEntry& mount : mounts)
    if (!isEnterableFileSystem(mount.type)) points.push_back(withoutTrailingSlash(mount.mountPoint));
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// stat() follows links, so a link to a folder counts as one; a path that cannot be examined counts
// as no folder.
bool isExistingFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> systemVolumeRoots(const std::string& home, const std::string& music) {
  return volumeRoots(parseMountTable(readWholeFile("/proc/self/mounts")), home, music, &isExistingFolder);
}

// The table is read anew on each call, so the result reflects the mounts at that moment and not
// later changes.
std::vector<std::string> systemPseudoMounts() {
  return pseudoMountPoints(parseMountTable(readWholeFile("/proc/self/mounts")));
}
