#include "engine/audio/OfflineAudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioMixPlan.h"
#include "media/decode/AudioDecoder.h"
#include "project/effects/MakeEffect.h"
#include "support/AudioRampFixture.h"
#include "support/TempDir.h"
#include "support/TestProject.h"

namespace {

using mt::engine::AudioSequencePlan;
using mt::engine::BuildAudioPlan;
using mt::engine::OfflineAudioMixer;
using mt::project::Project;
using mt::project::TransitionAlignment;
using mt::project::TransitionType;
using mt::project::testing::F;
using mt::project::testing::SequenceBuilder;

constexpr int32_t kRate = 48000;
constexpr int64_t kFrameSamples = 1920;  // one 25 fps frame at 48 kHz
constexpr int64_t kSourceFrames = 2 * kRate;

// Two seconds of stereo with different content per channel.
std::vector<float> Tone(double leftHz, double rightHz) {
  std::vector<float> samples(static_cast<size_t>(kSourceFrames) * 2);
  for (int64_t n = 0; n < kSourceFrames; ++n) {
    samples[n * 2] = static_cast<float>(0.6 * std::sin(2.0 * M_PI * leftHz * n / kRate));
    samples[n * 2 + 1] = static_cast<float>(0.5 * std::cos(2.0 * M_PI * rightHz * n / kRate));
  }
  return samples;
}

std::vector<float> DecodeAll(const std::filesystem::path& path) {
  mt::media::AudioDecoder decoder;
  EXPECT_TRUE(decoder.Open(path, -1, kRate, 2, nullptr, {})) << decoder.LastError();
  std::vector<float> all(static_cast<size_t>(kSourceFrames) * 2, 0.0f);
  size_t done = 0;
  while (done < static_cast<size_t>(kSourceFrames)) {
    const size_t got = decoder.ReadFrames(all.data() + done * 2, static_cast<size_t>(kSourceFrames) - done);
    if (got == 0) break;
    done += got;
  }
  return all;
}

class OfflineAudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathX_ = dir_.path() / "x.wav";
    pathY_ = dir_.path() / "y.wav";
    ASSERT_TRUE(zk::test::WriteFloatWav(pathX_, kRate, 2, Tone(440.0, 330.0)));
    ASSERT_TRUE(zk::test::WriteFloatWav(pathY_, kRate, 2, Tone(550.0, 220.0)));
    AddMedia(10, pathX_);
    AddMedia(11, pathY_);
  }

  void AddMedia(uint64_t id, const std::filesystem::path& path) {
    mt::project::MediaItem item = mt::project::testing::TestMedia(id, path.string());
    item.duration = 2 * zk::kTicksPerSecond;
    item.videoStreams = 0;
    project_.AddMedia(item, 0);
  }

  // A1: clip A (x, 0-1 s) then clip B (y from 0.4 s, 1-2 s) with a 0.4 s constant-power
  // crossfade centred on the cut. A2: clip C (x from 0.12 s) over 0.4-1.4 s, its volume
  // falling from 0 dB to -12 dB and panned half left.
  const mt::project::Sequence* BuildSequence() {
    SequenceBuilder b;
    b.Audio(L"A1").Clip(F(0), F(25), 0, 10).Clip(F(25), F(25), F(10), 11);
    b.Transition(F(25), F(10), TransitionAlignment::centered, TransitionType::constantPower);
    b.Audio(L"A2").Clip(F(10), F(25), F(3), 10).With([](mt::project::Clip& c) {
      c.audio.gainDb.SetKey(0, 0.0, zk::Interpolation::Linear);
      c.audio.gainDb.SetKey(F(25), -12.0, zk::Interpolation::Linear);
      c.audio.pan = zk::ConstantCurve(-50.0);
    });
    const uint64_t id = mt::project::testing::AddTestSequence(project_, b.Build());
    return project_.FindSequence(id);
  }

  zk::test::TempDir dir_{"mix-offline"};
  std::filesystem::path pathX_;
  std::filesystem::path pathY_;
  Project project_;
};

