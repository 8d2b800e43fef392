#pragma once
// The rules of a mask that edits check, the names of its animatable curves and what it
// costs to keep a copy. Pure functions; any thread.
//
// Curve names: "Feather", "Expand", "Opacity", "Threshold" and the mask's fixed options
// once animated ("Enabled", "Falloff", "Antialias", "Direction", "Invert"); per contour
// "Contour <n>/" and "Position X", "Position Y", "Width", "Height", "Rotation",
// "Brush Size", "Opacity", "Blur" or the animated option "Combine"; per point
// "Contour <n>/Point <m>/" and "X", "Y", "In X", "In Y", "Out X", "Out Y". Contours and
// points are numbered from 1 in list order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"
#include "project/Mask.h"

namespace mt::project {

inline constexpr size_t kMaxMaskContours = 64;
inline constexpr size_t kMaxMaskCurveKeys = 65536;

inline constexpr int32_t kMaxMaskScoreSide = 1024;
inline constexpr size_t kMaxMaskModelBytes = 256;
inline constexpr size_t kMaxMaskTrackFrames = 8192;                 // over the whole mask
inline constexpr uint64_t kMaxMaskFrameScores = uint64_t{1} << 27;  // over the whole mask

// True for a valid mask; otherwise false with the rule it breaks in `message` (when
// given): an id, a name and 1-64 contours; unique non-zero ids of contours and points;
// curves of finite values with at most 65536 keys; an object contour's score image of
// 1-1024 by 1-1024 values with a model identity of at most 256 bytes ("An object mask
// needs a bounded score image and model identity."); a tracked contour's range (start
// before end, at least one frame: "The tracked mask range is invalid.") and frames
// (times strictly rising within the range, finite x, y and a confidence of 0-1, scores
// empty or of the contour's score count, at most 8192 frames and 2^27 frame scores in
// the mask: "Tracked mask frames exceed their bounds or are invalid.").
bool ValidateMask(const Mask& mask, std::wstring* message = nullptr);

// A fingerprint of tracked frames that changes whenever any frame changes; kept in the
// contour to tell analyses apart, never stored in a file.
uint64_t MaskTrackFingerprint(const std::vector<MaskTrackFrame>& frames);

// Bytes the mask takes: its record, contours, points, curve keys, names and scores.
uint64_t MaskMemoryCost(const Mask& mask);

// The curve a name reaches (see above), or null.
zk::Curve* ResolveMaskCurve(Mask& mask, std::wstring_view name);

// Whether `name` is one of the fixed options of a mask or of a contour ("Contour <n>/Combine").
bool IsMaskOption(std::wstring_view name);
// Turns the fixed option `name` into a curve with a Hold key at 0 holding its present
// value, unless it is animated already. False for a name that is no option of the mask.
bool EnableMaskOptionAnimation(Mask& mask, std::wstring_view name);

}  // namespace mt::project
