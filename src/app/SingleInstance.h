// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The single-instance rule: one running Mixtrel per user. An exclusive flock on a lock
// file named after "MXL.EXE" in $XDG_RUNTIME_DIR, or in a private folder /tmp/mixtrel-UID
// (mode 0700, owned by the user) when that is not set. The lock belongs to the open file,
// so it dies with the process: a crash or SIGKILL never leaves a stale lock.
//
// Threads: UI thread. Ownership: the object holds the lock from a successful claim()
// until it is destroyed.
#pragma once

#include <string>
#include <string_view>

class SingleInstance {
 public:
  // The lock file to use for `name`: "$XDG_RUNTIME_DIR/<name>.lock", else
  // "/tmp/mixtrel-<uid>/<name>.lock" (the folder is created 0700); "" when neither is a
  // private folder of this user.
  static std::string defaultLockPath(std::string_view name);

  explicit SingleInstance(std::string lockPath);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this object now holds the lock (or already held it); false when another
  // holder has it. A lock file that cannot be created at all gives true with one line on
  // standard error: the program then runs without the rule rather than not at all.
  bool claim();

 private:
  std::string lockPath_;
  int fd_ = -1;
};
