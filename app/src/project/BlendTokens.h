#pragma once
// How layers are mixed, in the forms people, files and tools use: the colour
// space a sequence blends in (token "linear" or "gamma", labels "Linear
// light" and "Gamma-compatible") and the fourteen blend modes, whose display
// name is also the token stored in project files (a clip's blend mode, a
// graphic node's blend) and used by the automation tools.
//
// Lookups are exact and case-sensitive. A blend space other than Gamma reads
// as Linear; a blend mode outside 0..13 is named "Normal", and any name not in
// the table (the empty one included) reads as Normal, so an unknown name in a
// file is not an error. Pure; any thread; static text.

#include <string>
#include <string_view>
#include <vector>

#include "project/Clip.h"
#include "project/Sequence.h"

namespace mt::project {

const wchar_t* BlendSpaceLabel(BlendSpace value);
const char* BlendSpaceToken(BlendSpace value);
// False for a null or unknown text, leaving `out` untouched.
bool ParseBlendSpace(const char* text, BlendSpace& out);

// The fourteen names in value order ("Normal" .. "Subtract").
const std::vector<std::wstring>& BlendNames();
const wchar_t* BlendModeName(BlendMode mode) noexcept;
BlendMode BlendModeFromName(std::wstring_view name) noexcept;

}  // namespace mt::project
