#pragma once
// Where a clip lands on the program picture: the quadrilateral its visible,
// cropped picture (and border) covers in sequence canvas pixels, a point test
// against it, and the topmost clip under a point (for dropping an effect on
// the program monitor).
//
//   0 ----- 1     corners in the clip's own orientation:
//   |       |     top-left, top-right, bottom-right, bottom-left
//   3 ----- 2
//
// Pure functions of the project; any thread.

#include <array>
#include <cstdint>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/effects/Effect.h"

namespace mt::engine {

struct ClipFootprint {
  std::array<std::array<float, 2>, 4> corners{};  // canvas pixels
  bool valid = false;                             // covers at least one square pixel

  // True inside or on an edge; never for a footprint under one square pixel.
  bool Contains(std::array<float, 2> point) const;
};

ClipFootprint ClipFootprintAt(const project::Project& project, const project::Sequence& sequence,
                              const project::Clip& clip, int64_t time);

// The id of the topmost clip under `point` on an enabled, unlocked track (only
// audio clips for the audio domain, only others otherwise); 0 when none.
uint64_t PickProgramClipAt(const project::Project& project, const project::Sequence& sequence, int64_t time,
                           std::array<float, 2> point, project::EffectDomain domain);

}  // namespace mt::engine
