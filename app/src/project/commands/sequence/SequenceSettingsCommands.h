#pragma once
// The two commands that keep a sequence's contents consistent when the sequence itself
// changes: new output settings, and nested clips brought in step with the sequences they
// show after those became shorter or longer.
//
// A new frame size rescales where picture clips sit (positions, spatial paths, anchors of
// clips that were framed by default or that are not media pictures) and the sizes of
// title text; a new frame rate moves clips onto the new frame grid:
//
//   30 fps  |A....|B...|     picture clips start on the frame that holds their old
//   25 fps  |A...|B...|      start, pushed later when the one before now ends after it;
//           |a...|           linked sound starts with its picture, not on the grid
//
// Markers keep their offset into the clip they lay in; the playhead moves to a frame
// start; the marks and the work area stay. UI thread only.

#include <cstdint>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// "Change Sequence Settings" (a project edit, affects derived output). The settings are
// normalized first (NormalizeSequenceSettings); outside the limits there is no command.
// Nothing to do when they equal the current ones; fails for a missing sequence. Marks
// the project modified.
ProjectCommandPtr SetSequenceSettings(uint64_t sequenceId, SequenceSettings settings);

// "Update Nested Clip" for one id, else "Update Nested Clips" (a sequence edit). Brings
// the listed clips (all clips for an empty list), with everything linked or grouped to
// them, in step with the sequences they nest: the source out follows the nested
// sequence's end and the duration follows the source; clips never move, so a shorter
// clip leaves a gap. Clips bonded to a clip on a locked track are left alone. Fails, as
// a whole, when a clip would grow over the clip after it or its in point lies past the
// nested sequence's end; nothing to do when nothing is out of step. None for id 0.
ProjectCommandPtr SyncNestedClips(uint64_t sequenceId, std::vector<uint64_t> clipIds);

}  // namespace mt::project::commands
