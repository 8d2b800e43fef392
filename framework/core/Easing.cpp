#include "framework/core/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "framework/core/EnumKeys.h"

namespace zk {
namespace {

// The classic "back" overshoot amount s and s + 1.
constexpr double kBack = 1.70158;
constexpr double kBackPlusOne = 2.70158;

bool IsNamed(KineticEase ease) noexcept {
  const int32_t v = static_cast<int32_t>(ease);
  return v >= 0 && v <= 5;
}

KineticEase Named(KineticEase ease) noexcept {
  return IsNamed(ease) ? ease : KineticEase::Smooth;
}

constexpr EnumKey<KineticEase> kTokens[] = {
    {KineticEase::Linear, "linear"},  {KineticEase::Smooth, "smooth"},         {KineticEase::EaseOut, "ease-out"},
    {KineticEase::EaseIn, "ease-in"}, {KineticEase::Anticipate, "anticipate"}, {KineticEase::Overshoot, "overshoot"},
};

// Exact, except that '-' and '_' match each other.
bool TokenMatches(std::string_view text, std::string_view token) noexcept {
  if (text.size() != token.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char a = text[i] == '_' ? '-' : text[i];
    const char b = token[i] == '_' ? '-' : token[i];
    if (a != b) return false;
  }
  return true;
}

// Polynomial coefficients of one coordinate of the cubic Bezier from 0 to 1 through the
// inner control values p1 and p2: ((a s + b) s + c) s.
struct Cubic {
  double a, b, c;
  Cubic(double p1, double p2) noexcept {
    c = 3.0 * p1;
    b = 3.0 * (p2 - p1) - c;
    a = 1.0 - c - b;
  }
  double At(double s) const noexcept { return ((a * s + b) * s + c) * s; }
  double Slope(double s) const noexcept { return (3.0 * a * s + 2.0 * b) * s + c; }
};

// The curve parameter s with X(s) = x: Newton's method from s = x, falling back to
// bisection from s = x when it does not converge or the slope vanishes.
double SolveParameter(const Cubic& X, double x) noexcept {
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double error = X.At(s) - x;
    if (std::fabs(error) < 1e-7) return s;
    const double d = X.Slope(s);
    if (std::fabs(d) < 1e-6) break;
    s = std::clamp(s - error / d, 0.0, 1.0);
  }
  double lo = 0.0;
  double hi = 1.0;
  s = x;
  for (int i = 0; i < 32; ++i) {
    const double value = X.At(s);
    if (std::fabs(value - x) < 1e-7) return s;
    if (value < x) {
      lo = s;
    } else {
      hi = s;
    }
    s = (lo + hi) / 2.0;
  }
  return s;
}

Cubic XCoefficients(const CubicEase& e) noexcept {
  return Cubic(std::clamp(static_cast<double>(e.x1), 0.0, 1.0), std::clamp(static_cast<double>(e.x2), 0.0, 1.0));
}

Cubic YCoefficients(const CubicEase& e) noexcept {
  return Cubic(static_cast<double>(e.y1), static_cast<double>(e.y2));
}

// The spring's parameters after clamping, in double. The bounds are single-precision
// values because the fields are floats; a NaN field takes the lower bound.
struct SpringParams {
  double omega;  // angular frequency 2 pi / response, radians per second
  double zeta;   // damping ratio
};

SpringParams Params(const Spring& s) noexcept {
  float response = s.response;
  if (!(response >= 0.02f)) response = 0.02f;
  if (response > 10.0f) response = 10.0f;
  float damping = s.damping;
  if (!(damping >= 0.1f)) damping = 0.1f;
  if (damping > 5.0f) damping = 5.0f;
  return {2.0 * std::numbers::pi / static_cast<double>(response), static_cast<double>(damping)};
}

constexpr double kCriticalLow = 0.9999;
constexpr double kCriticalHigh = 1.0001;

}  // namespace

double ApplyKineticEase(double progress, KineticEase ease) noexcept {
  const double x = std::clamp(progress, 0.0, 1.0);
  switch (Named(ease)) {
    case KineticEase::Linear:
      return x;
    case KineticEase::EaseOut: {
      const double y = 1.0 - x;
      return 1.0 - y * y * y;
    }
    case KineticEase::EaseIn:
      return x * x * x;
    case KineticEase::Anticipate:
      return x * x * (kBackPlusOne * x - kBack);
    case KineticEase::Overshoot: {
      const double y = x - 1.0;
      return 1.0 + y * y * (kBackPlusOne * y + kBack);
    }
    case KineticEase::Smooth:
    default:
      return x * x * (3.0 - 2.0 * x);
  }
}

double ApplyKineticEaseVelocity(double progress, KineticEase ease) noexcept {
  if (!(progress > 0.0 && progress < 1.0)) return 0.0;
  const double x = progress;
  switch (Named(ease)) {
    case KineticEase::Linear:
      return 1.0;
    case KineticEase::EaseOut:
      return 3.0 * (1.0 - x) * (1.0 - x);
    case KineticEase::EaseIn:
      return 3.0 * x * x;
    case KineticEase::Anticipate:
      return 8.10474 * x * x - 3.40316 * x;  // 3(s + 1) x^2 - 2 s x
    case KineticEase::Overshoot: {
      const double y = x - 1.0;
      return 8.10474 * y * y + 3.40316 * y;
    }
    case KineticEase::Smooth:
    default:
      return 6.0 * x * (1.0 - x);
  }
}

