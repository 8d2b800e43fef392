#pragma once
// Trimming and rate stretching: moving the head or tail of clips to a new timeline
// position. A trim takes or gives back source media, either in place (the clips next to
// it limit the trim) or as a ripple trim (later material on the clip's track and on the
// unlocked sync-locked tracks follows the change). A rate stretch keeps the source range
// and changes the clip's speed so that the range fills the new length.
//
// Positions are absolute timeline ticks, snapped to the nearest frame of the sequence
// before anything is measured. Factories return a sequence edit, or null when they
// refuse their arguments (saying why in `why` when given); everything that depends on
// the document is decided when the command is applied, which fails as a whole (the
// sequence edit puts the sequence back) with a refusal naming the clip or track.
// Every tick sum and product is checked: a trim whose result would leave the range a
// project can hold fails instead of wrapping. UI thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/ClipEdge.h"
#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// One edge to move: `position` is the new timeline time of that edge (not a delta).
struct ClipTrim {
  uint64_t clipId = 0;
  ClipEdge edge = ClipEdge::Head;
  int64_t position = 0;
};

// "Ripple Trim" when `ripple`, else "Trim". Never refuses.
ProjectCommandPtr TrimClip(uint64_t sequenceId, uint64_t clipId, ClipEdge edge, int64_t position, bool ripple);
// Refuses an empty list. A clip named twice fails the edit.
ProjectCommandPtr TrimClips(uint64_t sequenceId, std::vector<ClipTrim> trims, bool ripple, Refusal* why = nullptr);
// "Time Stretch". Refuses an empty list.
ProjectCommandPtr RateStretchClip(uint64_t sequenceId, uint64_t clipId, ClipEdge edge, int64_t position);
ProjectCommandPtr RateStretchClips(uint64_t sequenceId, std::vector<ClipTrim> trims, Refusal* why = nullptr);

// The speed at which the clip's source range plays in `duration` ticks: rate = span /
// duration reduced by their greatest common divisor, direction and pitch kept. The
// clip's own speed when the duration or the span is 0 or less.
Speed SpeedForDuration(const Clip& clip, int64_t duration);

// The clip as it would be with `edge` moved to `target` (already on the frame grid):
// the source refitted at the frame rate keeping the opposite source edge, the end kept
// for a head trim. Nothing when the source cannot give it: a source in below 0, an empty
// range, a source out past the media's known duration (when the project knows one), or
// a time outside the range a project can hold.
std::optional<Clip> ClipAfterTrim(const Project& project, const Clip& clip, ClipEdge edge, int64_t target,
                                  zk::Rational frameRate);

// Why ClipAfterTrim gives nothing for the same arguments: the clip would last less than
// a frame (ClipTooShort), leave the range a project can hold (OutsideProjectRange), or
// need source the media does not have (SourceExhausted).
RefusalCode WhyTrimFails(const Clip& clip, ClipEdge edge, int64_t target, zk::Rational frameRate);

// The edit function of TrimClip and TrimClips on the live sequence; `why` (when given)
// says why it failed.
EditResult ApplyClipTrims(Project& project, Sequence& sequence, const std::vector<ClipTrim>& trims, bool ripple,
                          Refusal* why = nullptr);

}  // namespace mt::project::commands
