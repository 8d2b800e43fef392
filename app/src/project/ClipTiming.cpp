// Time mapping of a clip that needs more than the clip itself: time effects, title
// animation time and graphic scene time.

#include <algorithm>
#include <cmath>

#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/Track.h"
#include "project/effects/TimeEffects.h"
#include "project/graphics/LottieLoop.h"

namespace mt::project {

namespace {

// Times come from drags, playback and automation; far outside a clip they saturate at
// the ends of the tick range instead of overflowing.
int64_t SourceBeforeHead(const Clip& clip, int64_t t) noexcept {
  const int64_t o = clip.SourceOffsetFor(zk::SaturatingSub(clip.timelineStart, t));
  return clip.speed.reverse ? zk::SaturatingAdd(clip.sourceOut, o) : zk::SaturatingSub(clip.sourceIn, o);
}

int64_t SourceAfterTail(const Clip& clip, int64_t t) noexcept {
  const int64_t o =
      clip.SourceOffsetFor(zk::SaturatingSub(zk::SaturatingSub(t, clip.timelineStart), clip.timelineDuration));
  return clip.speed.reverse ? zk::SaturatingSub(clip.sourceIn, o) : zk::SaturatingAdd(clip.sourceOut, o);
}

}  // namespace

int64_t ClipPictureTime(const Clip& clip, int64_t t, zk::Rational frameRate) {
  if (clip.freezeFrame) return t;
  const int64_t offset = zk::SaturatingSub(t, clip.timelineStart);
  int64_t a = offset;
  // Effect parameters are read at the clip-local time clamped into the clip.
  const int64_t c = std::clamp<int64_t>(a, 0, std::max<int64_t>(clip.timelineDuration, 0));
  for (const Effect& effect : clip.effects) {
    if (!effect.enabled || ProgramUnitOf(effect.type) != ProgramUnit::FrameSelection) continue;
    if (effect.type == EffectType::StepRate) {
      if (frameRate.num == 0 || frameRate.den == 0) continue;
      const int64_t frame = FrameLengthTicks(frameRate);
      const double fps = static_cast<double>(frameRate.num) / static_cast<double>(frameRate.den);
      const int32_t hold = StepRateHoldFrames(fps, effect.Evaluate(L"Rate", c));
      a = StepRateHeldTime(a, frame, hold);
    } else if (effect.type == EffectType::FrameHold) {
      const double mode = effect.Evaluate(L"Mode", c);
      const EffectParam* holds = effect.Find(L"Holds");
      const zk::Curve noHolds;
      a = FrameHoldHeldTime(a, clip.timelineDuration, mode >= 0.5, holds ? holds->value : noHolds);
    }
  }
  return a == offset ? t : zk::SaturatingAdd(clip.timelineStart, a);
}

int64_t ExtendedSourceTime(const Clip& clip, int64_t t, int64_t mediaDuration, bool clamp) noexcept {
  if (clip.freezeFrame) return clip.SourceTicksAt(t);
  int64_t s = 0;
  if (t < clip.timelineStart) {
    s = SourceBeforeHead(clip, t);
  } else if (zk::SaturatingSub(t, clip.timelineStart) < clip.timelineDuration) {
    s = clip.SourceTicksAt(t);
  } else {
    s = SourceAfterTail(clip, t);
  }
  if (clamp) s = std::clamp<int64_t>(s, 0, std::max<int64_t>(zk::SaturatingSub(mediaDuration, 1), 0));
  return s;
}

int64_t TitleAnimationTime(const Clip& clip, int64_t sourceTick) noexcept {
  return clip.TimelineOffsetForSource(zk::SaturatingSub(sourceTick, clip.sourceIn));
}

int64_t TitleAnimationTimeAt(const Clip& clip, int64_t t, zk::Rational frameRate) {
  const int64_t p = ClipPictureTime(clip, t, frameRate);
  int64_t s = 0;
  if (!clip.freezeFrame && p < clip.timelineStart) {
    s = SourceBeforeHead(clip, p);
  } else if (!clip.freezeFrame && zk::SaturatingSub(p, clip.timelineStart) >= clip.timelineDuration) {
    s = SourceAfterTail(clip, p);
  } else {
    s = clip.SourceTicksAt(p);
  }
  return TitleAnimationTime(clip, s);
}

int64_t GraphicSceneTime(const Clip& clip, const GraphicDefinition& definition, int64_t t) {
  const bool lottie = IsLottieDefinition(definition);
  const int64_t s = ExtendedSourceTime(clip, t, definition.defaultDuration, !lottie);
  double speed = 1.0;
  if (lottie) {
    if (const GraphicParameterOverride* entry = FindGraphicOverride(clip.Extras().graphic, "speed")) {
      speed = entry->value.number.Evaluate(0);
    } else if (const GraphicParameter* parameter = FindGraphicParameter(definition, "speed")) {
      speed = parameter->defaultValue.number.Evaluate(0);
    }
    if (!(speed > 0.0) || !std::isfinite(speed)) speed = 1.0;
  }
  double e = static_cast<double>(s) * speed + static_cast<double>(clip.Extras().graphic.syncOffset);
  const double n = static_cast<double>(std::max<int64_t>(definition.defaultDuration, 1));
  if (!LottieLoopEnabled(definition, clip.Extras().graphic)) {
    e = std::clamp(e, 0.0, n - 1.0);
  } else {
    e = std::fmod(e, n);
    if (e < 0.0) e += n;
  }
  return static_cast<int64_t>(e);
}

}  // namespace mt::project
