#include "deck/EnginePlayback.h"

#include <cstdio>

#include "audio/DecoderStream.h"

EnginePlayback::EnginePlayback(SoundDevice* mainDevice, SoundDevice* prelistenDevice) {
  engine_.attachDevices(mainDevice, prelistenDevice);
}

bool EnginePlayback::canOpen(const std::string& path) const {
  if (path.empty()) return false;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    return false;
  }
  DecoderStream probe;  // a stream of its own: the loaded song is not touched
  return probe.open(path);
}
