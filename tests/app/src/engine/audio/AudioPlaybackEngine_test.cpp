#include "engine/audio/AudioPlaybackEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioMixPlan.h"
#include "engine/audio/OfflineAudioMixer.h"
#include "framework/audio/devices/NullAudioDevice.h"
#include "framework/audio/devices/PlaybackCore.h"
#include "framework/core/Time.h"
#include "support/AudioRampFixture.h"
#include "support/PrivatePulse.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"
#include "support/TestProject.h"

namespace {

using mt::engine::AudioPlaybackEngine;
using mt::engine::AudioSequencePlan;
using mt::engine::BuildAudioPlan;
using mt::engine::OfflineAudioMixer;
using mt::project::testing::F;
using mt::project::testing::SequenceBuilder;
using zk::audio::AudioClock;
using zk::audio::NullClockMode;
using zk::audio::NullPlaybackDevice;
using zk::platform::testing::WaitUntil;

constexpr int32_t kRate = 48000;
constexpr int64_t kFrameSamples = 1920;  // one 25 fps frame at 48 kHz
constexpr int64_t kSourceFrames = 3 * kRate;
constexpr int64_t kChunk = 1024;
constexpr int64_t kSeam = 240;  // 5 ms at 48 kHz

zk::audio::NullPlaybackOptions ManualClock() {
  zk::audio::NullPlaybackOptions options;
  options.mode = NullClockMode::Manual;
  return options;
}

int64_t Ticks(int64_t frame) {
  return zk::detail::MulDivRound(frame, zk::kTicksPerSecond, kRate);
}

// Pumping at an instant after every later clock reading keeps PositionTicks from
// extrapolating past the frames actually pumped.
AudioClock::time_point PumpTime() {
  static const AudioClock::time_point later = AudioClock::now() + std::chrono::hours(1);
  return later;
}

std::vector<float> Tone(double leftHz, double rightHz) {
  std::vector<float> samples(static_cast<size_t>(kSourceFrames) * 2);
  for (int64_t n = 0; n < kSourceFrames; ++n) {
    samples[n * 2] = static_cast<float>(0.6 * std::sin(2.0 * M_PI * leftHz * n / kRate));
    samples[n * 2 + 1] = static_cast<float>(0.5 * std::cos(2.0 * M_PI * rightHz * n / kRate));
  }
  return samples;
}

// The offline mix of `plan` over [from, from + frames): the reference for speed-1 playback,
// which mixes each clip the same way.
std::vector<float> OfflineMix(const AudioSequencePlan& plan, int64_t fromTicks, int64_t frames) {
  OfflineAudioMixer mixer;
  EXPECT_TRUE(mixer.Open(plan, nullptr, fromTicks, 0)) << mixer.LastError();
  std::vector<float> mix(static_cast<size_t>(frames) * 2, 0.0f);
  int64_t done = 0;
  while (done < frames && !mixer.AtEnd()) {
    done += static_cast<int64_t>(mixer.Render(mix.data() + done * 2, static_cast<uint64_t>(frames - done)));
    EXPECT_EQ(mixer.LastError(), "");
  }
  return mix;
}

// A test device over the shared playback rules whose stop reason and opened output the
// test chooses.
class ScriptedDevice final : public zk::audio::AudioDevice {
 public:
  bool Start(int sampleRate, int channels, zk::audio::AudioRingBuffer* ring) override {
    core_.BeginRun(sampleRate, channels, ring);
    core_.SetRunning(true);
    return true;
  }
  bool StartCapture(int, int, zk::audio::AudioRingBuffer*) override { return false; }
  zk::audio::AudioDeviceInfo ActiveDevice() const override { return {"scripted-output", L"Scripted", false, 0, 0}; }
  void Stop() override {
    core_.SetRunning(false);
    core_.EndRun();
  }
  bool Running() const override { return core_.Running(); }
  std::uint64_t PlayedFrames() const override { return core_.PlayedFrames(); }
  std::uint64_t CapturedFrames() const override { return 0; }
  std::uint64_t Underruns() const override { return core_.Underruns(); }
  std::uint64_t Overruns() const override { return 0; }
  zk::audio::LevelSnapshot TakeLevels() override { return core_.TakeLevels(); }
  const std::string& LastError() const override { return error_; }
  std::string StopReason() const override { return core_.StopReason(); }

