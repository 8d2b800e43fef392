#include "project/Motion.h"

#include <algorithm>

namespace mt::project {

const wchar_t* UvWrapDisplayName(UvWrap wrap) noexcept {
  switch (wrap) {
    case UvWrap::Mirror:
      return L"Mirror";
    case UvWrap::Edge:
      return L"Edge";
    case UvWrap::Transparent:
      return L"Transparent";
    case UvWrap::Repeat:
    default:
      return L"Repeat";
  }
}

void Motion::ShiftPositionSpatialKeys(int64_t delta) {
  for (SpatialPositionKey& key : positionSpatial) key.time += delta;
}

void Motion::ScalePositionSpatialKeys(zk::Rational factor) {
  if (factor.num == 0 || factor.den == 0) return;
  for (SpatialPositionKey& key : positionSpatial) key.time = zk::detail::MulDivRound(key.time, factor.num, factor.den);
  std::stable_sort(positionSpatial.begin(), positionSpatial.end(),
                   [](const SpatialPositionKey& a, const SpatialPositionKey& b) { return a.time < b.time; });
  positionSpatial.erase(
      std::unique(positionSpatial.begin(), positionSpatial.end(),
                  [](const SpatialPositionKey& a, const SpatialPositionKey& b) { return a.time == b.time; }),
      positionSpatial.end());
}

std::vector<int64_t> Motion::PositionKeyTimes() const {
  std::vector<int64_t> times;
  times.reserve(positionX.keys.size() + positionY.keys.size());
  for (const zk::Keyframe& key : positionX.keys) times.push_back(key.time);
  for (const zk::Keyframe& key : positionY.keys) times.push_back(key.time);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

namespace {

void SetConstant(zk::Curve& curve, double value) {
  curve.keys.clear();
  curve.constant = value;
}

}  // namespace

void Motion::CenterIn(int32_t width, int32_t height) {
  SetConstant(positionX, width / 2.0);
  SetConstant(positionY, height / 2.0);
  SetConstant(anchorX, width / 2.0);
  SetConstant(anchorY, height / 2.0);
  positionSpatial.clear();
  positionSpatialAspect = 1.0;
}

void Motion::FitIn(int32_t frameWidth, int32_t frameHeight, int32_t imageWidth, int32_t imageHeight) {
  if (frameWidth < 1 || frameHeight < 1 || imageWidth < 1 || imageHeight < 1) {
    CenterIn(frameWidth, frameHeight);
    return;
  }
  SetConstant(positionX, frameWidth / 2.0);
  SetConstant(positionY, frameHeight / 2.0);
  const double fit =
      std::min(static_cast<double>(frameWidth) / imageWidth, static_cast<double>(frameHeight) / imageHeight);
  SetConstant(scale, 100.0 * fit);
  uniformScale = true;
  SetConstant(anchorX, imageWidth / 2.0);
  SetConstant(anchorY, imageHeight / 2.0);
}

bool Motion::IsDefaultFor(int32_t width, int32_t height) const {
  const zk::Curve* curves[] = {&positionX,    &positionY, &scale,      &scaleWidth, &rotation,
                               &anchorX,      &anchorY,   &uv.offsetU, &uv.offsetV, &uv.velocityU,
                               &uv.velocityV, &uv.tileU,  &uv.tileV,   &uv.rotation};
  for (const zk::Curve* curve : curves) {
    if (!curve->keys.empty()) return false;
  }
  if (!positionSpatial.empty()) return false;
  const double halfWidth = static_cast<double>(width) / 2.0;
  const double halfHeight = static_cast<double>(height) / 2.0;
  return positionX.constant == halfWidth && positionY.constant == halfHeight && anchorX.constant == halfWidth &&
         anchorY.constant == halfHeight && scale.constant == 100.0 && scaleWidth.constant == 100.0 &&
         rotation.constant == 0.0;
}

void Motion::ReconcilePositionSpatialKeys(std::span<const int64_t> before) {
  const std::vector<int64_t> now = PositionKeyTimes();
  std::vector<int64_t> removed;
  std::vector<int64_t> added;
  std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(removed));
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));

  auto byTime = [](const SpatialPositionKey& key, int64_t time) { return key.time < time; };
  auto findAt = [&](int64_t time) {
    auto it = std::lower_bound(positionSpatial.begin(), positionSpatial.end(), time, byTime);
    return (it != positionSpatial.end() && it->time == time) ? it : positionSpatial.end();
  };

  if (!removed.empty() && removed.size() == added.size()) {
    for (size_t i = 0; i < removed.size(); ++i) {
      auto from = findAt(removed[i]);
      if (from == positionSpatial.end()) continue;
      SpatialPositionKey moved = *from;
      positionSpatial.erase(from);
      moved.time = added[i];
      auto to = std::lower_bound(positionSpatial.begin(), positionSpatial.end(), moved.time, byTime);
      if (to != positionSpatial.end() && to->time == moved.time) {
        *to = moved;
      } else {
        positionSpatial.insert(to, moved);
      }
    }
  }
  // Spatial keys still sitting at a time whose position key is gone lose their meaning.
  std::erase_if(positionSpatial, [&](const SpatialPositionKey& key) {
    return std::binary_search(removed.begin(), removed.end(), key.time);
  });
}

ScaleMode EffectiveScaleMode(const Motion& motion) noexcept {
  return motion.scaleMode;
}

ScaleFit EvaluateScaleFit(ScaleMode mode, int32_t frameWidth, int32_t frameHeight, int32_t sourceWidth,
                          int32_t sourceHeight) noexcept {
  if (frameWidth < 1 || frameHeight < 1 || sourceWidth < 1 || sourceHeight < 1) return {};
  const double x = static_cast<double>(frameWidth) / sourceWidth;
  const double y = static_cast<double>(frameHeight) / sourceHeight;
  switch (mode) {
    case ScaleMode::Stretch:
      return {x, y};
    case ScaleMode::AspectFit:
      return {std::min(x, y), std::min(x, y)};
    case ScaleMode::AspectFill:
      return {std::max(x, y), std::max(x, y)};
    case ScaleMode::None:
      break;
  }
  return {};
}

}  // namespace mt::project
