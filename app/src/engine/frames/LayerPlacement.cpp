#include "engine/frames/LayerPlacement.h"

#include <algorithm>
#include <cmath>

#include "project/MotionFitting.h"
#include "project/UvMapping.h"

namespace mt::engine {

namespace {

// A double that becomes a pixel count: rounded half away from zero after
// being limited in double, so huge or non-finite values never overflow.
std::int32_t RoundToPixels(double v) {
  if (!(v >= 0.0)) return 0;
  if (v > 1e9) return 1000000000;
  return static_cast<std::int32_t>(std::round(v));
}

std::int32_t AtLeastOneBelowTwo(std::int32_t v) {
  return v < 2 ? 1 : v;
}

double RationalOrZero(const zk::Rational& r) {
  return r.num != 0 && r.den != 0 ? static_cast<double>(r.num) / static_cast<double>(r.den) : 0.0;
}

}  // namespace

LayerPlacement PlaceVideoLayer(const project::Motion& motion, const project::MediaItem& media, std::int32_t sw,
                               std::int32_t sh, std::int32_t cw, std::int32_t ch, std::int32_t ow, std::int32_t oh,
                               std::int64_t t, PlacementSource source) {
  const float kx = static_cast<float>(ow) / static_cast<float>(std::max(cw, 1));
  const float ky = static_cast<float>(oh) / static_cast<float>(std::max(ch, 1));
  LayerPlacement p;
  const auto [px, py] = motion.EvaluatePosition(t);
  p.positionX = kx * static_cast<float>(px);
  p.positionY = ky * static_cast<float>(py);

  // A frame decoded from the optimized copy has a smaller pixel grid than the media.
  double dx = 1.0;
  double dy = 1.0;
  bool proxied = false;
  if (source.useMediaGeometry && !source.rasterizedAtOutput &&
      media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty() && sw >= 1 &&
      sh >= 1 && media.width >= 1 && media.height >= 1 && (sw != media.width || sh != media.height)) {
    dx = static_cast<double>(sw) / media.width;
    dy = static_cast<double>(sh) / media.height;
    proxied = true;
  }
  p.anchorX = static_cast<float>(dx * motion.anchorX.Evaluate(t));
  p.anchorY = static_cast<float>(dy * motion.anchorY.Evaluate(t));
  if (motion.IsDefaultFor(cw, ch)) {
    p.anchorX = static_cast<float>(sw / 2.0);
    p.anchorY = static_cast<float>(sh / 2.0);
  } else if (source.rasterizedAtOutput) {
    p.anchorX *= kx;
    p.anchorY *= ky;
  }

  double fitWidth = std::max(sw, 1);
  double fitHeight = std::max(sh, 1);
  double pixelAspect = 1.0;
  double mediaRotation = 0.0;
  bool turned = false;
  if (source.useMediaGeometry && !source.rasterizedAtOutput) {
    const std::int32_t baseWidth = AtLeastOneBelowTwo(proxied ? media.width : sw);
    const std::int32_t baseHeight = AtLeastOneBelowTwo(proxied ? media.height : sh);
    double aspect = RationalOrZero(media.interpretation.pixelAspect);
    if (aspect == 0.0) aspect = RationalOrZero(media.pixelAspect);
    pixelAspect = aspect == 0.0 ? 1.0 : std::clamp(aspect, 0.1, 10.0);
    mediaRotation = media.EffectiveRotationDegrees();
    const std::int32_t displayWidth = AtLeastOneBelowTwo(RoundToPixels(pixelAspect * baseWidth));
    turned = mediaRotation == 90.0 || mediaRotation == 270.0;
    fitWidth = turned ? baseHeight : displayWidth;
    fitHeight = turned ? displayWidth : baseHeight;
  }
  zk::FramingScale fit;
  if (!source.rasterizedAtOutput) {
    fit = project::EvaluateScaleFit(project::EffectiveScaleMode(motion), cw, ch, static_cast<std::int32_t>(fitWidth),
                                    static_cast<std::int32_t>(fitHeight));
  }
  const double sv = motion.scale.Evaluate(t) / 100.0;
  const double sWidth = motion.uniformScale ? sv : motion.scaleWidth.Evaluate(t) / 100.0;
  const double x = turned ? fit.y * sv : fit.x * sWidth;
  const double y = turned ? fit.x * sWidth : fit.y * sv;
  p.scaleX = (source.rasterizedAtOutput ? 1.0f : kx) * static_cast<float>(pixelAspect * x / dx);
  p.scaleY = (source.rasterizedAtOutput ? 1.0f : ky) * static_cast<float>(y / dy);
  p.rotation = static_cast<float>(mediaRotation + motion.rotation.Evaluate(t));
  return p;
}

LayerPlacement ComposeLayerPlacement(const LayerPlacement& outer, const LayerPlacement& inner) {
  const float theta = outer.rotation * 0.01745329f;
  const float dx = (inner.positionX - outer.anchorX) * outer.scaleX;
  const float dy = (inner.positionY - outer.anchorY) * outer.scaleY;
  LayerPlacement r;
  r.positionX = outer.positionX + std::cos(theta) * dx - std::sin(theta) * dy;
  r.positionY = outer.positionY + std::sin(theta) * dx + std::cos(theta) * dy;
  r.anchorX = inner.anchorX;
  r.anchorY = inner.anchorY;
  r.scaleX = outer.scaleX * inner.scaleX;
  r.scaleY = outer.scaleY * inner.scaleY;
  r.rotation = outer.rotation + inner.rotation;
  return r;
}

LayerPlacement RestatePlacementForSurface(const LayerPlacement& placement, std::int32_t pw, std::int32_t ph,
                                          std::int32_t w, std::int32_t h) {
  if (pw < 1 || ph < 1 || w < 1 || h < 1 || (pw == w && ph == h)) return placement;
  const float rx = static_cast<float>(w) / static_cast<float>(pw);
  const float ry = static_cast<float>(h) / static_cast<float>(ph);
  LayerPlacement r = placement;
  r.anchorX *= rx;
  r.anchorY *= ry;
  r.scaleX /= std::max(rx, 0.0001f);
  r.scaleY /= std::max(ry, 0.0001f);
  return r;
}

std::int32_t SnapVectorEdge(std::int32_t edge) {
  if (edge < 2) return 1;
  static constexpr std::int32_t kLadder[] = {32,   64,   96,   128,  192,  256,  384,  512,  768,  1024, 1280,
                                             1536, 1920, 2048, 2560, 3200, 3840, 4096, 5120, 6144, 7680, 8192};
  for (std::int32_t step : kLadder) {
    if (step >= edge) return step;
  }
  return 8192;
}

RasterSize VectorRasterTarget(const project::Motion& motion, const project::MediaItem& media, std::int32_t cw,
                              std::int32_t ch, std::int32_t ow, std::int32_t oh, std::int64_t t) {
  const std::int32_t bw = AtLeastOneBelowTwo(media.width);
  const std::int32_t bh = AtLeastOneBelowTwo(media.height);
  const LayerPlacement p = PlaceVideoLayer(motion, media, bw, bh, cw, ch, ow, oh, t, {false, true});
  const double s = std::max(std::fabs(p.scaleX), std::fabs(p.scaleY));
  const std::int32_t w = AtLeastOneBelowTwo(RoundToPixels(bw * s));
  const std::int32_t h = AtLeastOneBelowTwo(RoundToPixels(bh * s));
  const std::int32_t longest = std::max(w, h);
  const std::int32_t target = SnapVectorEdge(longest);
  const double k = static_cast<double>(target) / longest;
  return {std::min(AtLeastOneBelowTwo(RoundToPixels(k * w)), 8192),
          std::min(AtLeastOneBelowTwo(RoundToPixels(k * h)), 8192)};
}

RasterSize LayerConversionTarget(const project::Motion& motion, const project::MediaItem& media, std::int32_t sw,
                                 std::int32_t sh, std::int32_t cw, std::int32_t ch, std::int32_t ow, std::int32_t oh,
                                 std::int64_t t, PlacementSource source) {
  if (sw < 1 || sh < 1) return {0, 0};
  const LayerPlacement p = PlaceVideoLayer(motion, media, sw, sh, cw, ch, ow, oh, t, source);
  double ux = 1.0;
  double uy = 1.0;
  if (motion.uv.enabled) {
    // Fewer than one repeat magnifies the picture.
    const project::UvSample uv = project::EvaluateUvTransform(motion.uv, t);
    const double tu = uv.tileU;
    const double tv = uv.tileV;
    if (tu > 0.0 && tu < 1.0) ux = 1.0 / tu;
    if (tv > 0.0 && tv < 1.0) uy = 1.0 / tv;
  }
  const auto reduce = [](double a, std::int32_t size) {
    if (!(a > 0.0 && a < 1.0) || a > 0.75) return size;
    const double step = a > 0.5 ? 0.75 : a > 0.375 ? 0.5 : a > 0.25 ? 0.375 : 0.25;
    if (size < 3) return size;
    const std::int32_t n = RoundToPixels(step * size);
    if (n < 2) return 2;
    return std::min(size, n) & ~1;
  };
  return {reduce(std::fabs(p.scaleX) * ux, sw), reduce(std::fabs(p.scaleY) * uy, sh)};
}

project::TitleText ScaleTitleForOutput(const project::TitleText& title, std::int32_t cw, std::int32_t ch,
                                       std::int32_t ow, std::int32_t oh) {
  const double gx = static_cast<double>(std::max(ow, 1)) / std::max(cw, 1);
  const double gy = static_cast<double>(std::max(oh, 1)) / std::max(ch, 1);
  const double m = std::min(gx, gy);
  project::TitleText r = title;
  for (double* v : {&r.fontSize, &r.tracking, &r.strokeWidth, &r.shadowBlur, &r.backgroundRadius}) *v *= m;
  for (double* v : {&r.boxX, &r.boxWidth, &r.paddingLeft, &r.paddingRight, &r.shadowOffsetX}) *v *= gx;
  for (double* v : {&r.boxY, &r.boxHeight, &r.paddingTop, &r.paddingBottom, &r.shadowOffsetY}) *v *= gy;
  return r;
}

void ApplyProgramOutputRotation(gfx::CompositeRequest& request, std::int32_t degrees) {
  const std::int32_t r = ((degrees % 360) + 360) % 360;
  if (r != 90 && r != 180 && r != 270) return;
  const float w = static_cast<float>(request.width);
  const float h = static_cast<float>(request.height);
  const bool swap = r != 180;
  const float w2 = swap ? h : w;
  const float h2 = swap ? w : h;
  for (gfx::CompositeLayer& layer : request.layers) {
    const float x = layer.position[0] - w / 2.0f;
    const float y = layer.position[1] - h / 2.0f;
    if (r == 90) {
      layer.position = {w2 / 2.0f - y, h2 / 2.0f + x};
    } else if (r == 180) {
      layer.position = {w2 / 2.0f - x, h2 / 2.0f - y};
    } else {
      layer.position = {w2 / 2.0f + y, h2 / 2.0f - x};
    }
    layer.rotationDegrees += static_cast<float>(r);
  }
  if (swap) std::swap(request.width, request.height);
}

}  // namespace mt::engine
