#pragma once
// Removal candidates from a transcript: the filler phrases of the vocabulary and words
// said twice or more in a row. Each cut is placed at the quietest audio near the word
// boundaries, inside the pause around the words, so that no neighbouring speech is
// clipped; words whose recognition is doubtful are kept and counted. Pure; UI thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/audio/FeatureTrack.h"
#include "project/Clip.h"
#include "project/planners/UmSilencePlanner.h"

namespace mt::project {

// A recognised word below this confidence is never cut.
inline constexpr float kMinCutConfidence = 0.35f;
// Repeats count only while each follows the previous one by less than this (0.5 s).
inline constexpr int64_t kRepeatGapTicks = 127008000000;

// Appends the filler (when settings.removeFillers) and repeat (when
// settings.removeRepeats) candidates of `transcriptClip`'s words to `candidates`,
// mapped through `audioClip`, which plays the transcript's source; `features` is that
// clip's feature track. Adds to plan.lowConfidenceWords and plan.tightWords.
void AppendTranscriptCandidates(const Clip& audioClip, const Clip& transcriptClip,
                                const zk::audio::FeatureTrack& features, const commands::AutoEditSettings& settings,
                                AutoEditPlan& plan, std::vector<commands::AutoEditRange>& candidates,
                                zk::Rational frameRate);

// The texts of words [from, to) joined by single spaces; empty for an empty span.
std::wstring JoinWords(std::span<const TranscriptWord> words, size_t from, size_t to);

}  // namespace mt::project
