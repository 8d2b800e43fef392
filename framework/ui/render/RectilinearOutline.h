#pragma once
// Outlines made of axis-parallel sides: the boundary loops of a union of
// rectangles, the test whether a four-point outline is a rectangle, and the
// inward offset of a rectilinear outline. The timeline outlines several
// selected clips as one marquee with them.
//
// A loop is a list of points closed from the last back to the first, with no
// repeated or collinear points; loops made here keep the filled area on the
// right of travel with y down: outer boundaries run clockwise on screen,
// holes counter-clockwise. Coordinates within 0.25 of each other merge into
// one grid line, so gaps that small between rectangles vanish.
//
// Threads: pure functions; any thread.

#include <cstddef>
#include <vector>

#include "framework/core/Geometry.h"

namespace zk::ui {

// Loops in the order found (leftmost, then topmost start first); empty when
// no rectangle has a positive width and height.
std::vector<std::vector<zk::Point>> RectilinearUnionOutlineLoops(const zk::Rect* rects, std::size_t count);
// The first loop, or an empty list.
std::vector<zk::Point> RectilinearUnionOutline(const zk::Rect* rects, std::size_t count);
// True when exactly four points have x values in two pairs within 0.05 and y
// values likewise, spanning at least 0.5 each way; `rect` then receives it.
// The order of the points is not examined.
bool ClosedOutlineIsRect(const zk::Point* points, std::size_t count, zk::Rect& rect);
// Moves every side inward by `distance` (limited to the shortest side / 2.2;
// the points come back unchanged when that leaves less than 0.25). Empty for
// fewer than 3 points; a copy for a distance of 0 or less.
std::vector<zk::Point> InsetRectilinearOutline(const zk::Point* points, std::size_t count, float distance);

}  // namespace zk::ui
