#pragma once
// Undoable edits of one effect parameter whose value is not a curve: the transcript track
// a Captions effect reads, the font media it draws with, a text parameter of any effect
// and an effect's title animation. Each fails when the clip's track is missing or locked,
// the clip or the effect is gone, or the parameter is missing or of another kind, and is
// nothing to do when the value is already set. Ids are checked when the command applies.
// UI thread only.

#include <cstdint>
#include <string>

#include "project/TitleText.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The longest text SetEffectText stores, in characters (4096 UTF-8 bytes at most).
inline constexpr size_t kMaxEffectTextCharacters = 1024;

// "Set Captions Source Track": the "Source Track" of a Captions effect names transcript
// track `trackId` of this sequence (scope the sequence, name the track's), or nothing when
// `trackId` is 0. Fails for a track of another kind or sequence.
ProjectCommandPtr SetCaptionEffectSource(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, uint64_t trackId);
// "Set Caption Font": the "Font Media" reference of a Captions effect becomes `mediaId`
// (0 = none), which must be a media item with a font family.
ProjectCommandPtr SetCaptionEffectFontMedia(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, uint64_t mediaId);
// "Set " + `parameterName`: the text of a text parameter (found also by an older name).
// No command for a text over kMaxEffectTextCharacters; a "Font" cannot be emptied.
ProjectCommandPtr SetEffectText(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring parameterName,
                                std::wstring text);
// "Set Caption Animation": the effect's "Animation" parameter. A scrolling (marquee)
// animation is switched off and its preset cleared when the command is made: captions
// never scroll.
ProjectCommandPtr SetEffectAnimationValue(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                          TitleAnimation animation);

}  // namespace mt::project::commands