  void Unplug(const std::string& reason) { core_.StopOnItsOwn(reason); }

 private:
  zk::audio::PlaybackCore core_;
  std::string error_;
};

class AudioPlaybackEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathX_ = dir_.path() / "x.wav";
    pathY_ = dir_.path() / "y.wav";
    ASSERT_TRUE(zk::test::WriteFloatWav(pathX_, kRate, 2, Tone(440.0, 330.0)));
    ASSERT_TRUE(zk::test::WriteFloatWav(pathY_, kRate, 2, Tone(550.0, 220.0)));
    AddMedia(10, pathX_);
    AddMedia(11, pathY_);
    auto device = std::make_unique<NullPlaybackDevice>(ManualClock());
    device_ = device.get();
    engine_ = std::make_unique<AudioPlaybackEngine>(std::move(device));
  }

  void TearDown() override { engine_.reset(); }

  void AddMedia(uint64_t id, const std::filesystem::path& path) {
    mt::project::MediaItem item = mt::project::testing::TestMedia(id, path.string());
    item.duration = 3 * zk::kTicksPerSecond;
    item.videoStreams = 0;
    project_.AddMedia(item, 0);
  }

  // A1: x over 0-2 s. A2: y (from 0.2 s) over 0.4-1.4 s, falling from 0 to -12 dB and
  // panned half left.
  uint64_t BuildSequence() {
    SequenceBuilder b;
    b.Audio(L"A1").Clip(F(0), F(50), 0, 10);
    b.Audio(L"A2").Clip(F(10), F(25), F(5), 11).With([](mt::project::Clip& c) {
      c.audio.gainDb.SetKey(0, 0.0, zk::Interpolation::Linear);
      c.audio.gainDb.SetKey(F(25), -12.0, zk::Interpolation::Linear);
      c.audio.pan = zk::ConstantCurve(-50.0);
    });
    return mt::project::testing::AddTestSequence(project_, b.Build());
  }

  AudioSequencePlan Plan() {
    const uint64_t id = BuildSequence();
    return BuildAudioPlan(project_, *project_.FindSequence(id), true);
  }

  bool WaitRunning() {
    return WaitUntil([&] { return engine_->AudioRunning(); }, "the engine to play");
  }
  bool WaitIdle() {
    return WaitUntil([&] { return engine_->Idle(); }, "the engine to become idle");
  }

  // Pumps `frames` frames of the running session in periods of 512 and returns what the
  // device played. Before each period it waits until the render thread has written that
  // far into the session's ring, so the ring never runs dry; `sessionFrames` is where the
  // session's output ends.
  std::vector<float> Pump(int64_t frames, int64_t sessionFrames = INT64_MAX) {
    std::vector<float> played;
    std::vector<float> period;
    int64_t done = 0;
    while (done < frames) {
      const auto step = std::min<int64_t>(512, frames - done);
      const auto needed = static_cast<uint64_t>(std::min(done + step, sessionFrames));
      WaitUntil([&] { return engine_->GetDiagnostics().sessionFramesRendered >= needed; },
                "the render thread to mix ahead of the device");
      EXPECT_TRUE(device_->Pump(static_cast<uint32_t>(step), PumpTime(), &period));
      played.insert(played.end(), period.begin(), period.end());
      done += step;
    }
    EXPECT_EQ(device_->Underruns(), 0u);
    return played;
  }

  void NoteChunks() { chunksAtStart_ = engine_->GetDiagnostics().chunksRendered; }

  zk::test::TempDir dir_{"playback-engine"};
  std::filesystem::path pathX_;
  std::filesystem::path pathY_;
  mt::project::Project project_;
  NullPlaybackDevice* device_ = nullptr;
  std::unique_ptr<AudioPlaybackEngine> engine_;
  uint64_t chunksAtStart_ = 0;
};

