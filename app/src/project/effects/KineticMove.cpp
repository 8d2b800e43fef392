#include "project/effects/KineticMove.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Time.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using E = zk::KineticEase;

struct MoveRow {
  KineticMove move;
  std::string_view key;
  std::wstring_view name;
  std::wstring_view description;
  double amount;
  double direction;
  E easing;
  double coverage;
  bool accentAtEnd;
};

constexpr MoveRow kMoves[] = {
    {KineticMove::punch_in, "punch_in", L"Punch In", L"Scales up quickly at the start and holds there", 14, 0,
     E::EaseOut, 22, false},
    {KineticMove::slow_zoom_in, "slow_zoom_in", L"Slow Zoom In", L"Pushes in gently across the whole clip", 12, 0,
     E::Linear, 100, false},
    {KineticMove::slow_zoom_out, "slow_zoom_out", L"Slow Zoom Out", L"Pulls back gently across the whole clip", 12, 0,
     E::Linear, 100, true},
    {KineticMove::drift, "drift", L"Drift", L"Travels slowly in one direction, the still-photo move", 14, 0, E::Linear,
     100, false},
    {KineticMove::slide_in, "slide_in", L"Slide In", L"Enters from one edge and settles into place", 100, 180,
     E::Overshoot, 28, false},
    {KineticMove::slide_out, "slide_out", L"Slide Out", L"Leaves toward one edge at the end", 100, 0, E::EaseIn, 28,
     true},
    {KineticMove::pop, "pop", L"Pop", L"Scales past its mark and settles back", 10, 0, E::Smooth, 30, false},
    {KineticMove::float_, "float", L"Float", L"Drifts and scales together, slowly, under other content", 8, 20,
     E::Smooth, 100, false},
};

const MoveRow* RowOf(KineticMove move) {
  const auto i = static_cast<std::int32_t>(move);
  return i >= 0 && i < static_cast<std::int32_t>(std::size(kMoves)) ? &kMoves[i] : nullptr;
}

std::int64_t RoundTicks(double value) {
  std::int64_t ticks = 0;
  return zk::CheckedRoundToInt64(value, &ticks) ? ticks : 0;
}

void SetConstant(EffectParam& param, double value) {
  param.value.keys.clear();
  param.value.constant = value;
}

// N + 1 linear keys from `from` to `to` over [t0, t0 + span], shaped by `ease`.
void Ramp(EffectParam& param, double from, double to, std::int64_t t0, std::int64_t span, E ease, int segments) {
  param.value.keys.clear();
  for (int k = 0; k <= segments; ++k) {
    const double progress = static_cast<double>(k) / segments;
    const std::int64_t time = t0 + RoundTicks(progress * static_cast<double>(span));
    param.value.SetKey(time, from + (to - from) * zk::ApplyKineticEase(progress, ease), zk::Interpolation::Linear);
  }
}

}  // namespace

const std::vector<KineticMove>& KineticMoveCatalog() {
  static const std::vector<KineticMove> kCatalog = [] {
    std::vector<KineticMove> list;
    for (const MoveRow& row : kMoves) list.push_back(row.move);
    return list;
  }();
  return kCatalog;
}

std::wstring_view KineticMoveName(KineticMove move) {
  const MoveRow* row = RowOf(move);
  return row ? row->name : L"Kinetic Move";
}

std::wstring_view KineticMoveDescription(KineticMove move) {
  const MoveRow* row = RowOf(move);
  return row ? row->description : L"";
}

std::string_view KineticMoveKey(KineticMove move) {
  const MoveRow* row = RowOf(move);
  return row ? row->key : "";
}

bool KineticMoveFromKey(std::string_view key, KineticMove* out) {
  for (KineticMove move : KineticMoveCatalog()) {
    if (KineticMoveKey(move) != key || key.empty()) continue;
    if (out != nullptr) *out = move;
    return true;
  }
  return false;
}

KineticAnimationParams DefaultKineticParams(KineticMove move) {
  KineticAnimationParams params;
  if (const MoveRow* row = RowOf(move)) {
    params.amount = row->amount;
    params.directionDegrees = row->direction;
    params.easing = row->easing;
    params.coveragePercent = row->coverage;
  }
  return params;
}

bool KineticMoveAccent(KineticMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr && row->accentAtEnd;
}

std::vector<EffectParam> BuildKineticTransform(KineticMove move, const KineticAnimationParams& params,
                                               std::int64_t duration, double width, double height) {
  Effect transform = MakeEffect(EffectType::Transform, 0);
  EffectParam* x = transform.Find(L"Position X");
  EffectParam* y = transform.Find(L"Position Y");
  EffectParam* scale = transform.Find(L"Scale");
  if (x == nullptr || y == nullptr || scale == nullptr) return std::move(transform.params);

  const double amount = std::max(params.amount, 0.0);
  const double peak = 100 + amount;
  const double theta = params.directionDegrees * 0.0174532925199433;
  const double dx = width * (amount * std::cos(theta) * 0.01);
  const double dy = height * (-(std::sin(theta) * amount) * 0.01);
  const double c = params.coveragePercent;
  const double share = c < 1 ? 0.01 : std::min(c, 100.0) * 0.01;  // NaN gives C = 0 below
  const std::int64_t cover = std::isnan(c) ? 0 : RoundTicks(share * static_cast<double>(duration));
  const int segments = params.easing == E::Linear ? 1 : 6;
  const std::int64_t d = duration;

  switch (move) {
    case KineticMove::punch_in:
      if (cover < 1) {
        SetConstant(*scale, peak);
      } else {
        Ramp(*scale, 100, peak, 0, cover, params.easing, segments);
      }
      break;
    case KineticMove::slow_zoom_in:
      if (d < 1) {
        SetConstant(*scale, peak);
      } else {
        Ramp(*scale, 100, peak, 0, d, params.easing, segments);
      }
      break;
    case KineticMove::slow_zoom_out:
      if (d < 1) {
        SetConstant(*scale, 100);
      } else {
        Ramp(*scale, peak, 100, 0, d, params.easing, segments);
      }
      break;
    case KineticMove::drift:
    case KineticMove::float_: {
      SetConstant(*scale, peak);
      // Float always moves on the smooth ease; drift on the one asked for.
      const bool floating = move == KineticMove::float_;
      const E ease = floating ? E::Smooth : params.easing;
      const int n = floating ? 6 : segments;
      if (d < 1) {
        SetConstant(*x, dx / 2);
        SetConstant(*y, dy / 2);
      } else {
        Ramp(*x, -dx / 2, dx / 2, 0, d, ease, n);
        Ramp(*y, -dy / 2, dy / 2, 0, d, ease, n);
      }
      break;
    }
    case KineticMove::slide_in:
      if (cover < 1) {
        SetConstant(*x, 0);
        SetConstant(*y, 0);
      } else {
        Ramp(*x, dx, 0, 0, cover, params.easing, segments);
        Ramp(*y, dy, 0, 0, cover, params.easing, segments);
      }
      break;
    case KineticMove::slide_out:
      if (cover < 1) {
        SetConstant(*x, dx);
        SetConstant(*y, dy);
      } else {
        Ramp(*x, 0, dx, d - cover, cover, params.easing, segments);
        Ramp(*y, 0, dy, d - cover, cover, params.easing, segments);
      }
      break;
    case KineticMove::pop:
      // Pop always overshoots, whatever ease is asked for.
      if (cover < 1) {
        SetConstant(*scale, peak);
      } else {
        Ramp(*scale, 100, peak, 0, cover, E::Overshoot, 6);
      }
      break;
  }
  return std::move(transform.params);
}

}  // namespace mt::project
