// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Replacing a set of files in one folder so that a crash or a full disk never leaves a
// file half written: each new file is written to name + kTempSuffix in the same folder and
// flushed to disk (stage); only when every file is staged are they renamed over the old
// ones in staging order and the folder flushed (publish). Optionally the files being
// replaced are first kept in a backup folder by hard links (no copy, and the old name
// never goes missing). A set destroyed without publish removes its staged files.
// Owned by its caller for one write; not shared between threads (stageTogether starts
// threads of its own and joins them before it returns).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileStatus.h"

class AtomicFileSet {
 public:
  static constexpr std::string_view kTempSuffix = ".new";

  explicit AtomicFileSet(std::string folder);
  ~AtomicFileSet();
  AtomicFileSet(const AtomicFileSet&) = delete;
  AtomicFileSet& operator=(const AtomicFileSet&) = delete;

  // Writes the parts, one after the other, to folder/name + kTempSuffix and flushes the
  // file to disk. False with error() when it cannot be created, written or flushed.
  bool stage(const std::string& name, const std::vector<std::string_view>& parts);
  // One file of stageTogether: its name and what makes its parts (run on the file's own
  // thread, so it may prepare them first, e.g. sort them).
  struct Staging {
    std::string name;
    std::function<std::vector<std::string_view>()> parts;
  };
  // Stages every file at the same time: each on a thread of its own (started here, joined
  // here) makes its parts, writes them and flushes the file, so the flushes wait on the
  // disk together. The threads touch only their own file and result. The files count as
  // staged in the order given (publish renames them so), whichever finishes first. False
  // when one failed, with failure() of the first failing one in that order; every file
  // was finished or given up all the same, and the staged ones are removed by discard().
  bool stageTogether(const std::vector<Staging>& files);
  // When backupFolder is not empty, first makes backupFolder/name a hard link to the
  // current folder/name for every staged name (removing backupFolder/name when there is
  // none, so the backup is one whole generation); then renames the staged files into
  // place in staging order and flushes the folder. False with error() when a rename fails.
  bool publish(const std::string& backupFolder);
  // Removes the staged files that were not published.
  void discard();
  // Removes folder/name for each name (a missing one counts as removed) and flushes the
  // folder, so the removal outlasts a crash. False with error() when one cannot be removed.
  bool remove(const std::vector<std::string>& names);

  // The step, file and errno of the last failure (ok() when none); error() is its
  // diagnostic text (English, from the C library), never shown in a window.
  const FileStatus& failure() const { return failure_; }
  std::string error() const { return failure_.message(); }

 private:
  std::string pathOf(const std::string& name) const { return folder_ + "/" + name; }
  void keepBackup(const std::string& backupFolder, const std::string& name);

  std::string folder_;
  std::vector<std::string> staged_;
  FileStatus failure_;
};
