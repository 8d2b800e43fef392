#pragma once
// Shared by the composite caption edits: they run inner commands on a private copy of
// the project and take the copy's sequence only when every step succeeded.

#include <cstdint>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands::detail {

// How an inner command applied to the copy went.
enum class InnerOutcome { Applied, NothingToDo, Failed };

// Applies the command to the copy (null fails). A failure's refusal goes to `why` when
// given and the command told one.
InnerOutcome ApplyInner(Project& copy, const ProjectCommandPtr& command, Refusal* why = nullptr);

// Puts the copy's sequence `sequence.Id()` in place of `sequence` and raises the
// project's id counter to the copy's. Refuses with IdsExhausted, changing nothing, when
// the copy was refused an id or its counter passed kMaxProjectId: adopting it would let
// the project hand out or hold ids its file may not carry.
EditResult AdoptPrivateCopy(Project& project, Sequence& sequence, const Project& copy, Refusal& why);

}  // namespace mt::project::commands::detail
