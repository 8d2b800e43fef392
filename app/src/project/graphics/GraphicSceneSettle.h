#pragma once
// Whether a placed graphic changes with time, and from when on it holds still, computed
// from the data alone: the latest keyframe, visibility edge or typing end anywhere in the
// definition and the clip's instance. Conservative: measured from the start of the
// graphic (time 0). The timeline marks animated graphic clips with the first answer; the
// frame cache treats every time from the settle time on as one picture.

#include <cstdint>
#include <optional>

#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::project {

struct SceneSettle {
  bool settles = true;  // false when something keeps changing for ever (running unit motion)
  int64_t time = 0;     // ticks: the latest time at which something changes
};

SceneSettle SceneSettleOf(const GraphicDefinition& definition, const GraphicInstance& instance);

// True when the scene never settles or settles after time 0.
bool GraphicSceneChangesWithTime(const GraphicDefinition& definition, const GraphicInstance& instance);

// None when the scene never settles; else the settle time, moved to the start of the next
// frame of the definition's own grid when it quantizes and the time falls inside a frame.
std::optional<int64_t> GraphicSceneSettleTime(const GraphicDefinition& definition, const GraphicInstance& instance);

}  // namespace mt::project
