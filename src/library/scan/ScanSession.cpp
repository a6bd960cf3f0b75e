#include "library/scan/ScanSession.h"


#include "library/SongDatabase.h"

ScanSession::ScanSession(SongDatabase& database) : database_(database) {
  database_.clearWorkingList();
  for (int n = 0; n < database_.count(); ++n) database_.addToWorkingList(database_.record(n));
}

std::vector<std::string> ScanSession::workingPaths() const {
  std::vector<std::string> paths;
  paths.reserve(database_.workingListSize());
  for (const SongRecord& record : database_.workingList()) paths.emplace_back(record.pathText());
  return paths;
}

void ScanSession::addNewSongs(const std::vector<SongRecord>& songs) {
  for (const SongRecord& song : songs) database_.addToWorkingList(song);
}

void ScanSession::removeEntries(const std::vector<std::size_t>& positions) {
  auto& list = database_.workingList();
  auto entry = list.begin();
  std::size_t position = 0;
  for (const std::size_t target : positions) {
    while (entry != list.end() && position < target) {
      ++entry;
      ++position;
    }
    if (entry == list.end()) break;
    if (position == target) {
      entry = list.erase(entry);  // continues with the entry that followed
      ++position;
    }
  }
}

ScanSession::CommitResult ScanSession::commit(const std::function<void(CommitStep)>& showStep) {
  if (database_.workingListSize() == 0) return CommitResult::NothingToCommit;
  showStep(CommitStep::BuildIndexes);
  database_.commitWorkingList();
  showStep(CommitStep::Sort);
  database_.sortIndexes();
  showStep(CommitStep::WriteFiles);
  return database_.rewriteFiles() ? CommitResult::Written : CommitResult::WriteFailed;
}
