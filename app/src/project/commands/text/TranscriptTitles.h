#pragma once
// Title clips from a transcript clip's caption cues: one title per cue, on a video track,
// at the cue's time with its edges raised to frame starts (at least one frame long), the
// cue's caption lines as text. The look is the caller's title style, except for a cue
// whose style override names a caption preset, which takes that preset's look on the
// Broadcast base. When the transcript fed the sequence's live captions, they are switched
// off so the captions do not show twice.
//
//   transcript  | cue 1 | cue 2 |   cue 3   |
//   track       |  T1   |  T2   |    T3     |     (titles, one per cue)
//
// On an existing track only title clips may lie under the cues; they are overwritten
// (trimmed or split). A track id no track has makes a new video track. UI thread only.

#include <cstdint>
#include <optional>
#include <utility>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/TitleText.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// "Make Titles": every cue of the transcript clip as an enabled title.
ProjectCommandPtr MakeTitlesFromTranscript(uint64_t sequenceId, uint64_t transcriptClipId, uint64_t trackId,
                                           TitleText titleStyle);

// The same inside a running edit. True when titles were made; false (possibly after
// partial work the enclosing edit must undo) when the clip is not a transcript clip, the
// track is not an unlocked video track, no cue gives a title, a non-title clip lies under
// a cue, or a title cannot be placed.
bool MakeTitlesInto(Project& project, Sequence& sequence, uint64_t transcriptClipId, uint64_t trackId,
                    const TitleText& titleStyle);
// Only the parts of cues inside [rangeStart, rangeEnd), enabled or not by `enabled`
// (disabled titles leave the live captions on).
bool MakeTitlesInto(Project& project, Sequence& sequence, uint64_t transcriptClipId, uint64_t trackId,
                    const TitleText& titleStyle, int64_t rangeStart, int64_t rangeEnd, bool enabled);

// The worker behind both; `range` is (start, end) in timeline ticks.
bool MakeTitlesInRange(Project& project, Sequence& sequence, uint64_t transcriptClipId, uint64_t trackId,
                       const TitleText& titleStyle, std::optional<std::pair<int64_t, int64_t>> range, bool enabled);

}  // namespace mt::project::commands
