#include "project/MotionFitting.h"

#include <algorithm>

namespace mt::project {

namespace {

void SetConstant(zk::Curve& curve, double value) {
  curve.keys.clear();
  curve.constant = value;
}

}  // namespace

bool Crop::IsDefault() const {
  for (const zk::Curve* edge : {&left, &top, &right, &bottom}) {
    if (!edge->keys.empty() || edge->constant != 0.0) return false;
  }
  return true;
}

zk::FramingScale EvaluateScaleFit(ScaleMode mode, int32_t width, int32_t height, int32_t sourceWidth,
                                  int32_t sourceHeight) {
  if (mode == ScaleMode::None || width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1) return {};
  const double fx = static_cast<double>(width) / sourceWidth;
  const double fy = static_cast<double>(height) / sourceHeight;
  switch (mode) {
    case ScaleMode::Stretch:
      return {fx, fy};
    case ScaleMode::AspectFit:
      return {std::min(fx, fy), std::min(fx, fy)};
    case ScaleMode::AspectFill:
      return {std::max(fx, fy), std::max(fx, fy)};
    default:
      return {};
  }
}

ScaleMode EffectiveScaleMode(const Motion& motion) {
  return motion.uv.enabled ? ScaleMode::Stretch : motion.scaleMode;
}

ScaleMode ScaleModeForFit(zk::FramingFit fit) {
  switch (fit) {
    case zk::FramingFit::Fill:
      return ScaleMode::AspectFill;
    case zk::FramingFit::Stretch:
      return ScaleMode::Stretch;
    default:
      return ScaleMode::AspectFit;
  }
}

zk::FramingFit FramingFitForScaleMode(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::AspectFill:
      return zk::FramingFit::Fill;
    case ScaleMode::Stretch:
      return zk::FramingFit::Stretch;
    default:
      return zk::FramingFit::Fit;
  }
}

void ApplySourceFraming(Clip& clip, const zk::SourceFraming& framing, int32_t width, int32_t height,
                        int32_t sourceWidth, int32_t sourceHeight) {
  zk::SourceFraming f = framing;
  zk::NormalizeSourceFraming(f);
  const double l = f.cropLeft;
  const double t = f.cropTop;
  const double r = f.cropRight;
  const double b = f.cropBottom;
  SetConstant(clip.crop.left, 100.0 * l);
  SetConstant(clip.crop.top, 100.0 * t);
  SetConstant(clip.crop.right, 100.0 * r);
  SetConstant(clip.crop.bottom, 100.0 * b);

  Motion& m = clip.motion;
  const double frameW = std::max(width, 1);
  const double frameH = std::max(height, 1);
  const double boxW = std::max(frameW * f.width, 1.0);
  const double boxH = std::max(frameH * f.height, 1.0);
  SetConstant(m.positionX, frameW * f.x + boxW / 2.0);
  SetConstant(m.positionY, frameH * f.y + boxH / 2.0);
  m.positionSpatial.clear();

  const double sourceW = std::max(sourceWidth, 1);
  const double sourceH = std::max(sourceHeight, 1);
  // The centre of the kept part of the source.
  SetConstant(m.anchorX, (l + (1.0 - l - r) / 2.0) * sourceW);
  SetConstant(m.anchorY, (t + (1.0 - t - b) / 2.0) * sourceH);

  if (f.IsFullFrame()) {
    m.scaleMode = ScaleModeForFit(f.fit);
    m.CenterIn(static_cast<int32_t>(frameW), static_cast<int32_t>(frameH));
    SetConstant(m.scale, 100.0);
    SetConstant(m.scaleWidth, 100.0);
    m.uniformScale = true;
    return;
  }
  m.scaleMode = ScaleMode::None;
  const zk::FramingScale s = zk::EvaluateFramingScale(f.fit, boxW, boxH, std::max((1.0 - l - r) * sourceW, 1.0),
                                                      std::max((1.0 - t - b) * sourceH, 1.0));
  SetConstant(m.scaleWidth, 100.0 * s.x);
  SetConstant(m.scale, 100.0 * s.y);
  m.uniformScale = f.fit != zk::FramingFit::Stretch;
}

}  // namespace mt::project
