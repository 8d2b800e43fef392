#pragma once
// Whether the clips that play in an export range read media that is offline,
// or refer to a media item or nested sequence the project no longer holds.
// Reads only the project model (no file system). At most two blocking
// findings, offline first, each naming up to four culprits and counting all.
//
// This is the check's first form: nested sequences are checked for existence
// but not walked into, and graphic media parameters are not read yet.
//
// Pure function of its arguments; any thread holding the project value.

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/exporting/PreflightFinding.h"

#include <cstdint>
#include <vector>

namespace mt::project {

// Nothing for an empty range (start not below end).
std::vector<PreflightFinding> CheckExportMedia(const Project& project, const Sequence& sequence, int64_t rangeStart,
                                               int64_t rangeEnd);

}  // namespace mt::project
