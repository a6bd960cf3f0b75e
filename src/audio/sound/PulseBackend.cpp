// The PulseAudio backend (libpulse, threaded main loop). Each opened device has a
// connection and a main-loop thread of its own and ONE playback stream at 44100 Hz,
// 16-bit stereo; the stream's write callback, on that main-loop thread (the device's
// audio thread), mixes straight into the server's memory block.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/sound/DeviceDriver.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/SoundBackend.h"
#include "audio/sound/VoiceMixer.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kFrameBytes = 4;
// Target of the server's queue (MXL_PULSE_LATENCY_MS overrides it, 5 to 500): short
// enough that a volume change is heard within about 40 ms, long enough for a desktop
// under ordinary load. A machine under heavy load needs more (the end-to-end test uses
// 150 ms).
constexpr std::uint32_t kDefaultLatencyMs = 40;
constexpr std::uint32_t kRequestMs = 5;

std::uint32_t latencyMs() {
  const char* text = std::getenv("MXL_PULSE_LATENCY_MS");
  const int ms = text != nullptr ? std::atoi(text) : 0;
  return ms >= 5 && ms <= 500 ? static_cast<std::uint32_t>(ms) : kDefaultLatencyMs;
}

// A context on a threaded main loop. All waits poll with a deadline, so a server that
// never answers cannot hang the UI thread.
class PulseConnection {
 public:
  PulseConnection() = default;
  ~PulseConnection() { close(); }
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  bool connect() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Mixtrel");
    if (context_ == nullptr) return false;
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) return false;
    started_ = true;
    return waitFor([this] {
      const pa_context_state_t s = pa_context_get_state(context_);
      return s == PA_CONTEXT_READY ? 1 : (PA_CONTEXT_IS_GOOD(s) ? 0 : -1);
    });
  }

  // Polls `state` (1 done, 0 pending, -1 failed) under the main-loop lock for 3 s at most.
  template <typename F>
  bool waitFor(F state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      lock();
      const int s = state();
      unlock();
      if (s != 0) return s > 0;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  bool finish(pa_operation* op) {
    if (op == nullptr) return false;
    const bool done = waitFor([op] { return pa_operation_get_state(op) == PA_OPERATION_RUNNING ? 0 : 1; });
    pa_operation_unref(op);
    return done;
  }

  void lock() { pa_threaded_mainloop_lock(loop_); }
  void unlock() { pa_threaded_mainloop_unlock(loop_); }
  pa_context* context() const { return context_; }

  void close() {
    if (context_ != nullptr) {
      if (started_) lock();
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
      if (started_) unlock();
    }
    if (loop_ != nullptr) {
      if (started_) pa_threaded_mainloop_stop(loop_);
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
    }
    started_ = false;
  }

 private:
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool started_ = false;
};

class PulseDriver final : public DeviceDriver {
 public:
  explicit PulseDriver(std::string sink) : sink_(std::move(sink)) {}
  ~PulseDriver() override { stop(); }