void ExpectSameSamples(const std::vector<float>& actual, const std::vector<float>& expected, size_t from,
                       const char* what) {
  ASSERT_LE(from, actual.size());
  ASSERT_EQ(actual.size(), expected.size()) << what;
  double loudest = 0.0;
  for (size_t i = from; i < actual.size(); ++i) {
    ASSERT_NEAR(actual[i], expected[i], 1e-6) << what << ", sample " << i;
    loudest = std::max(loudest, std::fabs(static_cast<double>(expected[i])));
  }
  EXPECT_GT(loudest, 0.1) << what << ": the reference is not silence";
}

TEST_F(AudioPlaybackEngineTest, PlaysSeeksChangesSpeedAndStopsOnTheManualNullDevice) {
  const AudioSequencePlan plan = Plan();
  ASSERT_EQ(plan.clips.size(), 2u);

  // Play from 0: no fade-in, the same samples as the offline mix, the clock follows the
  // frames the device played.
  engine_->Start(plan, 0);
  EXPECT_TRUE(engine_->AudioPreparing());
  EXPECT_FALSE(engine_->Idle());
  ASSERT_TRUE(WaitRunning());
  EXPECT_FALSE(engine_->AudioPreparing());
  const std::vector<float> opening = Pump(30000);
  ExpectSameSamples(opening, OfflineMix(plan, 0, 30000), 0, "playing from 0");
  EXPECT_EQ(engine_->PositionTicks(), Ticks(30000));
  EXPECT_EQ(device_->Underruns(), 0u);

  // Seek to frame 20: a new session that fades in over 240 frames from gain 0.
  engine_->Start(plan, F(20));
  ASSERT_TRUE(WaitRunning());
  const std::vector<float> seeked = Pump(20000);
  const std::vector<float> reference = OfflineMix(plan, F(20), 20000);
  EXPECT_EQ(seeked[0], 0.0f);
  EXPECT_EQ(seeked[1], 0.0f);
  for (int64_t k = 0; k < kSeam; k += 37) {
    const double gain = std::pow(std::sin(M_PI / 2 * static_cast<double>(k) / kSeam), 2);
    EXPECT_NEAR(seeked[k * 2], reference[k * 2] * gain, 1e-6) << "fade-in frame " << k;
  }
  ExpectSameSamples(seeked, reference, kSeam * 2, "after the seek");
  EXPECT_EQ(engine_->PositionTicks(), F(20) + Ticks(20000));

  // Speed 2: the clock advances two timeline frames per played frame.
  const int64_t fastStart = 10 * kFrameSamples;
  engine_->StartAtRate(plan, F(10), 2.0);
  ASSERT_TRUE(WaitRunning());
  const std::vector<float> fast = Pump(4096);
  EXPECT_EQ(engine_->PositionTicks(), Ticks(fastStart + 2 * 4096));
  EXPECT_GT(*std::max_element(fast.begin(), fast.end()), 0.1f) << "fast play is not silence";

  // Stop: the engine becomes idle, nothing runs, and the clock stays where audio stopped.
  engine_->Stop();
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(engine_->AudioRunning());
  EXPECT_FALSE(engine_->AudioPreparing());
  EXPECT_FALSE(device_->Running());
  EXPECT_EQ(engine_->PositionTicks(), Ticks(fastStart + 2 * 4096));
  EXPECT_EQ(engine_->TakeError(nullptr), std::nullopt);
  EXPECT_GE(engine_->GetDiagnostics().reusedDecoders, 2u) << "the later sessions took the first one's decoders over";
}

