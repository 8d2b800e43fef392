// The capture rules every backend shares, driven through the null capture
// device: authorization, the asynchronous start, delivery and its revocation,
// counters and every failure path.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "framework/audio/NativeAudioWriter.h"
#include "framework/audio/devices/NullAudioDevice.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

namespace zk::audio {
namespace {

using zk::platform::testing::WaitUntil;

class FakeAuthorization final : public MicrophoneAuthorizationProvider {
 public:
  explicit FakeAuthorization(MicrophoneAuthorization status) : status(status) {}
  MicrophoneAuthorization Status() override { return status; }
  void RequestAccess(std::function<void(bool)> done) override {
    ++requests;
    pending = std::move(done);
  }
  MicrophoneAuthorization status;
  int requests = 0;
  std::function<void(bool)> pending;
};

NullCaptureOptions Manual(NullCaptureSource source = NullCaptureSource::Silence,
                          NullCaptureFailure failure = NullCaptureFailure::None) {
  NullCaptureOptions o;
  o.mode = NullClockMode::Manual;
  o.source = source;
  o.failure = failure;
  return o;
}

bool WaitCapturing(NullCaptureDevice& device) {
  FlushCaptureSessionQueue();
  const auto run = device.CurrentRun();
  return run && run->Phase() == CapturePhase::Capturing;
}

TEST(Capture, AuthorizationOutcomesAndTheirTexts) {
  const struct {
    MicrophoneAuthorization status;
    const char* text;
  } cases[] = {
      {MicrophoneAuthorization::Restricted, "Microphone access is restricted by macOS."},
      {MicrophoneAuthorization::Denied,
       "Microphone access is off. Allow this app in System Settings > Privacy & Security > Microphone, then try "
       "again."},
      {MicrophoneAuthorization::Unavailable, "The microphone authorization state is unavailable."},
  };
  AudioRingBuffer ring(1024, 1);
  for (const auto& c : cases) {
    NullCaptureDevice device(Manual(), std::make_shared<FakeAuthorization>(c.status));
    EXPECT_FALSE(device.StartCapture(48000, 1, &ring));
    EXPECT_EQ(device.LastError(), c.text);
    EXPECT_FALSE(device.Running());
  }
}

TEST(Capture, UndeterminedAuthorizationAsksOnceWhileARequestIsInFlight) {
  auto auth = std::make_shared<FakeAuthorization>(MicrophoneAuthorization::NotDetermined);
  AudioRingBuffer ring(1024, 1);
  NullCaptureDevice device(Manual(), auth);
  EXPECT_FALSE(device.StartCapture(48000, 1, &ring));
  EXPECT_EQ(device.LastError(), "Allow microphone access in the system prompt, then try again.");
  EXPECT_FALSE(device.StartCapture(48000, 1, &ring));
  EXPECT_EQ(auth->requests, 1);
  auth->pending(true);
  auth->status = MicrophoneAuthorization::Authorized;
  EXPECT_TRUE(device.StartCapture(48000, 1, &ring));
  EXPECT_EQ(device.LastError(), "");
}

TEST(Capture, InjectedProviderIsTheOneCreateCaptureDevicesConsult) {
  auto auth = std::make_shared<FakeAuthorization>(MicrophoneAuthorization::Denied);
  SetMicrophoneAuthorizationProvider(auth);
  EXPECT_EQ(CurrentMicrophoneAuthorizationProvider(), auth);
  SetMicrophoneAuthorizationProvider(nullptr);
  EXPECT_EQ(CurrentMicrophoneAuthorizationProvider()->Status(), MicrophoneAuthorization::Authorized);
}

TEST(Capture, FormatValidationAndPlaybackRefusal) {
  AudioRingBuffer stereo(64, 2);
  NullCaptureDevice device(Manual(), nullptr);
  EXPECT_FALSE(device.StartCapture(48000, 1, &stereo));
  EXPECT_EQ(device.LastError(), "The audio input format is invalid.");
  EXPECT_FALSE(device.StartCapture(0, 2, &stereo));
  EXPECT_FALSE(device.Start(48000, 2, &stereo));
  EXPECT_EQ(device.LastError(), "This audio device provides capture only.");
}

TEST(Capture, StopBeforeTheSessionQueueRanDeliversNothing) {
  AudioRingBuffer ring(1024, 1);
  zk::platform::testing::Gate gate;
  auto hooks = std::make_shared<CaptureLifecycleHooks>();
  hooks->beforeConfigure = [&] { gate.Wait(); };
  NullCaptureDevice device(Manual(), nullptr, hooks);
  ASSERT_TRUE(device.StartCapture(48000, 1, &ring));
  EXPECT_TRUE(device.Running());  // starting
  device.Stop();
  EXPECT_FALSE(device.Running());
  gate.Open();
  FlushCaptureSessionQueue();
  EXPECT_FALSE(device.Pump(480));
  EXPECT_EQ(ring.ReadableFrames(), 0u);
}

TEST(Capture, FailuresOfAnAcceptedRunLeaveTheirReason) {
  const struct {
    NullCaptureFailure failure;
    const char* preferred;
    const char* reason;
  } cases[] = {
      {NullCaptureFailure::None, "no-such-microphone", "The chosen microphone is not connected."},
      {NullCaptureFailure::DeviceMissing, "", "The chosen microphone is not connected."},
      {NullCaptureFailure::InputUnavailable, "", "The microphone could not be opened."},
      {NullCaptureFailure::ConfigureRefused, "", "The microphone capture session could not be configured."},
      {NullCaptureFailure::StartRefused, "", "The microphone capture session did not start."},
  };
  for (const auto& c : cases) {
    AudioRingBuffer ring(1024, 1);
    NullCaptureDevice device(Manual(NullCaptureSource::Silence, c.failure), nullptr);
    device.SetPreferredDevice(c.preferred);
    ASSERT_TRUE(device.StartCapture(48000, 1, &ring));
    FlushCaptureSessionQueue();
    EXPECT_FALSE(device.Running()) << c.reason;
    EXPECT_EQ(device.StopReason(), c.reason);
    EXPECT_FALSE(device.Pump(10));
  }
}

TEST(Capture, FullRingLosesTheRestCountsOneOverrunAndMetersEverything) {
  AudioRingBuffer ring(100, 1);
  NullCaptureOptions o = Manual(NullCaptureSource::Sine);
  o.sineAmplitude = 0.5f;
  o.sineHz = 1000;
  NullCaptureDevice device(o, nullptr);
  ASSERT_TRUE(device.StartCapture(48000, 1, &ring));
  ASSERT_TRUE(WaitCapturing(device));
  EXPECT_EQ(device.FirstCapturedSampleTime(), 0);
  ASSERT_TRUE(device.Pump(480));
  EXPECT_EQ(ring.ReadableFrames(), 100u);
  EXPECT_EQ(device.Overruns(), 1u);
  EXPECT_EQ(device.CapturedFrames(), 480u);
  EXPECT_NEAR(device.TakeLevels().peaks[0], 0.5f, 1e-4f);  // the peak lies past the first 100 frames
  const std::int64_t first = device.FirstCapturedSampleTime();
  EXPECT_GT(first, 0);
  device.ResetFirstCapturedSampleTime();
  EXPECT_EQ(device.FirstCapturedSampleTime(), 0);
  ASSERT_TRUE(device.Pump(10));
  EXPECT_GE(device.FirstCapturedSampleTime(), first);
}

TEST(Capture, InterruptionStopsTheRunAndStopDropsTheReason) {
  AudioRingBuffer ring(1024, 2);
  NullCaptureDevice device(Manual(), nullptr);
  ASSERT_TRUE(device.StartCapture(48000, 2, &ring));
  ASSERT_TRUE(WaitCapturing(device));
  device.InjectInterruption();
  device.InjectRuntimeError();  // the first reason stays
  EXPECT_FALSE(device.Running());
  EXPECT_EQ(device.StopReason(), "The microphone capture session was interrupted.");
  FlushCaptureSessionQueue();
  EXPECT_EQ(device.StopReason(), "The microphone capture session was interrupted.");
  device.Stop();
  EXPECT_EQ(device.StopReason(), "");
  EXPECT_EQ(device.TakeLevels().channels, 0);
}

TEST(Capture, WavSourceDeliversTheFileThenSilence) {
  zk::test::TempDir dir("null-capture");
  NativeAudioWriter writer;
  ASSERT_TRUE(writer.Open(dir / "voice.wav", {NativeAudioContainer::Wav, NativeSampleEncoding::Float, 48000, 1, 32}));
  std::vector<float> voice(300);
  for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = std::sin(0.05f * static_cast<float>(i));
  ASSERT_TRUE(writer.WriteFrames(voice.data(), voice.size()));
  ASSERT_TRUE(writer.Finish());
  NullCaptureOptions o = Manual(NullCaptureSource::WavFile);
  o.wavPath = dir / "voice.wav";
  AudioRingBuffer ring(1024, 2);
  NullCaptureDevice device(o, nullptr);
  ASSERT_TRUE(device.StartCapture(48000, 2, &ring));
  ASSERT_TRUE(WaitCapturing(device));
  ASSERT_TRUE(device.Pump(400));
  std::vector<float> got(800);
  ASSERT_EQ(ring.Read(got.data(), 400), 400u);
  for (std::size_t i = 0; i < 300; ++i) {
    ASSERT_EQ(got[2 * i], voice[i]);
    ASSERT_EQ(got[2 * i + 1], voice[i]);  // the mono file fills both channels
  }
  EXPECT_EQ(got[2 * 350], 0.0f);

  o.wavPath = dir / "missing.wav";
  NullCaptureDevice missing(o, nullptr);
  ASSERT_TRUE(missing.StartCapture(48000, 2, &ring));
  FlushCaptureSessionQueue();
  EXPECT_EQ(missing.StopReason(), "The microphone could not be opened.");
}

TEST(Capture, RealTimeClockDeliversUntilStopAndNothingAfter) {
  AudioRingBuffer ring(48000, 1);
  NullCaptureOptions o;
  o.source = NullCaptureSource::Sine;
  o.periodFrames = 240;
  std::atomic<int> teardowns{0};
  auto hooks = std::make_shared<CaptureLifecycleHooks>();
  hooks->afterTeardown = [&] { ++teardowns; };
  NullCaptureDevice device(o, nullptr, hooks);
  ASSERT_TRUE(device.StartCapture(48000, 1, &ring));
  EXPECT_TRUE(WaitUntil([&] { return device.CapturedFrames() >= 960; }, "four periods of null capture"));
  device.Stop();
  const std::size_t after = ring.ReadableFrames();
  FlushCaptureSessionQueue();
  EXPECT_EQ(ring.ReadableFrames(), after);
  EXPECT_EQ(teardowns.load(), 1);
}

}  // namespace
}  // namespace zk::audio
