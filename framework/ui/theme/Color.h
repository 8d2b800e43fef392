#pragma once
// The shown side of colours: the names of the label swatches, translated into
// the UI language. The colour values themselves are in core/Color.h.

#include <string>

#include "framework/core/Color.h"

namespace zk::ui {

// The swatch's name in the UI language ("Red", "Teal", ...); the translated
// "None" for None and for any index outside 0..9. Any thread.
std::wstring SwatchName(Swatch swatch);
std::wstring SwatchName(int index);

}  // namespace zk::ui
