#include "LibraryFixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace libtest {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

void LibraryTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mixtrel-lib-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  data_ = root_ / "Data";
  std::filesystem::create_directory(data_);
}

void LibraryTest::TearDown() {
  std::error_code ignored;
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(root_, ignored);
}

bool LibraryTest::commit(SongDatabase& db, const std::vector<Song>& songs) {
  db.clearWorkingList();
  for (const Song& s : songs) db.addToWorkingList(makeRecord(s));
  db.commitWorkingList();
  db.sortIndexes();
  return db.rewriteFiles();
}

void LibraryTest::writeLibrary(const std::vector<Song>& songs) const {
  SongDatabase db(data_.string());
  db.load();
  ASSERT_TRUE(commit(db, songs)) << db.lastError();
}

std::vector<std::string> LibraryTest::libraryFiles() const {
  std::vector<std::string> bytes;
  for (const char* name : {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"}) bytes.push_back(readFile(data_ / name));
  return bytes;
}

}  // namespace libtest