const wchar_t* KineticEaseName(KineticEase ease) noexcept {
  switch (Named(ease)) {
    case KineticEase::Linear:
      return L"Linear";
    case KineticEase::EaseOut:
      return L"Ease Out";
    case KineticEase::EaseIn:
      return L"Ease In";
    case KineticEase::Anticipate:
      return L"Anticipate";
    case KineticEase::Overshoot:
      return L"Overshoot";
    case KineticEase::Smooth:
    default:
      return L"Smooth";
  }
}

const char* KineticEaseToken(KineticEase ease) noexcept {
  return KeyOf(kTokens, Named(ease), "smooth");
}

KineticEase KineticEaseFromToken(const char* token, bool* recognised) noexcept {
  KineticEase ease = KineticEase::Smooth;
  const bool known = token != nullptr && FromKey(kTokens, token, &ease, TokenMatches);
  if (recognised != nullptr) *recognised = known;
  return ease;
}

double CubicEase::Apply(double progress) const noexcept {
  const double x = std::clamp(progress, 0.0, 1.0);
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double s = SolveParameter(XCoefficients(*this), x);
  return YCoefficients(*this).At(s);
}

double CubicEase::Velocity(double progress) const noexcept {
  if (progress <= 0.0 || progress >= 1.0) return 0.0;
  const Cubic X = XCoefficients(*this);
  const Cubic Y = YCoefficients(*this);
  const double s = SolveParameter(X, progress);
  const double dx = X.Slope(s);
  const double dy = Y.Slope(s);
  if (std::fabs(dx) < 1e-6) return dy >= 0.0 ? 1e6 : -1e6;
  return dy / dx;
}

double Spring::At(double t, double start, double target, double startVelocity) const noexcept {
  if (t <= 0.0) return start;
  const double d = start - target;
  const double v = startVelocity;
  if (d == 0.0 && v == 0.0) return target;
  const auto [w, z] = Params(*this);
  if (z < kCriticalLow) {
    const double wd = w * std::sqrt(1.0 - z * z);
    return target + std::exp(-z * w * t) * (d * std::cos(wd * t) + ((z * w * d + v) / wd) * std::sin(wd * t));
  }
  if (z <= kCriticalHigh) return target + (d + (w * d + v) * t) * std::exp(-w * t);
  const double root = w * std::sqrt(z * z - 1.0);
  const double r1 = -w * z + root;
  const double r2 = -w * z - root;
  const double c = (v - d * r2) / (r1 - r2);
  return target + c * std::exp(r1 * t) + (d - c) * std::exp(r2 * t);
}

double Spring::VelocityAt(double t, double start, double target, double startVelocity) const noexcept {
  if (t <= 0.0) return startVelocity;
  const double d = start - target;
  const double v = startVelocity;
  if (d == 0.0 && v == 0.0) return 0.0;
  const auto [w, z] = Params(*this);
  if (z < kCriticalLow) {
    const double wd = w * std::sqrt(1.0 - z * z);
    const double a = (z * w * d + v) / wd;
    return std::exp(-z * w * t) * ((a * wd - z * w * d) * std::cos(wd * t) - (d * wd + z * w * a) * std::sin(wd * t));
  }
  if (z <= kCriticalHigh) {
    const double b = w * d + v;
    return std::exp(-w * t) * (b - w * (b * t + d));
  }
  const double root = w * std::sqrt(z * z - 1.0);
  const double r1 = -w * z + root;
  const double r2 = -w * z - root;
  const double c = (v - d * r2) / (r1 - r2);
  return r1 * c * std::exp(r1 * t) + r2 * (d - c) * std::exp(r2 * t);
}

double Spring::SettleTime(double start, double target, double startVelocity, double tolerance) const noexcept {
  const double d = start - target;
  const double v = startVelocity;
  if (d == 0.0 && v == 0.0) return 0.0;
  // A little inside the tolerance so that the motion is settled, not just touching it.
  const double tol = tolerance > 0.0 ? 0.95 * tolerance : 0.95 * 1e-6;
  const auto [w, z] = Params(*this);

  // The motion stays inside an envelope (L t + A) e^(-k t); L is non-zero only for the
  // critically damped spring.
  double amplitude;
  double decay;
  double linear = 0.0;
  if (z < kCriticalLow) {
    const double wd = w * std::sqrt(1.0 - z * z);
    const double b = (z * w * d + v) / wd;
    amplitude = std::sqrt(d * d + b * b);
    decay = z * w;
  } else if (z <= kCriticalHigh) {
    amplitude = std::fabs(d);
    decay = w;
    linear = std::fabs(w * d + v);
  } else {
    const double root = w * std::sqrt(z * z - 1.0);
    const double r1 = -w * z + root;
    const double r2 = -w * z - root;
    const double c = (v - d * r2) / (r1 - r2);
    amplitude = std::fabs(c) + std::fabs(d - c);
    decay = w * z - root;  // the slower of the two decay rates
  }

  if (amplitude <= tol && linear == 0.0) return 0.0;
  if (decay <= 0.0) return 10.0;
  double t = std::log(std::max(amplitude, tol) / tol) / decay;
  if (linear > 0.0) {
    for (int i = 0; i < 24; ++i) {
      const double next = std::log((linear * t + amplitude) / tol) / decay;
      if (next <= 0.0) return 0.0;
      if (std::fabs(next - t) < 1e-6) break;
      t = next;
    }
  }
  if (std::isnan(t)) return 10.0;
  return std::clamp(t, 0.0, 10.0);
}

}  // namespace zk
