// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/AtomicFileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/FileWrite.h"
#include "library/RunTogether.h"

namespace {

// Bytes written before the disk is asked to start on them.
constexpr std::size_t kWritebackPiece = std::size_t{4} << 20;

// Creates temp, writes the parts into it and flushes it; the failed step names temp.
// A large file is written in pieces, and after each the disk is asked to start writing
// it back (sync_file_range, which waits for nothing), so the flush at the end finds most
// of it on its way and the copy into the cache overlaps the transfer. The flush (fsync)
// still decides: a failed start of writeback is not an error.
FileStatus writeStaged(const std::string& temp, const std::vector<std::string_view>& parts) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FileStatus::failed("create", temp, errno);
  return fillAndClose(fd, temp, [&parts](int out) {
    off_t written = 0;
    for (std::string_view part : parts) {
      while (!part.empty()) {
        const std::string_view piece = part.substr(0, kWritebackPiece);
        if (const int error = writeAll(out, piece); error != 0) return error;
        if (piece.size() == kWritebackPiece)
          ::sync_file_range(out, written, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
        written += static_cast<off_t>(piece.size());
        part.remove_prefix(piece.size());
      }
    }
    return 0;
  });
}

}  // namespace

AtomicFileSet::AtomicFileSet(std::string folder) : folder_(std::move(folder)) {}

AtomicFileSet::~AtomicFileSet() { discard(); }

bool AtomicFileSet::remove(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (::unlink(pathOf(name).c_str()) != 0 && errno != ENOENT) {
      failure_ = FileStatus::failed("remove", pathOf(name), errno);
      return false;
    }
  }
  flushFolder(folder_);
  return true;
}

bool AtomicFileSet::stage(const std::string& name, const std::vector<std::string_view>& parts) {
  const std::string temp = pathOf(name) + std::string(kTempSuffix);
  staged_.push_back(name);  // discard() removes it, also when it was never made
  const FileStatus status = writeStaged(temp, parts);
  if (!status.ok()) failure_ = status;
  return status.ok();
}

bool AtomicFileSet::stageTogether(const std::vector<Staging>& files) {
  std::vector<FileStatus> results(files.size());
  std::vector<std::function<void()>> pieces;
  for (std::size_t i = 0; i < files.size(); ++i) {
    staged_.push_back(files[i].name);
    const std::string temp = pathOf(files[i].name) + std::string(kTempSuffix);
    // Thread of file i (runTogether starts and joins it): makes its parts, writes temp and
    // writes results[i]; nothing else.
    pieces.emplace_back([&file = files[i], &result = results[i], temp] { result = writeStaged(temp, file.parts()); });
  }
  runTogether(pieces);
  for (const FileStatus& result : results) {
    if (!result.ok()) {
      failure_ = result;
      return false;
    }
  }
  return true;
}

void AtomicFileSet::keepBackup(const std::string& backupFolder, const std::string& name) {
  const std::string kept = backupFolder + "/" + name;
  const std::string next = kept + std::string(kTempSuffix);
  ::unlink(next.c_str());
  if (::link(pathOf(name).c_str(), next.c_str()) == 0) {
    if (::rename(next.c_str(), kept.c_str()) != 0) ::unlink(next.c_str());
  } else {
    ::unlink(kept.c_str());  // no file of that name now (first commit): none in the backup
  }
}

bool AtomicFileSet::publish(const std::string& backupFolder) {
  if (!backupFolder.empty()) {
    ::mkdir(backupFolder.c_str(), 0755);
    // Not flushed on its own: the flush of the data folder below carries these entries
    // on journalling file systems, and a lost backup never costs the library itself.
    for (const std::string& name : staged_) keepBackup(backupFolder, name);
  }
  bool ok = true;
  std::size_t renamed = 0;
  for (; renamed < staged_.size(); ++renamed) {
    const std::string target = pathOf(staged_[renamed]);
    if (::rename((target + std::string(kTempSuffix)).c_str(), target.c_str()) != 0) {
      failure_ = FileStatus::failed("replace", target, errno);
      ok = false;
      break;
    }
  }
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(renamed));
  flushFolder(folder_);
  return ok;
}

void AtomicFileSet::discard() {
  for (const std::string& name : staged_) ::unlink((pathOf(name) + std::string(kTempSuffix)).c_str());
  staged_.clear();
}