TEST_F(AudioPlaybackEngineTest, SpeedsSettleAsTheClockShows) {
  const AudioSequencePlan plan = Plan();
  const int64_t start = kRate;  // 1 s
  struct Case {
    double rate;
    double speed;
    const char* fault;
  };
  const Case cases[] = {
      {0.1, 1.0, "a crawl below a quarter plays at 1"},
      {NAN, 1.0, "a rate that is not a number plays at 1"},
      {-0.1, 1.0, "a slow reverse crawl plays forwards at 1"},
      {0.5, 0.5, "half speed keeps its value on the tempo path"},
      {1.4, 1.0, "speeds from 1 round to whole numbers"},
      {1.5, 2.0, "halves round away from zero"},
      {-2.6, -3.0, "reverse speeds round too"},
      {100.0, 32.0, "speeds stop at 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    engine_->StartAtRate(plan, Ticks(start), c.rate);
    ASSERT_TRUE(WaitRunning());
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(device_->Pump(512, PumpTime()));
    const auto advance = static_cast<int64_t>(std::round(std::fabs(c.speed) * 1024));
    const int64_t expected = c.speed < 0 ? start - advance : start + advance;
    EXPECT_EQ(engine_->PositionTicks(), Ticks(expected));
  }
  engine_->Stop();
  ASSERT_TRUE(WaitIdle());
}

TEST_F(AudioPlaybackEngineTest, ANaturalEndStopsWithoutAnError) {
  const AudioSequencePlan plan = Plan();
  engine_->Start(plan, F(48));  // 0.08 s before the end: 3840 frames
  ASSERT_TRUE(WaitRunning());
  const std::vector<float> tail = Pump(3840, 3840);
  ExpectSameSamples(tail, OfflineMix(plan, F(48), 3840), kSeam * 2, "the tail");
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(engine_->AudioRunning());
  EXPECT_EQ(engine_->TakeError(nullptr), std::nullopt);
  EXPECT_EQ(engine_->PositionTicks(), F(50));

  // A start at the end, an empty plan and an empty loop fail silently.
  engine_->Start(plan, F(50));
  ASSERT_TRUE(WaitIdle());
  engine_->Start(AudioSequencePlan{}, 0);
  ASSERT_TRUE(WaitIdle());
  engine_->StartLooping(plan, 0, F(10), F(10));
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(engine_->AudioRunning());
  EXPECT_EQ(engine_->TakeError(nullptr), std::nullopt);
}

TEST_F(AudioPlaybackEngineTest, ADeviceThatStopsIsReportedOnceAsADeviceFailure) {
  const AudioSequencePlan plan = Plan();
  engine_->Start(plan, 0);
  ASSERT_TRUE(WaitRunning());
  ASSERT_TRUE(device_->Pump(512, PumpTime()));
  device_->SimulateConfigurationChange();
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(engine_->AudioRunning());
  bool deviceStopped = false;
  uint64_t clipId = 99;
  std::optional<std::string> error;
  ASSERT_TRUE(
      WaitUntil([&] { return (error = engine_->TakeError(&deviceStopped, &clipId)).has_value(); }, "the device error"));
  EXPECT_EQ(*error, "The system audio output changed. Reconnect the device and press Play to try again.");
  EXPECT_TRUE(deviceStopped);
  EXPECT_EQ(clipId, 0u);
  EXPECT_EQ(engine_->TakeError(&deviceStopped), std::nullopt) << "reported exactly once";
}

TEST_F(AudioPlaybackEngineTest, AnUnreadableClipIsAClipIssueAndTheOthersPlayOn) {
  const std::filesystem::path broken = dir_.path() / "broken.wav";
  std::ofstream(broken, std::ios::binary) << "RIFF, but nothing a decoder can read";
  AddMedia(12, broken);
  SequenceBuilder b;
  b.Audio(L"A1").Clip(F(0), F(50), 0, 10);
  b.Audio(L"A2").Clip(F(0), F(50), 0, 12);
  const uint64_t id = mt::project::testing::AddTestSequence(project_, b.Build());
  const AudioSequencePlan plan = BuildAudioPlan(project_, *project_.FindSequence(id), true);
  ASSERT_EQ(plan.clips.size(), 2u);
  const uint64_t brokenClip = plan.clips[1].clip.id;
  AudioSequencePlan good = plan;
  good.clips.pop_back();

  engine_->Start(plan, 0);
  ASSERT_TRUE(WaitRunning());
  const std::vector<float> played = Pump(20000);
  EXPECT_TRUE(engine_->AudioRunning()) << "program audio goes on";
  EXPECT_TRUE(device_->Running());
  ExpectSameSamples(played, OfflineMix(good, 0, 20000), 0, "the readable clip");

  bool deviceStopped = true;
  uint64_t clipId = 0;
  const std::optional<std::string> error = engine_->TakeError(&deviceStopped, &clipId);
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());
  EXPECT_FALSE(deviceStopped) << "a clip's decoder error is not a device failure";
  EXPECT_EQ(clipId, brokenClip);
  EXPECT_EQ(engine_->TakeError(nullptr), std::nullopt) << "one error for the clip, not one per chunk";
  engine_->Stop();
  ASSERT_TRUE(WaitIdle());
}

