// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A benchmark's goals. Each figure is checked against its limit where it is reported; the
// exit code says whether every goal was met, so ctest shows a missed goal as a failure
// (bench/attempts.py runs a benchmark again after a miss: a goal that is met is not
// failed by one noisy run on a loaded machine, a real miss fails every attempt).
//
//   bench::Goals goals;
//   goals.atMost("engine pitch 0 / decoding", ratio, 1.5);
//   goals.below("eight engines, % of one core", share, 10.0);
//   return goals.exitCode();
//
// Single-threaded; header-only.
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

class Goals {
 public:
  // The goal "figure <= limit"; prints one line "goal: ...: met|MISSED". Returns whether met.
  bool atMost(const std::string& what, double figure, double limit) {
    return record(what, figure <= limit, figure, "<=", limit);
  }
  // The goal "figure < limit".
  bool below(const std::string& what, double figure, double limit) {
    return record(what, figure < limit, figure, "<", limit);
  }
  // The goal "figure >= limit".
  bool atLeast(const std::string& what, double figure, double limit) {
    return record(what, figure >= limit, figure, ">=", limit);
  }
  // A goal that is not one number (no dropout, the right result...).
  bool holds(const std::string& what, bool met) {
    std::printf("goal: %s: %s\n", what.c_str(), met ? "met" : "MISSED");
    if (!met) missed_.push_back(what);
    std::fflush(stdout);
    return met;
  }

  // 0 when every goal was met; otherwise names the missed goals on standard error and is 1.
  int exitCode() const {
    for (const std::string& what : missed_) std::fprintf(stderr, "MISSED: %s\n", what.c_str());
    return missed_.empty() ? 0 : 1;
  }

 private:
  bool record(const std::string& what, bool met, double figure, const char* relation, double limit) {
    std::printf("goal: %s: %.4g (goal %s %.4g): %s\n", what.c_str(), figure, relation, limit, met ? "met" : "MISSED");
    if (!met) missed_.push_back(what);
    std::fflush(stdout);
    return met;
  }

  std::vector<std::string> missed_;
};

}  // namespace bench
