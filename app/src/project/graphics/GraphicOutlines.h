#pragma once
// The outline pass of node resolution at one time, on the caller's per-frame node list:
// rounds corners and trims shapes (each by its own operators, and every visible shape
// inside a group by the group's), merges source outlines into compound paths, hides
// outline-only nodes, and turns every shape whose outline changed into a path node holding
// the outline as constant contours. Untouched rectangles and ellipses keep their kind.

#include <cstdint>
#include <string>
#include <vector>

#include "project/graphics/GraphicNode.h"

namespace mt::project {

// Always true: singular transforms only drop sources, unknown ids are ignored, non-finite
// operator values fall back. `error` is never written; it keeps the shape of the other
// passes of resolution. The list keeps its length and order.
bool ResolveGraphicOutlines(std::vector<GraphicNode>& nodes, int64_t t, std::string* error = nullptr);

}  // namespace mt::project
