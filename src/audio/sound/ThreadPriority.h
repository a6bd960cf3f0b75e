// Real-time scheduling for an audio thread, asked for the way desktop audio programs do:
// through rtkit on the system bus when it answers, otherwise SCHED_FIFO directly when
// the process may, otherwise the thread keeps its ordinary scheduling (and plays fine,
// only less safe from a loaded machine).
//
// Threads: any thread EXCEPT the audio thread itself: the D-Bus call waits for rtkit's
// answer (one second at most). The thread is named by its kernel id (gettid()), so a
// helper thread asks on the audio thread's behalf.
#pragma once

#include <sys/types.h>

enum class ThreadPriority { Normal, RealtimeKit, Fifo };

// Asks for real-time priority for thread `tid` of this process; what was granted.
ThreadPriority raiseThreadPriority(pid_t tid);
const char* describe(ThreadPriority priority);
