#pragma once
// The words under which the user meets an effect type: display name, browser
// category, usage hint, and the order in which the effects browser and the
// automation catalog list the types, all read from the effect type table
// (EffectTypeTable.h). Every text is constant and lives for the whole run. The
// project file stores keys (Effect.h), never these names.

#include <string_view>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

// "Effect" for a value outside 0..176.
std::wstring_view EffectName(EffectType type);
// One of the seventeen category names; "Geometry" for anything unlisted.
std::wstring_view EffectCategory(EffectType type);
// The seventeen category names in their fixed order.
const std::vector<std::wstring_view>& EffectCategories();
// True for "Backdrop" and "Stylize" (case-sensitive).
bool IsCategoryCollapsedByDefault(std::wstring_view category);
// One or two sentences, or the empty text.
std::wstring_view EffectUsageHint(EffectType type);

// The 93 types offered by the effects browser, in browser order (no Particle
// System, no backdrops). Built once; the same object on every call.
const std::vector<EffectType>& EffectCatalog();

}  // namespace mt::project