TEST_F(AudioPlaybackEngineTest, LoopSeamsFadeOutAndInAndTheClockWraps) {
  const AudioSequencePlan plan = Plan();
  const int64_t period = 9600;  // F(10) to F(15)
  engine_->StartLooping(plan, F(10), F(10), F(15));
  ASSERT_TRUE(WaitRunning());
  const std::vector<float> played = Pump(period + 2000);
  const std::vector<float> reference = OfflineMix(plan, F(10), period);
  const auto sinSquared = [](double x) { return std::pow(std::sin(x), 2); };
  for (int64_t k = 0; k < period + 2000; k += 7) {
    const int64_t inLoop = k % period;
    double gain = 1.0;
    if (inLoop >= period - kSeam) gain = sinSquared(M_PI / 2 * static_cast<double>(period - inLoop) / kSeam);
    if (k >= period && inLoop < kSeam) gain = sinSquared(M_PI / 2 * static_cast<double>(inLoop) / kSeam);
    for (int c = 0; c < 2; ++c) {
      ASSERT_NEAR(played[k * 2 + c], reference[inLoop * 2 + c] * gain, 2e-6) << "frame " << k << " channel " << c;
    }
  }
  EXPECT_EQ(engine_->PositionTicks(), F(10) + Ticks(2000));
  engine_->Stop();
  ASSERT_TRUE(WaitIdle());
}

TEST_F(AudioPlaybackEngineTest, AScrubGrainIsOneHannWindowAndEndsOnItsOwn) {
  const AudioSequencePlan plan = Plan();
  const int64_t grain = 3840;  // 80 ms
  NoteChunks();
  engine_->StartScrubGrain(plan, Ticks(24000), Ticks(grain));
  ASSERT_TRUE(WaitRunning());
  EXPECT_EQ(engine_->GetDiagnostics().chunksRendered - chunksAtStart_, 4u) << "1024, 1024, 1024 and 768 frames";
  const std::vector<float> played = Pump(grain, grain);
  const std::vector<float> reference = OfflineMix(plan, Ticks(24000 - grain / 2), grain);
  for (int64_t k = 0; k < grain; ++k) {
    const double w = std::pow(std::sin(M_PI * (static_cast<double>(k) + 0.5) / grain), 2);
    for (int c = 0; c < 2; ++c) ASSERT_NEAR(played[k * 2 + c], reference[k * 2 + c] * w, 1e-6) << k;
  }
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(engine_->AudioPreparing());
  EXPECT_EQ(engine_->TakeError(nullptr), std::nullopt);
}

