// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// AnalysisColumns: what the song list's analysis columns show of each song ("Length",
// "Loudness", "BPM"), read from the analysis store and kept per record, and the order of
// the library by one of them.
//
// Threads: UI thread only (the lookup is). Ownership: the store and the lookup are not
// owned; the store outlives this object, the lookup is replaced or cleared before it goes.
//
// Invariants.
//  1. Each record's values are looked up once (AnalysisLookup::find by the record's path)
//     and kept until forget() names its path or forgetAll() is called (a commit, a new
//     lookup). Only the three numbers are kept, 16 bytes a record, not the row.
//  2. A record without a row, or whose row says it is not analysable, has no values; its
//     cells are empty. A row without a tempo has no BPM.
//  3. The texts: Length "m:ss" (whole seconds, cut; minutes beyond 59 stay minutes),
//     Loudness the integrated loudness to one decimal then the unit ("-9.8 LUFS"), BPM to
//     one decimal ("124.0"); the decimal separator as given.
//  4. order(column) holds every record number of the store once: by the column's value,
//     lowest first; records without a value last; equal values in record order (the path
//     order). It reads the values not read yet first; fill() reads them a slice at a time
//     beforehand, so that a caller can spread the lookups over several turns of its loop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AnalysisLookup;
class SongDatabase;

enum class AnalysisColumn { Length, Loudness, Bpm };

class AnalysisColumns {
 public:
  explicit AnalysisColumns(const SongDatabase& store);

  // The lookup the values come from (null: none, every cell empty). Forgets every value.
  void setLookup(const AnalysisLookup* lookup);

  // The value of a column for record `recordNumber`; none as invariant 2 says.
  std::optional<double> value(int recordNumber, AnalysisColumn column);
  // The cell's text (invariant 3); empty without a value. `unit` follows the loudness.
  std::string text(int recordNumber, AnalysisColumn column, char decimalSeparator, const std::string& unit);
  // Every record number, ordered by the column (invariant 4).
  std::vector<int> order(AnalysisColumn column);
  // Reads the values of at most `lookups` records not read yet (from the lowest number on);
  // true when every record's values are read.
  bool fill(int lookups);

  // The row of the song at `path` changed: its record is looked up again when next shown.
  // Returns the record's number, or -1 when the store holds no such path.
  int forget(const std::string& path);
  void forgetAll();

  // Plain formatting, for the cells and the tests.
  static std::string lengthText(double seconds);
  static std::string decimalText(double value, char decimalSeparator);

 private:
  struct Values {
    float durationS = 0;
    float lufs = 0;
    float bpm = 0;
    std::uint8_t flags = 0;  // kKnown, kHasRow, kHasBpm
  };
  static constexpr std::uint8_t kKnown = 1, kHasRow = 2, kHasBpm = 4;
  const Values& valuesOf(int recordNumber);

  const SongDatabase& store_;
  const AnalysisLookup* lookup_ = nullptr;
  std::vector<Values> values_;  // by record number, grown to the store's count on demand
  std::size_t filled_ = 0;      // every record below this number is read
};
