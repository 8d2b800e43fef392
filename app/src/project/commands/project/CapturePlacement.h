#pragma once
// Placing a finished recording (camera, screen, microphone, system sound) as a new
// sequence, in one undoable step.
//
// Every placement of a recording belongs to a lane, given by a lane id per placement (one
// lane per recorded source: all clips of one camera go on one track). Lanes take tracks
// of their clips' kind in order of first appearance.

#include <cstdint>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// Gives each placement the track of its lane (its `trackId`). With `reuseTracks` the
// first lanes of a kind take the sequence's existing tracks of that kind in order;
// without it every lane gets a new track. Missing tracks are appended with AppendTrack.
// False, with nothing changed, when `laneIds` does not hold one id per placement.
bool AllocateCaptureTracks(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements,
                           const std::vector<uint64_t>& laneIds, bool reuseTracks);

// The project edit that places a recording: creates a timeline sequence with `settings`
// (its name included), makes it the active sequence, allocates the lanes' tracks and
// places the clips in overwrite mode linking clips of one source (and all clips with
// `linkAll`). Its result is that of the placement.
ProjectCommandPtr PlaceCaptureRecording(std::wstring label, SequenceSettings settings,
                                        std::vector<ClipPlacement> placements, std::vector<uint64_t> laneIds,
                                        bool linkAll);

}  // namespace mt::project::commands
