#pragma once
// An effect preset: a named set of parameter values for one effect type, from which a
// ready-made effect is stamped. Presets are plain values; the catalogs that ship or
// store them hand them out by reference. Never fail; any thread may call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"
#include "project/effects/Gradient.h"

namespace mt::project {

// One value of a preset: the parameter's display name and the number it takes.
struct EffectPresetValue {
  std::wstring name;
  double value = 0.0;

  friend bool operator==(const EffectPresetValue&, const EffectPresetValue&) = default;
};

struct EffectPreset {
  std::string key;             // stable snake_case key, unique among presets (UTF-8)
  std::uint32_t revision = 1;  // published with the preset; bumped when its recipe changes
  std::wstring name;           // display name
  std::wstring description;    // one or two sentences for people
  EffectType type = EffectType::Transform;
  std::vector<EffectPresetValue> values;  // authored order; a later value of one name wins
  std::wstring strength;                  // the parameter that scales the preset's strength
  std::optional<Gradient> gradient;       // for the type's "Gradient" parameter, when set

  friend bool operator==(const EffectPreset&, const EffectPreset&) = default;
};

// MakeEffect(preset.type, id) with each preset value written as a constant (keys
// removed), clamped into the range of the parameter of that name (Effect::Find): above
// the maximum gives the maximum, below the minimum the minimum, which wins for an
// inverted range. The preset's gradient goes to the effect's gradient parameter named
// "Gradient". Names that match no parameter or name a gradient parameter are ignored,
// and so is a value that is not a number (the parameter keeps its default).
Effect MakeEffectPresetEffect(const EffectPreset& preset, std::uint64_t id);

// The 50 built-in presets, built once on first use and never changed; any thread may
// read them. The position in the list is the index FindEffectPreset answers.
const std::vector<EffectPreset>& EffectPresetCatalog();

// The index of the preset whose key has exactly the bytes of `key` (no case folding,
// no trimming, no prefixes), or -1.
std::int32_t FindEffectPreset(std::string_view key);

}  // namespace mt::project
