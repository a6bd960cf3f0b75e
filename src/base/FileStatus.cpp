// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "base/FileStatus.h"

#include <cstring>
#include <utility>

// Turns the errno, step and path that failed() packed into one line of text.
std::string FileStatus::message() const {
  if (ok()) return {};
  return "cannot " + std::string(step) + " " + path + ": " + std::strerror(error);
}

// Only a view of step is kept, so its text must outlive the status.
FileStatus FileStatus::failed(std::string_view step, std::string path, int error) {
  return FileStatus{error, step, std::move(path)};
}
