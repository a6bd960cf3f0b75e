#include "audio/sound/SincTableShelf.h"

#include "audio/sound/SincResampler.h"

SincTableShelf::SincTableShelf() {
  for (Slot& s : slots_) s.table.reset(new float[SincResampler::tableFloats()]());
}
