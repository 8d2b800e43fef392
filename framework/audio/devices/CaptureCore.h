#pragma once

// The rules every capture backend shares: validation and authorization with
// their messages, the run record with its phases, the asynchronous start and
// teardown on one process-wide session queue, delivery into the ring with
// overrun counting, delivery revocation, the counters and failure messages.
//
//   StartCapture -> run Starting --(session queue: backend Configure)--> Capturing
//                                 \--> Failed (reason in StopReason)
//   Stop -> revoke delivery (no block writes the ring once Stop returns),
//           queue the teardown, return without waiting for it
//
// A backend derives from CaptureDeviceBase and supplies Configure (on the
// session queue: open the input, then start delivering through
// CaptureRun::Deliver from its own thread) and Close (on the session queue:
// stop delivering and release what Configure made).
//
// Microphone authorization: this platform has no system consent prompt, so
// capture starts only when the user or a setting asked for it (the caller's
// decision); the provider that answers the authorization check is injectable,
// and the default answers Authorized.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "framework/audio/AudioRingBuffer.h"
#include "framework/audio/devices/AudioDevice.h"
#include "framework/audio/devices/AudioLevelMeter.h"

namespace zk::audio {

inline constexpr const char* kCaptureFormatInvalidText = "The audio input format is invalid.";
inline constexpr const char* kCaptureOnlyText = "This audio device provides capture only.";
inline constexpr const char* kMicrophoneMissingText = "The chosen microphone is not connected.";
inline constexpr const char* kMicrophoneOpenText = "The microphone could not be opened.";
inline constexpr const char* kCaptureConfigureText = "The microphone capture session could not be configured.";
inline constexpr const char* kCaptureDidNotStartText = "The microphone capture session did not start.";
inline constexpr const char* kCaptureErrorText = "The microphone capture session stopped with an error.";
inline constexpr const char* kCaptureInterruptedText = "The microphone capture session was interrupted.";

enum class MicrophoneAuthorization : std::uint8_t { NotDetermined, Restricted, Denied, Authorized, Unavailable };

class MicrophoneAuthorizationProvider {
 public:
  virtual ~MicrophoneAuthorizationProvider() = default;
  virtual MicrophoneAuthorization Status() = 0;
  // Asks for access; `done` receives the answer (on any thread).
  virtual void RequestAccess(std::function<void(bool granted)> done) = 0;
};

// The provider devices made by AudioDevice::CreateCapture consult; null
// restores the default (always Authorized).
void SetMicrophoneAuthorizationProvider(std::shared_ptr<MicrophoneAuthorizationProvider> provider);
std::shared_ptr<MicrophoneAuthorizationProvider> CurrentMicrophoneAuthorizationProvider();

// Empty when capture may start; otherwise the refusal sentence. A status not
// yet determined asks the provider once (no second request while one is in
// flight) and refuses.
std::string CheckMicrophoneAuthorization(MicrophoneAuthorizationProvider& provider);

enum class CapturePhase : std::uint8_t { Starting = 0, Capturing = 1, Stopped = 2, Failed = 3 };

struct CaptureLifecycleHooks {
  std::function<void()> beforeConfigure;
  std::function<void(AudioRingBuffer*, const float*, std::size_t)> onBlock;
  std::function<void()> afterBlock;
  std::function<void()> afterTeardown;
};

// What a backend keeps for one run (its stream, thread, file); released by Close.
class CaptureBackendRun {
 public:
  virtual ~CaptureBackendRun() = default;
};

// One capture run, shared by the device, the session queue and the delivery thread.
class CaptureRun {
 public:
  CaptureRun(int sampleRate, int channels, AudioRingBuffer* ring, std::shared_ptr<CaptureLifecycleHooks> hooks);

  const int sampleRate;
  const int channels;

  // Delivery of `frames` interleaved frames (the run's channel count) from the
  // backend's thread: first-sample time, ring write, meter, overrun count.
  void Deliver(const float* frames, std::size_t count);
  // After this returns no delivery writes the ring any more.
  void Revoke();

  // A failure of the accepted run: phase Failed, the first message kept, and
  // no later start step runs.
  void Fail(const std::string& message);
  bool StopRequested() const noexcept { return stopRequested_.load(std::memory_order_acquire); }
  CapturePhase Phase() const noexcept { return phase_.load(std::memory_order_acquire); }
  void SetPhase(CapturePhase phase) noexcept;

