// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/PulseConnection.h"

namespace {

// What desktops show for the program and use to restore its settings.
pa_proplist* applicationProperties() {
  pa_proplist* p = pa_proplist_new();
  pa_proplist_sets(p, PA_PROP_APPLICATION_NAME, "Mixtrel");
  pa_proplist_sets(p, PA_PROP_APPLICATION_ID, "mixtrel");
  pa_proplist_sets(p, PA_PROP_APPLICATION_ICON_NAME, "mixtrel");
  return p;
}

}  // namespace

// An early return leaves what was made so far in the members, for close() to release. failed_ is
// never cleared again, so each new attempt takes a new object.
bool PulseConnection::connect() {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) return false;
  pa_proplist* properties = applicationProperties();
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Mixtrel", properties);
  pa_proplist_free(properties);
  if (context_ == nullptr) return false;
  // Set before the loop thread starts, so no state change is missed and no lock is needed yet.
  pa_context_set_state_callback(context_, &PulseConnection::onState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  if (pa_threaded_mainloop_start(loop_) < 0) return false;
  started_ = true;
  return waitFor([this] {
    // The states on the way to ready count as pending; a failed or ended context stops the wait at
    // once.
    const pa_context_state_t s = pa_context_get_state(context_);
    return s == PA_CONTEXT_READY ? 1 : (PA_CONTEXT_IS_GOOD(s) ? 0 : -1);
  });
}

// Main-loop thread.
void PulseConnection::onState(pa_context* context, void* self) {
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
    static_cast<PulseConnection*>(self)->failed_.store(true, std::memory_order_release);
}

bool PulseConnection::finish(pa_operation* op) {
  if (op == nullptr) return false;
  // Any state but running ends the wait, so true does not tell whether the request itself
  // succeeded.
  const bool done = waitFor([op] { return pa_operation_get_state(op) == PA_OPERATION_RUNNING ? 0 : 1; });
  lock();
  if (!done) pa_operation_cancel(op);   // its callback must not run into the caller's gone result
  pa_operation_unref(op);
  unlock();
  return done;
}

bool PulseConnection::hasSink(const std::string& name) {
  // Written by the callback on the main-loop thread. It may live on this stack because finish()
  // returns only once the operation has ended or is cancelled.
  bool found = false;
  lock();
  pa_operation* op = pa_context_get_sink_info_by_name(
      context_, name.c_str(),
      [](pa_context*, const pa_sink_info* info, int eol, void* result) {
        if (eol == 0 && info != nullptr) *static_cast<bool*>(result) = true;
      },
      &found);
  // Released before the wait: the main loop needs the lock to run the callback.
  unlock();
  const bool answered = finish(op);
  return answered && found;
}

void PulseConnection::close() {
  if (context_ != nullptr) {
    if (started_) lock();
    // Taken off first, so that a wanted disconnect does not set failed_.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    if (started_) unlock();
  }
  if (loop_ != nullptr) {
    // Joins the loop thread, which may need the lock to finish; hence the unlock above comes
    // first.
    if (started_) pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
  started_ = false;
}
