#include "media/analysis/StabilizationPath.h"

#include <algorithm>
#include <cmath>

namespace mt::media {

void BuildStabilizationCorrectionPath(const StabilizationAbsolutePath& path, double smoothness,
                                      StabilizationCorrectionPath& out) {
  const size_t n = path.x.size();
  out.x.assign(n, 0.0f);
  out.y.assign(n, 0.0f);
  if (n < 2 || path.y.size() != n || !(smoothness >= 0.0) || std::min(smoothness, 1.0) <= 0.0) return;
  const double s = std::min(smoothness, 1.0);
  const size_t radius = static_cast<size_t>(std::max(1.0, std::round(1.0 + 30.0 * s)));
  // Prefix sums make every frame's window mean constant time.
  std::vector<double> px(n + 1, 0.0), py(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) {
    px[i + 1] = px[i] + path.x[i];
    py[i + 1] = py[i] + path.y[i];
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t lo = i - std::min(i, radius);
    const size_t hi = std::min(n, i + radius + 1);
    const double count = static_cast<double>(hi - lo);
    out.x[i] = static_cast<float>(path.x[i] - (px[hi] - px[lo]) / count);
    out.y[i] = static_cast<float>(path.y[i] - (py[hi] - py[lo]) / count);
  }
}

StabilizationCorrection SampleStabilizationCorrection(const StabilizationCorrectionPath& path, zk::Rational rate,
                                                      std::int64_t time, double strength) {
  const size_t n = path.x.size();
  if (n < 2 || path.y.size() != n || rate.num == 0 || rate.den == 0) return {};
  const double s = std::clamp(strength, 0.0, 1.0);
  if (!(s > 0.0)) return {};
  const int64_t frameTicks = zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, rate.num);
  if (frameTicks <= 0) return {};
  const double e =
      std::clamp(static_cast<double>(time) / static_cast<double>(frameTicks), 0.0, static_cast<double>(n - 1));
  const size_t i = static_cast<size_t>(std::floor(e));
  const size_t j = std::min(i + 1, n - 1);
  const double f = e - static_cast<double>(i);
  return StabilizationCorrection{static_cast<float>(s * (path.x[i] + (path.x[j] - path.x[i]) * f)),
                                 static_cast<float>(s * (path.y[i] + (path.y[j] - path.y[i]) * f))};
}

}  // namespace mt::media
