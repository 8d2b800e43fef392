#include "engine/audio/AudioCrossfades.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mt::engine::ActiveAudioTransitions;
using mt::engine::BuildAudioTransitionDecodeClip;
using mt::engine::EvaluateAudioTransitionGain;
using mt::engine::FindActiveAudioTransitions;
using mt::project::Clip;
using mt::project::Transition;
using mt::project::TransitionAlignment;
using mt::project::TransitionType;

constexpr int64_t kSecond = 254016000000;

Transition Crossfade(TransitionType type, int64_t cut, int64_t duration, uint64_t outgoing, uint64_t incoming) {
  Transition transition;
  transition.type = type;
  transition.cutPoint = cut;
  transition.duration = duration;
  transition.alignment = TransitionAlignment::centered;
  transition.outgoingClipId = outgoing;
  transition.incomingClipId = incoming;
  return transition;
}

Clip AudioClip(uint64_t id, int64_t start, int64_t duration, int64_t sourceIn) {
  Clip clip;
  clip.id = id;
  clip.kind = mt::project::ClipKind::Audio;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.sourceIn = sourceIn;
  clip.sourceOut = sourceIn + duration;
  return clip;
}

TEST(AudioCrossfadesTest, GainsAtProgressPoints) {
  struct Case {
    const char* name;
    TransitionType type;
    int64_t tick;  // the crossfade covers [9 s, 11 s)
    float outgoing;
    float incoming;
  };
  const Case cases[] = {
      {"power at start: outgoing full, incoming silent", TransitionType::constantPower, 9 * kSecond, 1.0f, 0.0f},
      {"power at middle: both at 0.7071", TransitionType::constantPower, 10 * kSecond, 0.70710677f, 0.70710677f},
      {"gain at middle: both halved", TransitionType::constantGain, 10 * kSecond, 0.5f, 0.5f},
      {"gain at three quarters", TransitionType::constantGain, 10 * kSecond + kSecond / 2, 0.25f, 0.75f},
  };
  for (const Case& c : cases) {
    const std::vector<Transition> transitions{Crossfade(c.type, 10 * kSecond, 2 * kSecond, 1, 2)};
    const ActiveAudioTransitions forOut = FindActiveAudioTransitions(transitions, 1, 0, 20 * kSecond);
    const ActiveAudioTransitions forIn = FindActiveAudioTransitions(transitions, 2, 0, 20 * kSecond);
    ASSERT_EQ(forOut.count, 1u) << c.name;
    EXPECT_NEAR(EvaluateAudioTransitionGain(forOut, 1, c.tick), c.outgoing, 1e-6) << c.name;
    EXPECT_NEAR(EvaluateAudioTransitionGain(forIn, 2, c.tick), c.incoming, 1e-6) << c.name;
  }
}

TEST(AudioCrossfadesTest, ClipBetweenTwoCrossfadesGetsBothFactorsAndAThirdIsIgnored) {
  // Clip 2 is incoming at 10 s and outgoing at 12 s; both crossfades last 4 s and overlap.
  const std::vector<Transition> transitions{
      Crossfade(TransitionType::constantGain, 10 * kSecond, 4 * kSecond, 1, 2),
      Crossfade(TransitionType::constantGain, 12 * kSecond, 4 * kSecond, 2, 3),
      Crossfade(TransitionType::constantGain, 11 * kSecond, 4 * kSecond, 2, 4),
  };
  const ActiveAudioTransitions active = FindActiveAudioTransitions(transitions, 2, 10 * kSecond, 12 * kSecond);
  ASSERT_EQ(active.count, 2u);
  EXPECT_EQ(active.items[0], &transitions[0]);
  EXPECT_EQ(active.items[1], &transitions[1]);
  // At 11 s: incoming progress 0.75, outgoing progress 0.25 -> 0.75 * 0.75.
  EXPECT_NEAR(EvaluateAudioTransitionGain(active, 2, 11 * kSecond), 0.5625f, 1e-6);
  EXPECT_EQ(FindActiveAudioTransitions(transitions, 2, 20 * kSecond, 21 * kSecond).count, 0u);
  EXPECT_EQ(EvaluateAudioTransitionGain(ActiveAudioTransitions{}, 2, 0), 1.0f);
}

