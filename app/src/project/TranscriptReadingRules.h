#pragma once
// Which reading rules cut a transcript into caption cues: a sequence's own
// rules when it has them, otherwise the defaults, adjusted for text that is
// mostly Chinese, Japanese or Korean (which packs more meaning into fewer
// characters). Pure functions of const values; safe on any thread.

#include <cstdint>

#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

class Sequence;
class Track;
struct Clip;

// The rules for captioning one transcript in one sequence: the sequence's own
// rules unchanged when present, else RulesForWords of the transcript's words.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence, const Transcript& transcript);

// The rules for a sequence's captions when no transcript is named: its own
// rules, else those of the first enabled transcript clip with words on the
// caption row, else the defaults.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence);

// The transcript track captions read from: the caption source track when it
// names a transcript track (none when that track is disabled), otherwise the
// first enabled transcript track. Answers whether captions are on or not.
const Track* CaptionRowFor(const Sequence& sequence);

// The caption row while the sequence's captions are on; none while they are off.
const Track* CaptionSourceTrack(const Sequence& sequence);

// The enabled transcript clip of the caption source track under timeline time t, or
// none (also while captions are off).
const Clip* CaptionClipAt(const Sequence& sequence, int64_t t);

}  // namespace mt::project
