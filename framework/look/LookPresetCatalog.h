#pragma once
// The built-in named Looks: each a name, a category, a short description and
// the look parameters it sets (every other parameter keeps its default). Built
// once on first use, never changed afterwards; any thread may read it. The
// index of a preset is how the catalog operations and the gallery address it.

#include <string_view>
#include <vector>

#include "framework/look/LookDocument.h"

namespace zk::look {

struct LookPresetValue {
  const wchar_t* name;  // a row name of the look parameter table
  double value;         // inside that row's range
};

struct LookPreset {
  const wchar_t* name;                  // display name, unique in the catalog
  const wchar_t* category;              // one of the look categories
  const wchar_t* description;           // one or two sentences
  std::vector<LookPresetValue> values;  // authored order
};

// The 171 presets in catalog order; the same object on every call.
const std::vector<LookPreset>& LookPresetCatalog();
// Index of the preset with exactly that name (case-sensitive), or -1.
int FindLookPreset(std::wstring_view name);
// The distinct categories in order of first appearance.
std::vector<std::wstring_view> LookCategories();

// A version-1 document named like the preset holding its values in authored
// order; nothing is looked up or clamped.
LookDocument LookDocumentFromPreset(const LookPreset& preset);
// The payload the preset stands for: the defaults, then each value clamped
// into its row's range; the same as resolving LookDocumentFromPreset.
LookPayload ResolveLookPreset(const LookPreset& preset);

}  // namespace zk::look
