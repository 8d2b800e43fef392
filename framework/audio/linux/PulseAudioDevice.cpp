#include "framework/audio/linux/PulseAudioDevice.h"

#include <cmath>

#include "framework/audio/linux/detail/PulseConnection.h"

namespace zk::audio {

using detail::kPulseWaitLimit;
using detail::PulseConnection;

namespace {

pa_sample_spec FloatSpec(int sampleRate, int channels) {
  pa_sample_spec spec;
  spec.format = PA_SAMPLE_FLOAT32LE;
  spec.rate = static_cast<std::uint32_t>(sampleRate);
  spec.channels = static_cast<std::uint8_t>(channels);
  return spec;
}

bool WaitStream(PulseConnection& connection, pa_stream* stream) {
  pa_stream_state_t state = PA_STREAM_UNCONNECTED;
  const bool answered = connection.WaitLocked(
      [&] {
        state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
      },
      kPulseWaitLimit);
  return answered && state == PA_STREAM_READY;
}

}  // namespace

// ---- Playback ----------------------------------------------------------------------

PulsePlaybackDevice::PulsePlaybackDevice() = default;
PulsePlaybackDevice::~PulsePlaybackDevice() {
  Stop();
}

bool PulsePlaybackDevice::StartCapture(int, int, AudioRingBuffer*) {
  lastError_ = kPlaybackOnlyText;
  return false;
}

bool PulsePlaybackDevice::Fail(std::string text) {
  // A refused start leaves no stream pulling from the caller's ring.
  TearDownLocked();
  lastError_ = std::move(text);
  return false;
}

void PulsePlaybackDevice::TearDownLocked() {
  core_.SetRunning(false);
  if (connection_) {
    connection_->Lock();
    if (stream_ != nullptr) {
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_moved_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    connection_->Unlock();
    connection_.reset();
  }
  core_.EndRun();
  activeDevice_ = {};
}

void PulsePlaybackDevice::OnWrite(pa_stream* stream, std::size_t bytes, void* user) {
  auto* self = static_cast<PulsePlaybackDevice*>(user);
  const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(self->channels_);
  while (bytes >= frameBytes) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
    const std::size_t frames = std::min(size, bytes) / frameBytes;
    if (frames == 0) {
      pa_stream_cancel_write(stream);
      return;
    }
    self->core_.RenderInterleaved(static_cast<float*>(data), static_cast<std::uint32_t>(frames),
                                  SteadyNanoseconds(AudioClock::now()));
    pa_stream_write(stream, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    bytes -= frames * frameBytes;
  }
}

void PulsePlaybackDevice::OnState(pa_stream* stream, void* user) {
  auto* self = static_cast<PulsePlaybackDevice*>(user);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->core_.StopOnItsOwn(kOutputChangedText);
}

void PulsePlaybackDevice::OnMoved(pa_stream*, void* user) {
  static_cast<PulsePlaybackDevice*>(user)->core_.StopOnItsOwn(kOutputChangedText);
}

bool PulsePlaybackDevice::Start(int sampleRate, int channels, AudioRingBuffer* ring) {
  Stop();
  std::lock_guard lock(stateMutex_);
  if (!PlaybackCore::ValidFormat(sampleRate, channels, ring)) return Fail(kPlaybackFormatInvalidText);
  core_.BeginRun(sampleRate, channels, ring);
  lastError_.clear();
  channels_ = channels;
  const bool preferred = !preferredDevice_.empty();

  connection_ = std::make_unique<PulseConnection>();
  std::string error;
  if (!connection_->Connect("Vedir Udedez playback", kPulseWaitLimit, &error)) {
    return Fail(preferred ? kSelectedOutputMissingText : kNoOutputText);
  }
  connection_->Lock();
  const AudioDeviceInfo target = connection_->DescribeLocked(AudioDeviceKind::Output, preferredDevice_);
  if (target.deviceId.empty() || target.channels <= 0) {
    connection_->Unlock();
    return Fail(preferred ? kSelectedOutputMissingText : kNoOutputText);
  }
  const pa_sample_spec spec = FloatSpec(sampleRate, channels);
  pa_channel_map map;
  if (pa_channel_map_init_extend(&map, static_cast<unsigned>(channels), PA_CHANNEL_MAP_WAVEEX) == nullptr ||
      !pa_sample_spec_valid(&spec)) {
    connection_->Unlock();
    return Fail("The audio output channel layout is unsupported.");
  }
  if (!ActivatePlaybackSession()) {
    connection_->Unlock();
    return Fail("The audio session could not be activated.");
  }
  stream_ = pa_stream_new(connection_->Context(), "Playback", &spec, &map);
  if (stream_ == nullptr) {
    const std::string text = connection_->ErrorText();
    connection_->Unlock();
    return Fail(text);
  }
  pa_stream_set_write_callback(stream_, &PulsePlaybackDevice::OnWrite, this);
  pa_stream_set_state_callback(stream_, &PulsePlaybackDevice::OnState, this);
  pa_stream_set_moved_callback(stream_, &PulsePlaybackDevice::OnMoved, this);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(40'000, &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                     PA_STREAM_INTERPOLATE_TIMING | (preferred ? PA_STREAM_DONT_MOVE : 0));
  const bool connected =
      pa_stream_connect_playback(stream_, target.deviceId.c_str(), &attr, flags, nullptr, nullptr) >= 0 &&
      WaitStream(*connection_, stream_);
  if (!connected) {
    const std::string text = connection_->ErrorText();
    connection_->Unlock();
    if (preferred) return Fail("The selected audio output could not be opened (PulseAudio: " + text + ").");
    return Fail(text.empty() ? std::string("PulseAudio could not start the audio output.") : text);
  }
  pa_usec_t latency = 0;
  int negative = 0;
  std::int64_t latencyFrames = 0;
  if (pa_stream_get_latency(stream_, &latency, &negative) >= 0 && negative == 0) {
    latencyFrames = std::llround(static_cast<double>(latency) * sampleRate / 1e6);
  } else if (const pa_buffer_attr* actual = pa_stream_get_buffer_attr(stream_)) {
    latencyFrames = static_cast<std::int64_t>(actual->tlength / (sizeof(float) * channels));
  }
  core_.SetLatencyFrames(latencyFrames);
  core_.SetRunning(true);
  const char* opened = pa_stream_get_device_name(stream_);
  activeDevice_ = opened != nullptr ? connection_->DescribeLocked(AudioDeviceKind::Output, opened) : AudioDeviceInfo{};
  connection_->Unlock();
  if (activeDevice_.deviceId.empty() || (preferred && activeDevice_.deviceId != preferredDevice_)) {
    return Fail("PulseAudio did not open the requested audio output.");
  }
  return true;
}

void PulsePlaybackDevice::Stop() {
  core_.SetRunning(false);
  std::lock_guard lock(stateMutex_);
  TearDownLocked();
}

// ---- Capture -----------------------------------------------------------------------

namespace {

class PulseCaptureRun final : public CaptureBackendRun {
 public:
  PulseCaptureRun(CaptureRun& run, std::function<void(const char*)> fail) : run(run), fail(std::move(fail)) {}
  ~PulseCaptureRun() override { Close(); }

  void Close() {
    if (!connection) return;
    connection->Lock();
    if (stream != nullptr) {
      pa_stream_set_read_callback(stream, nullptr, nullptr);
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_set_suspended_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      stream = nullptr;
    }
    connection->Unlock();
    connection.reset();
  }

  static void OnRead(pa_stream* s, std::size_t, void* user) {
    auto* self = static_cast<PulseCaptureRun*>(user);
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(self->run.channels);
    for (;;) {
      const void* data = nullptr;
      std::size_t bytes = 0;
      if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
      // A hole (no data for `bytes`) is dropped: there is nothing to deliver.
      if (data != nullptr) self->run.Deliver(static_cast<const float*>(data), bytes / frameBytes);
      pa_stream_drop(s);
    }
  }
  static void OnState(pa_stream* s, void* user) {
    auto* self = static_cast<PulseCaptureRun*>(user);
    if (self->ready && !PA_STREAM_IS_GOOD(pa_stream_get_state(s))) self->fail(kCaptureErrorText);
  }
  static void OnSuspended(pa_stream* s, void* user) {
    auto* self = static_cast<PulseCaptureRun*>(user);
    if (self->ready && pa_stream_is_suspended(s) == 1) self->fail(kCaptureInterruptedText);
  }

  CaptureRun& run;
  std::function<void(const char*)> fail;
  std::unique_ptr<PulseConnection> connection;
  pa_stream* stream = nullptr;
  bool ready = false;
};

}  // namespace

PulseCaptureDevice::PulseCaptureDevice(std::shared_ptr<MicrophoneAuthorizationProvider> authorization,
                                       std::shared_ptr<CaptureLifecycleHooks> hooks)
    : CaptureDeviceBase(std::move(authorization), std::move(hooks)) {}

PulseCaptureDevice::~PulseCaptureDevice() {
  StopAndDrain();
}

bool PulseCaptureDevice::Configure(CaptureRun& run, const std::string& preferredDevice) {
  auto fail = [this, &run](const char* text) {
    const auto current = CurrentRun();
    if (current.get() == &run) FailWhileRunning(current, text);
  };
  auto backend = std::make_shared<PulseCaptureRun>(run, fail);
  backend->connection = std::make_unique<PulseConnection>();
  std::string error;
  if (!backend->connection->Connect("Vedir Udedez capture", kPulseWaitLimit, &error)) {
    run.Fail(kMicrophoneMissingText);
    return false;
  }
  PulseConnection& connection = *backend->connection;
  connection.Lock();
  const AudioDeviceInfo source = connection.DescribeLocked(AudioDeviceKind::Input, preferredDevice);
  if (source.deviceId.empty()) {
    connection.Unlock();
    run.Fail(kMicrophoneMissingText);
    return false;
  }
  if (run.StopRequested()) {
    connection.Unlock();
    return false;
  }
  const pa_sample_spec spec = FloatSpec(run.sampleRate, run.channels);
  pa_channel_map map;
  if (pa_channel_map_init_extend(&map, static_cast<unsigned>(run.channels), PA_CHANNEL_MAP_WAVEEX) == nullptr ||
      (backend->stream = pa_stream_new(connection.Context(), "Capture", &spec, &map)) == nullptr) {
    connection.Unlock();
    run.Fail(kCaptureConfigureText);
    return false;
  }
  pa_stream_set_read_callback(backend->stream, &PulseCaptureRun::OnRead, backend.get());
  pa_stream_set_state_callback(backend->stream, &PulseCaptureRun::OnState, backend.get());
  pa_stream_set_suspended_callback(backend->stream, &PulseCaptureRun::OnSuspended, backend.get());
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10'000, &spec));
  attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
  const bool started = pa_stream_connect_record(backend->stream, source.deviceId.c_str(), &attr, flags) >= 0 &&
                       WaitStream(connection, backend->stream);
  backend->ready = started;
  connection.Unlock();
  run.SetBackend(backend);
  if (!started) {
    run.Fail(kCaptureDidNotStartText);
    return false;
  }
  return true;
}

void PulseCaptureDevice::Close(CaptureRun& run) {
  if (auto backend = std::dynamic_pointer_cast<PulseCaptureRun>(run.Backend())) backend->Close();
}

}  // namespace zk::audio
