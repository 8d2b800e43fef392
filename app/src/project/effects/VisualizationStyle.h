#pragma once
// The styles of the music visualization effect: their names, slugs and
// descriptions, the effect's default colour gradient, and the parameter tunings
// some styles come with.
//
// A music visualization holds its style as the option index of its "Style" parameter,
// equal to the style's value (0 to 70). Some styles come with a tuning of the effect's
// other parameters that placement and the style pickers apply right after setting the
// style. Pure functions over constant tables; any thread.

#include <cstdint>
#include <string_view>

#include "project/effects/Effect.h"

namespace mt::project {

// Values 0 to 70; only the values are fixed here.
enum class VisualizationStyle : int32_t {
  Bars = 0,
  Curve = 1,
  Ring = 3,
  Terrain = 5,
  Dots = 6,
  Edge = 32,
  PastelTerraces = 53,
  LunarInk = 70,
};
inline constexpr int32_t kLastVisualizationStyle = 70;

// The texts of a style, from tables that live for the whole run. A value outside
// 0..70 reads as style 0 (Bars). The slug is the display name in lower case with
// spaces turned into underscores; automation publishes and reads it.
const wchar_t* VisualizationStyleName(VisualizationStyle style);
const char* VisualizationStyleSlug(VisualizationStyle style);
const char* VisualizationStyleDescription(VisualizationStyle style);

// The style whose slug is exactly `slug` (same bytes: no case folding, no
// trimming; display names are not slugs). False, with *out untouched, for any
// other text or a null `out`.
bool ReadVisualizationStyleSlug(std::string_view slug, VisualizationStyle* out);

// The gradient a music visualization's "Color" starts with: blue through violet
// and cyan to pale cyan (stops 1-4 at 0, 45, 80, 100), opaque throughout
// (opacity stops 5 and 6), otherwise the record's defaults.
Gradient DefaultVisualizationGradient();

// Tunes a music visualization for `style`: styles 53 to 70 take the colour gradient of
// their backdrop twin (the backdrop named like the style) with an extra second colour stop (id 6
// at 35), "Speed" 65 and "Glow" 0; style 32 (Edge) takes its fixed response values and
// the Edge gradient. Values become curve constants (keys removed), not clamped; missing
// parameters are skipped. True when the style has a tuning and the effect is a music
// visualization; otherwise false with the effect unchanged.
bool ApplyVisualizationStyleTuning(Effect& effect, VisualizationStyle style);

// The default visualization gradient recoloured for the Edge style (stops 1-4 coloured,
// the second opacity stop lowered to 35).
Gradient EdgeVisualizationGradient();

}  // namespace mt::project
