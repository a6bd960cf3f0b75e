// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/PulseDriver.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "audio/sound/PulseConnection.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/ThreadPriority.h"
#include "audio/sound/VoiceMixer.h"

namespace {

constexpr std::uint32_t kRate = 44100;
// Two channels of 16-bit samples.
constexpr std::uint32_t kFrameBytes = 4;
// How often the watcher looks at the stream; stop() wakes it sooner.
constexpr auto kWatchPeriod = std::chrono::milliseconds(100);
constexpr auto kRetryPeriod = std::chrono::seconds(1);
constexpr int kTriesBeforeDefault = 3;

// From the steady clock, so setting the system time does not disturb the intervals.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The stream's own entry in the server's mixer and in its stream-restore database, so
// the main output's volume is never restored onto the pre-listening stream.
pa_proplist* streamProperties(const std::string& name) {
  pa_proplist* p = pa_proplist_new();
  pa_proplist_sets(p, PA_PROP_MEDIA_NAME, name.c_str());
  pa_proplist_sets(p, PA_PROP_MEDIA_ROLE, "music");
  pa_proplist_sets(p, PA_PROP_APPLICATION_NAME, "Mixtrel");
  pa_proplist_sets(p, PA_PROP_APPLICATION_ID, "mixtrel");
  pa_proplist_sets(p, PA_PROP_APPLICATION_ICON_NAME, "mixtrel");
  std::string id = "mixtrel:" + name;
  pa_proplist_sets(p, "module-stream-restore.id", id.c_str());
  return p;
}

// The pointer may lead into `sink`, so it is good only while that string lives unchanged.
const char* sinkText(const std::string& sink) { return sink.empty() ? "the default output" : sink.c_str(); }

// Streams of this process waiting for their server: the loss and the return are each
// said once on standard error, however many devices were open.
std::atomic<int> gStreamsAwaitingServer{0};

}  // namespace

PulseDriver::PulseDriver(std::string sink) : sink_(std::move(sink)), queue_(QueueTarget::fromEnvironment()) {}

PulseDriver::~PulseDriver() { stop(); }

bool PulseDriver::start(VoiceMixer& mixer, const std::string& streamName) {
  // Set before open(): the write callback uses mixer_ as soon as the stream is connected, and the
  // name goes into the stream's properties.
  mixer_ = &mixer;
  streamName_ = streamName;
  auto connection = std::make_unique<PulseConnection>();
  // A failure here is final and starts no watcher; retrying is only for a stream that has played
  // before.
  if (!connection->connect() || !open(std::move(connection), sink_)) return false;
  {
    std::lock_guard<std::mutex> hold(wakeMutex_);
    // Lets a driver start again after stop(); the watcher would otherwise end at once.
    stopping_ = false;
  }
  watcher_ = std::thread([this] { watch(); });
  return true;
}

void PulseDriver::stop() {
  {
    std::lock_guard<std::mutex> hold(wakeMutex_);
    // Changed under the mutex, so the watcher cannot miss it between testing the flag and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before drop(), because the watcher also replaces and ends connection_ and stream_. A
  // try under way is waited for.
  if (watcher_.joinable()) watcher_.join();
  drop();
  // A stream still waiting leaves the count, or the next server loss would go unreported. The
  // exchange leaves Up behind, so a second stop() subtracts nothing.
  if (link_.exchange(SoundLink::Up) == SoundLink::ServerLost) gStreamsAwaitingServer.fetch_sub(1);
}

unsigned PulseDriver::latencyMs() const {
  return static_cast<unsigned>(latencyUs_.load(std::memory_order_relaxed) / 1000);
}

// Owner or watcher thread: takes the connection; false (and nothing kept) when the
// stream does not become ready.
bool PulseDriver::open(std::unique_ptr<PulseConnection> connection, const std::string& sink) {
  connection_ = std::move(connection);
  streamFailed_.store(false, std::memory_order_relaxed);
  if (connectStream(sink)) return true;
  drop();
  return false;
}

pa_buffer_attr PulseDriver::bufferAttributes() const {
  pa_buffer_attr attr{};
  // The value -1 leaves a field to the server; only the target length and the refill size follow
  // the queue.
  attr.maxlength = static_cast<std::uint32_t>(-1);
  const StreamRequest request = streamRequestFor(queue_.ms());
  attr.tlength = request.targetBytes;
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = request.refillBytes;
  attr.fragsize = static_cast<std::uint32_t>(-1);
  return attr;
}

bool PulseDriver::connectStream(const std::string& sink) {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
  const pa_buffer_attr attr = bufferAttributes();
  pa_proplist* properties = streamProperties(streamName_);
  // Held until the stream is set up and connected, so the main-loop thread cannot run a callback
  // halfway through.
  connection_->lock();
  stream_ = pa_stream_new_with_proplist(connection_->context(), streamName_.c_str(), &spec, nullptr, properties);
  bool ok = stream_ != nullptr;
  if (ok) {
    pa_stream_set_write_callback(stream_, &PulseDriver::onWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseDriver::onUnderflow, this);
    pa_stream_set_state_callback(stream_, &PulseDriver::onState, this);
    // A chosen device stays where it is: when it goes, its decks stop rather than the
    // pre-listening moving onto the main speakers.
    auto flags = static_cast<unsigned>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                       PA_STREAM_INTERPOLATE_TIMING);
    if (!sink.empty()) flags |= PA_STREAM_DONT_MOVE;
    ok = pa_stream_connect_playback(stream_, sink.empty() ? nullptr : sink.c_str(), &attr,
                                    static_cast<pa_stream_flags_t>(flags), nullptr, nullptr) == 0;
  }
  // The main-loop thread needs the lock to bring the stream to ready; waitFor() takes it only for
  // each look.
  connection_->unlock();
  pa_proplist_free(properties);
  if (!ok) return false;
  return connection_->waitFor([this] {
    const pa_stream_state_t s = pa_stream_get_state(stream_);
    return s == PA_STREAM_READY ? 1 : (PA_STREAM_IS_GOOD(s) ? 0 : -1);
  });
}

