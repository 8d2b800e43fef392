#pragma once
// Sequences used as clips inside another sequence. A nested clip shows the picture of its
// sequence; its sound, when the sequence has any, plays from a separate sound clip of the
// same sequence on an audio track, linked to it. On an audio track a sound clip alone
// stands for a sound-only sequence.
//
//   nest S1 (5 s) and S2 (3 s) at 10 s, insert:
//   V1  |A........|B....|        ->   |A........|S1...|S2.|B....|
//   A1  |a........|b....|        ->   |a........|s1...|s2.|b....|
//
// UI thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "project/Clip.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// A clip of kind `kind` (Nested or Audio) showing all of `nested` from `start` for
// `duration` ticks in `host`: a fresh id, source [0, the nested sequence's duration),
// that duration recorded, the nested sequence's name and, for the picture, the motion
// centred in the host's frame. Id 0 when the project has no id left.
Clip MakeNestedClip(Project& project, const Sequence& host, const Sequence& nested, ClipKind kind, int64_t start,
                    int64_t duration);

// "Nest Sequence" (one id) or "Nest Sequences": the sequences one after another from the
// frame start of `time` on the track (or on the track `request` creates; only its first
// track counts), opening room first in insert mode. Fails when a sequence would contain
// itself, is empty, is missing, when the track is locked, and on an audio track when a
// sequence has no sound or has pictures. None for sequence id 0, a negative time, an
// empty list or an id 0 in it, track id 0 without a request, or a request for a track
// that is neither video nor audio or for a second track.
ProjectCommandPtr NestSequences(uint64_t sequenceId, uint64_t trackId, std::vector<uint64_t> nestedIds, int64_t time,
                                EditMode mode, std::optional<NewTrackRequest> request = std::nullopt);
ProjectCommandPtr NestSequence(uint64_t sequenceId, uint64_t trackId, uint64_t nestedId, int64_t time, EditMode mode,
                               std::optional<NewTrackRequest> request = std::nullopt);

}  // namespace mt::project::commands
