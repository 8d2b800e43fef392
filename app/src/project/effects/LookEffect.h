#pragma once
// The Look effect (type Look): one grading effect whose many parameters are set
// together from a named preset of the look catalog. A clip holds at most one
// Look in normal use; applying a preset replaces the clip's Look rather than
// stacking a second one. Plain functions on values; never fail; any thread may
// call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/look/LookPresetCatalog.h"
#include "project/effects/Effect.h"

namespace mt::project {

// A Look with the id at the type's defaults (constants, no keys), then each of the
// preset's values, in the preset's order, written as a constant to the parameter of
// that name and clamped into its range. Names that match no parameter are ignored,
// and so is a value that is not a number (the parameter keeps its default).
Effect MakeLookPresetEffect(const zk::look::LookPreset& preset, std::uint64_t id);
// The same for the preset named exactly `name`; empty when no preset has it.
std::optional<Effect> MakeLookPresetEffect(std::wstring_view name, std::uint64_t id);

// Puts `look` into `stack` as the stack's only Look. When the stack holds a Look,
// `look` takes the mask binding (mask id and inversion) of the first one, and
// its id unless that id is 0;
// every Look leaves the stack; `look` becomes type Look, enabled, and goes in at
// the end of its program unit (after the other picture effects, before Border,
// Follow, Aperture and the audio effects). Returns its position.
std::size_t ReplaceClipLook(std::vector<Effect>& stack, Effect look);

// The stable key of the preset at `index`, by which preferences and automation
// refer to it: the name in UTF-8 with blanks as underscores and A..Z in lower
// case ("Teal and Orange" is teal_and_orange). Empty outside the catalog.
std::string LookPresetKey(int index);
// The index of the preset whose key is exactly `key` (case-sensitive), or -1.
int LookPresetIndexFromKey(std::string_view key);

// The first preset `effect` still is: a Look with the full parameter list in
// table order, no keyframes anywhere, and every constant exactly the preset's
// value (clamped into range) or, for a parameter the preset leaves alone, its
// default. -1 otherwise. The enabled state and the mask binding do not count.
int MatchLookPreset(const Effect& effect);

}  // namespace mt::project
