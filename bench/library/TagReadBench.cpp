// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The scan's tag read, ID3v2 first, against the read it replaced, in the same run:
//
//   bench_tag_read [files] [--huge]   (default: 20000 files in folders of 100)
//
// 1. Files with both tags (an ID3v2.3 tag as taggers write it: seven text frames, a
//    comment, a 30 KB cover and 1 KB of padding; 8 KB of stand-in audio; an ID3v1 tag):
//    readTagAt against what the scan did with them before, which read the ID3v1 tag only
//    (open, fstat, one pread of the last 128 bytes, the record filled, close).
// 2. Files with only an ID3v1 tag: the same two reads (the new one looks at the first 10
//    bytes too).
// 3. --huge: songs whose compressed title inflates to 2 GB and 1 GB, against a normal song.
// Warm cache (every file read once before the timed runs); best of 5 runs each.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "library/Tags.h"
#include "library/scan/TagReaders.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kPerFolder = 100;

double best(int runs, const std::function<void()>& work) {
  double fastest = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return fastest;
}

std::string syncsafe(std::size_t n) {
  return {static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F), static_cast<char>((n >> 7) & 0x7F),
          static_cast<char>(n & 0x7F)};
}
std::string frame23(const std::string& id, const std::string& data, char flags = 0) {
  const std::size_t n = data.size();
  return id + std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                          static_cast<char>(n), '\0', flags} + data;
}
std::string text(const std::string& t) { return std::string(1, '\0') + t; }

std::string id3v1(int n) {
  std::string tag = "TAG";
  const auto field = [&tag](std::string t, std::size_t width) { t.resize(width, '\0'); tag += t; };
  field("Song " + std::to_string(n), 30);
  field("Artist " + std::to_string(n / 1000), 30);
  field("Album", 30);
  field("1999", 4);
  field("House", 30);
  tag += '\xFF';
  return tag;
}

std::string id3v2(int n) {
  const std::string body = frame23("TIT2", text("Song " + std::to_string(n) + " (Extended Club Mix)")) +
                           frame23("TPE1", text("Artist " + std::to_string(n / 1000))) + frame23("TALB", text("Album")) +
                           frame23("TCON", text("(35)")) + frame23("TYER", text("1999")) +
                           frame23("TRCK", text("3/12")) + frame23("TPOS", text("1/1")) +
                           frame23("COMM", std::string("\0eng\0", 5) + "ripped") +
                           frame23("APIC", std::string("\0image/jpeg\0\x03\0", 14) + std::string(30000, '\x42')) +
                           std::string(1024, '\0');
  return "ID3\x03" + std::string(2, '\0') + syncsafe(body.size()) + body;
}

std::vector<std::string> makeTree(const fs::path& root, int files, bool withId3v2) {
  std::vector<std::string> paths;
  const std::string audio(8192, '\x55');
  for (int n = 0; n < files; ++n) {
    const fs::path folder = root / ("f" + std::to_string(n / kPerFolder));
    if (n % kPerFolder == 0) fs::create_directories(folder);
    const fs::path path = folder / (std::to_string(n) + ".mp3");
    const std::string bytes = (withId3v2 ? id3v2(n) : std::string()) + audio + id3v1(n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror("write");
    ::close(fd);
    paths.push_back(path.string());
  }
  return paths;
}

// What the scan did with a file that has an ID3v1 tag before ID3v2 was read first.
void readTailOnly(const std::string& path, SongRecord& record) {
  const std::size_t slash = path.rfind('/');
  const int folder = ::open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int fd = ::openat(folder, path.c_str() + slash + 1, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ::close(folder);
  struct stat st {};
  char tag[kId3v1Size];
  std::size_t got = 0;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(kId3v1Size) &&
      ::pread(fd, tag, kId3v1Size, st.st_size - static_cast<off_t>(kId3v1Size)) == static_cast<ssize_t>(kId3v1Size))
    got = kId3v1Size;
  readTagBytes(std::string_view(tag, got), path, record);
  if (fd >= 0) ::close(fd);
}

void readNew(const std::string& path, SongRecord& record) {
  const std::size_t slash = path.rfind('/');
  const int folder = ::open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  readTagAt(folder, path.c_str() + slash + 1, path, record);
  ::close(folder);
}

// Both reads over every file; each opens the file's folder first, the same in both.
void compare(const char* what, const std::vector<std::string>& paths) {
  SongRecord record{};
  const auto all = [&](void (*read)(const std::string&, SongRecord&)) {
    return [&paths, &record, read] {
      for (const std::string& path : paths) read(path, record);
    };
  };
  all(readNew)();  // warm the cache
  const double before = best(5, all(readTailOnly));
  const double now = best(5, all(readNew));
  std::printf("%-34s %8.1f ms before, %8.1f ms now (ID3v2 first), ratio %.2f (%zu files)\n", what, before * 1e3,
              now * 1e3, now / before, paths.size());
}

// A song whose compressed title inflates to `total` bytes of zeros (deflated at `level`),
// read against a normal song.
void huge(const fs::path& root, const char* what, std::size_t total, int level) {
  z_stream z{};
  deflateInit(&z, level);
  std::string chunk(16 << 20, '\0'), packed, out(1 << 20, '\0');
  for (std::size_t left = total; left > 0 || z.avail_in > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    z.next_in = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_in = static_cast<uInt>(n);
    left -= n;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      packed.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&z);
  const std::string size{static_cast<char>(total >> 24), static_cast<char>(total >> 16), static_cast<char>(total >> 8),
                         static_cast<char>(total)};
  const std::string body = frame23("TIT2", size + packed, '\x80') + frame23("TPE1", text("Huge")) + std::string(16, '\0');
  const std::string bytes = "ID3\x03" + std::string(2, '\0') + syncsafe(body.size()) + body + std::string(8192, 'U');
  const fs::path path = root / (std::to_string(total) + ".mp3");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror("write");
  ::close(fd);
  const std::vector<std::string> normal = makeTree(root / "normal", 1, true);
  SongRecord record{};
  const double hugeTime = best(5, [&] { readTag(path.string(), record); });
  const double normalTime = best(5, [&] { readTag(normal[0], record); });
  std::printf("%-34s %8.3f ms, a normal song %8.3f ms (%.2f MB on disk)\n", what, hugeTime * 1e3, normalTime * 1e3,
              static_cast<double>(bytes.size()) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  int files = 20000;
  bool withHuge = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--huge") == 0) withHuge = true;
    else files = std::max(1, std::atoi(argv[i]));
  }
  char pattern[] = "/tmp/mixtrel-tagbench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  compare("files with ID3v2 and ID3v1", makeTree(root / "both", files, true));
  compare("files with ID3v1 only", makeTree(root / "v1", files, false));
  if (withHuge) {
    // 2 GB: its frame is larger than a text frame can be (skipped unread); 1 GB at the
    // best compression fits below that size and is inflated up to the cap.
    huge(root, "2 GB compressed title frame", (std::size_t{2} << 30) - 16, 9);
    huge(root, "1 GB compressed title frame", std::size_t{1} << 30, 9);
  }
  fs::remove_all(root);
  return 0;
}
