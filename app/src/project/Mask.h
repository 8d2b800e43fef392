#pragma once
// Masks of a clip: one or more contours (shapes) combined into a coverage that limits
// the clip's picture or one of its effects. Plain values held by the clip; copies are
// deep except the list of tracked frames, which is immutable and shared.
// Curve key times are clip-local ticks. Positions and sizes are fractions of the source
// picture unless noted.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "framework/core/SharedValue.h"

namespace mt::project {

enum class MaskShape : int32_t { Rectangle = 0, Ellipse = 1, Path = 2, Brush = 3, Object = 4 };
// How a contour's coverage b merges with the coverage a of the contours before it.
enum class MaskCombine : int32_t { Add = 0, Subtract = 1, Intersect = 2, Replace = 3, Exclude = 4 };
// The ramp shape of a feathered edge.
enum class MaskFalloff : int32_t { Smooth = 0, Linear = 1, EaseIn = 2, EaseOut = 3 };
// Where the feather ramp lies relative to the edge.
enum class MaskFeatherDirection : int32_t { BothSides = 0, Inside = 1, Outside = 2 };

// One tracked frame of a contour: the offset added to the contour centre at a source
// time, how sure the tracker was (0 or less: lost) and an optional replacement score
// image of the contour's score size.
struct MaskTrackFrame {
  int64_t time = 0;  // source ticks
  float x = 0.0f;
  float y = 0.0f;
  float confidence = 0.0f;
  std::vector<uint8_t> scores;

  friend bool operator==(const MaskTrackFrame&, const MaskTrackFrame&) = default;
};

// Tracked motion of a contour over the source range [start, end). The default value
// (all zero, no frame list) means the contour is not tracked. The identity halves name
// the analysis (and so the file) the frames were made on.
struct MaskTracking {
  int64_t start = 0;
  int64_t end = 0;
  zk::SharedValue<const std::vector<MaskTrackFrame>> frames;  // never modified once shared
  uint64_t fingerprint = 0;
  uint64_t identityHigh = 0;
  uint64_t identityLow = 0;

  // Equal frame lists are the same list, or both present with equal contents.
  friend bool operator==(const MaskTracking&, const MaskTracking&) = default;
};

// A vertex of a path or a point of a brush stroke, in the contour's local unit square
// (0.5 is the box centre); handles are offsets from the point in the same units.
struct MaskPoint {
  uint64_t id = 0;
  zk::Curve x;
  zk::Curve y;
  zk::Curve inX;
  zk::Curve inY;
  zk::Curve outX;
  zk::Curve outY;

  friend bool operator==(const MaskPoint&, const MaskPoint&) = default;
};

struct MaskContour {
  uint64_t id = 0;
  MaskShape shape = MaskShape::Rectangle;
  MaskCombine combine = MaskCombine::Add;
  bool enabled = true;
  zk::Curve x;  // box centre, picture fractions
  zk::Curve y;
  zk::Curve width;  // full box size, picture fractions
  zk::Curve height;
  zk::Curve rotation;   // degrees
  zk::Curve brushSize;  // px
  zk::Curve opacity;    // percent
  zk::Curve blur;       // px
  std::map<std::wstring, zk::Curve> optionCurves;
  std::vector<MaskPoint> points;
  int32_t scoreWidth = 0;
  int32_t scoreHeight = 0;
  std::vector<uint8_t> scores;
  int64_t analyzedSourceTime = 0;
  std::string model;
  MaskTracking tracking;

  MaskContour();

  friend bool operator==(const MaskContour&, const MaskContour&) = default;
};

struct Mask {
  uint64_t id = 0;  // unique among the mask, its contours and points
  std::wstring name;
  bool enabled = true;
  bool antialias = true;
  bool invert = false;
  MaskFalloff falloff = MaskFalloff::Smooth;
  MaskFeatherDirection direction = MaskFeatherDirection::BothSides;
  zk::Curve feather;    // px
  zk::Curve expand;     // px, negative shrinks
  zk::Curve opacity;    // percent
  zk::Curve threshold;  // 0..1
  std::map<std::wstring, zk::Curve> optionCurves;
  std::vector<MaskContour> contours;

  Mask();

  friend bool operator==(const Mask&, const Mask&) = default;
};

// Calls `visit` once for every animatable curve of the mask: its own curves and option
// curves, then each contour's curves, option curves and points' curves.
void VisitMaskCurves(Mask& mask, const std::function<void(zk::Curve&)>& visit);

}  // namespace mt::project
