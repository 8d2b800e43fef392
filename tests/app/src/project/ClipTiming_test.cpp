#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "project/Clip.h"
#include "project/Track.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t kFrame = 10160640000;  // 25 fps
constexpr zk::Rational k25{25, 1};
constexpr int64_t kUnknown = std::numeric_limits<int64_t>::min();

Clip MakeClip(int64_t start, int64_t duration, int64_t sourceIn, int64_t sourceOut) {
  Clip clip;
  clip.id = 1;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.sourceIn = sourceIn;
  clip.sourceOut = sourceOut;
  return clip;
}

TEST(ClipTiming, SourceTicksAtMapsSpeedDirectionFreezeAndCycles) {
  struct Case {
    const char* name;
    Clip clip;
    int64_t t;
    int64_t expected;
  };
  auto with = [](Clip c, auto edit) {
    edit(c);
    return c;
  };
  const Clip plain = MakeClip(50, 100, 100, 1000);
  const Clip fast = with(plain, [](Clip& c) { c.speed.rate = {2, 1}; });
  const Clip reversed = with(plain, [](Clip& c) { c.speed.reverse = true; });
  const Clip pingPong = with(MakeClip(0, 100, 0, 100), [](Clip& c) {
    c.animatedImage.cycleDuration = 10;
    c.animatedImage.pingPong = true;
  });
  const Clip twice = with(pingPong, [](Clip& c) { c.animatedImage.playCount = 2; });
  const Clip cycleReversed = with(MakeClip(0, 100, 0, 100), [](Clip& c) {
    c.animatedImage.cycleDuration = 10;
    c.speed.reverse = true;
  });
  const Case cases[] = {
      {"zero duration shows sourceIn", MakeClip(0, 0, 7, 90), 40, 7},
      {"empty source range shows sourceIn", MakeClip(0, 10, 7, 7), 5, 7},
      {"forward", plain, 60, 110},
      {"before the head is clamped", plain, 0, 100},
      {"after the tail is clamped to the last tick", plain, 10000, 199},
      {"rate 2/1", fast, 60, 120},
      {"reversed head shows the last tick", reversed, 50, 999},
      {"reversed later", reversed, 60, 989},
      {"frozen",
       with(plain,
            [](Clip& c) {
              c.freezeFrame = true;
              c.freezeSourceTick = 333;
            }),
       120, 333},
      {"frozen at a negative tick shows 0",
       with(plain,
            [](Clip& c) {
              c.freezeFrame = true;
              c.freezeSourceTick = -4;
            }),
       60, 0},
      {"cycle first pass", pingPong, 9, 9},
      {"ping-pong second pass backwards", pingPong, 10, 9},
      {"ping-pong second pass end", pingPong, 19, 0},
      {"third pass forward again", pingPong, 25, 5},
      {"play count stops at the last pass", twice, 25, 0},
      {"play count holds for later times", twice, 99, 0},
      {"reversed cycle runs backwards", cycleReversed, 0, 9},
      {"reversed cycle wraps", cycleReversed, 12, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(c.clip.SourceTicksAt(c.t), c.expected) << c.name;

  Clip frozen = plain;
  frozen.freezeFrame = true;
  frozen.freezeSourceTick = 333;
  EXPECT_EQ(frozen.SourceTicksIgnoringFreeze(60), 110);
}

TEST(ClipTiming, ExtendedSourceTimeContinuesBeyondTheEnds) {
  Clip clip = MakeClip(100, 50, 200, 250);
  EXPECT_EQ(ExtendedSourceTime(clip, 90, 0, false), 190);
  EXPECT_EQ(ExtendedSourceTime(clip, 160, 0, false), 260);
  EXPECT_EQ(ExtendedSourceTime(clip, 120, 0, false), 220);
  EXPECT_EQ(ExtendedSourceTime(clip, 160, 255, true), 254);
  EXPECT_EQ(ExtendedSourceTime(clip, -1000, 255, true), 0);
  clip.speed.reverse = true;
  EXPECT_EQ(ExtendedSourceTime(clip, 90, 0, false), 260);
  EXPECT_EQ(ExtendedSourceTime(clip, 160, 0, false), 190);
  // SourceTicksAt, by contrast, clamps.
  EXPECT_EQ(clip.SourceTicksAt(90), 249);
}

TEST(ClipTiming, BoundariesAndHandles) {
  Clip clip = MakeClip(1000, 400, 100, 300);
  clip.speed.rate = {1, 2};  // half speed: 200 source ticks last 400
  EXPECT_EQ(clip.TimelineBoundaryAtSource(150), 1100);
  EXPECT_EQ(clip.TimelineBoundaryAtSource(5000), 1400);                                       // clamped to sourceOut
  EXPECT_EQ(clip.TimelineSpanForSource(300, 50), (std::pair<int64_t, int64_t>{1000, 1400}));  // clamped to the clip
  EXPECT_EQ(clip.TimelineSpanForSource(150, 200), (std::pair<int64_t, int64_t>{1100, 1200}));
  EXPECT_EQ(clip.TimelineSpanForSource(0, 50), (std::pair<int64_t, int64_t>{1000, 1000}));     // wholly before
  EXPECT_EQ(clip.TimelineSpanForSource(400, 900), (std::pair<int64_t, int64_t>{1400, 1400}));  // wholly after
  EXPECT_EQ(clip.HeadHandle(1000), 200);
  EXPECT_EQ(clip.TailHandle(1000), 1400);
  EXPECT_EQ(clip.TailHandle(0), kUnknown);
  clip.speed.reverse = true;
  EXPECT_EQ(clip.TimelineBoundaryAtSource(300), 1000);
  EXPECT_EQ(clip.TimelineSpanForSource(250, 5000), (std::pair<int64_t, int64_t>{1000, 1100}));
  EXPECT_EQ(clip.HeadHandle(1000), 1400);  // media after sourceOut lies before the head
  EXPECT_EQ(clip.HeadHandle(-1), kUnknown);
  EXPECT_EQ(clip.TailHandle(0), 200);
}

TEST(ClipTiming, SplitSourceOfAReversedClipGivesTheFirstPieceTheEnd) {
  Clip clip = MakeClip(0, 100, 0, 100);
  const Clip::SourceSplit forward = clip.SplitSourceAt(30);
  EXPECT_EQ(forward.leftIn, 0);
  EXPECT_EQ(forward.leftOut, 30);
  EXPECT_EQ(forward.rightIn, 30);
  EXPECT_EQ(forward.rightOut, 100);
  clip.speed.reverse = true;
  const Clip::SourceSplit reversed = clip.SplitSourceAt(30);
  EXPECT_EQ(reversed.leftIn, 70);
  EXPECT_EQ(reversed.leftOut, 100);
  EXPECT_EQ(reversed.rightIn, 0);
  EXPECT_EQ(reversed.rightOut, 70);
  const Clip::SourceSplit beyond = clip.SplitSourceAt(500);
  EXPECT_EQ(beyond.leftIn, 0);
  EXPECT_EQ(beyond.rightOut, 0);
}

TEST(ClipTiming, DurationsSnapVideoToWholeFramesButNotAudio) {
  Clip video = MakeClip(0, 0, 0, 1);
  Clip audio = video;
  audio.kind = ClipKind::Audio;
  EXPECT_EQ(video.DurationForSourceSpan(1, k25), kFrame);
  EXPECT_EQ(audio.DurationForSourceSpan(1, k25), 1);
  EXPECT_EQ(video.DurationForSourceSpan(kFrame, k25), kFrame);
  EXPECT_EQ(video.DurationForSourceSpan(kFrame + 1, k25), 2 * kFrame);
  EXPECT_EQ(video.DurationForSourceSpan(0, k25), 0);
  EXPECT_EQ(video.DurationForSourceSpan(77, zk::Rational{0, 1}), 77);
  // 30000/1001: frame ends come from the exact rate.
  EXPECT_EQ(video.DurationForSourceSpan(1, zk::Rational{30000, 1001}), 8475667200);

  EXPECT_EQ(video.SourceSpanForDuration(kFrame + 1, k25), 0);  // not whole frames
  EXPECT_EQ(video.SourceSpanForDuration(3 * kFrame, k25), 3 * kFrame);
  video.speed.rate = {2, 1};
  EXPECT_EQ(video.SourceSpanForDuration(3 * kFrame, k25), 6 * kFrame);
  EXPECT_EQ(video.DurationForSourceSpan(video.SourceSpanForDuration(5 * kFrame, k25), k25), 5 * kFrame);
  video.speed.rate = {1, 3};  // slow motion
  const int64_t span = video.SourceSpanForDuration(7 * kFrame, k25);
  ASSERT_GT(span, 0);
  EXPECT_EQ(video.DurationForSourceSpan(span, k25), 7 * kFrame);
}

TEST(ClipTiming, ClampFadesSharesOverlappingFadesInProportion) {
  struct Case {
    const char* name;
    int64_t duration, fadeIn, fadeOut, fadeInOffset, fadeOutBeyond;
    int64_t expectedIn, expectedOut;
  };
  const int64_t s = kSecond;
  const Case cases[] = {
      {"4 s and 4 s on 6 s become 3 and 3", 6 * s, 4 * s, 4 * s, 0, 0, 3 * s, 3 * s},
      {"fitting fades stay", 6 * s, 2 * s, 3 * s, 0, 0, 2 * s, 3 * s},
      {"negative fades become 0", 6 * s, -1, -5, 0, 0, 0, 0},
      {"a fade longer than the clip is cut", 6 * s, 9 * s, 0, 0, 0, 6 * s, 0},
      // Only the remaining 3 s of the fade-in count against the clip.
      {"offset counts only the visible fade-in", 6 * s, 4 * s, 3 * s, 1 * s, 0, 4 * s, 3 * s},
      {"visible parts share 3:4", 6 * s, 4 * s, 4 * s, 1 * s, 0, s + 18 * s / 7, 6 * s - 18 * s / 7},
  };
  for (const Case& c : cases) {
    Clip clip = MakeClip(0, c.duration, 0, c.duration);
    clip.fadeIn = c.fadeIn;
    clip.fadeOut = c.fadeOut;
    clip.fadeInOffset = c.fadeInOffset;
    clip.fadeOutBeyond = c.fadeOutBeyond;
    clip.ClampFadesToDuration();
    EXPECT_EQ(clip.fadeIn, c.expectedIn) << c.name;
    EXPECT_EQ(clip.fadeOut, c.expectedOut) << c.name;
  }
}

TEST(ClipTiming, FadeGainIsLinearAndKeepsTheSlopeThroughOffsets) {
  Clip clip = MakeClip(0, 1000, 0, 1000);
  clip.fadeIn = 200;
  clip.fadeOut = 100;
  EXPECT_DOUBLE_EQ(clip.FadeGain(0), 0.0);
  EXPECT_DOUBLE_EQ(clip.FadeGain(50), 0.25);
  EXPECT_DOUBLE_EQ(clip.FadeGain(500), 1.0);
  EXPECT_DOUBLE_EQ(clip.FadeGain(950), 0.5);
  EXPECT_DOUBLE_EQ(clip.FadeGain(5000), 0.0);  // clamped to the tail
  clip.fadeInOffset = 100;                     // the head is half-way into the fade
  EXPECT_DOUBLE_EQ(clip.FadeGain(0), 0.5);
  clip.fadeOutBeyond = 50;
  EXPECT_DOUBLE_EQ(clip.FadeGain(1000), 0.5);
}

TEST(ClipTiming, AdoptFadesGivesEachPieceItsPart) {
  Clip source = MakeClip(0, 1000, 0, 1000);
  source.fadeIn = 300;
  source.fadeOut = 400;
  Clip left = source;
  left.AdoptFadesForRange(source, 0, 500);
  EXPECT_EQ(left.fadeIn, 300);
  EXPECT_EQ(left.fadeInOffset, 0);
  EXPECT_EQ(left.fadeOut, 0);  // the fade-out starts after this piece
  Clip right = source;
  right.AdoptFadesForRange(source, 500, 1000);
  EXPECT_EQ(right.fadeIn, 0);
  EXPECT_EQ(right.fadeOut, 400);
  EXPECT_EQ(right.fadeOutBeyond, 0);
  Clip middle = source;
  middle.AdoptFadesForRange(source, 100, 800);
  EXPECT_EQ(middle.fadeIn, 300);
  EXPECT_EQ(middle.fadeInOffset, 100);
  EXPECT_EQ(middle.fadeOut, 400);
  EXPECT_EQ(middle.fadeOutBeyond, 200);
}

TEST(ClipTiming, FitSourceMovesTheEndTheTimelineEdgeShows) {
  struct Case {
    const char* name;
    bool reverse;
    bool cycle;
    ClipEdge edge;
    int64_t in, out;
  };
  const Case cases[] = {
      {"forward tail", false, false, ClipEdge::Tail, 10 * kFrame, 14 * kFrame},
      {"forward head", false, false, ClipEdge::Head, 16 * kFrame, 20 * kFrame},
      {"reversed head moves sourceOut", true, false, ClipEdge::Head, 10 * kFrame, 14 * kFrame},
      {"reversed tail moves sourceIn", true, false, ClipEdge::Tail, 16 * kFrame, 20 * kFrame},
      {"cycle tail", true, true, ClipEdge::Tail, 10 * kFrame, 14 * kFrame},
  };
  for (const Case& c : cases) {
    Clip clip = MakeClip(0, 10 * kFrame, 10 * kFrame, 20 * kFrame);
    clip.speed.reverse = c.reverse;
    if (c.cycle) clip.animatedImage.cycleDuration = kFrame;
    ASSERT_TRUE(clip.FitSourceToDuration(4 * kFrame, c.edge, k25)) << c.name;
    EXPECT_EQ(clip.sourceIn, c.in) << c.name;
    EXPECT_EQ(clip.sourceOut, c.out) << c.name;
    EXPECT_EQ(clip.timelineDuration, 4 * kFrame) << c.name;
  }
  Clip clip = MakeClip(0, 10 * kFrame, kFrame, 11 * kFrame);
  const Clip before = clip;
  EXPECT_FALSE(clip.FitSourceToDuration(20 * kFrame, ClipEdge::Head, k25));  // sourceIn would be negative
  EXPECT_EQ(clip.sourceIn, before.sourceIn);
  EXPECT_EQ(clip.timelineDuration, before.timelineDuration);
  EXPECT_FALSE(clip.FitSourceToDuration(0, ClipEdge::Tail, k25));
  // Not whole frames: the longest span that fits is taken.
  ASSERT_TRUE(clip.FitSourceToDuration(3 * kFrame + 5, ClipEdge::Tail, k25));
  EXPECT_EQ(clip.timelineDuration, 3 * kFrame);
}

TEST(ClipTiming, TrimSourceKeepsTheHead) {
  Clip clip = MakeClip(0, 10 * kFrame, 0, 10 * kFrame);
  clip.fadeOut = 8 * kFrame;
  ASSERT_TRUE(clip.TrimSourceToDuration(4 * kFrame + 7, k25));
  EXPECT_EQ(clip.sourceIn, 0);
  EXPECT_EQ(clip.sourceOut, 4 * kFrame);
  EXPECT_EQ(clip.timelineDuration, 4 * kFrame);
  EXPECT_EQ(clip.fadeOut, 4 * kFrame);  // fades clamped to the new length
  Clip reversed = MakeClip(0, 10 * kFrame, 0, 10 * kFrame);
  reversed.speed.reverse = true;
  ASSERT_TRUE(reversed.TrimSourceToDuration(4 * kFrame, k25));
  EXPECT_EQ(reversed.sourceIn, 6 * kFrame);
  EXPECT_EQ(reversed.sourceOut, 10 * kFrame);
  Clip tiny = MakeClip(0, kFrame, 0, 1);
  EXPECT_FALSE(tiny.TrimSourceToDuration(kFrame - 1, k25));  // one tick still lasts a frame
  EXPECT_EQ(tiny.SyncDurationToSource(k25), kFrame);
}

TEST(ClipTiming, ShiftAnimationMovesEveryKeyAndPinsTheTitleWindow) {
  Clip clip = MakeClip(0, 100, 0, 100);
  clip.kind = ClipKind::Title;
  clip.opacity.SetKey(40, 0.0, zk::Interpolation::Linear);
  clip.motion.positionX.SetKey(60, 1.0, zk::Interpolation::Linear);
  clip.motion.positionSpatial.push_back({60});
  clip.crop.left.SetKey(10, 1.0, zk::Interpolation::Linear);
  clip.audio.pan.SetKey(20, 1.0, zk::Interpolation::Linear);
  clip.masks.emplace_back();
  clip.masks[0].contours.emplace_back();
  clip.masks[0].contours[0].x.SetKey(30, 0.2, zk::Interpolation::Linear);
  Effect effect;
  effect.params.resize(2);
  effect.params[0].value.SetKey(50, 1.0, zk::Interpolation::Linear);
  effect.params[0].gradient.Write().angle.SetKey(70, 1.0, zk::Interpolation::Linear);
  effect.params[1].WriteDescriptor().kind = EffectParamKind::Text;  // discrete kinds hold no curves
  effect.params[1].value.SetKey(50, 1.0, zk::Interpolation::Linear);
  clip.effects.push_back(effect);
  clip.MutableExtras().title.animation.enabled = true;
  clip.MutableExtras().title.animation.marks = {10, 20};

  clip.ShiftAnimation(-10);
  EXPECT_EQ(clip.opacity.keys[0].time, 30);
  EXPECT_EQ(clip.motion.positionX.keys[0].time, 50);
  EXPECT_EQ(clip.motion.positionSpatial[0].time, 50);
  EXPECT_EQ(clip.crop.left.keys[0].time, 0);
  EXPECT_EQ(clip.audio.pan.keys[0].time, 10);
  EXPECT_EQ(clip.masks[0].contours[0].x.keys[0].time, 20);
  EXPECT_EQ(clip.effects[0].params[0].value.keys[0].time, 40);
  EXPECT_EQ(clip.effects[0].params[0].gradient->angle.keys[0].time, 60);
  EXPECT_EQ(clip.effects[0].params[1].value.keys[0].time, 50);
  // The implicit window [0, 100) became explicit and moved.
  EXPECT_EQ(clip.Extras().title.animation.begin, -10);
  EXPECT_EQ(clip.Extras().title.animation.end, 90);
  EXPECT_EQ(clip.Extras().title.animation.entranceDuration, 100);
  EXPECT_EQ(clip.Extras().title.animation.marks, (std::vector<int64_t>{0, 10}));

  Clip pinned = MakeClip(0, 250, 0, 250);
  pinned.kind = ClipKind::Title;
  pinned.MutableExtras().title.animation.enabled = true;
  pinned.MutableExtras().title.animation.begin = 5;
  pinned.ShiftAnimation(0);
  EXPECT_EQ(pinned.Extras().title.animation.end, 250);  // max(begin + 1, duration)
  EXPECT_EQ(pinned.Extras().title.animation.entranceDuration, 245);
}

TEST(ClipTiming, RetimeAnimationScalesKeysAndTitleTimes) {
  Clip clip = MakeClip(0, 5 * kSecond, 0, 10 * kSecond);
  clip.kind = ClipKind::Title;
  clip.opacity.SetKey(4 * kSecond, 0.0, zk::Interpolation::Linear);
  clip.motion.positionSpatial.push_back({2 * kSecond});
  clip.MutableExtras().title.animation.enabled = true;
  clip.MutableExtras().title.animation.begin = 2 * kSecond;
  clip.MutableExtras().title.animation.end = 6 * kSecond;
  clip.MutableExtras().title.animation.marks = {8 * kSecond};
  clip.RetimeAnimation(10 * kSecond);
  EXPECT_EQ(clip.opacity.keys[0].time, 2 * kSecond);
  EXPECT_EQ(clip.motion.positionSpatial[0].time, kSecond);
  EXPECT_EQ(clip.Extras().title.animation.begin, kSecond);
  EXPECT_EQ(clip.Extras().title.animation.end, 3 * kSecond);
  EXPECT_EQ(clip.Extras().title.animation.marks, (std::vector<int64_t>{4 * kSecond}));
  const Clip before = clip;
  clip.RetimeAnimation(5 * kSecond);  // unchanged duration
  clip.RetimeAnimation(0);
  EXPECT_EQ(clip.opacity, before.opacity);
  EXPECT_EQ(clip.Extras().title.animation, before.Extras().title.animation);
}

// The kind's record is shared with the clip's copies (an undo snapshot, the other piece
// of a cut). Moving or scaling keys detaches it only when it holds something to move,
// and never changes what the copies see.
TEST(ClipTiming, AnimationEditsDetachTheExtrasOnlyWhenTheyHoldKeys) {
  struct Case {
    const char* name;
    ClipKind kind;
    std::function<void(ClipExtras&)> fill;
    bool detaches;
  };
  EffectParam keyed;
  keyed.value.SetKey(50, 1.0, zk::Interpolation::Linear);
  const std::vector<Case> cases = {
      {"title without animation", ClipKind::Title, [](ClipExtras& x) { x.title.text = L"Hi"; }, false},
      {"caption", ClipKind::Caption, [](ClipExtras& x) { x.caption.style = 4; }, false},
      {"title with animation", ClipKind::Title,
       [](ClipExtras& x) {
         x.title.animation.enabled = true;
         x.title.animation.marks = {20};
       },
       true},
      {"backdrop parameter", ClipKind::Backdrop, [&](ClipExtras& x) { x.backdrop.params = {keyed}; }, true},
      {"particle parameter", ClipKind::Particle, [&](ClipExtras& x) { x.particle.params = {keyed}; }, true},
  };
  struct Edit {
    const char* name;
    std::function<void(Clip&)> apply;
  };
  const std::vector<Edit> edits = {
      {"shift", [](Clip& c) { c.ShiftAnimation(-10); }},
      {"retime",
       [](Clip& c) {
         c.timelineDuration = 200;
         c.RetimeAnimation(100);
       }},
  };
  for (const Edit& edit : edits) {
    for (const Case& c : cases) {
      Clip clip = MakeClip(0, 100, 0, 100);
      clip.kind = c.kind;
      c.fill(clip.MutableExtras());
      const Clip snapshot = clip;
      edit.apply(clip);
      EXPECT_EQ(clip.ExtrasIdentity() != snapshot.ExtrasIdentity(), c.detaches) << edit.name << ": " << c.name;
      // Detached means changed in the clip alone: a record changed in place would still
      // equal the snapshot's.
      EXPECT_EQ(clip.Extras() != snapshot.Extras(), c.detaches) << edit.name << ": " << c.name;
    }
  }
}

TEST(ClipTiming, TitleAnimationTimeRunsBackwardsOnReversedClips) {
  Clip clip = MakeClip(1000, 100, 0, 100);
  EXPECT_EQ(TitleAnimationTimeAt(clip, 1010, k25), 10);
  EXPECT_EQ(TitleAnimationTimeAt(clip, 990, k25), -10);  // extended before the head
  clip.speed.reverse = true;
  EXPECT_EQ(TitleAnimationTimeAt(clip, 1000, k25), 99);
  clip.freezeFrame = true;
  clip.freezeSourceTick = 40;
  EXPECT_EQ(TitleAnimationTimeAt(clip, 1050, k25), 40);
}

TEST(ClipTiming, GraphicSceneTimeLoopsLottieAndClampsOthers) {
  GraphicDefinition lottie;
  lottie.id = 3;
  lottie.presetId = "lottie.wave";
  lottie.defaultDuration = 100;
  Clip clip = MakeClip(10, 50, 0, 50);
  clip.kind = ClipKind::Graphic;
  clip.MutableExtras().graphic.definitionId = 3;
  EXPECT_EQ(GraphicSceneTime(clip, lottie, 9), 99);  // scene time -1 wraps
  EXPECT_EQ(GraphicSceneTime(clip, lottie, 20), 10);

  GraphicParameterOverride speed;
  speed.parameterId = "speed";
  speed.value.number.constant = 3.0;
  clip.MutableExtras().graphic.overrides.push_back(speed);
  EXPECT_EQ(GraphicSceneTime(clip, lottie, 50), 20);  // 40 * 3 mod 100

  GraphicParameterOverride loop;
  loop.parameterId = "loop";
  loop.value.type = GraphicParameterType::Toggle;
  loop.value.toggle = false;
  clip.MutableExtras().graphic.overrides.push_back(loop);
  EXPECT_EQ(GraphicSceneTime(clip, lottie, 50), 99);  // clamped without looping

  GraphicDefinition preset = lottie;
  preset.presetId = "lowerThird";
  Clip plain = MakeClip(10, 50, 0, 50);
  plain.MutableExtras().graphic.syncOffset = 5;
  EXPECT_EQ(GraphicSceneTime(plain, preset, 9), 5);     // source clamped to 0, then offset
  EXPECT_EQ(GraphicSceneTime(plain, preset, 500), 99);  // clamped into the definition
}

EffectParam NamedParam(const wchar_t* name, double value) {
  EffectParam param;
  param.WriteDescriptor().name = name;
  param.value.constant = value;
  return param;
}

TEST(ClipTiming, ClipPictureTimeAppliesTimeEffectsInOrder) {
  Clip clip = MakeClip(100 * kFrame, 50 * kFrame, 0, 50 * kFrame);
  EXPECT_EQ(ClipPictureTime(clip, 107 * kFrame + 3, k25), 107 * kFrame + 3);

  Effect step;
  step.id = 1;
  step.type = EffectType::StepRate;
  step.params.push_back(NamedParam(L"Rate", 5.0));  // hold each picture 5 frames at 25 fps
  clip.effects.push_back(step);
  EXPECT_EQ(ClipPictureTime(clip, 107 * kFrame + 3, k25), 105 * kFrame);
  clip.effects[0].enabled = false;
  EXPECT_EQ(ClipPictureTime(clip, 107 * kFrame + 3, k25), 107 * kFrame + 3);

  Effect hold;
  hold.id = 2;
  hold.type = EffectType::FrameHold;
  hold.params.push_back(NamedParam(L"Mode", 0.0));
  EffectParam holds = NamedParam(L"Holds", 0.0);
  holds.value.SetKey(3 * kFrame, 1.0, zk::Interpolation::Hold);
  holds.value.SetKey(20 * kFrame, 1.0, zk::Interpolation::Hold);
  hold.params.push_back(holds);
  clip.effects.push_back(hold);
  EXPECT_EQ(ClipPictureTime(clip, 110 * kFrame, k25), 103 * kFrame);
  clip.freezeFrame = true;
  EXPECT_EQ(ClipPictureTime(clip, 110 * kFrame, k25), 110 * kFrame);
}

TEST(ClipTiming, ClipPictureTimeReadsTheCatalogParameters) {
  // The parameter names the mapping reads must be those the effect catalog makes.
  Clip clip = MakeClip(0, 50 * kFrame, 0, 50 * kFrame);
  clip.effects.push_back(MakeEffect(EffectType::StepRate, 1));
  EffectParam* rate = clip.effects[0].Find(L"Rate");
  ASSERT_NE(rate, nullptr);
  rate->value = zk::Curve{};
  rate->value.constant = 5.0;
  EXPECT_EQ(ClipPictureTime(clip, 9 * kFrame, k25), 5 * kFrame);

  clip.effects[0] = MakeEffect(EffectType::FrameHold, 1);
  EffectParam* holds = clip.effects[0].Find(L"Holds");
  EffectParam* mode = clip.effects[0].Find(L"Mode");
  ASSERT_NE(holds, nullptr);
  ASSERT_NE(mode, nullptr);
  holds->value.SetKey(4 * kFrame, 1.0, zk::Interpolation::Hold);
  holds->value.SetKey(30 * kFrame, 1.0, zk::Interpolation::Hold);
  EXPECT_EQ(ClipPictureTime(clip, 20 * kFrame, k25), 4 * kFrame);
  mode->value = zk::Curve{};
  mode->value.constant = 1.0;  // hold the next point
  EXPECT_EQ(ClipPictureTime(clip, 20 * kFrame, k25), 30 * kFrame);
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

// Drags, playback and automation may ask about times far outside a clip; the mapping
// saturates at the ends of the tick range instead of overflowing.
TEST(ClipTiming, TimesAtTheEndsOfTheTickRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (const bool reverse : {false, true}) {
    Clip clip = MakeClip(100 * kFrame, 50 * kFrame, 0, 50 * kFrame);
    clip.speed.reverse = reverse;
    const char* where = reverse ? "reversed" : "forward";
    // Clamped to the media, the far past and future land on its first and last tick.
    EXPECT_EQ(ExtendedSourceTime(clip, kUnknown, 1000 * kFrame, true), reverse ? 1000 * kFrame - 1 : 0) << where;
    EXPECT_EQ(ExtendedSourceTime(clip, kMax, 1000 * kFrame, true), reverse ? 0 : 1000 * kFrame - 1) << where;
    EXPECT_EQ(ExtendedSourceTime(clip, kMax, kUnknown, true), 0) << where;
    // Unclamped, they run off the source on the side the direction says.
    EXPECT_EQ(ExtendedSourceTime(clip, kUnknown, 0, false) < 0, !reverse) << where;
    EXPECT_EQ(ExtendedSourceTime(clip, kMax, 0, false) > 50 * kFrame, !reverse) << where;
    // A title animates far backwards before the head (forwards on a reversed clip).
    EXPECT_EQ(TitleAnimationTimeAt(clip, kUnknown, k25) < 0, !reverse) << where;
    EXPECT_EQ(TitleAnimationTimeAt(clip, kMax, k25) > 0, !reverse) << where;
    // Without time effects the picture time is the time asked for.
    EXPECT_EQ(ClipPictureTime(clip, kUnknown, k25), kUnknown) << where;
    EXPECT_EQ(ClipPictureTime(clip, kMax, k25), kMax) << where;
    EXPECT_EQ(clip.SourceTicksAt(kUnknown), reverse ? 50 * kFrame - 1 : 0) << where;
    EXPECT_EQ(clip.SourceTicksAt(kMax), reverse ? 0 : 50 * kFrame - 1) << where;
  }
}

}  // namespace
}  // namespace mt::project
