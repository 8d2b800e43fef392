// The playback rules every backend shares, driven through the null device in
// manual clock mode, and the null device's own real-time clock and WAV output.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/audio/NativeAudioReader.h"
#include "framework/audio/devices/NullAudioDevice.h"
#include "framework/audio/devices/PlaybackCore.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

namespace zk::audio {
namespace {

using zk::platform::testing::WaitUntil;

NullPlaybackOptions Manual(std::int64_t latency = 0) {
  NullPlaybackOptions o;
  o.mode = NullClockMode::Manual;
  o.latencyFrames = latency;
  return o;
}

AudioClock::time_point At(std::int64_t ns) {
  return AudioClock::time_point(std::chrono::nanoseconds(ns));
}

TEST(Playback, FormatValidationAndCaptureRefusal) {
  AudioRingBuffer mono(64, 1);
  AudioRingBuffer wide(64, 33);
  AudioRingBuffer stereo(64, 2);
  const struct {
    int rate;
    int channels;
    AudioRingBuffer* ring;
  } cases[] = {{48000, 2, &mono}, {48000, 0, &stereo}, {48000, 33, &wide}, {0, 2, &stereo}, {48000, 2, nullptr}};
  for (const auto& c : cases) {
    NullPlaybackDevice device(Manual());
    EXPECT_FALSE(device.Start(c.rate, c.channels, c.ring));
    EXPECT_EQ(device.LastError(), "The audio output format is invalid.");
    EXPECT_FALSE(device.Running());
  }
  NullPlaybackDevice device(Manual());
  ASSERT_TRUE(device.Start(48000, 2, &stereo));
  EXPECT_FALSE(device.StartCapture(48000, 2, &stereo));
  EXPECT_EQ(device.LastError(), "This audio device provides playback only.");
  EXPECT_TRUE(device.Running());  // a refused capture leaves playback running
  EXPECT_EQ(device.ActiveDevice().deviceId, kNullOutputId);
  device.Stop();
  EXPECT_EQ(device.ActiveDevice(), AudioDeviceInfo{});
  device.SetPreferredDevice("elsewhere");
  EXPECT_FALSE(device.Start(48000, 2, &stereo));
  EXPECT_EQ(device.LastError(), "The selected audio output is not connected.");
}

TEST(Playback, ShortRingPlaysWhatItHasThenSilenceAndCountsOneUnderrun) {
  for (const bool finished : {false, true}) {
    AudioRingBuffer ring(1024, 2);
    std::vector<float> frames(400, 0.25f);
    ASSERT_EQ(ring.Write(frames.data(), 200), 200u);
    ring.sourceFinished.store(finished);
    NullPlaybackDevice device(Manual());
    ASSERT_TRUE(device.Start(48000, 2, &ring));
    std::vector<float> out;
    ASSERT_TRUE(device.Pump(512, At(1'000'000), &out));
    ASSERT_EQ(out.size(), 1024u);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 400, 0.25f), 400);
    EXPECT_EQ(std::count(out.begin() + 400, out.end(), 0.0f), 624);
    EXPECT_EQ(device.PlayedFrames(), 512u);
    EXPECT_EQ(device.Underruns(), finished ? 0u : 1u) << "source finished: " << finished;
    const LevelSnapshot levels = device.TakeLevels();
    EXPECT_EQ(levels.channels, 2);
    EXPECT_EQ(levels.peaks[0], 0.25f);
    EXPECT_EQ(device.TakeLevels().peaks[0], 0.0f);
  }
}

TEST(Playback, LatencyHoldsPlayedFramesAtZeroUntilCovered) {
  AudioRingBuffer ring(4096, 1);
  NullPlaybackDevice device(Manual(1000));
  ASSERT_TRUE(device.Start(48000, 1, &ring));
  device.Pump(512, At(1'000'000));
  EXPECT_EQ(device.PlayedFrames(), 0u);
  device.Pump(512, At(2'000'000));
  EXPECT_EQ(device.PlayedFrames(), 24u);
}

TEST(Playback, ClockExtrapolatesByAtMostOneCallback) {
  AudioRingBuffer ring(4096, 2);
  NullPlaybackDevice device(Manual());
  ASSERT_TRUE(device.Start(48000, 2, &ring));
  const std::int64_t t = 5'000'000'000;
  device.Pump(512, At(t));
  EXPECT_EQ(device.PlayedFramesAt(At(t)), 512u);
  EXPECT_EQ(device.PlayedFramesAt(At(t - 1000)), 512u);
  EXPECT_EQ(device.PlayedFramesAt(At(t + 5'000'000)), 512u + 240u);  // 5 ms at 48 kHz
  EXPECT_EQ(device.PlayedFramesAt(At(t + 1'000'000'000)), 1024u);    // a stalled output freezes
}

TEST(Playback, ClockSampleReadsAreWholeWhileTheRenderThreadPublishes) {
  PlaybackCore core;
  AudioRingBuffer ring(64, 1);
  core.BeginRun(48000, 1, &ring);
  std::atomic<bool> done{false};
  std::thread render([&] {
    std::vector<float> out(32);
    for (std::int64_t i = 1; i <= 20000; ++i) core.RenderInterleaved(out.data(), 32, i * 1000);
    done.store(true);
  });
  bool consistent = true;
  while (!done.load()) {
    const PlaybackClockSample s = core.ReadClock();
    // A whole sample pairs frames with the host time of the same callback.
    if (s.hostTime != 0) consistent = consistent && s.frames == static_cast<std::uint64_t>(s.hostTime / 1000) * 32;
  }
  render.join();
  EXPECT_TRUE(consistent);
}

TEST(Playback, ConfigurationChangeStopsOnceAndKeepsTheFirstReason) {
  AudioRingBuffer ring(64, 2);
  NullPlaybackDevice device(Manual());
  ASSERT_TRUE(device.Start(48000, 2, &ring));
  device.SimulateConfigurationChange();
  device.SimulateConfigurationChange();
  EXPECT_FALSE(device.Running());
  EXPECT_EQ(device.StopReason(), "The system audio output changed.");
  EXPECT_FALSE(device.Pump(64, At(1)));
  device.Stop();
  device.SimulateConfigurationChange();  // after Stop: nothing happens
  ASSERT_TRUE(device.Start(48000, 2, &ring));
  EXPECT_EQ(device.StopReason(), "");
}

TEST(Playback, RealTimeClockPlaysIntoTheWavFile) {
  zk::test::TempDir dir("null-playback");
  AudioRingBuffer ring(48000, 2);
  std::vector<float> tone(2 * 4800);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i % 2 == 0) ? 0.5f : -0.5f;
  ring.Write(tone.data(), 4800);
  ring.sourceFinished.store(true);
  NullPlaybackOptions options;
  options.periodFrames = 480;
  options.wavPath = dir / "played.wav";
  NullPlaybackDevice device(options);
  ASSERT_TRUE(device.Start(48000, 2, &ring));
  EXPECT_TRUE(WaitUntil([&] { return device.PlayedFrames() >= 4800; }, "the null clock to play 4800 frames"));
  device.Stop();
  EXPECT_EQ(device.Underruns(), 0u);
  NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(dir / "played.wav")) << reader.LastError();
  EXPECT_EQ(reader.Format().encoding, NativeSampleEncoding::Float);
  ASSERT_GE(reader.FrameCount(), 4800u);
  std::vector<float> back(2 * 4800);
  ASSERT_EQ(reader.ReadFrames(back.data(), 4800), 4800u);
  EXPECT_EQ(back, tone);
}

}  // namespace
}  // namespace zk::audio
