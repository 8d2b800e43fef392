#pragma once
// "Add Graphic": a graphic clip made from a graphic definition (a motion-graphic
// template), placed on the timeline with its sound cue clips.
//
// The definition is stored in the project first (an equal one already there, by preset
// id, version and source hash, is used instead of a second copy). The clip starts at
// `time` (clamped to 0 and moved down to its frame's start) and lasts the definition's
// default duration, or `duration` when positive, rounded down to whole frames:
//
//   addTrack        a new video track at `trackIndex` among the video tracks (out of
//                   range: last); `trackId` is ignored
//   trackId != 0    that video track, unlocked, placed in `mode` (insert opens a gap)
//   trackId == 0    the overlay row over the clip's span: the first free video track
//                   above the occupied ones, else a new one; centred in the frame
//
// Then the graphic's sound cues are laid (GraphicSoundCues.h). A project edit, since the
// definition and the sounds' media items are added; it reports no playback change set.
// Refused for a missing sequence, a given track that is missing, not video or locked, an
// invalid definition, a requested duration under one frame or without a usable frame
// rate, a refused placement and a plan of too many cues. None (no command) for sequence
// id 0 or a definition without preset id. The new clip's id is written to `newClipId`
// when given. The label is `label`, or when empty "Add Track and Graphic" with
// `addTrack`, else "Add Graphic". UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/ProjectCommand.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project::commands {

ProjectCommandPtr AddGraphic(uint64_t sequenceId, uint64_t trackId, int64_t time, GraphicDefinition definition,
                             EditMode mode, std::shared_ptr<uint64_t> newClipId = nullptr, bool addTrack = false,
                             int64_t duration = 0, std::wstring label = {}, int32_t trackIndex = -1);

}  // namespace mt::project::commands
