#pragma once
// Edits of a gradient parameter as a whole: adding, removing and retyping stops, its
// shape, repeat, colour space, reverse and dither settings, and replacing it. The
// gradient is a parameter of an effect on a clip, or one of a backdrop or particle clip's
// own parameters. Single values inside a gradient (a stop's offset or colour, the angle)
// go through the effect parameter paths instead. Each factory answers a sequence edit
// that does not fold, or null as it says. UI thread only.
//
//   add a stop at 50 % between a Hold stop and the next:  H-------+  ->  H---H---+
//   (the new stop takes the colour the ramp shows there, and the Hold of the stop before)

#include <cstdint>
#include <optional>
#include <string>

#include "framework/look/GradientRamp.h"
#include "project/edit/ProjectCommand.h"
#include "project/effects/Gradient.h"

namespace mt::project::commands {

// Which gradient an edit changes.
struct GradientTarget {
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  uint64_t effectId = 0;   // not read when `generated`
  bool generated = false;  // one of the clip's own backdrop or particle parameters
  std::wstring parameter;  // display name (an effect's also by alias; a generated one exactly)
};

// Any value other than Color selects the opacity lane.
enum class GradientLane : int32_t { Color = 0, Opacity = 1 };

// Settings to change; absent ones stay.
struct GradientPropertyEdit {
  std::optional<zk::look::GradientShape> shape;
  std::optional<zk::look::GradientRepeat> repeat;
  std::optional<zk::look::GradientSpace> space;
  std::optional<bool> reverse;
  std::optional<bool> dither;
};

// A lane holds at most this many stops.
inline constexpr size_t kMaxGradientStops = 16;

// "Add Gradient Stop" at `position` percent (clamped into 0 ... 100), showing the colour
// or opacity the gradient has there at sequence time `time`. Fails on a full lane or an
// id either lane has. None for stop id 0 or an effect target with effect id 0.
ProjectCommandPtr AddGradientStop(GradientTarget target, GradientLane lane, uint64_t stopId, double position,
                                  int64_t time);
// "Delete Gradient Stop"; fails for the lane's only stop or a stop it does not have.
ProjectCommandPtr RemoveGradientStop(GradientTarget target, GradientLane lane, uint64_t stopId);
// "Set Stop Interpolation".
ProjectCommandPtr SetGradientStopInterpolation(GradientTarget target, GradientLane lane, uint64_t stopId,
                                               zk::look::GradientStopInterpolation interpolation);
// "Set Gradient": the present settings.
ProjectCommandPtr SetGradientProperties(GradientTarget target, GradientPropertyEdit edit);
// "Apply Gradient": the gradient whole. None for more than 16 stops in a lane, a stop id
// 0 or one used twice.
ProjectCommandPtr SetGradient(GradientTarget target, Gradient gradient);

}  // namespace mt::project::commands
