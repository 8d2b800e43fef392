// Keeping a clip's animation keys in step when its head moves or its duration changes.

#include <numeric>

#include "project/TitleAnimationWindow.h"
#include "project/Clip.h"

namespace mt::project {

namespace {

template <class Visit>
void VisitParamCurves(std::vector<EffectParam>& params, Visit&& visit) {
  for (EffectParam& param : params) {
    // Discrete kinds hold no curves.
    if (param.Kind() == EffectParamKind::Reference || param.Kind() == EffectParamKind::Text ||
        param.Kind() == EffectParamKind::Animation) {
      continue;
    }
    visit(param.value);
    Gradient& gradient = param.gradient;
    visit(gradient.angle);
    visit(gradient.centerX);
    visit(gradient.centerY);
    visit(gradient.scale);
    visit(gradient.aspect);
    for (GradientColorStop& stop : gradient.colorStops) {
      visit(stop.offset);
      visit(stop.red);
      visit(stop.green);
      visit(stop.blue);
      visit(stop.midpoint);
    }
    for (GradientOpacityStop& stop : gradient.opacityStops) {
      visit(stop.offset);
      visit(stop.alpha);
      visit(stop.midpoint);
    }
  }
}

// Every animatable curve a clip holds, in a fixed order.
template <class Visit>
void VisitClipCurves(Clip& clip, Visit&& visit) {
  Motion& motion = clip.motion;
  for (zk::Curve* curve : {&motion.positionX, &motion.positionY, &motion.scale, &motion.scaleWidth, &motion.rotation,
                           &motion.anchorX, &motion.anchorY, &motion.uv.offsetU, &motion.uv.offsetV,
                           &motion.uv.velocityU, &motion.uv.velocityV, &motion.uv.tileU, &motion.uv.tileV,
                           &motion.uv.rotation, &clip.opacity, &clip.crop.left, &clip.crop.top, &clip.crop.right,
                           &clip.crop.bottom, &clip.audio.gainDb, &clip.audio.pan}) {
    visit(*curve);
  }
  const std::function<void(zk::Curve&)> maskVisit = [&](zk::Curve& curve) { visit(curve); };
  for (Mask& mask : clip.masks) VisitMaskCurves(mask, maskVisit);
  for (Effect& effect : clip.effects) VisitParamCurves(effect.params, visit);
  VisitParamCurves(clip.backdrop.params, visit);
  VisitParamCurves(clip.particle.params, visit);
}

}  // namespace

void Clip::ShiftAnimation(int64_t delta, int64_t clipDuration) {
  if (delta != 0) {
    VisitClipCurves(*this, [delta](zk::Curve& curve) { curve.ShiftKeys(delta); });
    motion.ShiftPositionSpatialKeys(delta);
  }
  TitleAnimation& animation = title.animation;
  if (kind == ClipKind::Title && animation.enabled) {
    // Even a shift by 0 pins an implicit window to the duration it was resolved against.
    const auto [begin, end] = ResolveTitleAnimationWindow(animation, clipDuration);
    animation.begin = begin + delta;
    animation.end = end + delta;
    animation.entranceDuration = end - begin;
    for (int64_t& mark : animation.marks) mark += delta;
  }
}

void Clip::RetimeAnimation(int64_t previousDuration) {
  const int64_t current = timelineDuration;
  if (previousDuration <= 0 || current <= 0 || current == previousDuration) return;
  const int64_t g = std::gcd(current, previousDuration);
  const zk::Rational factor{current / g, previousDuration / g};
  VisitClipCurves(*this, [factor](zk::Curve& curve) { curve.ScaleKeys(factor); });
  motion.ScalePositionSpatialKeys(factor);
  TitleAnimation& animation = title.animation;
  if (animation.enabled) {
    auto scale = [&](int64_t value) { return zk::detail::MulDivRound(value, factor.num, factor.den); };
    animation.begin = scale(animation.begin);
    animation.end = scale(animation.end);
    animation.entranceDuration = scale(animation.entranceDuration);
    for (int64_t& mark : animation.marks) mark = scale(mark);
  }
}

}  // namespace mt::project
