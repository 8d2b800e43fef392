#pragma once
// "Nest Clips": selected clips move into a new sequence with the same track layout, and
// one nested clip (linked to its sound clip when the new sequence has sound) takes their
// place.
//
//   V2      |b..|            ->   V2
//   V1  |a....|  |c..|       ->   V1  |N..............|     N nests "Nested 1":
//   A1  |a....|              ->   A1  |n..............|       V1 |a....|  |c..|
//                                                             V2      |b..|
//                                                             A1 |a....|
//
// UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The audio track that takes a nested clip's sound: the preferred track when it is an
// unlocked audio track, else the first unlocked audio track, else a new audio track when
// the sequence has none; null when every audio track is locked.
Track* EligibleNestAudioTrack(Project& project, Sequence& sequence, uint64_t preferredTrackId);

// "Nest Clips" (a project edit): the clips, keeping their track kinds and rows, their
// times relative to the earliest of them, their effects and the transitions that lie
// within their extent, become a new sequence named `name` (trimmed) in the bin of this
// sequence; one nested clip on the lowest video row that held a selected clip (or the
// first video track) replaces them. Captions move only together with every clip of their
// transcript track and then read the new sequence's transcript. Fails as a whole when a
// clip is missing or on a locked track, when the sequence has no video track, and when
// the clips span no time. None for sequence id 0, no clips, an id 0 or named twice, or a
// blank name.
ProjectCommandPtr CreateNestedSequence(uint64_t sequenceId, std::vector<uint64_t> clipIds, std::wstring name);

}  // namespace mt::project::commands
