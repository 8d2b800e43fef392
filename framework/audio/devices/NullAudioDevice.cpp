#include "framework/audio/devices/NullAudioDevice.h"

#include <cmath>
#include <numbers>

#include "framework/audio/NativeAudioReader.h"

namespace zk::audio {

// ---- Playback ----------------------------------------------------------------------

NullPlaybackDevice::NullPlaybackDevice(NullPlaybackOptions options) : options_(std::move(options)) {
  if (options_.periodFrames == 0) options_.periodFrames = 512;
}

NullPlaybackDevice::~NullPlaybackDevice() {
  Stop();
}

AudioDeviceInfo NullPlaybackDevice::Describe() {
  return AudioDeviceInfo{kNullOutputId, L"No audio output (silent)", true, 48000, 2};
}

bool NullPlaybackDevice::StartCapture(int, int, AudioRingBuffer*) {
  lastError_ = kPlaybackOnlyText;
  return false;
}

bool NullPlaybackDevice::Start(int sampleRate, int channels, AudioRingBuffer* ring) {
  Stop();
  std::lock_guard lock(stateMutex_);
  if (!PlaybackCore::ValidFormat(sampleRate, channels, ring)) {
    lastError_ = kPlaybackFormatInvalidText;
    return false;
  }
  core_.BeginRun(sampleRate, channels, ring);
  lastError_.clear();
  if (!preferredDevice_.empty() && preferredDevice_ != kNullOutputId) {
    lastError_ = kSelectedOutputMissingText;
    core_.EndRun();
    return false;
  }
  channels_ = channels;
  if (!options_.wavPath.empty()) {
    wav_ = std::make_unique<NativeAudioWriter>();
    const NativeAudioFormat format{NativeAudioContainer::Wav, NativeSampleEncoding::Float,
                                   static_cast<std::uint32_t>(sampleRate), static_cast<std::uint16_t>(channels), 32};
    if (!wav_->Open(options_.wavPath, format)) {
      lastError_ = wav_->LastError();
      wav_.reset();
      core_.EndRun();
      return false;
    }
  }
  scratch_.assign(static_cast<std::size_t>(options_.periodFrames) * channels, 0.0f);
  core_.SetLatencyFrames(options_.latencyFrames);
  core_.SetRunning(true);
  activeDevice_ = Describe();
  activeDevice_.sampleRate = sampleRate;
  activeDevice_.channels = channels;
  if (options_.mode == NullClockMode::RealTime) {
    const auto period = std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 * options_.periodFrames / sampleRate));
    clock_ = std::jthread([this, period](std::stop_token stop) {
      auto next = AudioClock::now();
      while (!stop.stop_requested()) {
        RenderPeriod(options_.periodFrames, AudioClock::now(), nullptr);
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
  }
  return true;
}

void NullPlaybackDevice::RenderPeriod(std::uint32_t frames, AudioClock::time_point now, std::vector<float>* out) {
  std::lock_guard lock(renderMutex_);
  const std::size_t samples = static_cast<std::size_t>(frames) * channels_;
  if (scratch_.size() < samples) scratch_.resize(samples);
  core_.RenderInterleaved(scratch_.data(), frames, SteadyNanoseconds(now));
  if (wav_) wav_->WriteFrames(scratch_.data(), frames);
  if (out != nullptr) out->assign(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(samples));
}

bool NullPlaybackDevice::Pump(std::uint32_t frames, AudioClock::time_point now, std::vector<float>* out) {
  if (!core_.Running() || frames == 0) return false;
  RenderPeriod(frames, now, out);
  return true;
}

void NullPlaybackDevice::Stop() {
  core_.SetRunning(false);
  if (clock_.joinable()) {
    clock_.request_stop();
    clock_.join();
  }
  std::lock_guard lock(stateMutex_);
  std::lock_guard render(renderMutex_);
  if (wav_) {
    wav_->Finish();
    wav_.reset();
  }
  core_.EndRun();
  activeDevice_ = {};
}

// ---- Capture -----------------------------------------------------------------------

namespace {

// The source and, in real time, the thread of one null capture run.
class NullCaptureRun final : public CaptureBackendRun {
 public:
  NullCaptureRun(const NullCaptureOptions& options, CaptureRun& run) : options_(options), run_(run) {}
  ~NullCaptureRun() override { StopClock(); }

  bool OpenSource() {
    if (options_.source != NullCaptureSource::WavFile) return true;
    return reader_.Open(options_.wavPath);
  }

  void StartClock() {
    if (options_.mode != NullClockMode::RealTime) return;
    const auto period =
        std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 * options_.periodFrames / run_.sampleRate));
    clock_ = std::jthread([this, period](std::stop_token stop) {
      auto next = AudioClock::now();
      while (!stop.stop_requested()) {
        Produce(options_.periodFrames);
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
  }

  void StopClock() {
    if (clock_.joinable()) {
      clock_.request_stop();
      clock_.join();
    }
  }

  void Produce(std::uint32_t frames) {
    std::lock_guard lock(mutex_);
    const auto channels = static_cast<std::size_t>(run_.channels);
    block_.assign(static_cast<std::size_t>(frames) * channels, 0.0f);
    if (options_.source == NullCaptureSource::Sine) {
      for (std::uint32_t i = 0; i < frames; ++i, ++position_) {
        const auto x =
            static_cast<float>(options_.sineAmplitude * std::sin(2.0 * std::numbers::pi * options_.sineHz *
                                                                 static_cast<double>(position_) / run_.sampleRate));
        for (std::size_t c = 0; c < channels; ++c) block_[i * channels + c] = x;
      }
    } else if (options_.source == NullCaptureSource::WavFile && reader_.IsOpen()) {
      const std::size_t fileChannels = reader_.Format().channels;
      fileBlock_.resize(static_cast<std::size_t>(frames) * fileChannels);
      const std::uint64_t got = reader_.ReadFrames(fileBlock_.data(), frames);
      for (std::uint64_t i = 0; i < got; ++i) {
        for (std::size_t c = 0; c < channels; ++c)
          block_[i * channels + c] = fileBlock_[i * fileChannels + c % fileChannels];
      }
    }
    run_.Deliver(block_.data(), frames);
  }

 private:
  NullCaptureOptions options_;
  CaptureRun& run_;
  NativeAudioReader reader_;
  std::mutex mutex_;
  std::vector<float> block_;
  std::vector<float> fileBlock_;
  std::uint64_t position_ = 0;
  std::jthread clock_;
};

}  // namespace

NullCaptureDevice::NullCaptureDevice(NullCaptureOptions options,
                                     std::shared_ptr<MicrophoneAuthorizationProvider> authorization,
                                     std::shared_ptr<CaptureLifecycleHooks> hooks)
    : CaptureDeviceBase(std::move(authorization), std::move(hooks)), options_(std::move(options)) {
  if (options_.periodFrames == 0) options_.periodFrames = 480;
}

NullCaptureDevice::~NullCaptureDevice() {
  StopAndDrain();
}

AudioDeviceInfo NullCaptureDevice::Describe() {
  return AudioDeviceInfo{kNullInputId, L"No audio input (generated)", true, 48000, 2};
}

bool NullCaptureDevice::Configure(CaptureRun& run, const std::string& preferredDevice) {
  if (options_.failure == NullCaptureFailure::DeviceMissing ||
      (!preferredDevice.empty() && preferredDevice != kNullInputId)) {
    run.Fail(kMicrophoneMissingText);
    return false;
  }
  if (run.StopRequested()) return false;
  auto backend = std::make_shared<NullCaptureRun>(options_, run);
  if (options_.failure == NullCaptureFailure::InputUnavailable || !backend->OpenSource()) {
    run.Fail(kMicrophoneOpenText);
    return false;
  }
  if (options_.failure == NullCaptureFailure::ConfigureRefused) {
    run.Fail(kCaptureConfigureText);
    return false;
  }
  if (run.StopRequested()) return false;
  if (options_.failure == NullCaptureFailure::StartRefused) {
    run.Fail(kCaptureDidNotStartText);
    return false;
  }
  backend->StartClock();
  run.SetBackend(std::move(backend));
  return true;
}

void NullCaptureDevice::Close(CaptureRun& run) {
  if (auto backend = std::dynamic_pointer_cast<NullCaptureRun>(run.Backend())) backend->StopClock();
}

bool NullCaptureDevice::Pump(std::uint32_t frames) {
  const auto run = CurrentRun();
  if (!run || run->Phase() != CapturePhase::Capturing || frames == 0) return false;
  // Our own owners of the run and its source: a teardown racing this pump
  // revokes delivery, so the frames are then dropped, never written.
  auto backend = std::dynamic_pointer_cast<NullCaptureRun>(run->Backend());
  if (!backend) return false;
  backend->Produce(frames);
  return true;
}

}  // namespace zk::audio
