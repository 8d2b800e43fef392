#include "project/file/DocumentId.h"

#include "project/Project.h"

namespace mt::project {

bool ReadDocumentId(const zk::platform::Json& value, const char* label, uint64_t* id, std::string* error) {
    const std::string name = label ? label : "";
    if (value.AsInt(0) < 0) {
        if (error) *error = "A " + name + " has a negative id, which is not an id.";
        return false;
    }
    const uint64_t read = value.AsUint(0);
    if (read > kMaxProjectId) {
        if (error) *error = "A " + name + " has an id outside the range a project can hold.";
        return false;
    }
    if (id) *id = read;
    return true;
}

}  // namespace mt::project
