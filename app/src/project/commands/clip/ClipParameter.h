#pragma once
// The clip's own animatable parameters: one small number per curve of the clip, with its
// display name, the clip kinds that carry it and where it lives in the clip. Every command,
// planner and view that edits or shows one of them reaches its curve through CurveFor.
//
//   id      name            curve                      kinds          unit            default
//   0, 1    Position X, Y   motion position            all but audio  sequence px     frame w/2, h/2
//   2       Scale           motion scale (both axes     all but audio  percent         100
//                           while uniform scale is on)
//   3       Scale X         motion scale width         all but audio  percent         100
//   4       Rotation        motion rotation            all but audio  degrees         0
//   5, 6    Pivot X, Y      motion anchor              all but audio  source px       frame w/2, h/2
//   7 .. 13 Offset U/V, Velocity U/V, Tile U/V, UV Rotation: the motion's UV transform
//                                                      all but audio  percent, /s, repeats, degrees
//   14      Opacity         opacity                    all but audio  percent         100
//   15..18  Crop Left, Top, Right, Bottom              all but audio  percent         0
//   19      Volume          audio levels gain          audio only     decibels        0
//   20      Pan             audio levels pan           audio only     0 is centre     0
//
// Curve times are clip-local ticks (sequence time less the clip's timeline start). Pure
// functions of their arguments; any thread may call them on a clip no other thread changes.

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/core/Curve.h"
#include "project/Clip.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project {

enum class ParamId : int32_t {
  PositionX = 0,
  PositionY = 1,
  Scale = 2,
  ScaleX = 3,
  Rotation = 4,
  PivotX = 5,
  PivotY = 6,
  OffsetU = 7,
  OffsetV = 8,
  VelocityU = 9,
  VelocityV = 10,
  TileU = 11,
  TileV = 12,
  UvRotation = 13,
  Opacity = 14,
  CropLeft = 15,
  CropTop = 16,
  CropRight = 17,
  CropBottom = 18,
  Volume = 19,
  Pan = 20,
};
inline constexpr int32_t kLastParamId = 20;

// The English display name ("Position X", ..., "Pan"), untranslated; "Parameter" for a
// value outside the table.
const wchar_t* ParameterName(ParamId id) noexcept;
// Whether the clip's kind carries the parameter: Volume and Pan for audio clips, the
// others for every other kind.
bool ParameterAppliesToClip(const Clip& clip, ParamId id) noexcept;
// The clip's curve for the parameter, or null when its kind does not carry it or the
// value is outside the table. The pointer lives as long as the clip is not moved.
zk::Curve* CurveFor(Clip& clip, ParamId id) noexcept;
const zk::Curve* CurveFor(const Clip& clip, ParamId id) noexcept;

// Transform parameters (Position, Scale, Rotation, Pivot): their edits first settle the
// pivot of an untouched clip (MaterializeDefaultMotionAnchor).
constexpr bool IsTransformParameter(ParamId id) noexcept {
  return static_cast<int32_t>(id) >= 0 && static_cast<int32_t>(id) <= static_cast<int32_t>(ParamId::PivotY);
}
// Position X or Y: their edits keep the motion path's keys on the position key times.
constexpr bool IsPositionParameter(ParamId id) noexcept {
  return id == ParamId::PositionX || id == ParamId::PositionY;
}

}  // namespace mt::project

namespace mt::project::commands {

// The motion of a newly made clip in a frame of `width` x `height`: position and pivot at
// the frame's centre, every other field at its default.
Motion DefaultMotionFor(int32_t width, int32_t height);

// The clip for an edit: on a track of the sequence that is not locked. Null when the
// sequence holds no such clip (ClipMissing) or its track is locked (TrackLocked); the
// reason goes to `why` when given. The read form never detaches anything.
const Clip* ReachableClip(const Sequence& sequence, uint64_t clipId, Refusal* why = nullptr);

// `value` written into a copy of `curve` at clip time `time`: the constant of a curve
// without keys, else the key at `time` (its interpolation and handles kept, or a new
// linear key). The constant of an animated curve stays.
zk::Curve WithValueAt(const zk::Curve& curve, double value, int64_t time);

// Before the first transform edit of a clip whose motion is still the default for the
// sequence's frame: moves the pivot to the centre of the clip's source picture (a video
// clip's media, a nested clip's sequence; the frame for every other kind), so the
// source's centre stays where the frame's centre is. Audio and transcript clips, and
// clips whose transform was touched, keep their pivot. True when the clip changed.
bool MaterializeDefaultMotionAnchor(const Project& project, const Sequence& sequence, Clip& clip);

// Applies `change` to a copy of every reachable clip the filter admits and writes back
// the copies that `change` reports changed: Changed when any did, else Unchanged. Never
// fails.
template <typename Admit, typename Change>
EditResult ForEachClip(Sequence& sequence, const std::vector<uint64_t>& clipIds, Admit admit, Change change) {
  bool changed = false;
  for (uint64_t clipId : clipIds) {
    const Clip* current = ReachableClip(sequence, clipId);
    if (current == nullptr || !admit(*current)) continue;
    Clip clip = *current;
    if (!change(clip)) continue;
    *sequence.FindClip(clipId) = std::move(clip);
    changed = true;
  }
  return changed ? EditResult::Changed : EditResult::Unchanged;
}

}  // namespace mt::project::commands
