#pragma once
// An effect preset: a named set of parameter values for one effect type, from which a
// ready-made effect is stamped. Presets are plain values; the catalogs that ship or
// store them hand them out by reference. Never fail; any thread may call.

#include <cstdint>
#include <optional>
#include <string>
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
  std::string id;            // stable key, unique among presets (UTF-8)
  std::wstring name;         // display name
  std::wstring description;  // one or two sentences for people
  EffectType type = EffectType::Transform;
  std::vector<EffectPresetValue> values;  // authored order; a later value of one name wins
  std::optional<Gradient> gradient;       // for the type's gradient parameter, when set

  friend bool operator==(const EffectPreset&, const EffectPreset&) = default;
};

// MakeEffect(preset.type, id) with each preset value written as a constant, clamped
// into the range of the parameter of that name (Effect::Find), and the preset's
// gradient given to the effect's first gradient parameter. Names that match no
// parameter are ignored, and so is a value that is not a number (the parameter keeps
// its default).
Effect MakeEffectPresetEffect(const EffectPreset& preset, std::uint64_t id);

}  // namespace mt::project
