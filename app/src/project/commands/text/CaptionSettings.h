#pragma once
// The undoable commands behind a sequence's captions: showing them with their transcript
// track and style, the reading rules that cut them into cues, applying a built-in style
// preset, editing the style a property at a time (a drag folds into one undo step),
// duplicating and renaming styles.
//
// Every factory answers a command (never null); edits fail or find nothing to do with the
// document left as it was. All affect derived output. UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "project/CaptionStyle.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/captions/TranscriptRules.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The property of a caption style one edit changes: the folding key of EditCaptionStyle.
enum class CaptionStyleField : int32_t {
  Font = 0,
  Size = 1,
  Fill = 2,
  Outline = 3,
  Reserved = 4,  // no editor sends it
  SpokenHighlight = 5,
  SpokenFill = 6,
  SpokenScale = 7,
  SaidFill = 8,
  ComingOpacity = 9,
  Window = 10,
  WordRun = 11,
  Capitalization = 12,
  Motion = 13,
  MotionUnit = 14,
  Tracking = 15,
  LineHeight = 16,
  OutlineWidth = 17,
  OutlineColor = 18,
  Shadow = 19,
  ShadowColor = 20,
  ShadowX = 21,
  ShadowY = 22,
  ShadowBlur = 23,
  ShadowOpacity = 24,
  Plate = 25,
  PlateColor = 26,
  PlateRadius = 27,
  Opacity = 28,
  Margin = 29,
  Width = 30,
  Height = 31,
  Alignment = 32,
  PlateFit = 33,
  Padding = 34,
  SideMargin = 35,
  MotionDuration = 36,
  Other = 37,  // any other edit
};

// "Show Captions" / "Hide Captions": stores the settings, the source track only when it is
// a transcript track of the sequence and the style only when the project has it (else 0).
ProjectCommandPtr SetSequenceCaptions(uint64_t sequenceId, SequenceCaptions captions);
// "Caption Style": the style the captions use (0 = the default); fails for a style the
// project does not have.
ProjectCommandPtr SetSequenceCaptionStyle(uint64_t sequenceId, uint64_t styleId);
// "Reading Rules": stores or (unset) clears them; fails for rules that cannot cut cues.
ProjectCommandPtr SetSequenceReadingRules(uint64_t sequenceId, std::optional<TranscriptRules> rules);

// "Caption Style: " + the preset's name. The sequence's captions (or a caption clip) use
// the project style named like the preset, the default style for Broadcast, or a new
// style made from the preset; applying the same preset again finds nothing to do.
ProjectCommandPtr UseCaptionStylePreset(uint64_t sequenceId, CaptionStylePreset preset);
ProjectCommandPtr UseCaptionStylePreset(uint64_t sequenceId, uint64_t clipId, CaptionStylePreset preset);

// Changes the style the sequence uses through `edit` (its id and name stay); a sequence on
// the default style first gets a project copy of it. Labelled `label` ("Caption Style"
// when empty). Edits of one field of one sequence pushed in quick succession fold.
ProjectCommandPtr EditCaptionStyle(uint64_t sequenceId, std::wstring label, CaptionStyleField field,
                                   std::function<void(CaptionStyle&)> edit);
ProjectCommandPtr EditCaptionStyle(uint64_t sequenceId, std::wstring label, std::function<void(CaptionStyle&)> edit);

// "Duplicate Caption Style": a copy of the style the sequence uses, named `name` or (when
// empty) the style's name + " Copy", numbered " 2", " 3", ... while taken; the sequence
// then uses the copy.
ProjectCommandPtr DuplicateCaptionStyle(uint64_t sequenceId, std::wstring name);
// "Rename Caption Style": fails for an empty name, a missing style or a name another
// style has.
ProjectCommandPtr RenameCaptionStyle(uint64_t styleId, std::wstring name);

}  // namespace mt::project::commands