  bool start(VoiceMixer& mixer) override {
    mixer_ = &mixer;
    if (!connection_.connect()) return false;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = kRate * kFrameBytes * latencyMs() / 1000;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = kRate * kFrameBytes * kRequestMs / 1000;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    connection_.lock();
    stream_ = pa_stream_new(connection_.context(), "Mixtrel output", &spec, nullptr);
    bool ok = stream_ != nullptr;
    if (ok) {
      pa_stream_set_write_callback(stream_, &PulseDriver::onWrite, this);
      pa_stream_set_underflow_callback(stream_, &PulseDriver::onUnderflow, this);
      const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                        PA_STREAM_INTERPOLATE_TIMING);
      ok = pa_stream_connect_playback(stream_, sink_.empty() ? nullptr : sink_.c_str(), &attr, flags, nullptr,
                                      nullptr) == 0;
    }
    connection_.unlock();
    if (!ok) return false;
    return connection_.waitFor([this] {
      const pa_stream_state_t s = pa_stream_get_state(stream_);
      return s == PA_STREAM_READY ? 1 : (PA_STREAM_IS_GOOD(s) ? 0 : -1);
    });
  }

  void stop() override {
    if (stream_ != nullptr) {
      connection_.lock();
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
      connection_.unlock();
    }
    connection_.close();
  }

 private:
  // Main-loop thread (the audio thread), with the main-loop lock held by libpulse.
  static void onWrite(pa_stream* stream, std::size_t bytes, void* self) {
    static_cast<PulseDriver*>(self)->write(stream, bytes);
  }

  static void onUnderflow(pa_stream*, void* self) {
    static_cast<PulseDriver*>(self)->underruns_.fetch_add(1, std::memory_order_relaxed);
  }
  unsigned underruns() const override { return underruns_.load(std::memory_order_relaxed); }

  void write(pa_stream* stream, std::size_t bytes) {
    if (!realtime::isRealtimeThread()) {
      realtime::markThisThreadRealtime("pulse audio");
      realtime::requestRealtimePriority();
    }
    while (bytes >= kFrameBytes) {
      void* data = nullptr;
      std::size_t n = bytes;
      if (pa_stream_begin_write(stream, &data, &n) < 0 || data == nullptr || n < kFrameBytes) break;
      n = std::min(n, bytes);   // the server's block may be larger than asked for
      n -= n % kFrameBytes;
      mixer_->mix(static_cast<std::int16_t*>(data), n / kFrameBytes);
      pa_usec_t queued = 0;
      int negative = 0;
      if (pa_stream_get_latency(stream, &queued, &negative) < 0 || negative != 0) queued = 0;
      if (pa_stream_write(stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
      mixer_->reportLatency(static_cast<std::uint32_t>(queued * kRate / 1000000 + n / kFrameBytes), true);
      bytes -= n;
    }
  }

  std::string sink_;
  PulseConnection connection_;
  pa_stream* stream_ = nullptr;
  VoiceMixer* mixer_ = nullptr;
  std::atomic<unsigned> underruns_{0};
};

class PulseBackend final : public SoundBackend {
 public:
  bool probe() {
    PulseConnection c;
    return c.connect();
  }
  const std::string& name() const override { return name_; }

  std::vector<SoundDeviceInfo> enumerate() override {
    std::vector<SoundDeviceInfo> list;
    PulseConnection c;
    if (!c.connect()) return list;
    c.lock();
    pa_operation* op = pa_context_get_sink_info_list(c.context(), &PulseBackend::onSink, &list);
    c.unlock();
    c.finish(op);
    return list;
  }

  std::string defaultDeviceName() override {
    std::string name;
    PulseConnection c;
    if (!c.connect()) return name;
    c.lock();
    pa_operation* op = pa_context_get_server_info(c.context(), &PulseBackend::onServer, &name);
    c.unlock();
    c.finish(op);
    return name;
  }

  std::unique_ptr<DeviceDriver> makeDriver(const std::string& deviceName) override {
    return std::make_unique<PulseDriver>(deviceName);
  }

 private:
  // Main-loop thread of the enumeration connection (not an audio thread).
  static void onSink(pa_context*, const pa_sink_info* info, int eol, void* list) {
    if (eol != 0 || info == nullptr || info->name == nullptr) return;
    std::string description = info->description != nullptr ? info->description : info->name;
    static_cast<std::vector<SoundDeviceInfo>*>(list)->push_back(
        {info->name, std::move(description), deviceIdentity(info->name)});
  }
  static void onServer(pa_context*, const pa_server_info* info, void* name) {
    if (info != nullptr && info->default_sink_name != nullptr)
      *static_cast<std::string*>(name) = info->default_sink_name;
  }

  std::string name_ = "pulse";
};

}  // namespace

std::unique_ptr<SoundBackend> makePulseBackend() {
  auto backend = std::make_unique<PulseBackend>();
  if (!backend->probe()) return nullptr;
  return backend;
}
