#include "engine/audio/AudioClipMix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mt::engine::AudioClipMixJob;
using mt::engine::AudioPanGainsFor;
using mt::engine::MixAudioClipBlock;
using mt::engine::MixAudioClipBlockPerFrame;
using mt::project::Clip;

constexpr int64_t kSecond = 254016000000;
constexpr int32_t kRate = 48000;
constexpr int64_t kSample = kSecond / kRate;

Clip OneSecondClip() {
  Clip clip;
  clip.id = 7;
  clip.kind = mt::project::ClipKind::Audio;
  clip.timelineDuration = kSecond;
  clip.sourceOut = kSecond;
  return clip;
}

// Mixes a block of ones into silence and returns the result.
std::vector<float> MixOnes(const Clip& clip, int32_t channels, uint64_t frames, int64_t position,
                           const mt::engine::OverlayScratch* overlay = nullptr,
                           const mt::engine::ActiveAudioTransitions* transitions = nullptr, bool perFrame = false) {
  std::vector<float> input(frames * static_cast<size_t>(channels), 1.0f);
  std::vector<float> output(input.size(), 0.0f);
  AudioClipMixJob job;
  job.clip = &clip;
  job.input = input.data();
  job.output = output.data();
  job.frames = frames;
  job.channels = channels;
  job.position = position;
  job.sampleRate = kRate;
  job.clipStart = zk::TicksToSamples(clip.timelineStart, kRate);
  job.overlay = overlay;
  job.transitions = transitions;
  if (perFrame) {
    MixAudioClipBlockPerFrame(job);
  } else {
    MixAudioClipBlock(job);
  }
  return output;
}

