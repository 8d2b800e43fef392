#pragma once
// Merging everything of a second, already loaded project into the open one: graphic
// definitions, caption styles, media items and sequences with their tracks, clips,
// transitions and markers. Every imported object gets a fresh id from the target's
// counter and every reference between imported objects is rewritten; media whose path
// the target already has is reused; imported media and sequences land in one new bin
// under the root bin (the source's own bins are not reproduced).
//
// The target is changed step by step and a failure does not undo the partial work, so
// callers run the import on a copy of the open project and, when it succeeds, put the
// copy in place with one undoable command (ImportProjectContentEdit).

#include <string>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project {

// `binName` names the new bin; when empty, the source's name, else "Import". False with
// a message in `error` (when given): "The imported project has no media or sequences."
// (target unchanged) or "Importing the project produced an invalid document." (target
// changed; discard it). Clips whose media, sequence or graphic definition is missing
// from the source are dropped; other dangling references become 0.
bool ImportProjectContent(Project& target, const Project& source, std::wstring binName, std::string* error);

namespace commands {

// The undoable import: imports into a copy of the project and, on success, one prepared
// edit puts that copy in place (PreparedProjectEdit: it refuses when the live project
// is no longer `open` by then). Null with a message in `error` when the import fails
// (nothing changed). Label "Import Project".
ProjectCommandPtr ImportProjectContentEdit(const Project& open, const Project& source, std::wstring binName,
                                           std::string* error);

}  // namespace commands
}  // namespace mt::project
