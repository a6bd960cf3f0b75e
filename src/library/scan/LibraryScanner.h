// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The work of the library scan that may take long: walking folders for MP3 files (reading
// the tag of each file the library does not hold yet) and testing which songs' files are
// gone. Qt-free; meant to run on the scan dialog's worker thread.
//
// Walk rules (for each folder, every entry in the order the system lists them):
//  - a folder is entered at once, depth first, when it is not "." or "..", is not a
//    symbolic link, is not the mount point of a pseudo file system and has not been
//    entered before in this scan (so bind mounts and nested roots are walked once);
//    hidden folders (a leading dot) are entered;
//  - a regular file, or a symbolic link to one, whose name passes hasMp3Extension() is a
//    song; FIFOs, sockets and devices are never opened;
//  - a folder or file path longer than kMaxPathBytes is skipped, as is a folder that
//    cannot be listed.
// A song already in the library (SongDatabase::containsPath, exact bytes) is left alone:
// its tag is not read again. A new song becomes a blank record filled by readTag with its
// path set (the tag read with one pread of its last 128 bytes).
//
// Threads: construct on the UI thread. scan() and findMissing() run on ONE worker thread
// at a time. cancel(), isCancelled() and progress() may be called from any thread while
// the worker runs: the progress is guarded by a mutex held only to copy it, the cancel flag
// is atomic; the worker never waits for the caller. While scan() runs, the worker calls the
// database's containsPath(), which its contract allows beside the UI thread's reads; the
// caller must not commit, load or clear the database until the worker is joined.
// scan() starts a few tag readers of its own (TagReaders.h, at most three, on the first new
// song) that open the new songs' files and read their tags while the worker lists the next
// folders; scan() joins them before it returns. Only the worker calls containsPath(); the
// readers touch only the records handed to them. When no reader starts, the worker reads
// the tags itself. The result is the same either way, in the same order.
// Ownership: the database is not owned and must outlive the scanner.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/SongRecord.h"

class SongDatabase;
class TagReaders;

class LibraryScanner {
 public:
  struct Progress {
    std::string current;      // the folder being walked or the song being tested
    std::size_t folders = 0;  // folders entered so far
    std::size_t songs = 0;    // MP3 files found so far (known and new)
    std::size_t tested = 0;   // songs tested for removal so far
  };

  // excludedMounts: mount points (without trailing '/') never entered, for example the
  // result of systemPseudoMounts().
  LibraryScanner(const SongDatabase& database, std::vector<std::string> excludedMounts);

  // Worker thread. Walks each root folder in the order given and returns the new songs in
  // the order they were found. After cancel() it returns at the next entry with what it
  // found so far; callers check isCancelled() and then drop the result.
  std::vector<SongRecord> scan(const std::vector<std::string>& roots);

  // Worker thread. The positions (ascending) of the paths whose file does not open for
  // reading as a regular file. Each path is tested once. Stops early after cancel().
  std::vector<std::size_t> findMissing(const std::vector<std::string>& paths);

  // UI thread, before scan(). How many threads read the new songs' tags beside the walk
  // (TagReaders; by default TagReaders::defaultThreads()); 0 reads them on the walking
  // thread. The result is the same either way.
  void setReaderThreads(unsigned threads) { readerThreads_ = threads; }

  // Any thread.
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  Progress progress() const;

 private:
  void walkFolder(int parentFd, const char* name, const std::string& folder);
  void listFolder(int folderFd, const std::string& folder);
  void takeFile(int folderFd, const char* name, unsigned char type, const std::string& folder);
  bool enterOnce(int folderFd);
  void showCurrent(const std::string& text);
  void countFolder();
  void countSong();

  const SongDatabase& database_;
  std::set<std::string> excludedMounts_;
  std::set<std::pair<unsigned long, unsigned long>> enteredFolders_;  // (device, inode)
  std::vector<SongRecord> found_;
  unsigned readerThreads_ = 0;
  TagReaders* readers_ = nullptr;  // scan()'s readers while it runs
  std::atomic<bool> cancelled_{false};
  mutable std::mutex progressMutex_;
  Progress progress_;  // guarded by progressMutex_
};
