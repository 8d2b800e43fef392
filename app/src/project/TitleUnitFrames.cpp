#include "project/TitleUnitFrames.h"

#include <algorithm>

namespace mt::project {

bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) noexcept {
  if (!animation.enabled) return false;
  const auto preset = static_cast<int32_t>(animation.preset);
  if (preset == 2 || (preset >= 7 && preset <= 18)) return true;
  return animation.preset == TitleAnimationPreset::None && animation.motion.Animates();
}

TitleUnitFrame ComposeUnitFrame(const TitleUnitFrame& frame, const TitleUnitFrame& overlay) {
  TitleUnitFrame out = frame;
  out.offsetX += overlay.offsetX;
  out.offsetY += overlay.offsetY;
  out.rotation += overlay.rotation;
  out.skewX += overlay.skewX;
  out.skewY += overlay.skewY;
  out.scaleX *= overlay.scaleX;
  out.scaleY *= overlay.scaleY;
  out.opacity *= overlay.opacity;
  const double d = std::clamp(overlay.colorWeight, 0.0, 1.0);
  const double e = std::clamp(frame.colorWeight, 0.0, 1.0);
  const double f = 1.0 - (1.0 - e) * (1.0 - d);
  if (d > 0.0 && f > 0.0) {
    const auto mix = [&](float over, float under) {
      return static_cast<float>((over * d + under * e * (1.0 - d)) / f);
    };
    out.color = {mix(overlay.color.r, frame.color.r), mix(overlay.color.g, frame.color.g),
                 mix(overlay.color.b, frame.color.b), mix(overlay.color.a, frame.color.a)};
    out.colorWeight = f;
  }
  return out;
}

}  // namespace mt::project
