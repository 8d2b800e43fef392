#pragma once
// One-click animations of a picture clip: an aperture move (cinema bars, an academy frame
// or a slit closing in or opening out, an Aperture effect keyed at the clip's head or
// tail) and a kinetic move (punch in, slow zoom, drift, slide, pop, float: a Transform
// effect keyed over the clip). The new effect follows the clip's other effects of its
// program unit; effects of the same type already there stay. UI thread only.

#include <cstdint>
#include <vector>

#include "project/edit/ProjectCommand.h"
#include "project/effects/ApertureMove.h"
#include "project/effects/KineticMove.h"

namespace mt::project::commands {

// "Apply " + the move's name (a sequence edit): an Aperture effect on every listed clip
// that is not audio, on an unlocked track. Fails when no clip took it. None for no clips.
ProjectCommandPtr ApplyApertureMove(uint64_t sequenceId, std::vector<uint64_t> clipIds, ApertureMove move);

// "Apply " + the move's name (a project edit): a keyed Transform effect on every listed
// clip that is not audio, lasts at least a tick and lies on an unlocked track. Fails when
// the sequence is missing or no clip took it. None for no clips. With a built-in sound
// that is installed, each moved clip gets the sound on the first unlocked audio track
// with room (a new one when none has), its accent on the clip's start (its end for
// Slow Zoom Out and Slide Out), linked to the picture; a sound that cannot be placed
// leaves the move as it is.
ProjectCommandPtr ApplyKineticAnimation(uint64_t sequenceId, std::vector<uint64_t> clipIds, KineticMove move,
                                        KineticAnimationParams params);

}  // namespace mt::project::commands
