#pragma once

// The audio layer's device abstraction. Audio always travels through an
// AudioRingBuffer: a playback device reads what its owner wrote, a capture
// device writes what it receives. Devices are owned through a unique owner.
//
// Failures: Start / StartCapture answer false and leave a fixed English
// sentence in LastError(); a device that stops on its own turns Running()
// false and keeps the reason in StopReason(). Nothing throws.
//
// Threads: Start, StartCapture, Stop, SetPreferredDevice, ActiveDevice and
// LastError belong to the owner's thread; Running, the counters, the clock,
// TakeLevels and StopReason may be called from any thread.
//
// Backends: the factories, the enumeration and HasAudioDevice are defined by
// the backend library (framework/audio/linux: PulseAudio when a server answers,
// else the null device); everything else here is backend-independent.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "framework/audio/AudioRingBuffer.h"
#include "framework/audio/devices/AudioLevelMeter.h"

namespace zk::audio {

enum class AudioDeviceKind : std::uint8_t { Output = 0, Input = 1 };

// One listed device. A default-constructed record stands for no device.
struct AudioDeviceInfo {
  std::string deviceId;         // UTF-8 unique identifier; empty = no device
  std::wstring name;            // display name
  bool systemDefault = false;   // the system's default device of its kind
  std::int32_t sampleRate = 0;  // Hz; 0 when not reported
  std::int32_t channels = 0;    // 0 when not reported

  friend bool operator==(const AudioDeviceInfo&, const AudioDeviceInfo&) = default;
};

using AudioClock = std::chrono::steady_clock;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Playback from the ring.
  virtual bool Start(int sampleRate, int channels, AudioRingBuffer* ring) = 0;
  // Capture into the ring.
  virtual bool StartCapture(int sampleRate, int channels, AudioRingBuffer* ring) = 0;
  // Capture of what the system plays; unsupported unless a device says so.
  virtual bool StartLoopback(int sampleRate, int channels, AudioRingBuffer* ring);
  // Device to open at the next start; empty = system default.
  virtual void SetPreferredDevice(std::string deviceId);
  // The device actually opened; empty when stopped.
  virtual AudioDeviceInfo ActiveDevice() const;
  virtual void Stop() = 0;
  // Asks the device to stop without waiting.
  virtual void RequestStop();
  virtual bool Running() const = 0;
  // Frames heard so far.
  virtual std::uint64_t PlayedFrames() const = 0;
  // Frames heard at an instant, extrapolated from the last callback.
  virtual std::uint64_t PlayedFramesAt(AudioClock::time_point time) const;
  virtual std::uint64_t CapturedFrames() const = 0;
  // Steady-clock nanoseconds; 0 = none yet.
  virtual std::int64_t FirstPlayedSampleTime() const;
  virtual std::int64_t FirstCapturedSampleTime() const;
  virtual void ResetFirstCapturedSampleTime();
  virtual std::uint64_t Underruns() const = 0;
  virtual std::uint64_t Overruns() const = 0;
  // Peaks since the last call, which are reset.
  virtual LevelSnapshot TakeLevels() = 0;
  // Why the last start failed.
  virtual const std::string& LastError() const = 0;
  // Why a running device stopped on its own (a copy).
  virtual std::string StopReason() const = 0;

  // A new playback device with no preferred device, not running.
  static std::unique_ptr<AudioDevice> Create();
  // A new microphone capture device that checks authorization.
  static std::unique_ptr<AudioDevice> CreateCapture();
};

// Lists outputs or inputs, the system default first. `error` (may be null) is
// cleared and receives a sentence on failure. A stop request returns an empty
// list and no message.
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop, std::string* error);
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop);
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind);
bool HasAudioDevice(AudioDeviceKind kind);

// Audio-session hooks: fixed answers on this platform.
bool ActivatePlaybackSession();
bool ActivateCaptureSession();
void DeactivatePlaybackSession();
bool PlaybackSessionActive();
int TakePlaybackSessionEvent();

// Listing order: outputs put the system default first, then sort by name
// (wide characters in order, a prefix first); inputs put the default first and
// keep the system's order otherwise. Both sorts are stable.
void SortOutputDevices(std::vector<AudioDeviceInfo>& devices);
void SortInputDevices(std::vector<AudioDeviceInfo>& devices);

}  // namespace zk::audio
