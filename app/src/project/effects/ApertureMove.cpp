#include "project/effects/ApertureMove.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/Time.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

struct MoveRow {
  const char* key;
  const wchar_t* name;
  const wchar_t* description;
  std::int32_t shape;
  double startAmount;
  double endAmount;
  std::int32_t edge;  // 0 head, 1 tail
  std::int64_t duration;
  double aspect;
  zk::KineticEase ease;
};

constexpr std::int64_t kMs = zk::kTicksPerSecond / 1000;
constexpr std::int64_t kFallbackDuration = 750 * kMs;
constexpr auto kOut = zk::KineticEase::EaseOut;
constexpr auto kIn = zk::KineticEase::EaseIn;

constexpr std::array<MoveRow, 8> kMoves = {{
    {"cinema_bars_in", L"Cinema Bars In", L"Closes the full frame to a widescreen letterbox.", 0, 0, 100, 0, 750 * kMs,
     2.39, kOut},
    {"cinema_bars_out", L"Cinema Bars Out", L"Opens a widescreen letterbox back to the full frame.", 0, 100, 0, 1,
     750 * kMs, 2.39, kIn},
    {"academy_frame_in", L"Academy Frame In", L"Closes the full frame to an academy pillarbox.", 1, 0, 100, 0,
     750 * kMs, 1.375, kOut},
    {"academy_frame_out", L"Academy Frame Out", L"Opens an academy pillarbox back to the full frame.", 1, 100, 0, 1,
     750 * kMs, 1.375, kIn},
    {"slit_open_wide", L"Slit Open Wide", L"Opens the picture sideways out of a vertical center line.", 2, 0, 100, 0,
     500 * kMs, 2.39, kOut},
    {"slit_open_tall", L"Slit Open Tall", L"Opens the picture up and down out of a horizontal center line.", 3, 0, 100,
     0, 500 * kMs, 2.39, kOut},
    {"slit_close_wide", L"Slit Close Wide", L"Collapses the picture sideways into a vertical center line.", 2, 100, 0,
     1, 400 * kMs, 2.39, kIn},
    {"slit_close_tall", L"Slit Close Tall",
     L"Collapses the picture into a horizontal center line, the way a tube set does when it is switched off.", 3, 100,
     0, 1, 400 * kMs, 2.39, kIn},
}};

const MoveRow* RowOf(ApertureMove move) {
  const auto index = static_cast<std::uint32_t>(move);
  return index < kMoves.size() ? &kMoves[index] : nullptr;
}

// Makes the first parameter of that name a constant, clamped into its range.
void SetConstant(Effect& effect, std::wstring_view name, double value) {
  EffectParam* param = effect.Find(name);
  if (param == nullptr) return;
  const EffectParamDescriptor& d = param->Descriptor();
  param->value = zk::ConstantCurve(std::clamp(value, d.minimum, d.maximum));
}

// k / n of `duration`, rounded to the nearest tick with halves away from zero.
std::int64_t Fraction(std::int64_t duration, int k, int n) {
  return static_cast<std::int64_t>(std::llround(static_cast<long double>(duration) * k / n));
}

}  // namespace

const std::vector<ApertureMove>& ApertureMoveCatalog() {
  static const std::vector<ApertureMove> kCatalog = [] {
    std::vector<ApertureMove> moves;
    for (std::uint32_t i = 0; i < kMoves.size(); ++i) moves.push_back(static_cast<ApertureMove>(i));
    return moves;
  }();
  return kCatalog;
}

std::wstring_view ApertureMoveName(ApertureMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr ? row->name : L"Aperture Move";
}

std::wstring_view ApertureMoveDescription(ApertureMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr ? row->description : L"";
}

std::string_view ApertureMoveKey(ApertureMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr ? row->key : "";
}

bool ApertureMoveFromKey(std::string_view key, ApertureMove* out) {
  if (key.empty()) return false;
  for (std::uint32_t i = 0; i < kMoves.size(); ++i) {
    if (key != kMoves[i].key) continue;
    if (out != nullptr) *out = static_cast<ApertureMove>(i);
    return true;
  }
  return false;
}

std::int32_t ApertureMoveShape(ApertureMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr ? row->shape : 0;
}

double ApertureMoveStartAmount(ApertureMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr ? row->startAmount : 0.0;
}

double ApertureMoveEndAmount(ApertureMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr ? row->endAmount : 100.0;
}

std::int32_t ApertureMoveEdgeOf(ApertureMove move) {
  const MoveRow* row = RowOf(move);
  return row != nullptr ? row->edge : 0;
}

ApertureMoveParams DefaultApertureMoveParams(ApertureMove move) {
  ApertureMoveParams params;
  if (const MoveRow* row = RowOf(move)) {
    params.duration = row->duration;
    params.aspect = row->aspect;
    params.ease = row->ease;
  }
  return params;
}

Effect StampApertureMove(ApertureMove move, const ApertureMoveParams& params, std::int64_t clipDuration,
                         std::uint64_t effectId) {
  Effect effect = MakeEffect(EffectType::Aperture, effectId);
  const std::int32_t shape = ApertureMoveShape(move);
  SetConstant(effect, L"Shape", shape);
  SetConstant(effect, L"Softness", params.softness);
  SetConstant(effect, L"Bars", params.bars ? 1.0 : 0.0);
  if (shape <= 1) {
    SetConstant(effect, L"Aspect", params.aspect);
  } else {
    SetConstant(effect, L"Center", params.center);
  }

  EffectParam* amount = effect.Find(L"Amount");
  if (amount == nullptr) return effect;
  const double start = ApertureMoveStartAmount(move);
  const double end = ApertureMoveEndAmount(move);
  const EffectParamDescriptor& range = amount->Descriptor();
  if (clipDuration < 1) {
    amount->value = zk::ConstantCurve(std::clamp(end, range.minimum, range.maximum));
    return effect;
  }
  std::int64_t duration = params.duration > 0 ? params.duration : DefaultApertureMoveParams(move).duration;
  if (duration < 1) duration = kFallbackDuration;
  duration = std::min(duration, clipDuration);
  const std::int64_t offset = ApertureMoveEdgeOf(move) == 1 ? clipDuration - duration : 0;
  // A linear move needs its two ends; any other ease is sampled at sixths.
  const int segments = params.ease == zk::KineticEase::Linear ? 1 : 6;
  amount->value = zk::ConstantCurve(start);
  amount->value.keys.clear();
  for (int k = 0; k <= segments; ++k) {
    const double progress = static_cast<double>(k) / segments;
    const double value = start + (end - start) * zk::ApplyKineticEase(progress, params.ease);
    amount->value.SetKey(offset + Fraction(duration, k, segments), std::clamp(value, range.minimum, range.maximum),
                         zk::Interpolation::Linear);
  }
  return effect;
}

}  // namespace mt::project
