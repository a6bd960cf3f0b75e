// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/WakeSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) ::close(fd_);
}

// The flag first: a watcher woken by the write finds it set. Only the raise that set the
// flag writes: a flag already set has its write in the counter, which take() empties
// before it clears the flag. A full counter (EAGAIN) already wakes the watcher, so a
// failed write loses nothing.
void WakeSignal::raise() {
  if (raised_.exchange(true, std::memory_order_acq_rel)) return;
  if (fd_ < 0) return;
  const std::uint64_t one = 1;
  const ssize_t ignored = ::write(fd_, &one, sizeof one);
  (void)ignored;
}

// The counter is emptied before the flag is read: a raise in between leaves the counter
// set, so the watcher is woken once more and takes that raise then.
bool WakeSignal::take() {
  if (fd_ >= 0) {
    std::uint64_t count = 0;
    const ssize_t ignored = ::read(fd_, &count, sizeof count);
    (void)ignored;
  }
  return raised_.exchange(false, std::memory_order_acq_rel);
}
