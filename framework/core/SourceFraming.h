#pragma once
// The framing of a source picture inside a target: a normalized box, a fit mode
// and a crop per edge. Used when captured sources are arranged in a recording
// and whenever a cropped picture is fitted into a rectangle. Pure functions,
// safe on any thread.
//
//   target (0,0)-(1,1)             source (crop cut away at each edge)
//   +--------------------+         +-----------------+
//   |   (x,y)            |         |  cropTop        |
//   |     +--------+     |         |   +---------+   |
//   |     |  box   |     |   <--   |cL | kept    |cR |
//   |     +--------+     |         |   +---------+   |
//   |        width×height|         |  cropBottom     |
//   +--------------------+         +-----------------+

#include <string_view>

#include "framework/core/Color.h"

namespace zk {

// How the kept part of the source fills its box. Keys "fit", "fill", "stretch".
enum class FramingFit : int {
  Fit = 0,      // uniformly scaled to lie inside; the whole source visible
  Fill = 1,     // uniformly scaled to cover; the overflow is cut
  Stretch = 2,  // scaled per axis to the box
};

// Field names are also the keys in the capture session document.
struct SourceFraming {
  float x = 0.0f;      // box origin, fraction of the target width
  float y = 0.0f;      // box origin, fraction of the target height
  float width = 1.0f;  // box size, fraction of the target
  float height = 1.0f;
  FramingFit fit = FramingFit::Fit;
  float cropLeft = 0.0f;  // fraction of the source cut away at each edge
  float cropTop = 0.0f;
  float cropRight = 0.0f;
  float cropBottom = 0.0f;

  // The whole target with nothing cropped (within 0.0001).
  bool IsFullFrame() const noexcept;
  // Some edge is cropped by more than 0.0001.
  bool HasCrop() const noexcept;

  friend bool operator==(const SourceFraming&, const SourceFraming&) = default;
};

// "fill" for Fill, "stretch" for Stretch, "fit" for anything else.
std::string_view FramingFitKey(FramingFit fit) noexcept;

// Exactly "fit", "fill" or "stretch" (case-sensitive) -> true and *fit set;
// false (and *fit untouched) for any other text or a null `fit`.
bool ParseFramingFitKey(std::string_view key, FramingFit* fit) noexcept;

// Makes the framing valid, whatever a file held: width and height 0.05..1, the
// box inside the target, each crop edge 0..0.9 and opposite edges together at
// most 0.9 (scaled down together). Values that are not finite get defaults
// (size 1, origin 0, crop 0); an unknown fit becomes Fit.
void NormalizeSourceFraming(SourceFraming& framing) noexcept;

// The framing's box in the coordinates of `target`.
Rect SourceFramingBox(const SourceFraming& framing, const Rect& target) noexcept;

// The kept part of a width × height pixel source, in source pixels; at least
// one pixel each way. Negative sizes count as 0.
Rect SourceFramingSourceRect(const SourceFraming& framing, int sourceWidth, int sourceHeight) noexcept;

struct FramingScale {
  double x = 1.0;
  double y = 1.0;

  friend bool operator==(const FramingScale&, const FramingScale&) = default;
};

// The horizontal and vertical scale that puts a source of the given size into
// the target by `fit`; (1, 1) when any size is 0 or less.
FramingScale EvaluateFramingScale(FramingFit fit, double targetWidth, double targetHeight, double sourceWidth,
                                  double sourceHeight) noexcept;

// Where the kept part of the source lands in `target`: scaled by the framing's
// fit and centred. With Fill the result extends beyond the target.
Rect SourceFramingImageRect(const SourceFraming& framing, const Rect& target, int sourceWidth,
                            int sourceHeight) noexcept;

}  // namespace zk