TEST(AudioCrossfadesTest, DecodeClipWidening) {
  const int64_t media = 100 * kSecond;
  struct Case {
    const char* name;
    Clip clip;
    Transition transition;
    int64_t start, duration, sourceIn, sourceOut;
  };
  Clip reversed = AudioClip(2, 10 * kSecond, 5 * kSecond, 20 * kSecond);
  reversed.speed.reverse = true;
  const Case cases[] = {
      {"head widened by half the crossfade", AudioClip(2, 10 * kSecond, 5 * kSecond, 20 * kSecond),
       Crossfade(TransitionType::constantPower, 10 * kSecond, 2 * kSecond, 1, 2), 9 * kSecond, 6 * kSecond,
       19 * kSecond, 25 * kSecond},
      {"tail widened for an outgoing clip", AudioClip(2, 10 * kSecond, 5 * kSecond, 20 * kSecond),
       Crossfade(TransitionType::constantGain, 15 * kSecond, 2 * kSecond, 2, 3), 10 * kSecond, 6 * kSecond,
       20 * kSecond, 26 * kSecond},
      {"no handle: the clip stays its own length", AudioClip(2, 10 * kSecond, 5 * kSecond, 0),
       Crossfade(TransitionType::constantPower, 10 * kSecond, 2 * kSecond, 1, 2), 10 * kSecond, 5 * kSecond, 0,
       5 * kSecond},
      {"zero duration never widens", AudioClip(2, 10 * kSecond, 5 * kSecond, 20 * kSecond),
       Crossfade(TransitionType::constantPower, 10 * kSecond, 0, 1, 2), 10 * kSecond, 5 * kSecond, 20 * kSecond,
       25 * kSecond},
      {"a video transition never widens", AudioClip(2, 10 * kSecond, 5 * kSecond, 20 * kSecond),
       Crossfade(TransitionType::crossDissolve, 10 * kSecond, 2 * kSecond, 1, 2), 10 * kSecond, 5 * kSecond,
       20 * kSecond, 25 * kSecond},
      {"reversed: head material comes from after sourceOut", reversed,
       Crossfade(TransitionType::constantPower, 10 * kSecond, 2 * kSecond, 1, 2), 9 * kSecond, 6 * kSecond,
       20 * kSecond, 26 * kSecond},
  };
  for (const Case& c : cases) {
    const std::vector<Transition> transitions{c.transition};
    const Clip decode = BuildAudioTransitionDecodeClip(c.clip, media, transitions);
    EXPECT_EQ(decode.timelineStart, c.start) << c.name;
    EXPECT_EQ(decode.timelineDuration, c.duration) << c.name;
    EXPECT_EQ(decode.sourceIn, c.sourceIn) << c.name;
    EXPECT_EQ(decode.sourceOut, c.sourceOut) << c.name;
    EXPECT_EQ(decode.id, c.clip.id) << c.name;
    EXPECT_EQ(decode.speed, c.clip.speed) << c.name;
  }
}

TEST(AudioCrossfadesTest, DecodeClipCarriesNoGainsOrFades) {
  Clip clip = AudioClip(2, 10 * kSecond, 5 * kSecond, 20 * kSecond);
  clip.fadeIn = kSecond;
  clip.audio.gainDb = zk::ConstantCurve(-12.0);
  const Clip decode = BuildAudioTransitionDecodeClip(clip, 100 * kSecond, {});
  EXPECT_EQ(decode.fadeIn, 0);
  EXPECT_EQ(decode.audio.gainDb.constant, 0.0);
  EXPECT_EQ(decode.sourceIn, clip.sourceIn);
  EXPECT_EQ(decode.sourceOut, clip.sourceOut);
}

}  // namespace
