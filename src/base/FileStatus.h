// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What a file operation of the write layer reports: success, or the step that failed,
// the file it failed on and the errno it got.
//
// A plain value: any thread.
#pragma once

#include <string>
#include <string_view>

struct FileStatus {
  int error = 0;          // errno of the failed step; 0 when everything succeeded
  std::string_view step;  // the failed step in words: "create", "write", "flush", "replace", ...
  std::string path;       // the file of that step

  bool ok() const { return error == 0; }
  // "cannot <step> <path>: <the system's text for error>"; empty when ok(). A diagnostic
  // in the C library's words: windows build their message from error and path instead.
  std::string message() const;

  static FileStatus failed(std::string_view step, std::string path, int error);
};
