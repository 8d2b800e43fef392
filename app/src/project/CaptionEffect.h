#pragma once
// The Captions effect: on a clip that accepts captions it draws the captions of a
// transcript track of the same sequence. It stores a complete caption style and reading
// rules as its 71 ordinary parameters (rows of the effect type table), so every value can
// be keyframed, reset and edited like any other parameter. This reads a style and rules
// back from the parameters at a time, gives an effect a new look without losing the
// parameters the look does not change, tells which reading rules the effect imposes on a
// transcript track, and finds the effect's source transcript clip with a status for the
// user. Pure functions of a project snapshot; any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "project/CaptionStyle.h"
#include "project/Clip.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/captions/TranscriptRules.h"
#include "project/effects/Effect.h"

namespace mt::project {

// What a Captions effect says at a time.
struct CaptionEffectValues {
  CaptionStyle style;
  TranscriptRules rules;
};

enum class CaptionEffectSourceStatus : int32_t {
  Following = 0,
  NoSource = 1,
  MissingTrack = 2,
  OtherSequence = 3,
  TrackDisabled = 4,
  NoWords = 5,
  NoCaption = 6,
  ClipDisabled = 7,
  ClipsOverlap = 8,
};

struct CaptionEffectSource {
  CaptionEffectSourceStatus status = CaptionEffectSourceStatus::NoSource;
  const Track* track = nullptr;  // into the sequence given
  const Clip* clip = nullptr;    // the transcript clip under the time
};

// The 71 parameters for the style and rules, each default equal to its value.
std::vector<EffectParam> MakeCaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules);
// The same values with the Broadcast defaults (the rows of the effect type table).
std::vector<EffectParam> CaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules);

// The style and rules the effect holds at clip-relative time t. Parameters are found at
// their place or, failing that, by name; a missing or non-finite one reads as the default
// style's value; values are clamped to their parameter's range. The style is sanitized.
CaptionEffectValues EvaluateCaptionEffect(const Effect& effect, int64_t t);

// Gives a Captions effect a new look: a parameter the new look does not change keeps the
// effect's own (with its keys); a changed one becomes the new constant; the source track
// always stays. Effects of other types are left alone.
void SetCaptionEffectAppearance(Effect& effect, const CaptionStyle& style, const TranscriptRules& rules);

// The rules a Captions effect on clip `clipId` imposes on transcript track `trackId` at
// timeline time t: none unless the effect reads that track of this sequence.
std::optional<TranscriptRules> CaptionTrackReadingRules(const Sequence& sequence, uint64_t clipId, uint64_t effectId,
                                                        uint64_t trackId, int64_t t);
// The same for the track holding transcript clip `transcriptClipId`.
std::optional<TranscriptRules> CaptionEffectReadingRules(const Sequence& sequence, uint64_t clipId, uint64_t effectId,
                                                         uint64_t transcriptClipId, int64_t t);

// The "Source Track" reference of a Captions effect; 0 for none or another type.
uint64_t CaptionEffectSourceTrack(const Effect& effect);

// Where the effect's captions come from at timeline time t, with the status to show.
CaptionEffectSource ResolveCaptionEffectSource(const Sequence& sequence, const Effect& effect, int64_t t);

// The sentence shown for a status ("Choose a Transcript track." for unknown values).
const wchar_t* CaptionEffectSourceMessage(CaptionEffectSourceStatus status) noexcept;

}  // namespace mt::project
