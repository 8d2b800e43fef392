#pragma once
// Aperture moves: one-click animations of the frame's shape on a picture clip.
// Bars close the full frame to a widescreen letterbox or an academy pillarbox
// and open it again; slits open the picture out of a centre line or collapse
// it into one. A move is an ordinary Aperture effect with its shape set and
// its "Amount" keyed over a short span anchored to the clip's head or tail.
// Pure functions and a constant table; any thread.
//
//   head-anchored (In, Open):    |==move==|------------------|   clip
//   tail-anchored (Out, Close):  |------------------|==move==|

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/core/Easing.h"
#include "project/effects/Effect.h"

namespace mt::project {

enum class ApertureMove : std::uint32_t {
  CinemaBarsIn = 0,
  CinemaBarsOut = 1,
  AcademyFrameIn = 2,
  AcademyFrameOut = 3,
  SlitOpenWide = 4,
  SlitOpenTall = 5,
  SlitCloseWide = 6,
  SlitCloseTall = 7,
};

// The settings of one application of a move.
struct ApertureMoveParams {
  std::int64_t duration = 0;  // ticks; 0 or less: the move's default
  double aspect = 2.39;       // bar aspect ratio, for the letterbox and pillarbox shapes
  double softness = 0.0;      // edge softness, percent
  double center = 50.0;       // slit centre line, percent, for the slit shapes
  zk::KineticEase ease = zk::KineticEase::EaseOut;
  bool bars = false;  // "Bars": set is "Cut", clear "Matte"
  friend bool operator==(const ApertureMoveParams&, const ApertureMoveParams&) = default;
};

// The eight moves in value order; the same object on every call.
const std::vector<ApertureMove>& ApertureMoveCatalog();

// Texts: "Aperture Move", an empty description and an empty key above 7.
std::wstring_view ApertureMoveName(ApertureMove move);
std::wstring_view ApertureMoveDescription(ApertureMove move);
std::string_view ApertureMoveKey(ApertureMove move);  // "cinema_bars_in" ... "slit_close_tall"
// The move whose key is exactly `key` (case-sensitive). False, leaving *out
// alone, for an empty or unknown key; `out` may be null.
bool ApertureMoveFromKey(std::string_view key, ApertureMove* out);

// The aperture effect's "Shape" (0 Letterbox, 1 Pillarbox, 2 Slit Wide, 3 Slit
// Tall), the "Amount" at the start and at the end, and the anchor (0 head, 1
// tail). Above 7: 0, 0, 100 and 0.
std::int32_t ApertureMoveShape(ApertureMove move);
double ApertureMoveStartAmount(ApertureMove move);
double ApertureMoveEndAmount(ApertureMove move);
std::int32_t ApertureMoveEdgeOf(ApertureMove move);

// The move's default settings; above 7 a duration of 0 and ease-out.
ApertureMoveParams DefaultApertureMoveParams(ApertureMove move);

// A new Aperture effect with id `effectId`, set up and keyed for `move` on a
// clip lasting `clipDuration` ticks; key times count from the clip's start.
// A clip shorter than one tick gets a constant end amount and no keys. The
// caller inserts the effect into the clip's stack.
Effect StampApertureMove(ApertureMove move, const ApertureMoveParams& params, std::int64_t clipDuration,
                         std::uint64_t effectId);

}  // namespace mt::project
