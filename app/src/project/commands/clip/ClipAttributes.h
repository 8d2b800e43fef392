#pragma once
// Undoable edits of a clip's simple attributes over a selection: enabled, beats shown,
// label colour, name, and freeze frame. UI thread only. Clips on locked tracks, clips the
// sequence does not hold and clips of a kind an edit excludes are passed over; an edit
// that changes no clip has nothing to do. Each factory answers null for an empty list.

#include <cstdint>
#include <string>
#include <vector>

#include "project/Clip.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// Which frame a freeze holds, with the meaning of the tick that goes with it. Any other
// value acts as AtSequenceTime.
enum class FreezeHold : int32_t {
  AtSequenceTime = 0,  // the frame shown at a sequence time (the tick)
  FirstFrame = 1,      // the clip's first frame (tick unused)
  LastFrame = 2,       // the clip's last frame (tick unused)
  SourceTick = 3,      // a source tick (the tick; 0 when negative)
};

// Video, title, nested and graphic clips can be frozen.
bool ClipCanFreeze(const Clip& clip) noexcept;
// The source tick a freeze with `hold` would show, ignoring any present freeze.
int64_t FreezeSourceTickFor(const Clip& clip, FreezeHold hold, int64_t tick) noexcept;

// "Enable Clip" / "Disable Clip", every kind. Fails when every track found for the clips
// is locked.
ProjectCommandPtr SetClipEnabled(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool enabled);
// "Show Beats" / "Hide Beats", audio clips only; does not affect derived output.
ProjectCommandPtr SetClipShowBeats(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool show);
// "Set Label Color", every kind.
ProjectCommandPtr SetClipLabel(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t labelColor);
// "Rename Clip", every kind; the name is stored as given, empty included.
ProjectCommandPtr SetClipName(uint64_t sequenceId, std::vector<uint64_t> clipIds, std::wstring name);
// "Freeze Frame", clips that can freeze.
ProjectCommandPtr SetClipFreeze(uint64_t sequenceId, std::vector<uint64_t> clipIds, FreezeHold hold, int64_t tick);
// "Remove Freeze Frame", every kind; the held tick stays stored.
ProjectCommandPtr ClearClipFreeze(uint64_t sequenceId, std::vector<uint64_t> clipIds);

}  // namespace mt::project::commands
