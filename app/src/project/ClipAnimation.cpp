// Keeping a clip's animation keys in step when its head moves or its duration changes.

#include <numeric>

#include "project/Clip.h"
#include "project/TitleAnimationWindow.h"

namespace mt::project {

namespace {

// Calls `f` with every curve of `gradient`, const or not, in a fixed order.
template <class G, class F>
void ForEachGradientCurve(G& gradient, F&& f) {
  for (auto* curve : {&gradient.angle, &gradient.centerX, &gradient.centerY, &gradient.scale, &gradient.aspect})
    f(*curve);
  for (auto& stop : gradient.colorStops) {
    for (auto* curve : {&stop.offset, &stop.red, &stop.green, &stop.blue, &stop.midpoint}) f(*curve);
  }
  for (auto& stop : gradient.opacityStops) {
    for (auto* curve : {&stop.offset, &stop.alpha, &stop.midpoint}) f(*curve);
  }
}

template <class Visit>
void VisitParamCurves(std::vector<EffectParam>& params, Visit&& visit) {
  for (EffectParam& param : params) {
    // Discrete kinds hold no curves.
    if (param.Kind() == EffectParamKind::Reference || param.Kind() == EffectParamKind::Text ||
        param.Kind() == EffectParamKind::Animation) {
      continue;
    }
    visit(param.value);
    // The visits change keys only, so a gradient without keys (often shared with
    // other parameters) is left as it is.
    bool keyed = false;
    ForEachGradientCurve(*param.gradient, [&keyed](const zk::Curve& curve) { keyed = keyed || !curve.keys.empty(); });
    if (keyed) ForEachGradientCurve(param.gradient.Write(), visit);
  }
}

// Every animatable curve a clip holds, in a fixed order.
template <class Visit>
void VisitClipCurves(Clip& clip, Visit&& visit) {
  Motion& motion = clip.motion;
  for (zk::Curve* curve :
       {&motion.positionX,    &motion.positionY, &motion.scale,      &motion.scaleWidth,  &motion.rotation,
        &motion.anchorX,      &motion.anchorY,   &motion.uv.offsetU, &motion.uv.offsetV,  &motion.uv.velocityU,
        &motion.uv.velocityV, &motion.uv.tileU,  &motion.uv.tileV,   &motion.uv.rotation, &clip.opacity,
        &clip.crop.left,      &clip.crop.top,    &clip.crop.right,   &clip.crop.bottom,   &clip.audio.gainDb,
        &clip.audio.pan}) {
    visit(*curve);
  }
  const std::function<void(zk::Curve&)> maskVisit = [&](zk::Curve& curve) { visit(curve); };
  for (Mask& mask : clip.masks) VisitMaskCurves(mask, maskVisit);
  for (Effect& effect : clip.effects) VisitParamCurves(effect.params, visit);
  // The shared record is detached only when it holds curves.
  const ClipExtras& extras = clip.Extras();
  if (!extras.backdrop.params.empty() || !extras.particle.params.empty()) {
    ClipExtras& mutableExtras = clip.MutableExtras();
    VisitParamCurves(mutableExtras.backdrop.params, visit);
    VisitParamCurves(mutableExtras.particle.params, visit);
  }
}

}  // namespace

void Clip::ShiftAnimation(int64_t delta, int64_t clipDuration) {
  if (delta != 0) {
    VisitClipCurves(*this, [delta](zk::Curve& curve) { curve.ShiftKeys(delta); });
    motion.ShiftPositionSpatialKeys(delta);
  }
  if (kind == ClipKind::Title && Extras().title.animation.enabled) {
    TitleAnimation& animation = MutableExtras().title.animation;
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
  if (Extras().title.animation.enabled) {
    TitleAnimation& animation = MutableExtras().title.animation;
    auto scale = [&](int64_t value) { return zk::detail::MulDivRound(value, factor.num, factor.den); };
    animation.begin = scale(animation.begin);
    animation.end = scale(animation.end);
    animation.entranceDuration = scale(animation.entranceDuration);
    for (int64_t& mark : animation.marks) mark = scale(mark);
  }
}

}  // namespace mt::project
