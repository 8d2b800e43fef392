#pragma once
// The nine built-in music visualization presets: a four-colour palette for
// "Color" and a set of motion values, applied by key. The dialog, the automation
// catalog and the tool that adds visualizations use them; keys are published
// to automation and compared exactly.
//
// The list is built once on first use and never changes; any thread may read
// it. Applying a preset changes only the effect given, which the caller must
// hold exclusively.

#include <string_view>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

// One value a preset sets, in the parameter's own units.
struct VisualizationPresetValue {
  const wchar_t* parameter;
  double value;
};

struct VisualizationPreset {
  const char* key;                               // snake_case, unique
  const wchar_t* name;                           // display name
  double colors[4][3];                           // red, green, blue 0..1 of "Color"'s colour stops 1 to 4
  std::vector<VisualizationPresetValue> values;  // set in order, unclamped
};

const std::vector<VisualizationPreset>& VisualizationPresets();

// Applies the preset whose key has exactly the bytes of `key`:
//   1. every parameter but "Style" returns to the visualization list's own
//      (a missing one is appended), so nothing of an earlier look lingers;
//   2. the style's tuning is applied (ApplyVisualizationStyleTuning);
//   3. colour stops 1 to 4 of "Color" take the preset's palette (ids,
//      positions, midpoints and opacity stops stay);
//   4. the preset's values are set as constants, unclamped;
//   5. "prism", which sets no values, gives the styles from 53 on their own
//      palette back by tuning again.
// False, with the effect unchanged, when the effect is not a music
// visualization or no preset has that key.
bool ApplyVisualizationPreset(Effect& effect, std::string_view key);

}  // namespace mt::project