TEST_F(OfflineAudioMixerTest, MatchesAReferenceMixSampleForSample) {
  const mt::project::Sequence* sequence = BuildSequence();
  ASSERT_NE(sequence, nullptr);
  const AudioSequencePlan plan = BuildAudioPlan(project_, *sequence, true);
  ASSERT_EQ(plan.clips.size(), 3u);
  ASSERT_EQ(plan.transitions.size(), 1u);

  OfflineAudioMixer mixer;
  ASSERT_TRUE(mixer.Open(plan, nullptr, 0, 0)) << mixer.LastError();
  std::vector<float> mix;
  std::vector<float> block(1000 * 2);
  while (!mixer.AtEnd()) {
    const uint64_t got = mixer.Render(block.data(), 1000);
    ASSERT_GT(got, 0u);
    ASSERT_EQ(mixer.LastError(), "");
    mix.insert(mix.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * 2));
  }
  ASSERT_EQ(mix.size(), static_cast<size_t>(50 * kFrameSamples * 2));
  EXPECT_EQ(mixer.OpenDecoderCount(), 1u) << "decoders close once their clips are behind; B reaches the end";

  // The reference, straight from the decoded sources and the mixing rules.
  const std::vector<float> x = DecodeAll(pathX_);
  const std::vector<float> y = DecodeAll(pathY_);
  const mt::project::Transition& fade = plan.transitions[0];
  const mt::project::Clip& clipC = plan.clips[2].clip;
  const double centre = std::sqrt(0.5);
  const double panLeft = std::cos(0.5 * M_PI / 4.0);
  const double panRight = std::sin(0.5 * M_PI / 4.0);
  double loudest = 0.0;
  for (int64_t n = 0; n < 50 * kFrameSamples; ++n) {
    const int64_t tick = n * (zk::kTicksPerSecond / kRate);
    const double p = fade.Progress(tick);
    const bool inFade = tick >= fade.Start() && tick < fade.Start() + fade.duration;
    double expected[2] = {0.0, 0.0};
    // A sounds over its own second and the half of the crossfade after the cut.
    if (n < 30 * kFrameSamples) {
      const double g = inFade ? std::cos(static_cast<float>(p) * 1.5707964f) : 1.0;
      for (int c = 0; c < 2; ++c) expected[c] += x[n * 2 + c] * g * centre;
    }
    if (n >= 20 * kFrameSamples) {
      const double g = inFade ? std::sin(static_cast<float>(p) * 1.5707964f) : 1.0;
      const int64_t s = n - 25 * kFrameSamples + 10 * kFrameSamples;
      for (int c = 0; c < 2; ++c) expected[c] += y[s * 2 + c] * g * centre;
    }
    if (n >= 10 * kFrameSamples && n < 35 * kFrameSamples) {
      const double db = clipC.audio.gainDb.Evaluate(tick - F(10));
      const double g = std::pow(10.0, db / 20.0);
      const int64_t s = n - 10 * kFrameSamples + 3 * kFrameSamples;
      expected[0] += x[s * 2] * g * panLeft;
      expected[1] += x[s * 2 + 1] * g * panRight;
    }
    for (int c = 0; c < 2; ++c) {
      ASSERT_NEAR(mix[n * 2 + c], std::clamp(expected[c], -1.0, 1.0), 1e-6) << "frame " << n << " channel " << c;
      loudest = std::max(loudest, std::fabs(expected[c]));
    }
  }
  EXPECT_GT(loudest, 0.5) << "the reference is not silence";
}

std::vector<float> RenderAll(const AudioSequencePlan& plan) {
  OfflineAudioMixer mixer;
  EXPECT_TRUE(mixer.Open(plan, nullptr, 0, 0)) << mixer.LastError();
  std::vector<float> mix;
  std::vector<float> block(3000 * 2);
  while (!mixer.AtEnd()) {
    const uint64_t got = mixer.Render(block.data(), 3000);
    EXPECT_EQ(mixer.LastError(), "");
    mix.insert(mix.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * 2));
  }
  return mix;
}

