#pragma once
// Timing functions that shape motion outside keyframe curves: the named kinetic eases,
// a CSS-style cubic Bezier ease and a damped spring. All are pure, stateless and callable
// from any thread. Progress runs from 0 (start) to 1 (end).

#include <cstdint>

namespace zk {

// The named eases of kinetic transforms, aperture moves, kinetic transitions and UI
// motion. Values outside 0..5 (read from files) behave as Smooth.
enum class KineticEase : int32_t {
  Linear = 0,      // x
  Smooth = 1,      // x^2 (3 - 2x)
  EaseOut = 2,     // 1 - (1 - x)^3
  EaseIn = 3,      // x^3
  Anticipate = 4,  // dips below 0 (minimum near x = 0.42) before rising
  Overshoot = 5,   // passes above 1 before settling at 1
};

// Eased progress; `progress` is clamped to 0..1 first.
double ApplyKineticEase(double progress, KineticEase ease) noexcept;
// Derivative of the ease with respect to progress; 0 when progress <= 0 or >= 1.
double ApplyKineticEaseVelocity(double progress, KineticEase ease) noexcept;
// Display name ("Ease Out"); "Smooth" for a value outside 0..5. Static text.
const wchar_t* KineticEaseName(KineticEase ease) noexcept;
// File token ("ease-out"); "smooth" for a value outside 0..5. Static text.
const char* KineticEaseToken(KineticEase ease) noexcept;
// The ease of a file token, case-sensitive, with '-' and '_' matching each other
// ("ease_out" is EaseOut, "Linear" is not recognised). Smooth when `token` is null or not
// recognised. `recognised` (may be null) is set to whether the token was recognised.
KineticEase KineticEaseFromToken(const char* token, bool* recognised) noexcept;

// A cubic Bezier ease from (0, 0) to (1, 1) with inner control points (x1, y1) and
// (x2, y2), like a CSS cubic-bezier timing function. x1 and x2 are clamped to 0..1 when
// used; y1 and y2 are not, so the ease may overshoot.
struct CubicEase {
  float x1 = 0.0f;
  float y1 = 0.0f;
  float x2 = 1.0f;
  float y2 = 1.0f;

  // Eased progress; `progress` is clamped to 0..1 and the ends map exactly to 0 and 1.
  double Apply(double progress) const noexcept;
  // dy/dx at `progress`; 0 when progress <= 0 or >= 1; +-1e6 where the curve is vertical.
  double Velocity(double progress) const noexcept;
};

// A damped spring pulling a value toward a target.
// `response`: seconds, the period of the undamped oscillation, clamped to 0.02..10 when
// used. `damping`: the damping ratio (below 1 oscillates, 1 is critical, above 1 creeps),
// clamped to 0.1..5 when used.
struct Spring {
  float response = 0.5f;
  float damping = 1.0f;

  // Value at `t` seconds after starting from `start` with `startVelocity` (units per
  // second); `start` itself for t <= 0.
  double At(double t, double start, double target, double startVelocity) const noexcept;
  // Velocity (units per second) at `t`; `startVelocity` for t <= 0.
  double VelocityAt(double t, double start, double target, double startVelocity) const noexcept;
  // Seconds until the motion stays within `tolerance` of the target (1e-6 when tolerance
  // is not above 0), in 0..10.
  double SettleTime(double start, double target, double startVelocity, double tolerance) const noexcept;
};

}  // namespace zk
