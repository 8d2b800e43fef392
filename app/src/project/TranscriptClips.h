#pragma once
// How a transcript clip relates to the clips around it on the timeline.

#include <cstdint>
#include <span>
#include <utility>

#include "framework/core/Time.h"
#include "project/Clip.h"

namespace mt::project {

class Sequence;

// After a transcript clip was cut in two, gives each half the words, cue breaks and
// style overrides of its own part of the source. `first` and `second` are the two
// halves in either order; the lists are rebuilt from `first` (the second's own lists
// are discarded). The cut is the later source in of the two: words starting before it
// and overrides whose start is before it go to the earlier half, the rest to the later
// half; a break exactly at the cut is dropped. Locale, origin and the user-edited mark
// stay as each clip has them. Nothing happens unless both clips are transcript clips.
void PartitionTranscriptAcrossSplit(Clip& first, Clip& second);

// Whether the transcript clip belongs to the audio clip: a transcript clip and an audio
// clip sharing a non-zero link group.
bool IsTranscriptLinkedToAudio(const Clip& transcriptClip, const Clip& audioClip) noexcept;

// The timeline span a title made for a cue's timeline span occupies at `rate`: both ends
// moved up to the next frame start, at least one frame long. (0, 0) for an empty span, a
// rate with a zero part or frames shorter than a tick, and times past the tick range.
std::pair<int64_t, int64_t> TitleSpanForCue(std::pair<int64_t, int64_t> span, zk::Rational rate);

// How many title clips of track `trackId` titles made from the transcript clip's cues
// would overwrite (each counted once). 0 for track id 0, a missing track or a clip that is
// not a transcript clip.
uint64_t CountTitleOverwrites(const Sequence& sequence, uint64_t trackId, const Clip& clip);
// How many of the transcript clip's cues would land on clips of the track that are not
// titles (each cue counted once).
int32_t CountForeignCollisions(const Sequence& sequence, uint64_t trackId, const Clip& clip);

// Whether any two cues of the listed transcript clips overlap on the timeline; ids of
// other clips are ignored. Each clip is cut under the rules of its own words.
bool TranscriptsOverlapInTime(const Sequence& sequence, std::span<const uint64_t> clipIds);

// Whether a batch retranscription must leave the audio clip alone: a transcript clip of
// its link group was edited by hand.
bool ShouldSkipBatchRetranscribe(const Sequence& sequence, uint64_t clipId);

// Whether the Captions effect may go on the clip: not on audio, adjustment, transcript
// or caption clips, on every other kind.
bool ClipAcceptsCaptions(const Clip& clip) noexcept;

}  // namespace mt::project