// Owner or watcher thread: ends the stream and the connection (joins the main loop).
void PulseDriver::drop() {
  // Makes a repeated call harmless, such as stop() after lose() has already dropped everything.
  if (!connection_) return;
  if (stream_ != nullptr) {
    connection_->lock();
    // Taken off under the lock before disconnecting, so ending the stream on purpose is not
    // recorded as a failure.
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    connection_->unlock();
  }
  // Joins the main-loop thread; from here on write() no longer runs and the mixer is no longer
  // touched.
  connection_->close();
  connection_.reset();
  latencyUs_.store(0, std::memory_order_relaxed);
}

void PulseDriver::watch() {
  // Already due, so the first try comes at the first check after a loss.
  auto nextTry = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> hold(wakeMutex_);
  while (!stopping_) {
    wake_.wait_for(hold, kWatchPeriod, [this] { return stopping_; });
    if (stopping_) break;
    // Released for the work: a try can take seconds, and stop() needs the mutex to set its flag.
    hold.unlock();
    if (link() == SoundLink::Up) {
      checkStream();
    } else if (std::chrono::steady_clock::now() >= nextTry) {
      // Counted from the start of a try, so a slow one is not followed by a further full pause.
      nextTry = std::chrono::steady_clock::now() + kRetryPeriod;
      tryAgain();
    }
    hold.lock();
  }
}

void PulseDriver::checkStream() {
  // Asked first, since a lost connection can fail the stream too and would then pass for a device
  // loss, which tryAgain() treats differently.
  if (connection_->failed()) return lose(SoundLink::ServerLost);
  if (streamFailed_.load(std::memory_order_acquire)) return lose(SoundLink::DeviceLost);
  adaptQueue();
  raisePriority();
}

void PulseDriver::lose(SoundLink why) {
  drop();
  triesWithoutSink_ = 0;
  link_.store(why, std::memory_order_release);
  if (why == SoundLink::ServerLost) {
    // fetch_add returns the count before it, so only the first stream to lose the server finds 0
    // and speaks.
    if (gStreamsAwaitingServer.fetch_add(1) == 0)
      std::fprintf(stderr, "mixtrel: the sound server went away; playback waits for it (trying again every second)\n");
  } else {
    std::fprintf(stderr, "mixtrel: the sound device %s is gone; \"%s\" stands still until it comes back\n",
                 sinkText(sink_), streamName_.c_str());
  }
}

void PulseDriver::tryAgain() {
  // Held locally until open() takes it, so every earlier return closes it again.
  auto connection = std::make_unique<PulseConnection>();
  if (!connection->connect()) {
    // The server is away (again); a device loss becomes a server loss.
    if (link_.exchange(SoundLink::ServerLost) == SoundLink::DeviceLost) gStreamsAwaitingServer.fetch_add(1);
    return;
  }
  std::string sink = sink_;
  // An empty name means the default output, which is not looked up.
  const bool missing = !sink.empty() && !connection->hasSink(sink);
  // After a device loss the wait has no limit. After a server loss the first two tries without the
  // sink return, and the third goes on with the default output.
  if (missing) {
    // A sink comes back a moment after its server; waited for while the server stayed.
    if (link() == SoundLink::DeviceLost || ++triesWithoutSink_ < kTriesBeforeDefault) return;
    sink.clear();
  }
  // open() has released everything on failure and the link still reads as lost, so the watcher
  // tries again later.
  if (!open(std::move(connection), sink)) return;
  if (missing) {
    std::fprintf(stderr, "mixtrel: the sound device %s did not come back; \"%s\" plays on the default output\n",
                 sink_.c_str(), streamName_.c_str());
    fallbacks_.fetch_add(1, std::memory_order_relaxed);
  }
  // Assigned after the message that names the old device. Once emptied, it stays so: later losses
  // look for the default output only.
  sink_ = sink;
  // fetch_sub returns the count before it, so with three waiting streams only the last one back,
  // which finds 1, reports the server's return. A stream that had lost just its device skips the
  // subtraction.
  if (link_.exchange(SoundLink::Up) == SoundLink::ServerLost && gStreamsAwaitingServer.fetch_sub(1) == 1)
    std::fprintf(stderr, "mixtrel: the sound server is back; playback goes on\n");
  else if (gStreamsAwaitingServer.load() == 0)
    std::fprintf(stderr, "mixtrel: \"%s\" plays again on %s\n", streamName_.c_str(), sinkText(sink_));
}

