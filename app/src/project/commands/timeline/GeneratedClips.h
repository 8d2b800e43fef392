#pragma once
// Clips that carry no media of their own: an adjustment clip (its effects apply to the
// layers below it), a blank clip (one colour), a backdrop clip (a generated background of
// one backdrop effect type) and a particle clip (a particle system from a preset); and
// the overlay row that clips laid over given times go on.
//
// Each factory answers a project edit that affects derived output, or null for sequence
// id 0 (and, for AddBackdropClip, a type that is not a backdrop). A duration of 0 or less
// means five seconds; the start moves back to the start of its frame. When the edit
// applies and `createdId` is given, the new clip's id is written there. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/ProjectCommand.h"
#include "project/effects/Effect.h"

namespace mt::project::commands {

// A stretch of the timeline: start and length in ticks.
struct TickRange {
  int64_t start = 0;
  int64_t length = 0;
};

// The video track clips over `ranges` can be laid on as an overlay: the active video
// track, else the lowest unlocked one, above every track occupied over a range (the
// lowest track counts as occupied when it holds any clip other than a title); a new
// video track when none is above. Null only when no id is left for the new track.
Track* ResolveOverlayRow(Project& project, Sequence& sequence, const std::vector<TickRange>& ranges);

// "Add Adjustment Clip" on `trackId` (the active video track when 0).
ProjectCommandPtr AddAdjustment(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, EditMode mode);
// "Add Blank Clip" of the colour, named `name` ("Blank" when empty), on `trackId` (the
// active video track when 0) or, with `overlay`, on the overlay row over its range.
ProjectCommandPtr AddBlank(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, zk::Color color,
                           std::wstring name, EditMode mode, std::shared_ptr<uint64_t> createdId = nullptr,
                           bool overlay = false);
// "Add " + the type's name ("Add Track and " + it with `addTrack`, which places the clip
// on a new video track at `trackIndex`).
ProjectCommandPtr AddBackdropClip(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration,
                                  EffectType effectType, std::wstring name, EditMode mode,
                                  std::shared_ptr<uint64_t> createdId = nullptr, bool addTrack = false,
                                  int32_t trackIndex = -1);
// "Add " + the preset's name ("Particle" past the end of the presets; a negative index
// counts as 0), on a new track with `addTrack`, else on `trackId`, else on the overlay row.
ProjectCommandPtr AddParticleClip(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration,
                                  int32_t presetIndex, std::wstring name, EditMode mode,
                                  std::shared_ptr<uint64_t> createdId = nullptr, bool addTrack = false,
                                  int32_t trackIndex = -1);

}  // namespace mt::project::commands
