#include "media/analysis/FollowCamera.h"

#include <algorithm>
#include <cmath>

namespace mt::media {
namespace {

// Gaussian smoothing of one axis; the edges repeat the first and last values.
std::vector<double> SmoothAxis(const std::vector<double>& values, double smoothing) {
  const size_t n = values.size();
  std::vector<double> out(n, 0.0);
  if (n == 0) return out;
  const double s = std::clamp(smoothing, 0.0, 1.0);
  const int radius = static_cast<int>(std::round(s * s * 45.0));
  if (radius == 0) return values;
  const double sigma = std::max(radius / 2.5, 0.5);
  std::vector<double> weights(static_cast<size_t>(radius) + 1);
  for (int k = 0; k <= radius; ++k) weights[static_cast<size_t>(k)] = std::exp(-(k * k) / (2.0 * sigma * sigma));
  const int64_t last = static_cast<int64_t>(n) - 1;
  for (size_t j = 0; j < n; ++j) {
    double sum = 0.0;
    double weightSum = 0.0;
    for (int k = -radius; k <= radius; ++k) {
      const int64_t at = std::clamp<int64_t>(static_cast<int64_t>(j) + k, 0, last);
      const double w = weights[static_cast<size_t>(std::abs(k))];
      sum += w * values[static_cast<size_t>(at)];
      weightSum += w;
    }
    out[j] = weightSum > 0.0 ? sum / weightSum : values[j];
  }
  return out;
}

// The aim trails the subject at the edge of a window of +-d around it.
void ApplyDeadZone(std::vector<double>& values, double d) {
  if (values.empty()) return;
  double aim = values.front();
  for (double& p : values) {
    if (p - aim > d) {
      aim = p - d;
    } else if (p - aim < -d) {
      aim = p + d;
    }
    p = aim;
  }
}

}  // namespace

void BuildFollowAim(const std::vector<FollowInputSample>& inputs, double deadZone, double smoothing,
                    std::vector<FollowAimSample>* aims) {
  if (aims == nullptr) return;
  aims->clear();
  if (inputs.empty()) return;
  const size_t n = inputs.size();
  std::vector<double> xs(n), ys(n);
  double cx = 0.5;
  double cy = 0.5;
  size_t firstFound = n;
  for (size_t i = 0; i < n; ++i) {
    if (inputs[i].found) {
      cx = inputs[i].x;
      cy = inputs[i].y;
      if (firstFound == n) firstFound = i;
    }
    xs[i] = cx;
    ys[i] = cy;
  }
  if (firstFound == n) {
    aims->assign(n, FollowAimSample{0.5, 0.5});
    return;
  }
  for (size_t i = 0; i < firstFound; ++i) {
    xs[i] = xs[firstFound];
    ys[i] = ys[firstFound];
  }
  const double d = std::max(deadZone, 0.0);
  ApplyDeadZone(xs, d);
  ApplyDeadZone(ys, d);
  const std::vector<double> sx = SmoothAxis(xs, smoothing);
  const std::vector<double> sy = SmoothAxis(ys, smoothing);
  aims->reserve(n);
  for (size_t i = 0; i < n; ++i) aims->push_back(FollowAimSample{sx[i], sy[i]});
}

FollowCameraSample FinishFollowCamera(const FollowAimSample& aim, double zoom, double offsetX, double offsetY) {
  const double h = 0.5 / std::max(zoom, 1.0);
  if (!(h <= 1.0 - h)) return FollowCameraSample{};
  auto axis = [h](double at, double offset) {
    if (!std::isfinite(at)) at = 0.5;
    if (!std::isfinite(offset)) offset = 0.0;
    const double f = std::clamp(offset, -0.5, 0.5) * -2.0;
    return std::clamp(at + f * h, h, 1.0 - h);
  };
  return FollowCameraSample{axis(aim.x, offsetX), axis(aim.y, offsetY)};
}

void BuildFollowCamera(const std::vector<FollowInputSample>& inputs, const FollowCameraSettings& settings,
                       std::vector<FollowCameraSample>* cameras) {
  if (cameras == nullptr) return;
  cameras->clear();
  if (inputs.empty()) return;
  const double h = 0.5 / std::max(settings.zoom, 1.0);
  std::vector<FollowAimSample> aims;
  BuildFollowAim(inputs, h * std::clamp(settings.deadZone, 0.0, 0.5), settings.smoothing, &aims);
  cameras->reserve(aims.size());
  for (const FollowAimSample& aim : aims)
    cameras->push_back(FinishFollowCamera(aim, settings.zoom, settings.offsetX, settings.offsetY));
}

const project::Effect* FindEnabledCutout(const project::Clip& clip) {
  for (const project::Effect& effect : clip.effects)
    if (effect.enabled && effect.type == project::EffectType::Cutout) return &effect;
  return nullptr;
}

}  // namespace mt::media
