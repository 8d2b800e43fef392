#pragma once
// Trimming outlines by arc length: keep the stretch from `start` to `end` percent of the
// length, shifted by `offset` degrees (360 = the whole length), on each outline by itself
// or along all outlines of one call one after the other. Lengths are measured with 96
// chords per Bezier segment; trim fractions are taken to four decimals. Pure.

#include <vector>

#include "project/graphics/OutlineGeometry.h"

namespace mt::project {

using Outline = std::vector<OutlineContour>;

// The summed arc length of every segment of every contour.
double OutlineLength(const Outline& outline);

// Trims every non-null outline in place. Simultaneous mode trims each by itself;
// sequential mode (with more than one entry, null ones included) treats the outlines as
// one path in the order given. Outlines of zero length are emptied by any trim that
// changes anything; contours left with fewer than two vertices are dropped.
void TrimOutlines(const std::vector<Outline*>& targets, double start, double end, double offset, GraphicTrimMode mode);

}  // namespace mt::project