TEST_F(AudioPlaybackEngineTest, OfTwoQuickStartsOnlyTheSecondPlays) {
  const AudioSequencePlan plan = Plan();
  engine_->Start(plan, F(40));
  engine_->Start(plan, F(20));
  ASSERT_TRUE(WaitRunning());
  const std::vector<float> played = Pump(4096);
  EXPECT_EQ(engine_->PositionTicks(), F(20) + Ticks(4096));
  ExpectSameSamples(played, OfflineMix(plan, F(20), 4096), kSeam * 2, "the second start");
  EXPECT_EQ(engine_->GetDiagnostics().startedGeneration, engine_->GetDiagnostics().requestGeneration);
  engine_->Stop();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(engine_->TakeError(nullptr), std::nullopt);
}

TEST_F(AudioPlaybackEngineTest, ReleasedPathsCloseTheirDecoders) {
  const AudioSequencePlan plan = Plan();
  engine_->Start(plan, F(12));  // both clips sound from here: both decoders open
  ASSERT_TRUE(WaitRunning());
  engine_->Stop();
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(engine_->IdleForPath({}));
  engine_->ReleaseDecodersForPath(pathX_);
  ASSERT_TRUE(WaitUntil([&] { return engine_->IdleForPath(pathX_); }, "the path to be released"));
  // The released decoder is reopened; the other is reused.
  const uint64_t reusedBefore = engine_->GetDiagnostics().reusedDecoders;
  engine_->Start(plan, F(12));
  ASSERT_TRUE(WaitRunning());
  EXPECT_EQ(engine_->GetDiagnostics().reusedDecoders, reusedBefore + 1);
  EXPECT_EQ(engine_->GetDiagnostics().decoderOpens, 2u);
  engine_->Stop();
  ASSERT_TRUE(WaitIdle());
}

TEST(AudioPlaybackEngineErrors, DeviceTextsArriveDecodedFromUtf8) {
  auto owned = std::make_unique<ScriptedDevice>();
  ScriptedDevice* device = owned.get();
  AudioPlaybackEngine engine(std::move(owned));
  AudioSequencePlan plan;
  plan.duration = zk::kTicksPerSecond;
  plan.clips.emplace_back();  // a clip whose media has no file: silent
  plan.clips.back().clip.timelineDuration = zk::kTicksPerSecond;
  engine.Start(plan, 0);
  ASSERT_TRUE(WaitUntil([&] { return engine.AudioRunning(); }, "the engine to play"));
  // Whatever the first open reported, only the device's text is wanted here.
  engine.TakeError(nullptr);
  device->Unplug(
      "Le p\xc3\xa9riph\xc3\xa9rique \xc2\xab USB \xc2\xbb a \xc3\xa9t\xc3\xa9 d\xc3\xa9"
      "branch\xc3\xa9.");
  bool deviceStopped = false;
  std::optional<std::wstring> text;
  ASSERT_TRUE(WaitUntil([&] { return (text = engine.TakeErrorText(&deviceStopped)).has_value() && deviceStopped; },
                        "the device error"));
  EXPECT_EQ(*text,
            L"Le p\u00e9riph\u00e9rique \u00ab USB \u00bb a \u00e9t\u00e9 d\u00e9branch\u00e9. Reconnect the "
            L"device and press Play to try again.");
}

