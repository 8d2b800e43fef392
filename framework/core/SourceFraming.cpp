#include "framework/core/SourceFraming.h"

#include <algorithm>
#include <cmath>

#include "framework/core/EnumKeys.h"

namespace zk {
namespace {

constexpr EnumKey<FramingFit> kFitKeys[] = {
    {FramingFit::Fit, "fit"}, {FramingFit::Fill, "fill"}, {FramingFit::Stretch, "stretch"}};

constexpr float kEpsilon = 0.0001f;
constexpr float kMinBoxSize = 0.05f;
constexpr float kMaxCrop = 0.9f;  // per edge and per pair of opposite edges

float FiniteOr(float value, float fallback) {
  return std::isfinite(value) ? value : fallback;
}

// Kept source size in pixels along one axis; at least one pixel.
double KeptPixels(float cropA, float cropB, int pixels) {
  const double size = std::max(pixels, 0);
  return std::max((1.0 - static_cast<double>(cropA) - static_cast<double>(cropB)) * size, 1.0);
}

}  // namespace

bool SourceFraming::IsFullFrame() const noexcept {
  return x <= kEpsilon && y <= kEpsilon && width >= 0.999f && height >= 0.999f && !HasCrop();
}

bool SourceFraming::HasCrop() const noexcept {
  return cropLeft > kEpsilon || cropTop > kEpsilon || cropRight > kEpsilon || cropBottom > kEpsilon;
}

std::string_view FramingFitKey(FramingFit fit) noexcept {
  return KeyOf(kFitKeys, fit, "fit");
}

bool ParseFramingFitKey(std::string_view key, FramingFit* fit) noexcept {
  return fit != nullptr && FromKey(kFitKeys, key, fit);
}

void NormalizeSourceFraming(SourceFraming& f) noexcept {
  if (f.fit != FramingFit::Fill && f.fit != FramingFit::Stretch) f.fit = FramingFit::Fit;

  f.width = std::clamp(FiniteOr(f.width, 1.0f), kMinBoxSize, 1.0f);
  f.height = std::clamp(FiniteOr(f.height, 1.0f), kMinBoxSize, 1.0f);
  f.x = std::clamp(FiniteOr(f.x, 0.0f), 0.0f, 1.0f - f.width);
  f.y = std::clamp(FiniteOr(f.y, 0.0f), 0.0f, 1.0f - f.height);

  for (float* edge : {&f.cropLeft, &f.cropTop, &f.cropRight, &f.cropBottom}) {
    *edge = std::clamp(FiniteOr(*edge, 0.0f), 0.0f, kMaxCrop);
  }
  auto limitPair = [](float& a, float& b) {
    const float sum = a + b;
    if (sum > kMaxCrop) {
      const float factor = kMaxCrop / sum;
      a *= factor;
      b *= factor;
    }
  };
  limitPair(f.cropLeft, f.cropRight);
  limitPair(f.cropTop, f.cropBottom);
}

Rect SourceFramingBox(const SourceFraming& f, const Rect& r) noexcept {
  return Rect{r.x + f.x * r.width, r.y + f.y * r.height, r.width * f.width, r.height * f.height};
}

Rect SourceFramingSourceRect(const SourceFraming& f, int w, int h) noexcept {
  const double width = std::max(w, 0);
  const double height = std::max(h, 0);
  return Rect{static_cast<float>(f.cropLeft * width), static_cast<float>(f.cropTop * height),
              static_cast<float>(KeptPixels(f.cropLeft, f.cropRight, w)),
              static_cast<float>(KeptPixels(f.cropTop, f.cropBottom, h))};
}

FramingScale EvaluateFramingScale(FramingFit fit, double tw, double th, double sw, double sh) noexcept {
  // Written as "not above 0" so that a NaN size also gives the identity.
  if (!(tw > 0.0) || !(th > 0.0) || !(sw > 0.0) || !(sh > 0.0)) return {1.0, 1.0};
  const double sx = tw / sw;
  const double sy = th / sh;
  switch (fit) {
    case FramingFit::Stretch:
      return {sx, sy};
    case FramingFit::Fill: {
      const double s = std::max(sx, sy);
      return {s, s};
    }
    default: {
      const double s = std::min(sx, sy);
      return {s, s};
    }
  }
}

Rect SourceFramingImageRect(const SourceFraming& f, const Rect& r, int w, int h) noexcept {
  const double kw = KeptPixels(f.cropLeft, f.cropRight, w);
  const double kh = KeptPixels(f.cropTop, f.cropBottom, h);
  FramingScale scale;
  if (r.width > 0.0f && r.height > 0.0f) scale = EvaluateFramingScale(f.fit, r.width, r.height, kw, kh);
  const double width = kw * scale.x;
  const double height = kh * scale.y;
  return Rect{static_cast<float>(r.x + (r.width - width) / 2.0), static_cast<float>(r.y + (r.height - height) / 2.0),
              static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace zk
