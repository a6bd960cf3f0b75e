// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/SincTableShelf.h"

#include "audio/sound/SincResampler.h"

// Left unwritten: a table is only read once filled, so a device whose converters never
// downsample keeps none of these pages resident.
SincTableShelf::SincTableShelf() {
  for (Slot& s : slots_) s.table.reset(new float[SincResampler::tableFloats()]);
}
