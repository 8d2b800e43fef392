#pragma once
// Undoable edits that put title clips on the timeline and change a title's text, layout,
// style and animation. Repeated edits of one title setting (typing, dragging a slider,
// stepping a choice) are TitleEdits: pushed close together on the command stack they
// merge into one undo step. The factories only capture their arguments; every check runs
// when the command applies, on the sequence the SequenceEdit snapshots. A title on a
// locked track is never changed. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/TitleLayout.h"
#include "project/TitleText.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

inline constexpr int64_t kDefaultTitleTicks = 1270080000000;  // 5 s

// Which part of a title a TitleEdit changes.
enum class TitleEditField : int32_t { Text = 0, Style = 1, Animation = 2 };

// The one animation setting an animation edit changes; read only to decide merging.
enum class TitleAnimationEditField : int32_t {
  Whole = 0,
  Enabled = 1,
  Preset = 2,
  Unit = 3,
  Order = 4,
  Ease = 5,
  Overlap = 6,
  Begin = 7,
  End = 8,
  Duration = 9,
  MarqueeDirection = 10,
  MarqueeCadence = 11,
  MarqueeAlignment = 12,
  MarqueeSpeed = 13,
  MarqueePauseSeconds = 14,
  MarqueeRotation = 15,
};

// A sequence edit of one title setting. It absorbs a newer TitleEdit of the same clip,
// field and animation field: undo then returns to the state before the first edit of the
// run and redo to the state after the last.
class TitleEdit : public SequenceEdit {
 public:
  TitleEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, TitleEditField field, EditFunction edit,
            int32_t animationField = 0);
  bool CoalesceWith(const ProjectCommand& newer) override;
  uint64_t PlaybackClipId() const override { return clipId_; }

 private:
  uint64_t clipId_ = 0;
  TitleEditField field_ = TitleEditField::Text;
  int32_t animationField_ = 0;
};

// A new title laid out by `preset` for the sequence's frame, `duration` long (5 s when 0
// or less), starting at `start` floored to its frame (negative starts at 0). Track 0 puts
// it on the overlay row above what is under it; `newTrack` makes a video track at
// `trackIndex` first. "Add Track and Title" with a new track, else "Add Title". The new
// clip's id goes to `newClipId` when given.
ProjectCommandPtr AddTitle(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, TitlePreset preset,
                           std::wstring text, std::shared_ptr<uint64_t> newClipId = {}, bool newTrack = false,
                           int32_t trackIndex = -1, EditMode mode = EditMode::Overwrite);
// "Add Title" with a whole title record.
ProjectCommandPtr AddTitle(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, TitleText title,
                           std::shared_ptr<uint64_t> newClipId = {});

// "Edit Title Text": the text and the clip's name ("Title" for empty text).
ProjectCommandPtr SetTitleText(uint64_t sequenceId, uint64_t clipId, std::wstring text);
// "Edit Title": a new layout, text and animation, and a duration floored to whole frames
// (the clip keeps its start). Null for ids of 0 or a duration not above 0.
ProjectCommandPtr UpdateTitle(uint64_t sequenceId, uint64_t clipId, int64_t duration, TitlePreset preset,
                              std::wstring text, TitleAnimation animation);
ProjectCommandPtr UpdateTitle(uint64_t sequenceId, uint64_t clipId, int64_t duration, TitleText title);
// "Edit Title Style": the look of `title`, keeping the clip's own text.
ProjectCommandPtr SetTitleStyle(uint64_t sequenceId, uint64_t clipId, TitleText title);
// "Edit Title Animation".
ProjectCommandPtr SetTitleAnimation(uint64_t sequenceId, uint64_t clipId, TitleAnimation animation,
                                    TitleAnimationEditField field);
// "Apply Caption Style to N Title(s)": re-lays each title clip with the sequence's caption
// style. Changed when any title changed; fails when none did and an id was missing or
// locked; nothing to do otherwise.
ProjectCommandPtr ApplyCaptionStyleToTitles(uint64_t sequenceId, std::vector<uint64_t> clipIds);

}  // namespace mt::project::commands
