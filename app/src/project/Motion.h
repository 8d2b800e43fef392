#pragma once
// The placement of a clip's picture in the sequence frame: position (with its spatial
// path keys), scale, rotation, anchor and the UV transform of the source texture.
// A plain value held by every clip; copies are deep. Key times are clip-local ticks
// (0 is the clip's timeline start). Positions and anchors are pixels of the sequence
// frame; scales are percent with 100 as the identity; rotations are degrees.

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Curve.h"
#include "framework/core/Time.h"

namespace mt::project {

// How the source picture is fitted into the frame before the motion applies.
enum class ScaleMode : int32_t { None = 0, Stretch = 1, AspectFit = 2, AspectFill = 3 };
// The resampling filter of the fit and scale.
enum class ScaleFilter : int32_t { Auto = 0, Smooth = 1, Sharp = 2 };
// The shape of the path from a spatial key to the next.
enum class SpatialInterpolation : int32_t { Linear = 0, Bezier = 1, AutoBezier = 2, ContinuousBezier = 3 };
// What the texture shows outside its 0..1 square.
enum class UvWrap : int32_t { Repeat = 0, Mirror = 1, Edge = 2, Transparent = 3 };

// "Repeat", "Mirror", "Edge", "Transparent"; "Repeat" for an unknown value.
const wchar_t* UvWrapDisplayName(UvWrap wrap) noexcept;

// A key of the position's path. `time` matches a key time of positionX or positionY;
// the tangents are finite offsets in the spatial coordinates.
struct SpatialPositionKey {
  int64_t time = 0;
  SpatialInterpolation interpolation = SpatialInterpolation::Linear;
  double outTangentX = 0.0;
  double outTangentY = 0.0;
  double inTangentX = 0.0;
  double inTangentY = 0.0;

  friend bool operator==(const SpatialPositionKey&, const SpatialPositionKey&) = default;
};

// Offsets and velocities in texture units (1 = the whole texture), tiles as repeat
// counts, rotation in degrees. Off by default; stored only when not at the defaults.
struct UvTransform {
  bool enabled = false;
  zk::Curve offsetU;
  zk::Curve offsetV;
  zk::Curve velocityU;
  zk::Curve velocityV;
  zk::Curve tileU = zk::ConstantCurve(1.0);
  zk::Curve tileV = zk::ConstantCurve(1.0);
  zk::Curve rotation;
  UvWrap wrap = UvWrap::Repeat;

  friend bool operator==(const UvTransform&, const UvTransform&) = default;
};

struct Motion {
  ScaleMode scaleMode = ScaleMode::None;
  ScaleFilter scaleFilter = ScaleFilter::Auto;
  zk::Color background{0.0f, 0.0f, 0.0f, 0.0f};  // kept in files only when alpha > 0
  zk::Curve positionX;
  zk::Curve positionY;
  // Sorted by strictly increasing time.
  std::vector<SpatialPositionKey> positionSpatial;
  double positionSpatialAspect = 1.0;               // positive and finite
  zk::Curve scale = zk::ConstantCurve(100.0);       // both axes when uniformScale, else the height
  zk::Curve scaleWidth = zk::ConstantCurve(100.0);  // the width when not uniformScale
  bool uniformScale = true;
  zk::Curve rotation;
  zk::Curve anchorX;
  zk::Curve anchorY;
  UvTransform uv;

  // Adds `delta` to the time of every spatial position key.
  void ShiftPositionSpatialKeys(int64_t delta);
  // Sets every spatial key time to MulDivRound(time, num, den), stable-sorts by time and
  // drops keys whose time equals the one before. Nothing when a part of `factor` is 0.
  void ScalePositionSpatialKeys(zk::Rational factor);
  // The sorted, duplicate-free key times of positionX and positionY together.
  std::vector<int64_t> PositionKeyTimes() const;
  // True when no curve has keys, there are no spatial keys, position and anchor are
  // both (width/2, height/2), scale and scaleWidth are 100 and rotation is 0.
  bool IsDefaultFor(int32_t width, int32_t height) const;
  // Position and anchor at the centre of a width x height frame, without keys; the
  // spatial path cleared and its aspect 1.
  void CenterIn(int32_t width, int32_t height);
  // An image of imageWidth x imageHeight centred and scaled uniformly to fit inside the
  // frame (anchor at the image centre); CenterIn(frameWidth, frameHeight) when any size
  // is below 1.
  void FitIn(int32_t frameWidth, int32_t frameHeight, int32_t imageWidth, int32_t imageHeight);
  // Keeps the spatial keys in step with the key times of positionX/positionY after an
  // edit of those curves. `before` is the sorted key-time list from before the edit.
  // Equal counts of removed and added times move the spatial keys pairwise in order;
  // spatial keys left at a removed time are deleted.
  void ReconcilePositionSpatialKeys(std::span<const int64_t> before);

  friend bool operator==(const Motion&, const Motion&) = default;
};

// The scale mode the picture is fitted with.
ScaleMode EffectiveScaleMode(const Motion& motion) noexcept;

// The factors that fit a source picture into the frame: Stretch scales each axis by its
// own ratio, AspectFit both by the smaller ratio, AspectFill both by the larger, None by 1.
// (1, 1) when a size is below 1.
struct ScaleFit {
  double x = 1.0;
  double y = 1.0;
};
ScaleFit EvaluateScaleFit(ScaleMode mode, int32_t frameWidth, int32_t frameHeight, int32_t sourceWidth,
                          int32_t sourceHeight) noexcept;

}  // namespace mt::project
