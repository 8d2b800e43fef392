#pragma once
// Pasting the internal clipboard into a sequence at a time, over what is there or by
// opening room. The copied track layout is kept: the lowest copied track of each kind
// lands on the sequence's active track of that kind and the others on the tracks after
// it at the same distances, created when missing. Contents carried from another project
// bring their media items and graphic definitions along. A refused paste says why
// (LastRefusal): a missing or unusable destination track names its kind.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/commands/timeline/Clipboard.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// Shared between the caller and the command; filled when the paste is applied.
struct PasteClipsResult {
  std::vector<uint64_t> clipIds;  // the pasted clips' new ids, in entry order
  bool replacedExisting = false;  // an overwrite paste covered existing material
  uint64_t addedMediaCount = 0;   // media items a carried paste added to the project
};

// A paste needs at most this many tracks of one kind below its destination; contents
// asking for more are refused instead of creating tracks without end.
inline constexpr int32_t kMaxPasteTrackSpan = 1000;

// "Paste Insert" in insert mode, "Paste" otherwise: a SequenceEdit, or for carried
// contents a ProjectEdit that first adds the media items (reusing one with the same
// path or bundled sound) and graphic definitions and rewrites the clips' references.
// Null when the contents have no entries (saying why in `why` when given). `result` may
// be null.
ProjectCommandPtr PasteClips(uint64_t sequenceId, ClipboardContents contents, int64_t at, EditMode mode,
                             std::shared_ptr<PasteClipsResult> result, Refusal* why = nullptr);

namespace detail {
// The paste itself on the live sequence; false on any refusal (the enclosing edit
// restores the document), with the reason in `why` when given.
bool PasteIntoSequence(Project& project, Sequence& sequence, const ClipboardContents& contents, int64_t at,
                       EditMode mode, PasteClipsResult* result, Refusal* why = nullptr);
}  // namespace detail

}  // namespace mt::project::commands
