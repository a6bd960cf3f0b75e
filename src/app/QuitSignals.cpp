// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "app/QuitSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// Read end, then write end; at file scope because a signal handler is given no object. -1 means
// not open.
int quitPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM};

extern "C" void onQuitSignal(int) {
  // write() may change errno, which the interrupted code may be about to check.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(quitPipe[1], &byte, 1);  // full pipe: already pending
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {
  if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  // The handlers go before the pipe closes, or a late signal could write to a closed or reused
  // descriptor.
  for (int sig : kSignals) std::signal(sig, SIG_DFL);
  delete notifier_;
  for (int& fd : quitPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void QuitSignals::drain() {
  char buffer[64];
  // Signals that arrive together give one onQuit_ call; on the emptied pipe the non-blocking read
  // returns -1.
  while (::read(quitPipe[0], buffer, sizeof buffer) > 0) {
  }
  if (onQuit_) onQuit_();
}
