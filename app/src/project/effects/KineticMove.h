#pragma once
// Kinetic moves: ready-made camera-style animations of a whole picture clip (a punch-in,
// a slow zoom, a drift, a slide, a pop, a float). Applying one gives the clip a
// Transform effect whose "Position X", "Position Y" and "Scale" are keyed over the
// clip's duration; BuildKineticTransform makes that parameter list.
//
// The catalog is built once behind a thread-safe guard; everything else is pure.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Easing.h"
#include "project/effects/Effect.h"

namespace mt::project {

// Keys ("punch_in", ...) are what automation and the menus use.
enum class KineticMove : std::int32_t {
  punch_in = 0,
  slow_zoom_in = 1,
  slow_zoom_out = 2,
  drift = 3,
  slide_in = 4,
  slide_out = 5,
  pop = 6,
  float_ = 7,  // key "float"
};

struct KineticAnimationParams {
  // Percent: the scale gain (the peak scale is 100 + amount) and, for drift, float and
  // the slides, the offset as a share of the frame's width and height. Negatives act as 0.
  double amount = 12;
  // Degrees: 0 toward positive "Position X", 90 toward negative "Position Y".
  double directionDegrees = 0;
  zk::KineticEase easing = zk::KineticEase::Smooth;
  // For the moves that do not span the clip, the share of it the motion takes, percent
  // (below 1 acts as 1, above 100 as 100).
  double coveragePercent = 100;
  std::string moveSoundId;  // the sound played with the move; empty = none

  friend bool operator==(const KineticAnimationParams&, const KineticAnimationParams&) = default;
};

// 0..7 in menu order; the same object on every call.
const std::vector<KineticMove>& KineticMoveCatalog();
// "Kinetic Move", "" and "" for values outside 0..7.
std::wstring_view KineticMoveName(KineticMove move);
std::wstring_view KineticMoveDescription(KineticMove move);
std::string_view KineticMoveKey(KineticMove move);
// Exact, case-sensitive; writes `out` when given. The empty key matches nothing.
bool KineticMoveFromKey(std::string_view key, KineticMove* out);
KineticAnimationParams DefaultKineticParams(KineticMove move);
// True when the move's accent (where its sound goes) is the end of the clip.
bool KineticMoveAccent(KineticMove move);

// The Transform effect's parameter list with the move's keys, for a clip of `duration`
// ticks in a frame of width by height pixels. Keys are clip-local ticks. A list without
// the position or scale parameters, and an unknown move, come back at their defaults.
std::vector<EffectParam> BuildKineticTransform(KineticMove move, const KineticAnimationParams& params,
                                               std::int64_t duration, double width, double height);

}  // namespace mt::project
