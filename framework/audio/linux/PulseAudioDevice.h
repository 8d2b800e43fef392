#pragma once

// The PulseAudio devices (PipeWire serves them through pipewire-pulse): a
// playback stream that renders from the ring through the shared playback rules,
// and a record stream that delivers through the shared capture rules. A stream
// that fails or is moved to another device while playing stops the playback
// device with "The system audio output changed."; a record stream that fails or
// is suspended ends the capture run with its error or interruption text.
//
// Only this folder links libpulse; the rest of the audio layer reaches these
// devices through AudioDevice::Create / CreateCapture.

#include <memory>
#include <mutex>
#include <string>

#include "framework/audio/devices/AudioDevice.h"
#include "framework/audio/devices/CaptureCore.h"
#include "framework/audio/devices/PlaybackCore.h"

struct pa_stream;

namespace zk::audio {

namespace detail {
class PulseConnection;
}

class PulsePlaybackDevice final : public AudioDevice {
 public:
  PulsePlaybackDevice();
  ~PulsePlaybackDevice() override;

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

 private:
  bool Fail(std::string text);
  void TearDownLocked();
  static void OnWrite(::pa_stream* stream, std::size_t bytes, void* self);
  static void OnState(::pa_stream* stream, void* self);
  static void OnMoved(::pa_stream* stream, void* self);

  PlaybackCore core_;
  std::mutex stateMutex_;
  std::unique_ptr<detail::PulseConnection> connection_;
  ::pa_stream* stream_ = nullptr;
  int channels_ = 0;
  std::string preferredDevice_;
  AudioDeviceInfo activeDevice_;
  std::string lastError_;
};

class PulseCaptureDevice final : public CaptureDeviceBase {
 public:
  explicit PulseCaptureDevice(std::shared_ptr<MicrophoneAuthorizationProvider> authorization,
                              std::shared_ptr<CaptureLifecycleHooks> hooks = nullptr);
  ~PulseCaptureDevice() override;

 protected:
  bool Configure(CaptureRun& run, const std::string& preferredDevice) override;
  void Close(CaptureRun& run) override;
};

}  // namespace zk::audio