TEST(AudioClipMixTest, PanLaw) {
  struct Case {
    const char* name;
    double pan;
    float left;
    float right;
  };
  const Case cases[] = {
      {"centred", 0.0, 0.70710677f, 0.70710677f},
      {"full left", -100.0, 1.0f, 0.0f},
      {"full right", 100.0, 0.0f, 1.0f},
      {"beyond left is full left", -250.0, 1.0f, 0.0f},
      {"beyond right is full right", 250.0, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const auto gains = AudioPanGainsFor(c.pan);
    EXPECT_NEAR(gains.left, c.left, 1e-7) << c.name;
    EXPECT_NEAR(gains.right, c.right, 1e-7) << c.name;
  }
}

TEST(AudioClipMixTest, GainPanAndChannelLevels) {
  struct Case {
    const char* name;
    double gainDb;
    double pan;
    std::vector<double> levels;
    int32_t channels;
    std::vector<float> frame;  // expected first frame for an input of ones
  };
  const Case cases[] = {
      {"-6.0206 dB halves a mono mix", -6.0206, 0.0, {}, 1, {0.5f}},
      {"mono ignores the pan", 0.0, -100.0, {}, 1, {1.0f}},
      {"mono takes level 0", 0.0, 0.0, {0.25}, 1, {0.25f}},
      {"stereo centred", 0.0, 0.0, {}, 2, {0.70710677f, 0.70710677f}},
      {"a level above 1 amplifies its channel", 0.0, -100.0, {2.0, 1.0}, 2, {2.0f, 0.0f}},
      {"six channels pan only the first two", 0.0, 100.0, {}, 6, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    Clip clip = OneSecondClip();
    clip.audio.gainDb = zk::ConstantCurve(c.gainDb);
    clip.audio.pan = zk::ConstantCurve(c.pan);
    clip.audio.channelLevels = c.levels;
    for (const bool perFrame : {false, true}) {
      const std::vector<float> out = MixOnes(clip, c.channels, 4, 100, nullptr, nullptr, perFrame);
      for (size_t ch = 0; ch < c.frame.size(); ++ch) {
        EXPECT_NEAR(out[ch], c.frame[ch], 2e-5) << c.name << " channel " << ch << (perFrame ? " per frame" : "");
        EXPECT_EQ(out[ch], out[out.size() - c.frame.size() + ch]) << c.name << ": constant across the block";
      }
    }
  }
}

TEST(AudioClipMixTest, FadesClampToTheClipAndMatchThePerFramePath) {
  Clip clip = OneSecondClip();
  clip.timelineStart = kSecond;
  clip.fadeIn = 100 * kSample;
  clip.fadeOut = 100 * kSample;
  // Blocks before the start, across the fade-in, in the middle, across and after the end.
  const int64_t positions[] = {kRate - 50, kRate + 20, kRate + 1000, 2 * kRate - 60, 2 * kRate + 10};
  for (const int64_t position : positions) {
    const std::vector<float> fast = MixOnes(clip, 2, 64, position);
    const std::vector<float> slow = MixOnes(clip, 2, 64, position, nullptr, nullptr, true);
    EXPECT_EQ(fast, slow) << "block at sample " << position;
  }
  // Before the start counts as the first frame: fade 0. Frame 70 of a block at
  // kRate - 50 is clip sample 20: fade 0.2.
  const std::vector<float> head = MixOnes(clip, 1, 128, kRate - 50);
  EXPECT_EQ(head[0], 0.0f);
  EXPECT_NEAR(head[70], 0.2f, 1e-6);
  const std::vector<float> middle = MixOnes(clip, 1, 4, kRate + 1000);
  EXPECT_EQ(middle[0], 1.0f);
}

TEST(AudioClipMixTest, CrossfadeWeighsEveryFrame) {
  Clip clip = OneSecondClip();
  mt::project::Transition fade;
  fade.type = mt::project::TransitionType::constantPower;
  fade.cutPoint = 0;
  fade.duration = 200 * kSample;
  fade.alignment = mt::project::TransitionAlignment::startAtCut;
  fade.incomingClipId = clip.id;
  const std::vector<mt::project::Transition> list{fade};
  const auto active = mt::engine::FindActiveAudioTransitions(list, clip.id, 0, 200 * kSample);
  ASSERT_EQ(active.count, 1u);
  const std::vector<float> out = MixOnes(clip, 1, 200, 0, nullptr, &active);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_NEAR(out[100], 0.70710677f, 1e-6);
  EXPECT_EQ(out, MixOnes(clip, 1, 200, 0, nullptr, &active, true));
}

TEST(AudioClipMixTest, DirectLivePatchReplacesCurvesAndFades) {
  Clip clip = OneSecondClip();
  clip.fadeIn = kSecond / 2;
  mt::engine::OverlayScratch overlay;
  overlay.clipId = clip.id;
  overlay.gainCopy = zk::ConstantCurve(-6.0206);
  overlay.gain = &overlay.gainCopy;
  // No fades in the patch: the clip's fade-in is gone while it is active.
  const std::vector<float> patched = MixOnes(clip, 1, 4, 0, &overlay);
  EXPECT_NEAR(patched[0], 0.5f, 1e-5);
  const std::vector<float> plain = MixOnes(clip, 1, 4, 0);
  EXPECT_EQ(plain[0], 0.0f);
}

TEST(AudioClipMixTest, HostPatchScalesANestedClipByTheHostChange) {
  Clip clip = OneSecondClip();
  mt::engine::OverlayScratch overlay;
  overlay.gainCopy = zk::ConstantCurve(-6.0206);
  overlay.gain = &overlay.gainCopy;
  const zk::Curve hostGain = zk::ConstantCurve(0.0);
  std::vector<float> input(4, 1.0f);
  std::vector<float> output(4, 0.0f);
  AudioClipMixJob job;
  job.clip = &clip;
  job.input = input.data();
  job.output = output.data();
  job.frames = 4;
  job.channels = 1;
  job.sampleRate = kRate;
  job.overlay = &overlay;
  job.hostClipId = 99;
  job.hostGain = &hostGain;
  MixAudioClipBlock(job);
  EXPECT_NEAR(output[3], 0.5f, 1e-5);
}

TEST(AudioClipMixTest, NothingHappensWithoutBuffersOrFrames) {
  Clip clip = OneSecondClip();
  std::vector<float> output(4, 3.0f);
  AudioClipMixJob job;
  job.clip = &clip;
  job.output = output.data();
  job.frames = 4;
  job.channels = 1;
  MixAudioClipBlock(job);  // no input
  EXPECT_EQ(output, std::vector<float>(4, 3.0f));
}

}  // namespace
