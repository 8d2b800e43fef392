#pragma once
// A music visualization resolved at one time: the plain record that the
// audio-feature input builder, the visualization painter and its GPU data read,
// and two questions they ask of it.
//
// Conversions, with v the parameter's value at the time (its default when the
// effect lacks it): "percent of m" is min(v, m) / 100 for v > 0, else 0; "ms of
// m" is min(v, m) / 1000 seconds for v > 0, else 0; "choice of n, else f" takes
// k = v + 0.5 truncated toward zero when 0 <= k < n, else f; "toggle" is
// v >= 0.5. Every bound is tested on the double before anything becomes an
// integer, so NaN and huge values take the else branch.
//
// Pure functions; any thread, while nobody changes the effect. Resolving
// allocates nothing apart from curve evaluation.

#include <cstdint>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

struct VisualizationSettings {
  std::int32_t style = 0;          // VisualizationStyle value; choice of 71, else 0
  double intensity = 1.0;          // percent of 200
  double amplitude = 1.0;          // percent of 200
  double speed = 1.0;              // percent of 300
  double reaction = 1.0;           // percent of 200
  double beatFalloff = 1.0 / 7.0;  // seconds: min(v, 2000) / 1000 for v > 20, else 0.02
  double frequencyBlend = 0.0;     // percent of 100
  double beatCooldown = 0.0;       // seconds, ms of 2000
  double onsetAmount = 0.0;        // percent of 100
  double sensitivity = 1.0;        // percent of 400
  double attack = 0.02;            // seconds, ms of 500
  double release = 0.25;           // seconds, ms of 2000
  double timeSmoothing = 0.0;      // seconds, ms of 1000
  double smoothing = 0.25;         // percent of 100
  std::int32_t bands = 48;         // min(v, 128) + 0.5 truncated for v > 4, else 4
  double lowFrequency = 40.0;      // Hz: min(v, 2000) for v > 20, else 20
  // Hz: min(v, 20000) for v > 200, else 200; then at least 5 % above the low edge
  // (which may pass 20000 when the low edge is near its top).
  double highFrequency = 16000.0;
  std::int32_t mirror = 0;    // None, Horizontal, Vertical, Both; choice of 4, else 0
  std::int32_t channels = 0;  // Mono, Left and Right; choice of 2, else 0
  double fill = 0.7;          // min(v, 100) / 100 for v > 10, else 0.1
  bool roundCaps = true;
  bool peakHold = false;
  double peakFall = 0.8;      // seconds: min(v, 3000) / 1000 for v > 100, else 0.1
  double innerRadius = 0.35;  // percent of 90
  double window = 4.0;        // seconds: min(v, 30) for v > 0.5, else 0.5
  double playhead = 0.5;      // percent of 100
  std::int32_t depth = 32;    // min(v, 128) + 0.5 truncated for v > 4, else 4
  double perspective = 0.6;   // percent of 100
  double size = 0.4;          // min(v, 100) / 100 for v > 10, else 0.1
  bool rings = true;
  std::int32_t colorAlong = 0;    // Height, Frequency, Time; choice of 3, else 0
  double glow = 0.3;              // percent of 100
  std::int32_t beatResponse = 1;  // None, Pulse, Flash, Punch; choice of 4, else 1
  double beatAmount = 0.4;        // percent of 100
  double offset = 0.0;            // seconds: min(v, 2000) / 1000 for v > -2000, else -2
  std::int32_t shape = 0;         // Wave, Bars; choice of 2, else 0
  std::int32_t edge = 0;          // Bottom, Top, Left, Right; choice of 4, else 0
  std::int32_t align = 0;         // Start, Center, End; choice of 3, else 0
  double length = 0.55;           // min(v, 100) / 100 for v > 10, else 0.1
  double fade = 0.4;              // percent of 100
  double height = 0.1;            // min(v, 60) / 100 for v > 2, else 0.02
  double blur = 0.6;              // percent of 100
  double baseline = 0.08;         // percent of 50
  double ambient = 0.25;          // percent of 100
  double sway = 0.15;             // percent of 100
  bool symmetric = false;

  // Whether the style analyses the left and right channels apart: Bars, Curve
  // and Ring in Left and Right, Edge in Left and Right when symmetric.
  bool NeedsPerChannel() const;
  // Spectrum history rows the style keeps: `depth` for Terrain and Dots, else 0.
  std::int32_t HistoryRows() const;
};

// The music visualization's parameter list at its defaults (47 rows), built
// anew on every call.
std::vector<EffectParam> VisualizationParams();

// The settings of a music visualization effect at `time` (ticks); the defaults
// above for an effect of another type. "Color" is not resolved: the renderer
// samples that gradient itself.
VisualizationSettings ResolveVisualization(const Effect& effect, std::int64_t time);

}  // namespace mt::project
