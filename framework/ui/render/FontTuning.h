#pragma once
// Tuning of the shipped faces and the vertical zone maps that keep small text crisp: a
// measurement of a face's vertical zones (baseline, x-height, cap height and their
// overshoots) and a piecewise-linear map that moves those zones onto whole pixels. The
// title rasterizer uses them; pixel fonts are never snapped.
//
// Threads: pure functions of their arguments; any thread.

#include <cstdint>
#include <string_view>

#include "framework/ui/render/FontFamilies.h"

namespace zk::ui::render {

struct FontTuning {
  std::wstring_view postScriptName;
  std::wstring_view familyName;
  std::uint16_t weight = 0;
  bool allowVerticalSnap = false;
};

// By PostScript name (ignoring case) when that record's weight is exactly `weight`;
// else the record of the family (ignoring case) nearest in weight, the earlier on a
// tie; null when the family has none.
const FontTuning* FindFontTuning(std::wstring_view postScriptName, std::wstring_view familyName, std::uint16_t weight);

// In font units, y up from the baseline.
struct VerticalZones {
  float unitsPerEm = 1000.0f;
  float baselineOvershoot = 0.0f;  // 0 or below
  float xHeight = 0.0f;
  float xOvershoot = 0.0f;
  float capHeight = 0.0f;
  float capOvershoot = 0.0f;
  float descender = 0.0f;  // 0 or below
  float ascender = 0.0f;
  bool snap = false;  // usable for snapping
};

// Up to eight control points in pixels above the baseline, `from` strictly increasing.
struct VerticalMap {
  std::int32_t count = 0;
  float from[8] = {};
  float to[8] = {};
  // Ignored when full or when `from` is not above the last point's by more than 0.001;
  // `to` is raised to at least the last point's.
  void Add(float from, float to);
  // Shifts outside the points, interpolates linearly between them.
  float Apply(float y) const;
};

// The zones of a resolved font (null face: the defaults, snap off).
VerticalZones MeasureVerticalZones(const ResolvedFont& font);
// Empty unless 0 < pixelSize ≤ 48 and the zones snap.
VerticalMap BuildVerticalMap(const VerticalZones& zones, float pixelSize);

}  // namespace zk::ui::render
