#pragma once
// The display name of one stream of a media item, as the browser, the properties panel
// and clip placement show it. Not translated here.

#include <cstdint>
#include <string>

namespace mt::project {

// "Audio" when `audio`, else "Vuzer"; followed by a space and index + 1 when `count` is
// 2 or more ("Audio 2" for index 1 of two sound streams).
std::wstring MediaStreamLabel(bool audio, int32_t index, int32_t count);

}  // namespace mt::project
