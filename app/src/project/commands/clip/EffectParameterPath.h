#pragma once
// Effect parameters are named by a path of wide characters, the same in the inspector,
// the keyframe lanes and automation:
//
//   Brightness                         a parameter's display name (or an older alias)
//   Gradient/Angle                     a gradient parameter's name, "/", and a value
//   Gradient/Color Stop 12/Red           inside its gradient (stop ids, not positions)
//
// The split is at the first "/", and only when the whole path names no parameter, so a
// parameter whose own name holds "/" is still found. Only Number and Choice parameters
// and the values inside a gradient have curves; any other path resolves to nothing.
// Pure functions of their arguments; any thread.

#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Curve.h"
#include "project/effects/Effect.h"
#include "project/effects/Gradient.h"

namespace mt::project::commands {

// The curve a path names with the range that clamps new values and the value a reset
// restores. A null curve means the path does not resolve (the numbers are then 0).
struct ResolvedEffectParameter {
  zk::Curve* curve = nullptr;  // inside the effect, changed in place
  double minimum = 0.0;
  double maximum = 0.0;
  double defaultValue = 0.0;
};

ResolvedEffectParameter ResolveEffectPath(Effect& effect, std::wstring_view path);

// The undo label of an edit of `path`: "Set " and the path, leaving out everything
// between the first and the last "/" ("Gradient/Color Stop 12/Red" gives
// "Set Gradient Red"). Not translated.
std::wstring ParameterEditLabel(std::wstring_view path);

// The gradient of the parameter that Effect::Find finds for `name`, when it is a
// Gradient parameter.
std::optional<Gradient> GradientForPath(const Effect& effect, std::wstring_view name);

}  // namespace mt::project::commands
