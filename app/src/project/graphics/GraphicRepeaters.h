#pragma once
// Expansion of group repeaters in a resolved node list: the contents of a group with an
// enabled repeater are replaced by one copy group per copy, each holding copies of the
// contents under ids suffixed "#k" (k the copy index, 0 where the contents were authored),
// moved, scaled and turned k steps further (plus the repeater's offset) and faded along
// the opacity ramp. Works on the caller's per-frame copy; the definition never changes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/graphics/GraphicNode.h"

namespace mt::project {

inline constexpr int kGraphicMaxRepeaterCopies = 1000;
inline constexpr size_t kGraphicMaxResolvedNodes = 50000;

// The id of copy k of a node: "title" -> "title#2".
std::string CopyId(std::string_view id, int k);

// Expands every enabled repeater of a group at `t` (ticks), nested ones in every copy.
// False with a message when an expansion would pass kGraphicMaxResolvedNodes; the list is
// then left with that group's contents removed and the caller abandons the frame.
bool ExpandGraphicRepeaters(std::vector<GraphicNode>& nodes, int64_t t, std::string* error = nullptr);

}  // namespace mt::project
