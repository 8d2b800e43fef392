#pragma once

// Devices without sound hardware, with the same validation, messages and
// counters as the system's: CI runs everything on them.
//
// Clock modes:
//   RealTime - a thread renders (or captures) one period at a time on the
//              steady clock, as hardware would;
//   Manual   - nothing moves until the test calls Pump(frames, now), which
//              runs one callback of `frames` frames at that instant, so a test
//              is deterministic.
//
// The playback device can write what it plays to a 32-bit float WAV file
// (committed when it stops). The capture device plays silence, a sine or a WAV
// file and can be told to fail at any step the capture rules name.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/audio/NativeAudioWriter.h"
#include "framework/audio/devices/AudioDevice.h"
#include "framework/audio/devices/CaptureCore.h"
#include "framework/audio/devices/PlaybackCore.h"

namespace zk::audio {

enum class NullClockMode : std::uint8_t { RealTime, Manual };

inline constexpr const char* kNullOutputId = "null-output";
inline constexpr const char* kNullInputId = "null-input";

struct NullPlaybackOptions {
  NullClockMode mode = NullClockMode::RealTime;
  std::uint32_t periodFrames = 512;  // frames per callback in real time
  std::int64_t latencyFrames = 0;    // reported output latency
  std::filesystem::path wavPath;     // empty: the played audio is dropped
};

class NullPlaybackDevice final : public AudioDevice {
 public:
  explicit NullPlaybackDevice(NullPlaybackOptions options = {});
  ~NullPlaybackDevice() override;

  bool Start(int sampleRate, int channels, AudioRingBuffer* ring) override;
  bool StartCapture(int sampleRate, int channels, AudioRingBuffer* ring) override;
  void SetPreferredDevice(std::string deviceId) override { preferredDevice_ = std::move(deviceId); }
  AudioDeviceInfo ActiveDevice() const override { return activeDevice_; }
  void Stop() override;
  bool Running() const override { return core_.Running(); }
  std::uint64_t PlayedFrames() const override { return core_.PlayedFrames(); }
  std::uint64_t PlayedFramesAt(AudioClock::time_point time) const override { return core_.PlayedFramesAt(time); }
  std::uint64_t CapturedFrames() const override { return 0; }
  std::uint64_t Underruns() const override { return core_.Underruns(); }
  std::uint64_t Overruns() const override { return 0; }
  LevelSnapshot TakeLevels() override { return core_.TakeLevels(); }
  const std::string& LastError() const override { return lastError_; }
  std::string StopReason() const override { return core_.StopReason(); }

  // Manual mode: one render callback of `frames` frames at `now`; false when
  // not running. The rendered frames are returned through `out` when given.
  bool Pump(std::uint32_t frames, AudioClock::time_point now, std::vector<float>* out = nullptr);
  // What a change of the system's output configuration does to a running device.
  void SimulateConfigurationChange() { core_.StopOnItsOwn(kOutputChangedText); }
  // The output this device stands for.
  static AudioDeviceInfo Describe();

 private:
  void RenderPeriod(std::uint32_t frames, AudioClock::time_point now, std::vector<float>* out);

  NullPlaybackOptions options_;
  PlaybackCore core_;
  std::mutex stateMutex_;
  std::mutex renderMutex_;
  std::string preferredDevice_;
  AudioDeviceInfo activeDevice_;
  std::string lastError_;
  int channels_ = 0;
  std::vector<float> scratch_;
  std::unique_ptr<NativeAudioWriter> wav_;
  std::jthread clock_;
};

enum class NullCaptureSource : std::uint8_t { Silence, Sine, WavFile };

// Where a null capture run fails, for tests of the failure paths.
enum class NullCaptureFailure : std::uint8_t { None, DeviceMissing, InputUnavailable, ConfigureRefused, StartRefused };

struct NullCaptureOptions {
  NullClockMode mode = NullClockMode::RealTime;
  std::uint32_t periodFrames = 480;
  NullCaptureSource source = NullCaptureSource::Silence;
  double sineHz = 440.0;
  float sineAmplitude = 0.5f;
  std::filesystem::path wavPath;  // played once, then silence; channels wrap, no resampling
  NullCaptureFailure failure = NullCaptureFailure::None;
};

class NullCaptureDevice final : public CaptureDeviceBase {
 public:
  NullCaptureDevice(NullCaptureOptions options, std::shared_ptr<MicrophoneAuthorizationProvider> authorization,
                    std::shared_ptr<CaptureLifecycleHooks> hooks = nullptr);
  ~NullCaptureDevice() override;

  // Manual mode: delivers `frames` frames of the source; false without a
  // capturing run.
  bool Pump(std::uint32_t frames);
  // What the system's runtime error and interruption notifications do.
  void InjectRuntimeError() { FailWhileRunning(CurrentRun(), kCaptureErrorText); }
  void InjectInterruption() { FailWhileRunning(CurrentRun(), kCaptureInterruptedText); }
  static AudioDeviceInfo Describe();

 protected:
  bool Configure(CaptureRun& run, const std::string& preferredDevice) override;
  void Close(CaptureRun& run) override;

 private:
  NullCaptureOptions options_;
};

}  // namespace zk::audio
