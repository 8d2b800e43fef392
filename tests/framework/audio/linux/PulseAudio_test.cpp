// The PulseAudio devices against a private daemon of this test program (a
// null sink and a null source in a temporary runtime folder), and the backend
// selection. Skipped with a reason when the daemon is not installed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "framework/audio/devices/NullAudioDevice.h"
#include "framework/audio/linux/AudioBackend.h"
#include "framework/audio/linux/PulseAudioDevice.h"
#include "support/PrivatePulse.h"
#include "support/PrivateServers.h"
#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"

namespace zk::audio {
namespace {

using zk::platform::testing::WaitUntil;

class PrivatePulse : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string reason = daemon_.Start();
    if (!reason.empty()) GTEST_SKIP() << reason;
  }
  void TearDown() override { daemon_.Stop(); }

  test::PrivatePulseDaemon daemon_;
};

TEST_F(PrivatePulse, ListsTheNullSinkWithItsUtf8NameAndSkipsMonitors) {
  std::string error;
  const auto outputs = EnumerateAudioDevices(AudioDeviceKind::Output, std::stop_token{}, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].deviceId, "vu_speakers");
  EXPECT_EQ(outputs[0].name, L"Haut-parleurs \u00e9t\u00e9");
  EXPECT_TRUE(outputs[0].systemDefault);
  EXPECT_GT(outputs[0].channels, 0);
  const auto inputs = EnumerateAudioDevices(AudioDeviceKind::Input);
  ASSERT_EQ(inputs.size(), 1u);  // the sink's monitor is not listed
  EXPECT_EQ(inputs[0].deviceId, "vu_mic");
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_TRUE(EnumerateAudioDevices(AudioDeviceKind::Output, stopped.get_token(), &error).empty());
  EXPECT_EQ(error, "");
  EXPECT_TRUE(HasAudioDevice(AudioDeviceKind::Output));
}