TEST(AudioPlaybackEngineErrors, APreferredOutputIsNeverSwappedForAnother) {
  AudioSequencePlan plan;
  plan.duration = zk::kTicksPerSecond;
  plan.clips.emplace_back();
  plan.clips.back().clip.timelineDuration = zk::kTicksPerSecond;
  struct Case {
    std::unique_ptr<zk::audio::AudioDevice> device;
    std::string expected;
    const char* fault;
  };
  Case cases[] = {
      {std::make_unique<ScriptedDevice>(), "The selected audio output could not be opened.",
       "a device that opened another output"},
      {std::make_unique<NullPlaybackDevice>(ManualClock()), "The selected audio output is not connected.",
       "a device that refused the output, in its own words"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.fault);
    AudioPlaybackEngine engine(std::move(c.device));
    engine.SetPreferredDevice("usb-headphones");
    engine.Start(plan, 0);
    bool deviceStopped = true;
    std::optional<std::string> error;
    ASSERT_TRUE(WaitUntil(
        [&] { return (error = engine.TakeError(&deviceStopped)).has_value() && *error == c.expected; }, "the error"));
    EXPECT_FALSE(deviceStopped);
    ASSERT_TRUE(WaitUntil([&] { return engine.Idle(); }, "the engine to become idle"));
    EXPECT_FALSE(engine.AudioRunning());
  }
}

TEST(AudioPlaybackEngineRequests, AnAbandonedRequestNeverReportsItsError) {
  AudioPlaybackEngine engine(std::make_unique<NullPlaybackDevice>(ManualClock()));
  mt::project::Project project;
  // A request for a sequence that does not exist, superseded at once by a stop: its
  // error belongs to an abandoned request.
  engine.StartProject(project, 4242, 0, false);
  engine.Stop();
  ASSERT_TRUE(WaitUntil([&] { return engine.Idle(); }, "the engine to become idle"));
  EXPECT_EQ(engine.TakeError(nullptr), std::nullopt);
  EXPECT_FALSE(engine.AudioPreparing());
  // The same request alone reports the missing sequence.
  engine.StartProject(project, 4242, 0, false);
  std::optional<std::string> error;
  ASSERT_TRUE(WaitUntil([&] { return (error = engine.TakeError(nullptr)).has_value(); }, "the error"));
  EXPECT_EQ(*error, "The requested audio sequence no longer exists.");
}

TEST_F(AudioPlaybackEngineTest, PlaysSeeksChangesSpeedAndStopsOnAPrivatePulseAudioDaemon) {
  zk::audio::test::PrivatePulseDaemon daemon;
  const std::string reason = daemon.Start();
  if (!reason.empty()) GTEST_SKIP() << reason;
  const AudioSequencePlan plan = Plan();
  AudioPlaybackEngine engine;  // the platform device: the daemon's null sink
  const auto waitFor = [&](int64_t ticks, const char* what) {
    return WaitUntil([&] { return engine.AudioRunning() && engine.PositionTicks() >= ticks; }, what,
                     std::chrono::seconds(20));
  };

  engine.Start(plan, 0);
  ASSERT_TRUE(waitFor(Ticks(4800), "a tenth of a second played"));
  // The seek and the speed change each start a session whose clock begins at its start.
  const auto seekAt = std::chrono::steady_clock::now();
  engine.Start(plan, F(20));
  ASSERT_TRUE(waitFor(F(20) + Ticks(4800), "a tenth of a second played after the seek"));
  // The clock began at the seek: it is ahead of it by no more than the time that passed
  // (plus a tenth of a second of device buffering), however slowly this test was scheduled.
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - seekAt).count();
  EXPECT_LE(engine.PositionTicks(), F(20) + Ticks(static_cast<int64_t>(waited * kRate) + kRate / 10));
  engine.StartAtRate(plan, F(10), 2.0);
  ASSERT_TRUE(waitFor(F(10) + Ticks(9600), "two tenths of a second at speed 2"));

  engine.Stop();
  ASSERT_TRUE(WaitUntil([&] { return engine.Idle(); }, "the engine to become idle"));
  EXPECT_FALSE(engine.AudioRunning());
  const int64_t stopped = engine.PositionTicks();
  EXPECT_GE(stopped, F(10) + Ticks(9600));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(engine.PositionTicks(), stopped) << "the clock stays where audio stopped";
  EXPECT_EQ(engine.TakeError(nullptr), std::nullopt);
}

}  // namespace
