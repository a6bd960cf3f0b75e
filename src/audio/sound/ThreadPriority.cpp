// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/ThreadPriority.h"

#include <dbus/dbus.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdint>
#include <mutex>

namespace {

// Tries the routes to real-time scheduling in order and reports which one worked. The rtkit route
// first caps the process's real-time CPU time, then makes one blocking call over a private bus
// connection; if either step fails, the scheduler is asked directly. A thread raising itself skips
// the bus and the cap.
constexpr rlim_t kRealtimeBudgetUs = 200000;  // rtkit grants only with RLIMIT_RTTIME set
constexpr int kBusTimeoutMs = 1000;

// rtkit refuses a process without a CPU-time limit for real-time threads.
bool limitRealtimeTime() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
  // A tighter hard limit already in force is kept: 150000 passes unchanged, while 500000 is
  // lowered to 200000 below.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= kRealtimeBudgetUs) return true;
  // Lowering the hard limit affects the whole process, and an unprivileged process cannot raise it
  // again.
  limit.rlim_cur = limit.rlim_max = kRealtimeBudgetUs;
  return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool askRealtimeKit(pid_t tid, int priority) {
  // One request at a time: the devices' watchers may ask together, and libdbus's own
  // shared state is then ordered by this lock.
  static std::mutex oneAtATime;
  std::lock_guard<std::mutex> hold(oneAtATime);
  dbus_threads_init_default();
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
  if (bus == nullptr) {
    dbus_error_free(&error);
    return false;
  }
  // libdbus would otherwise end the whole process when a bus connection drops.
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  bool granted = false;
  if (DBusMessage* call = dbus_message_new_method_call("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                                       "org.freedesktop.RealtimeKit1", "MakeThreadRealtime")) {
    dbus_uint64_t thread = static_cast<dbus_uint64_t>(tid);
    dbus_uint32_t level = static_cast<dbus_uint32_t>(priority);
    if (dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &level, DBUS_TYPE_INVALID)) {
      DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kBusTimeoutMs, &error);
      // Without a reply, the null check short-circuits and the request counts as refused.
      granted = reply != nullptr && !dbus_set_error_from_message(&error, reply);
      if (reply != nullptr) dbus_message_unref(reply);
    }
    dbus_message_unref(call);
  }
  dbus_error_free(&error);
  // A private connection must be closed before its last reference is dropped.
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return granted;
}

bool setFifo(pid_t tid, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // With the reset flag, children forked from this thread start with ordinary scheduling.
  return sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

}  // namespace

ThreadPriority raiseThreadPriority(pid_t tid, int priority) {
  // The lowered limit stays in force even when rtkit refuses and the next line takes over.
  if (limitRealtimeTime() && askRealtimeKit(tid, priority)) return ThreadPriority::RealtimeKit;
  if (setFifo(tid, priority)) return ThreadPriority::Fifo;
  return ThreadPriority::Normal;
}

bool raiseOwnPriority(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // Returns an error number directly, not -1 with errno, so zero alone means success.
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

const char* describe(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::RealtimeKit: return "real-time (rtkit)";
    case ThreadPriority::Fifo: return "real-time (SCHED_FIFO)";
    case ThreadPriority::Normal: break;
  }
  return "normal";
}
