#pragma once
// The length of a clip's fade-in or fade-out, as one undoable edit. UI thread only.

#include <cstdint>

#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// Sets the fade-in (`isFadeIn`) or fade-out to `length` ticks, clamped to the room the
// other fade leaves in the clip (0 removes the fade; a negative length counts as 0), and
// clears the part of that fade a trim had cut away. "Fade In" or "Fade Out"; never
// refuses. The edit fails for a missing clip or a locked track and has nothing to do
// when the fade already has that length and nothing cut away.
ProjectCommandPtr SetClipFade(uint64_t sequenceId, uint64_t clipId, bool isFadeIn, int64_t length);

}  // namespace mt::project::commands
