#include "framework/audio/devices/CaptureCore.h"

#include <algorithm>

#include "framework/audio/devices/PlaybackCore.h"
#include "framework/audio/devices/detail/SerialQueue.h"

namespace zk::audio {
namespace {

// The default on this platform: no system consent prompt exists, and the
// callers start capture only on the user's (or a setting's) request.
class AlwaysAuthorized final : public MicrophoneAuthorizationProvider {
 public:
  MicrophoneAuthorization Status() override { return MicrophoneAuthorization::Authorized; }
  void RequestAccess(std::function<void(bool)> done) override {
    if (done) done(true);
  }
};

std::mutex& ProviderMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<MicrophoneAuthorizationProvider>& ProviderSlot() {
  static std::shared_ptr<MicrophoneAuthorizationProvider> provider = std::make_shared<AlwaysAuthorized>();
  return provider;
}
std::atomic<bool> gAccessRequestInFlight{false};

// Kept for the life of the process: every capture device's configuration and
// teardown steps take turns on it.
detail::SerialQueue& SessionQueue() {
  static detail::SerialQueue queue;
  return queue;
}

}  // namespace

void SetMicrophoneAuthorizationProvider(std::shared_ptr<MicrophoneAuthorizationProvider> provider) {
  std::lock_guard lock(ProviderMutex());
  ProviderSlot() = provider ? std::move(provider) : std::make_shared<AlwaysAuthorized>();
}

std::shared_ptr<MicrophoneAuthorizationProvider> CurrentMicrophoneAuthorizationProvider() {
  std::lock_guard lock(ProviderMutex());
  return ProviderSlot();
}

std::string CheckMicrophoneAuthorization(MicrophoneAuthorizationProvider& provider) {
  switch (provider.Status()) {
    case MicrophoneAuthorization::Authorized:
      return {};
    case MicrophoneAuthorization::NotDetermined: {
      bool expected = false;
      if (gAccessRequestInFlight.compare_exchange_strong(expected, true)) {
        provider.RequestAccess([](bool) { gAccessRequestInFlight.store(false); });
      }
      return "Allow microphone access in the system prompt, then try again.";
    }
    case MicrophoneAuthorization::Restricted:
      return "Microphone access is restricted by macOS.";
    case MicrophoneAuthorization::Denied:
      return "Microphone access is off. Allow this app in System Settings > Privacy & Security > Microphone, then "
             "try again.";
    default:
      return "The microphone authorization state is unavailable.";
  }
}

void FlushCaptureSessionQueue() {
  SessionQueue().RunSync({});
}

// ---- Run -------------------------------------------------------------------------

CaptureRun::CaptureRun(int rate, int ch, AudioRingBuffer* ring, std::shared_ptr<CaptureLifecycleHooks> hooks)
    : sampleRate(rate), channels(ch), ring_(ring), hooks_(std::move(hooks)) {
  meter_.Reset(ch);
}

void CaptureRun::Deliver(const float* frames, std::size_t count) {
  if (frames == nullptr || count == 0) return;
  std::lock_guard lock(deliveryMutex_);
  AudioRingBuffer* ring = ring_.load(std::memory_order_acquire);
  if (ring == nullptr) return;
  if (hooks_ && hooks_->onBlock) hooks_->onBlock(ring, frames, count);
  std::int64_t none = 0;
  firstSampleTime_.compare_exchange_strong(none, SteadyNanoseconds(AudioClock::now()), std::memory_order_acq_rel);
  const std::size_t written = ring->Write(frames, count);
  meter_.PublishInterleaved(frames, count);
  if (written < count) overruns_.fetch_add(1, std::memory_order_acq_rel);
  capturedFrames_.fetch_add(count, std::memory_order_acq_rel);
  if (hooks_ && hooks_->afterBlock) hooks_->afterBlock();
}

void CaptureRun::Revoke() {
  ring_.store(nullptr, std::memory_order_release);
  std::lock_guard wait(deliveryMutex_);  // a delivery in progress finishes first
}

void CaptureRun::SetPhase(CapturePhase phase) noexcept {
  if (phase != CapturePhase::Failed) {
    CapturePhase current = phase_.load(std::memory_order_acquire);
    while (current != CapturePhase::Failed && !phase_.compare_exchange_weak(current, phase)) {}
    return;
  }
  phase_.store(phase, std::memory_order_release);
}

void CaptureRun::Fail(const std::string& message) {
  {
    std::lock_guard lock(failureMutex_);
    if (failureMessage_.empty()) failureMessage_ = message;
  }
  phase_.store(CapturePhase::Failed, std::memory_order_release);
  stopRequested_.store(true, std::memory_order_release);
}

std::string CaptureRun::FailureMessage() const {
  std::lock_guard lock(failureMutex_);
  return failureMessage_;
}

// ---- Device ------------------------------------------------------------------------

CaptureDeviceBase::CaptureDeviceBase(std::shared_ptr<MicrophoneAuthorizationProvider> authorization,
                                     std::shared_ptr<CaptureLifecycleHooks> hooks)
    : authorization_(std::move(authorization)), hooks_(std::move(hooks)) {}

CaptureDeviceBase::~CaptureDeviceBase() = default;

void CaptureDeviceBase::StopAndDrain() {
  Stop();
  SessionQueue().RunSync({});
}

bool CaptureDeviceBase::Start(int, int, AudioRingBuffer*) {
  lastError_ = kCaptureOnlyText;
  return false;
}

void CaptureDeviceBase::SetPreferredDevice(std::string deviceId) {
  preferredDevice_ = std::move(deviceId);
}

bool CaptureDeviceBase::StartCapture(int sampleRate, int channels, AudioRingBuffer* ring) {
  Stop();
  if (!PlaybackCore::ValidFormat(sampleRate, channels, ring)) {
    lastError_ = kCaptureFormatInvalidText;
    return false;
  }
  if (authorization_) {
    std::string refusal = CheckMicrophoneAuthorization(*authorization_);
    if (!refusal.empty()) {
      lastError_ = std::move(refusal);
      return false;
    }
  }
  lastError_.clear();
  auto run = std::make_shared<CaptureRun>(sampleRate, channels, ring, hooks_);
  std::atomic_store(&run_, run);
  SessionQueue().Post([this, run, preferred = preferredDevice_] { ConfigureAndStart(run, preferred); });
  return true;
}

void CaptureDeviceBase::ConfigureAndStart(const std::shared_ptr<CaptureRun>& run, const std::string& preferred) {
  if (hooks_ && hooks_->beforeConfigure) hooks_->beforeConfigure();
  if (run->StopRequested()) return;
  if (!Configure(*run, preferred)) {
    TearDown(*run);
    return;
  }
  if (run->StopRequested()) {
    TearDown(*run);
    return;
  }
  run->SetPhase(CapturePhase::Capturing);
}

void CaptureDeviceBase::TearDown(CaptureRun& run) {
  if (run.tornDown_.exchange(true)) return;
  run.Revoke();
  Close(run);
  run.SetBackend(nullptr);
  run.SetPhase(CapturePhase::Stopped);
  if (hooks_ && hooks_->afterTeardown) hooks_->afterTeardown();
}

void CaptureDeviceBase::Stop() {
  std::shared_ptr<CaptureRun> run = std::atomic_exchange(&run_, std::shared_ptr<CaptureRun>());
  if (!run) return;
  run->stopRequested_.store(true, std::memory_order_release);
  run->SetPhase(CapturePhase::Stopped);
  run->Revoke();
  SessionQueue().Post([this, run] { TearDown(*run); });
}

void CaptureDeviceBase::FailWhileRunning(const std::shared_ptr<CaptureRun>& run, const std::string& message) {
  if (!run || run->StopRequested()) return;
  run->Fail(message);
  SessionQueue().Post([this, run] { TearDown(*run); });
}

bool CaptureDeviceBase::Running() const {
  const auto run = CurrentRun();
  if (!run) return false;
  const CapturePhase phase = run->Phase();
  return phase == CapturePhase::Starting || phase == CapturePhase::Capturing;
}

std::uint64_t CaptureDeviceBase::CapturedFrames() const {
  const auto run = CurrentRun();
  return run ? run->CapturedFrames() : 0;
}

std::int64_t CaptureDeviceBase::FirstCapturedSampleTime() const {
  const auto run = CurrentRun();
  return run ? run->FirstSampleTime() : 0;
}

void CaptureDeviceBase::ResetFirstCapturedSampleTime() {
  if (const auto run = CurrentRun()) run->ResetFirstSampleTime();
}

std::uint64_t CaptureDeviceBase::Overruns() const {
  const auto run = CurrentRun();
  return run ? run->Overruns() : 0;
}

LevelSnapshot CaptureDeviceBase::TakeLevels() {
  const auto run = CurrentRun();
  return run ? run->TakeLevels() : LevelSnapshot{};
}

std::string CaptureDeviceBase::StopReason() const {
  const auto run = CurrentRun();
  return run ? run->FailureMessage() : std::string();
}

}  // namespace zk::audio
