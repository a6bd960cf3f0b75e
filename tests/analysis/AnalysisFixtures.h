// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// Helpers of the analysis tests: the fixture folder and ffmpeg's ebur128 meter, the
// independent reference for loudness and true peak.
#pragma once

#include <optional>
#include <string>

namespace analysisfixtures {

std::string fixture(const std::string& name);   // path of a generated fixture

struct Meter {
  double integratedLufs = 0;
  double truePeakDbtp = 0;
};
// ffmpeg's `ebur128=peak=true` over the whole file (dualMono: a mono file counted as
// played on two channels); none when ffmpeg is missing or says nothing.
std::optional<Meter> ffmpegMeter(const std::string& path, bool dualMono = false);

}  // namespace analysisfixtures