  std::uint64_t CapturedFrames() const noexcept { return capturedFrames_.load(std::memory_order_acquire); }
  std::uint64_t Overruns() const noexcept { return overruns_.load(std::memory_order_acquire); }
  std::int64_t FirstSampleTime() const noexcept { return firstSampleTime_.load(std::memory_order_acquire); }
  void ResetFirstSampleTime() noexcept { firstSampleTime_.store(0, std::memory_order_release); }
  LevelSnapshot TakeLevels() noexcept { return meter_.Take(); }
  std::string FailureMessage() const;

  // Set by Configure, dropped at teardown; readers hold their own owner.
  std::shared_ptr<CaptureBackendRun> Backend() const { return std::atomic_load(&backend_); }
  void SetBackend(std::shared_ptr<CaptureBackendRun> backend) { std::atomic_store(&backend_, std::move(backend)); }

 private:
  friend class CaptureDeviceBase;
  std::atomic<AudioRingBuffer*> ring_;
  std::mutex deliveryMutex_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> tornDown_{false};
  std::atomic<CapturePhase> phase_{CapturePhase::Starting};
  std::atomic<std::uint64_t> capturedFrames_{0};
  std::atomic<std::int64_t> firstSampleTime_{0};
  std::atomic<std::uint64_t> overruns_{0};
  AudioLevelMeter meter_;
  mutable std::mutex failureMutex_;
  std::string failureMessage_;
  std::shared_ptr<CaptureLifecycleHooks> hooks_;
  std::shared_ptr<CaptureBackendRun> backend_;
};

class CaptureDeviceBase : public AudioDevice {
 public:
  // `authorization` null: no authorization check (devices made for tests or
  // for sources that need no consent).
  explicit CaptureDeviceBase(std::shared_ptr<MicrophoneAuthorizationProvider> authorization,
                             std::shared_ptr<CaptureLifecycleHooks> hooks = nullptr);
  ~CaptureDeviceBase() override;

  bool Start(int sampleRate, int channels, AudioRingBuffer* ring) override;
  bool StartCapture(int sampleRate, int channels, AudioRingBuffer* ring) override;
  void SetPreferredDevice(std::string deviceId) override;
  void Stop() override;
  void RequestStop() override { Stop(); }
  bool Running() const override;
  std::uint64_t PlayedFrames() const override { return 0; }
  std::uint64_t CapturedFrames() const override;
  std::int64_t FirstCapturedSampleTime() const override;
  void ResetFirstCapturedSampleTime() override;
  std::uint64_t Underruns() const override { return 0; }
  std::uint64_t Overruns() const override;
  LevelSnapshot TakeLevels() override;
  const std::string& LastError() const override { return lastError_; }
  std::string StopReason() const override;

  // The current run (null when stopped); for backends and tests.
  std::shared_ptr<CaptureRun> CurrentRun() const { return std::atomic_load(&run_); }

 protected:
  // Must be called by the backend's destructor so that no queued step of a
  // run reaches a half-destroyed device.
  void StopAndDrain();

  // On the session queue. Open the input named by `preferredDevice` (empty:
  // the default), make the run deliver, answer true; or call run.Fail with the
  // reason and answer false. Check run.StopRequested() between steps.
  virtual bool Configure(CaptureRun& run, const std::string& preferredDevice) = 0;
  // On the session queue, after delivery was revoked: stop the input and
  // release what Configure made (the run's backend is dropped after).
  virtual void Close(CaptureRun& run) = 0;

  // A failure noticed while capturing (the backend's error or interruption):
  // the run fails with `message` and its teardown is queued.
  void FailWhileRunning(const std::shared_ptr<CaptureRun>& run, const std::string& message);

 private:
  void ConfigureAndStart(const std::shared_ptr<CaptureRun>& run, const std::string& preferred);
  void TearDown(CaptureRun& run);

  std::string preferredDevice_;
  std::shared_ptr<CaptureRun> run_;
  std::string lastError_;
  std::shared_ptr<MicrophoneAuthorizationProvider> authorization_;
  std::shared_ptr<CaptureLifecycleHooks> hooks_;
};

// Runs everything queued so far on the process-wide capture session queue.
void FlushCaptureSessionQueue();

}  // namespace zk::audio
