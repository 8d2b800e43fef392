#pragma once
// How a transcript clip relates to the clips around it on the timeline.

#include "project/Clip.h"

namespace mt::project {

// After a transcript clip was cut in two, gives each half the words, cue breaks and
// style overrides of its own part of the source. `first` and `second` are the two
// halves in either order; the lists are rebuilt from `first` (the second's own lists
// are discarded). The cut is the later source in of the two: words starting before it
// and overrides whose start is before it go to the earlier half, the rest to the later
// half; a break exactly at the cut is dropped. Locale, origin and the user-edited mark
// stay as each clip has them. Nothing happens unless both clips are transcript clips.
void PartitionTranscriptAcrossSplit(Clip& first, Clip& second);

// Whether a transcript clip belongs to an audio clip: a transcript clip and an audio clip
// that share a non-zero link group.
bool IsTranscriptLinkedToAudio(const Clip& transcript, const Clip& audio) noexcept;

// Whether the Captions effect may go on the clip: not on audio, adjustment, transcript
// or caption clips, on every other kind.
bool ClipAcceptsCaptions(const Clip& clip) noexcept;

}  // namespace mt::project
