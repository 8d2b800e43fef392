#include "engine/audio/AudioEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace {

using mt::engine::AudioBlockTime;
using mt::engine::AudioEffectLatencyFrames;
using mt::engine::AudioEffectProcessor;
using mt::project::Clip;
using mt::project::Effect;
using mt::project::EffectType;

constexpr int32_t kRate = 48000;

Effect Make(EffectType type, uint64_t id, std::initializer_list<std::pair<const wchar_t*, double>> values = {}) {
  Effect effect = mt::project::MakeEffect(type, id);
  for (const auto& [name, value] : values) {
    mt::project::EffectParam* param = effect.Find(name);
    EXPECT_NE(param, nullptr) << "no parameter named as asked";
    if (param) param->value = zk::ConstantCurve(value);
  }
  return effect;
}

Clip WithEffects(std::vector<Effect> effects) {
  Clip clip;
  clip.id = 1;
  clip.kind = mt::project::ClipKind::Audio;
  clip.timelineDuration = zk::kTicksPerSecond;
  clip.effects = std::move(effects);
  return clip;
}

std::vector<float> ProcessBlock(AudioEffectProcessor& processor, const Clip& clip, std::vector<float> samples,
                                int32_t channels) {
  processor.Process(clip, AudioBlockTime{0, 1, kRate}, samples.data(), samples.size() / channels, channels);
  return samples;
}

TEST(AudioEffectProcessorTest, DenoiseLatency) {
  const Effect active = Make(EffectType::Denoise, 1, {{L"Strength", 80.0}});
  const Effect idle = Make(EffectType::Denoise, 2, {{L"Strength", 0.0}, {L"Mode", 0.0}, {L"Rumble Cut", 0.0}});
  struct Case {
    const char* name;
    std::vector<Effect> effects;
    int32_t rate;
    int64_t latency;
  };
  Effect second = active;
  second.id = 3;
  Effect disabled = active;
  disabled.enabled = false;
  const Case cases[] = {
      {"two active denoisers", {active, second}, kRate, 1024},
      {"an idle denoiser adds nothing", {idle}, kRate, 0},
      {"a disabled denoiser adds nothing", {disabled}, kRate, 0},
      {"a rate outside the denoiser's range", {active}, 4000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AudioEffectLatencyFrames(WithEffects(c.effects), c.rate, 2), c.latency) << c.name;
  }
  // An idle denoiser leaves the block as it is.
  AudioEffectProcessor processor;
  const std::vector<float> block(64, 0.25f);
  EXPECT_EQ(ProcessBlock(processor, WithEffects({idle}), block, 2), block);
}

TEST(AudioEffectProcessorTest, GainAndCompressorOnNineChannels) {
  std::vector<float> block(9 * 16, 0.5f);
  AudioEffectProcessor gain;
  const std::vector<float> halved =
      ProcessBlock(gain, WithEffects({Make(EffectType::Gain, 1, {{L"Gain", -6.0206}})}), block, 9);
  EXPECT_NEAR(halved[8], 0.25f, 1e-5) << "gain touches every channel";
  // A ratio below 1 acts as 1: only the makeup applies, and only to the first eight.
  AudioEffectProcessor compressor;
  const std::vector<float> made = ProcessBlock(
      compressor,
      WithEffects({Make(EffectType::Compressor, 1, {{L"Threshold", -40.0}, {L"Ratio", 0.5}, {L"Makeup", 6.0206}})}),
      block, 9);
  EXPECT_NEAR(made[9 * 15], 1.0f, 1e-4);
  EXPECT_EQ(made[9 * 15 + 8], 0.5f);
}

TEST(AudioEffectProcessorTest, HighPassRemovesSteadyLevelAndRecoversFromNaN) {
  AudioEffectProcessor processor;
  const Clip clip = WithEffects({Make(EffectType::HighPass, 1, {{L"Cutoff", 5.0}})});  // filters at 20 Hz
  std::vector<float> dc(kRate, 0.5f);
  const std::vector<float> out = ProcessBlock(processor, clip, dc, 1);
  EXPECT_LT(std::fabs(out.back()), 1e-3f);
  std::vector<float> bad{std::numeric_limits<float>::quiet_NaN(), 0.5f};
  const std::vector<float> recovered = ProcessBlock(processor, clip, bad, 1);
  EXPECT_EQ(recovered[0], 0.0f);
  EXPECT_TRUE(std::isfinite(recovered[1]));
  EXPECT_GT(recovered[1], 0.4f) << "memories cleared: a fresh filter passes a step";
}

TEST(AudioEffectProcessorTest, DisablingDropsTheState) {
  AudioEffectProcessor processor;
  Clip clip = WithEffects({Make(EffectType::LowPass, 1, {{L"Cutoff", 12000.0}})});
  ProcessBlock(processor, clip, std::vector<float>(32, 0.1f), 2);
  EXPECT_EQ(processor.StateCount(), 1u);
  clip.effects[0].enabled = false;
  ProcessBlock(processor, clip, std::vector<float>(32, 0.1f), 2);
  EXPECT_EQ(processor.StateCount(), 0u);
  clip.effects.clear();
  processor.Reset();
  EXPECT_EQ(processor.StateCount(), 0u);
}

}  // namespace