void PulseDriver::adaptQueue() {
  const unsigned count = underruns_.load(std::memory_order_relaxed);
  // Several underruns between two checks lead to one growth step.
  if (count == underrunsSeen_) return;
  underrunsSeen_ = count;
  // Read before onUnderrun() can change the length, so the message below marks the first growth.
  const bool first = queue_.ms() == QueueTarget::kStartMs;
  if (!queue_.onUnderrun(nowMs())) return;
  if (first)
    std::fprintf(stderr, "mixtrel: \"%s\" ran short of sound; its queue grows by half its length at each underrun, up to %u ms\n",
                 streamName_.c_str(), QueueTarget::kCeilingMs);
  if (queue_.atCeiling())
    std::fprintf(stderr, "mixtrel: \"%s\" queue at its longest, %u ms\n", streamName_.c_str(), queue_.ms());
  const pa_buffer_attr attr = bufferAttributes();
  connection_->lock();
  // Nobody waits for the answer; only this reference to the operation is released.
  if (pa_operation* op = pa_stream_set_buffer_attr(stream_, &attr, nullptr, nullptr)) pa_operation_unref(op);
  connection_->unlock();
}

void PulseDriver::raisePriority() {
  const pid_t thread = audioThread_.load(std::memory_order_acquire);
  if (thread == 0 || thread == prioritisedThread_) return;
  // Noted whatever is granted, so each thread is asked for once and not at every check.
  prioritisedThread_ = thread;
  const ThreadPriority granted = raiseThreadPriority(thread);
  // Shared by all drivers: the process says this once.
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) std::fprintf(stderr, "mixtrel: sound output threads run at %s priority\n", describe(granted));
}

void PulseDriver::onWrite(pa_stream* stream, std::size_t bytes, void* self) {
  static_cast<PulseDriver*>(self)->write(stream, bytes);
}

void PulseDriver::onUnderflow(pa_stream*, void* self) {
  // Only counts here on the audio thread; adaptQueue() does the slower work on the watcher.
  static_cast<PulseDriver*>(self)->underruns_.fetch_add(1, std::memory_order_relaxed);
}

void PulseDriver::onState(pa_stream* stream, void* self) {
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
    static_cast<PulseDriver*>(self)->streamFailed_.store(true, std::memory_order_release);
}

void PulseDriver::write(pa_stream* stream, std::size_t bytes) {
  // Done at the first block of each main-loop thread. The stored id lets the watcher raise this
  // thread's priority from outside.
  if (!realtime::isRealtimeThread()) {
    realtime::markThisThreadRealtime("pulse audio");
    audioThread_.store(static_cast<pid_t>(syscall(SYS_gettid)), std::memory_order_release);
  }
  while (bytes >= kFrameBytes) {
    void* data = nullptr;
    // Goes in as the size wanted and comes back as the size of the server's block.
    std::size_t n = bytes;
    if (pa_stream_begin_write(stream, &data, &n) < 0 || data == nullptr || n < kFrameBytes) break;
    n = std::min(n, bytes);   // the server's block may be larger than asked for
    // Whole frames only: 1023 bytes become 1020, or 255 frames.
    n -= n % kFrameBytes;
    mixer_->mix(static_cast<std::int16_t*>(data), n / kFrameBytes);
    pa_usec_t queued = 0;
    int negative = 0;
    // Read before the write, so this block is not in it yet and is added below; an unknown or
    // negative latency counts as 0.
    if (pa_stream_get_latency(stream, &queued, &negative) < 0 || negative != 0) queued = 0;
    if (pa_stream_write(stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    // With 20000 microseconds queued (882 frames) and a block of 441 frames, the mixer is told
    // 1323 frames and latencyMs() gives 30.
    mixer_->reportLatency(static_cast<std::uint32_t>(queued * kRate / 1000000 + n / kFrameBytes), true);
    latencyUs_.store(queued + n / kFrameBytes * 1000000ull / kRate, std::memory_order_relaxed);   // with this block
    bytes -= n;
  }
}
