// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The tempo measure's add never allocates: this program counts every operator new of the
// thread while it adds a song in blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "TempoFixtures.h"
#include "analysis/TempoMeasure.h"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(TempoMeasure, AddNeverAllocates) {
  const FixtureSound sound = synthesise(tempoFixtures()[1]);
  auto measure = makeTempoMeasure();
  for (int song = 0; song < 2; ++song) {
    measure->begin(sound.rate, 2);
    counting = true;
    for (std::size_t at = 0; at + 1000 <= sound.stereo.size() / 2; at += 1000) measure->add(sound.stereo.data() + 2 * at, 1000);
    counting = false;
    EXPECT_EQ(allocations, 0);
    SongAnalysis row;
    measure->finish(row);
    EXPECT_TRUE(row.bpm.has_value());
  }
}