TEST_F(PrivatePulse, PlaysFromTheRingAndStopsCleanly) {
  PulsePlaybackDevice device;
  AudioRingBuffer ring(48000, 2);
  std::vector<float> tone(2 * 48000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.25f * std::sin(0.01f * static_cast<float>(i / 2));
  ring.Write(tone.data(), 48000);
  ASSERT_TRUE(device.Start(48000, 2, &ring)) << device.LastError();
  EXPECT_EQ(device.ActiveDevice().deviceId, "vu_speakers");
  EXPECT_TRUE(WaitUntil([&] { return ring.ReadableFrames() < 47000; }, "the sink to pull frames from the ring"));
  EXPECT_TRUE(device.Running());
  EXPECT_GT(device.TakeLevels().peaks[0], 0.0f);
  device.Stop();
  EXPECT_FALSE(device.Running());
  EXPECT_EQ(device.ActiveDevice(), AudioDeviceInfo{});
}

TEST_F(PrivatePulse, RefusesAMissingPreferredOutputAndBadFormats) {
  PulsePlaybackDevice device;
  AudioRingBuffer ring(1024, 2);
  device.SetPreferredDevice("no-such-sink");
  EXPECT_FALSE(device.Start(48000, 2, &ring));
  EXPECT_EQ(device.LastError(), "The selected audio output is not connected.");
  device.SetPreferredDevice("vu_speakers");
  ASSERT_TRUE(device.Start(48000, 2, &ring)) << device.LastError();
  EXPECT_EQ(device.ActiveDevice().deviceId, "vu_speakers");
  AudioRingBuffer mono(1024, 1);
  EXPECT_FALSE(device.Start(48000, 2, &mono));
  EXPECT_EQ(device.LastError(), "The audio output format is invalid.");
}

TEST_F(PrivatePulse, CapturesFromTheNullSource) {
  PulseCaptureDevice device(nullptr);
  AudioRingBuffer ring(48000, 1);
  ASSERT_TRUE(device.StartCapture(48000, 1, &ring)) << device.LastError();
  EXPECT_TRUE(WaitUntil([&] { return device.CapturedFrames() >= 4800; }, "frames from the null source"));
  EXPECT_GT(device.FirstCapturedSampleTime(), 0);
  device.Stop();
  const std::size_t after = ring.ReadableFrames();
  FlushCaptureSessionQueue();
  EXPECT_EQ(ring.ReadableFrames(), after);

  device.SetPreferredDevice("no-such-source");
  ASSERT_TRUE(device.StartCapture(48000, 1, &ring));
  FlushCaptureSessionQueue();
  EXPECT_FALSE(device.Running());
  EXPECT_EQ(device.StopReason(), "The chosen microphone is not connected.");
}

// The server takes the devices away under running streams: playback stops with
// the output-changed reason, capture with its error text.
TEST_F(PrivatePulse, RemovedDevicesStopTheStreamsWithTheirReasons) {
  const std::string pactl = zk::platform::test::FindProgram("pactl");
  if (pactl.empty()) GTEST_SKIP() << "pactl is not installed (Debian package pulseaudio-utils).";
  PulsePlaybackDevice playback;
  AudioRingBuffer out(4800, 2);
  ASSERT_TRUE(playback.Start(48000, 2, &out)) << playback.LastError();
  PulseCaptureDevice capture(nullptr);
  AudioRingBuffer in(48000, 1);
  ASSERT_TRUE(capture.StartCapture(48000, 1, &in));
  ASSERT_TRUE(WaitUntil([&] { return capture.CapturedFrames() > 0; }, "the capture stream to deliver"));
  ASSERT_EQ(std::system(("timeout 20 " + pactl + " unload-module module-null-sink >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(std::system(("timeout 20 " + pactl + " unload-module module-null-source >/dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(WaitUntil([&] { return !playback.Running(); }, "playback to notice its sink is gone"));
  EXPECT_EQ(playback.StopReason(), "The system audio output changed.");
  EXPECT_TRUE(WaitUntil([&] { return !capture.Running(); }, "capture to notice its source is gone"));
  EXPECT_EQ(capture.StopReason(), "The microphone capture session stopped with an error.");
  playback.Stop();
  capture.Stop();
}

TEST(AudioBackendSelection, SettingForcesTheNullDeviceAndNoServerFallsBackToIt) {
  {
    zk::test::ScopedEnv force(kAudioBackendVariable, "null");
    EXPECT_EQ(ProbeAudioBackend(), AudioBackend::Null);
  }
  zk::test::ScopedEnv unset(kAudioBackendVariable, std::nullopt);
  zk::test::ScopedEnv nowhere("PULSE_SERVER", "unix:/nonexistent/vedirudedez/native");
  EXPECT_EQ(ProbeAudioBackend(), AudioBackend::Null);
}

TEST(AudioBackendSelection, TheNullBackendServesTheFactoriesAndTheListAndSaysSoOnce) {
  zk::test::ScopedEnv force(kAudioBackendVariable, "null");
  ForgetAudioBackendChoice();
  {
    std::string failures;
    auto expect = [&](bool held, const char* what) {
      if (!held) failures += std::string(what) + "\n";
    };
    std::vector<std::string> lines;
    SetAudioBackendLog([&](std::string_view line) { lines.emplace_back(line); });
    auto device = AudioDevice::Create();
    expect(dynamic_cast<NullPlaybackDevice*>(device.get()) != nullptr, "Create makes a null playback device");
    AudioRingBuffer ring(4800, 2);
    expect(device->Start(48000, 2, &ring), "the null device starts");
    expect(device->ActiveDevice().deviceId == kNullOutputId, "it reports itself as the active output");
    device->Stop();
    const auto outputs = EnumerateAudioDevices(AudioDeviceKind::Output);
    expect(outputs.size() == 1 && outputs[0] == NullPlaybackDevice::Describe(), "the output list is the null device");
    const auto inputs = EnumerateAudioDevices(AudioDeviceKind::Input);
    expect(inputs.size() == 1 && inputs[0] == NullCaptureDevice::Describe(), "the input list is the null device");
    expect(HasAudioDevice(AudioDeviceKind::Input), "the null device counts as an input");
    expect(ActiveAudioBackend() == AudioBackend::Null, "the choice stays");
    expect(lines.size() == 1, "the choice is logged once");
    SetAudioBackendLog(nullptr);
    EXPECT_EQ(failures, "");
  }
  ForgetAudioBackendChoice();
}

}  // namespace
}  // namespace zk::audio
