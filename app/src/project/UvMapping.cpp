#include "project/UvMapping.h"

#include <cmath>
#include <vector>

namespace mt::project {

namespace {

constexpr double kTicksPerSecond = 254016000000.0;

// A time in ticks, rounded half away from zero after being limited in double.
int64_t RoundTicks(double t) {
  if (!(t > -9.0e18)) return INT64_MIN / 2;
  if (t > 9.0e18) return INT64_MAX / 2;
  return static_cast<int64_t>(std::round(t));
}

double Wrap(double c, UvWrap wrap) {
  switch (wrap) {
    case UvWrap::Mirror:
      return 1.0 - std::fabs(c - 2.0 * std::floor(c / 2.0) - 1.0);
    case UvWrap::Edge:
      return c < 0.0 ? 0.0 : (c > 1.0 ? 1.0 : c);
    case UvWrap::Transparent:
      return c;
    default:
      return c - std::floor(c);
  }
}

}  // namespace

bool UvTransform::IsDefault() const {
  if (enabled || wrap != UvWrap::Repeat) return false;
  for (const zk::Curve* c : {&offsetU, &offsetV, &velocityU, &velocityV, &tileU, &tileV, &rotation}) {
    if (!c->keys.empty()) return false;
  }
  return offsetU.constant == 0.0 && offsetV.constant == 0.0 && velocityU.constant == 0.0 && velocityV.constant == 0.0 &&
         tileU.constant == 1.0 && tileV.constant == 1.0 && rotation.constant == 0.0;
}

UvWrap UvWrapFromName(std::wstring_view name) {
  for (UvWrap wrap : {UvWrap::Repeat, UvWrap::Mirror, UvWrap::Edge, UvWrap::Transparent}) {
    if (name == UvWrapDisplayName(wrap)) return wrap;
  }
  return UvWrap::Repeat;
}

double IntegrateCurve(const zk::Curve& curve, int64_t from, int64_t to) {
  if (from >= to) return 0.0;
  if (curve.keys.empty()) return static_cast<double>(to - from) / kTicksPerSecond * curve.constant;
  std::vector<int64_t> points{from};
  for (const zk::Keyframe& key : curve.keys) {
    if (key.time > from && key.time < to) points.push_back(key.time);
  }
  points.push_back(to);
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double p = static_cast<double>(points[i]);
    const double q = static_cast<double>(points[i + 1]);
    if (!(q > p)) continue;
    const double h = (q - p) / 32.0;
    double weighted = 0.0;
    for (int k = 0; k <= 32; ++k) {
      const double weight = k == 0 || k == 32 ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
      weighted += weight * curve.Evaluate(RoundTicks(p + k * h));
    }
    sum += h / 3.0 * weighted / kTicksPerSecond;
  }
  return sum;
}

UvSample EvaluateUvTransform(const UvTransform& uv, int64_t time) {
  UvSample s;
  s.wrap = uv.wrap;
  if (!uv.enabled) return s;
  const int64_t t = time > 0 ? time : 0;
  s.offsetU = (uv.offsetU.Evaluate(t) + IntegrateCurve(uv.velocityU, 0, t)) / 100.0;
  s.offsetV = (uv.offsetV.Evaluate(t) + IntegrateCurve(uv.velocityV, 0, t)) / 100.0;
  s.tileU = uv.tileU.Evaluate(t);
  s.tileV = uv.tileV.Evaluate(t);
  s.rotation = uv.rotation.Evaluate(t);
  return s;
}

UvLookup ApplyUvTransform(const UvSample& sample, double aspect, double u, double v) {
  double du = u - 0.5 - sample.offsetU;
  double dv = v - 0.5 - sample.offsetV;
  if (sample.rotation != 0.0) {
    const double theta = sample.rotation * 3.14159265358979323846 / 180.0;
    const double a = std::isfinite(aspect) && aspect > 0.0 ? aspect : 1.0;
    const double x = a * du;
    const double turnedU = (std::cos(theta) * x + std::sin(theta) * dv) / a;
    dv = -std::sin(theta) * x + std::cos(theta) * dv;
    du = turnedU;
  }
  const double mu = du * sample.tileU + 0.5;
  const double mv = dv * sample.tileV + 0.5;
  UvLookup r;
  r.u = Wrap(mu, sample.wrap);
  r.v = Wrap(mv, sample.wrap);
  r.outside = sample.wrap == UvWrap::Transparent && (mu < 0.0 || mu > 1.0 || mv < 0.0 || mv > 1.0);
  return r;
}

}  // namespace mt::project
