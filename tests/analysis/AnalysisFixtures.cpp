// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "AnalysisFixtures.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace analysisfixtures {

std::string fixture(const std::string& name) { return std::string(ANALYSIS_FIXTURES) + "/" + name; }

// The filter's metadata gives three decimals (its printed summary only one): the last
// frame's integrated loudness, and the largest true peak of any frame (linear).
std::optional<Meter> ffmpegMeter(const std::string& path, bool dualMono) {
  char name[] = "/tmp/mixtrel-ebur128-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return std::nullopt;
  close(fd);
  const std::string filter = std::string("ebur128=peak=true:metadata=1") + (dualMono ? ":dualmono=true" : "") +
                             ",ametadata=mode=print:file=" + name;
  const std::string command = "ffmpeg -nostats -hide_banner -loglevel error -i '" + path + "' -af '" + filter +
                              "' -f null - >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(name);
  std::optional<double> integrated;
  double peak = 0;
  bool anyPeak = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("lavfi.r128.I=", 0) == 0) integrated = std::stod(line.substr(13));
    if (line.rfind("lavfi.r128.true_peak=", 0) == 0) {
      peak = std::max(peak, std::stod(line.substr(21)));
      anyPeak = true;
    }
  }
  unlink(name);
  if (status != 0 || !integrated || !anyPeak) return std::nullopt;
  return Meter{*integrated, 20.0 * std::log10(std::max(peak, 1e-10))};
}

}  // namespace analysisfixtures