TEST_F(OfflineAudioMixerTest, ClipEffectsApply) {
  const mt::project::Sequence* sequence = BuildSequence();
  AudioSequencePlan plan = BuildAudioPlan(project_, *sequence, true);
  const std::vector<float> plain = RenderAll(plan);
  for (auto& entry : plan.clips) {
    mt::project::Effect gain = mt::project::MakeEffect(mt::project::EffectType::Gain, 900 + entry.clip.id);
    gain.Find(L"Gain")->value = zk::ConstantCurve(-6.0206);
    entry.clip.effects.push_back(gain);
  }
  const std::vector<float> halved = RenderAll(plan);
  ASSERT_EQ(halved.size(), plain.size());
  for (size_t i = 0; i < plain.size(); i += 97) ASSERT_NEAR(halved[i], plain[i] * 0.5f, 1e-5) << i;
}

TEST_F(OfflineAudioMixerTest, RangesAndFormat) {
  const mt::project::Sequence* sequence = BuildSequence();
  AudioSequencePlan plan = BuildAudioPlan(project_, *sequence, true);
  OfflineAudioMixer mixer;
  // A range that starts and ends at t renders from t to the end.
  ASSERT_TRUE(mixer.Open(plan, nullptr, F(40), F(40)));
  std::vector<float> block(100000 * 2);
  EXPECT_EQ(mixer.Render(block.data(), 100000), static_cast<uint64_t>(10 * kFrameSamples));
  EXPECT_EQ(mixer.Render(block.data(), 100000), 0u);
  EXPECT_TRUE(mixer.AtEnd());

  EXPECT_FALSE(mixer.Open(plan, nullptr, F(60), 0));
  EXPECT_EQ(mixer.LastError(), "The export audio range is empty.");

  plan.sampleRate = 4000;
  plan.channelCount = 12;
  ASSERT_TRUE(mixer.Open(plan, nullptr, 0, 0));
  EXPECT_EQ(mixer.SampleRate(), 8000);
  EXPECT_EQ(mixer.Channels(), 8);
}

TEST_F(OfflineAudioMixerTest, LoudMixIsClampedToFullScale) {
  const mt::project::Sequence* sequence = BuildSequence();
  AudioSequencePlan plan = BuildAudioPlan(project_, *sequence, true);
  for (auto& entry : plan.clips) entry.clip.audio.gainDb = zk::ConstantCurve(24.0);
  OfflineAudioMixer mixer;
  ASSERT_TRUE(mixer.Open(plan, nullptr, 0, 0));
  std::vector<float> block(4000 * 2);
  float peak = 0.0f;
  while (!mixer.AtEnd()) {
    const uint64_t got = mixer.Render(block.data(), 4000);
    for (size_t i = 0; i < got * 2; ++i) peak = std::max(peak, std::fabs(block[i]));
  }
  EXPECT_EQ(peak, 1.0f);
}

TEST_F(OfflineAudioMixerTest, UnreadableClipStaysSilentWhileTheOthersPlay) {
  const mt::project::Sequence* sequence = BuildSequence();
  AudioSequencePlan plan = BuildAudioPlan(project_, *sequence, true);
  plan.clips[2].media.path = dir_.path() / "missing.wav";
  OfflineAudioMixer mixer;
  ASSERT_TRUE(mixer.Open(plan, nullptr, 0, 0));
  std::vector<float> block(kFrameSamples * 2);
  float loudest = 0.0f;
  while (!mixer.AtEnd()) {
    const uint64_t got = mixer.Render(block.data(), kFrameSamples);
    ASSERT_GT(got, 0u) << "render goes on after a clip failed";
    for (size_t i = 0; i < got * 2; ++i) loudest = std::max(loudest, std::fabs(block[i]));
  }
  EXPECT_FALSE(mixer.LastError().empty());
  EXPECT_GT(loudest, 0.3f);
}

}  // namespace
