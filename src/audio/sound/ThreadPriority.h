// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Real-time scheduling for an audio thread, asked for the way desktop audio programs do:
// through rtkit on the system bus when it answers, otherwise SCHED_FIFO directly when
// the process may, otherwise the thread keeps its ordinary scheduling (and plays fine,
// only less safe from a loaded machine).
//
// Threads: raiseThreadPriority on any thread EXCEPT the audio thread itself: the D-Bus
// call waits for rtkit's answer (one second at most). The thread is named by its kernel id
// (gettid()), so a helper thread asks on the audio thread's behalf. raiseOwnPriority on
// the thread it raises.
#pragma once

#include <sys/types.h>

enum class ThreadPriority { Normal, RealtimeKit, Fifo };

// Real-time priorities, low among real-time threads as clients of sound servers use. The
// audio threads mix what is heard; a deck timer refills buffers half a second ahead, so it
// may wait behind them.
inline constexpr int kAudioThreadPriority = 5;
inline constexpr int kDeckTimerPriority = 2;

// Asks for real-time priority `priority` for thread `tid` of this process, through rtkit
// first; what was granted.
ThreadPriority raiseThreadPriority(pid_t tid, int priority = kAudioThreadPriority);
// Asks for SCHED_FIFO at `priority` for the calling thread directly, never through rtkit:
// for a thread that must not wait for the bus (a clock or timer thread at its start). It
// never allocates or blocks; false when the system does not permit it (the thread then
// keeps its ordinary scheduling).
bool raiseOwnPriority(int priority);
const char* describe(ThreadPriority priority);
