#pragma once
// Media dropped on the program monitor, edited into the sequence at the playhead without
// the timeline: the drop zone chooses a mode, the edit chooses its tracks (the targeted
// tracks, free tracks for an overlay, or the tracks of the clip being replaced).

#include <cstdint>
#include <vector>

#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

struct ProgramDropRequest {
  std::vector<uint64_t> mediaIds;  // the first one the project has is used
  int64_t sourceIn = kUnsetMark;   // ticks; kUnsetMark = from the start
  int64_t sourceOut = kUnsetMark;  // kUnsetMark = to the end
  bool videoOnly = false;
  bool audioOnly = false;
  int64_t time = 0;               // the drop time (the playhead)
  std::vector<uint64_t> clipIds;  // clips proposed for replacement (the selection)
};

// Labels: "Insert Before", "Insert", "Insert After", "Overlay", "Replace", and
// "Overwrite" for every other value.
enum class ProgramDropMode : int32_t {
  InsertBefore = 0,  // insert at the start of the clip under the drop time
  Insert = 1,        // insert at the drop time
  InsertAfter = 2,   // insert at the end of the clip under the drop time
  Overlay = 3,       // overwrite onto the first tracks free for the whole duration (made when none is)
  Replace = 4,       // overwrite the clip being replaced, keeping its start and duration
  Overwrite = 5,     // overwrite at the drop time
};

// A SequenceEdit of the drop; null when `mediaIds` is empty or both videoOnly and
// audioOnly are set (saying why in `why` when given). Picture and sound are placed with
// same-source linking; a refused placement says why.
ProjectCommandPtr ProgramMonitorDrop(uint64_t sequenceId, ProgramDropRequest request, ProgramDropMode mode,
                                     Refusal* why = nullptr);

}  // namespace mt::project::commands
