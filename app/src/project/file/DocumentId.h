#pragma once
// The one rule by which every reader of the project file takes an object id.
//
// Internal to the project file code. Ids are unsigned 64-bit; a project holds at most
// kMaxProjectId (2^48). 0 is a valid result here (a missing key reads as 0): a reader
// that needs a nonzero id tests for 0 itself, with its own message. The caller raises
// the project's id counter (Project::NoteId); this function never does.

#include <cstdint>
#include <string>

#include "platform/Json.h"

namespace mt::project {

// Reads `value` as an id. `label` names the object in the messages, which always start
// "A " + label (also where English would want "An"):
//   a negative value:  "A <label> has a negative id, which is not an id."
//   above 2^48:        "A <label> has an id outside the range a project can hold."
// Booleans read as 0 or 1, doubles are rounded half away from zero, strings and other
// kinds read as 0. On failure *id is untouched; `id` and `error` may be null.
bool ReadDocumentId(const zk::platform::Json& value, const char* label, uint64_t* id, std::string* error);

}  // namespace mt::project
