#include "deck/EnginePlayback.h"

#include "audio/DecoderStream.h"

EnginePlayback::EnginePlayback(SoundDevice* mainDevice, SoundDevice* prelistenDevice) {
  engine_.attachDevices(mainDevice, prelistenDevice);
}

bool EnginePlayback::canOpen(const std::string& path) const {
  if (path.empty()) return false;
  // A stream of its own: the loaded song is not touched. It opens only regular files,
  // checked without blocking (a FIFO in the song's place gets the warning).
  DecoderStream probe;
  return probe.open(path);
}
