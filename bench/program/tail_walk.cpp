// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// tail_walk ROOT: the bare walk a scan is measured against. Walks the tree below ROOT
// (opendir/readdir, no symbolic links followed), opens every file whose name ends in
// ".mp3" (any case) and reads its last 128 bytes (where an ID3v1 tag sits); prints the
// number of files read.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

long filesRead = 0;

bool isMp3(const char* name) {
  const std::size_t length = std::strlen(name);
  return length > 4 && strcasecmp(name + length - 4, ".mp3") == 0;
}

void readTail(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  char tail[128];
  if (::fstat(fd, &info) == 0 && info.st_size >= 128 && ::pread(fd, tail, sizeof tail, info.st_size - 128) == 128) {
    ++filesRead;
  }
  ::close(fd);
}

void walk(int folder) {
  DIR* listing = ::fdopendir(folder);
  if (!listing) {
    ::close(folder);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2]))) continue;
    if (entry->d_type == DT_DIR) {
      const int child = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) walk(child);
    } else if (entry->d_type == DT_REG && isMp3(entry->d_name)) {
      readTail(::dirfd(listing), entry->d_name);
    }
  }
  ::closedir(listing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tail_walk ROOT\n");
    return 2;
  }
  const int root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    std::perror(argv[1]);
    return 1;
  }
  walk(root);
  std::printf("%ld\n", filesRead);
  return 0;
}
