#pragma once
// The colour description as JSON members: five members named by a prefix
// ("color", "colorOverride") and the suffixes "Matrix", "Range", "Transfer",
// "Primaries" and "BitDepth". Shared by media items in the project file and
// by render settings.
//
// Reading never fails: a token that is present but not accepted leaves that
// field as it was; an absent one reads as "auto" (0); the bit depth falls
// back to the current one, 0 becomes 1 and anything above 16 becomes 16.

#include "framework/platform/Json.h"
#include "project/exporting/ColorInfo.h"
#include "project/exporting/ColorTokens.h"

#include <cstdint>
#include <string>

namespace mt::project {

// The bit depth written: 8 when it is 0.
uint64_t StoredColorBitDepth(const ColorInfo& info);

// Sets the five members on `object` (made an object when it is not one).
void WriteColorInfo(zk::platform::Json& object, const std::string& prefix, const ColorInfo& info);
// Updates `info` from the five members of `object`.
void ReadColorInfo(const zk::platform::Json& object, const std::string& prefix, ColorInfo& info);

}  // namespace mt::project
