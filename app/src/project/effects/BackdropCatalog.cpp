#include "project/effects/BackdropCatalog.h"

#include "project/effects/EffectTypeTable.h"

namespace mt::project {
namespace {

constexpr std::wstring_view kWithdrawnReason =
    L"Withdrawn from the gallery and from every placement tool. A project that already places "
    L"one still loads, renders, and round-trips it.";
// Shown to users: it says what they can do now, not how its release is decided.
constexpr std::wstring_view kAuthoredReason =
    L"This backdrop is not available yet. A project that already places one still loads, renders, and "
    L"round-trips it.";

// The type's row when it is a backdrop, else null.
const EffectTypeDescriptor* RowOf(EffectType type) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return row != nullptr && row->family == EffectFamily::Backdrop ? row : nullptr;
}

std::vector<EffectType> Backdrops(bool placeableOnly) {
  std::vector<EffectType> list;
  for (const EffectTypeDescriptor& row : EffectTypeTable()) {
    if (row.family == EffectFamily::Backdrop && (!placeableOnly || row.backdrop.placeable)) list.push_back(row.type);
  }
  return list;
}

}  // namespace

const std::vector<EffectType>& AllBackdrops() {
  static const std::vector<EffectType> kAll = Backdrops(false);
  return kAll;
}

const std::vector<EffectType>& BackdropCatalog() {
  static const std::vector<EffectType> kCatalog = Backdrops(true);
  return kCatalog;
}

std::int32_t BackdropEffectIndex(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  return row != nullptr ? row->familyIndex : -1;
}

bool IsBackdropOverlay(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  return row != nullptr && row->backdrop.overlay;
}

std::int32_t BackdropTier(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  return row != nullptr ? row->backdrop.tier : -1;
}

std::wstring_view BackdropFamily(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  return row != nullptr ? row->backdrop.family : L"Backdrops";
}

bool BackdropIsPlaceable(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  return row != nullptr && row->backdrop.placeable;
}

std::wstring_view BackdropHoldReason(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  if (row == nullptr) return kWithdrawnReason;
  if (row->backdrop.placeable) return L"";
  return row->backdrop.authored ? kAuthoredReason : kWithdrawnReason;
}

double BackdropLoopSeconds(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  return row != nullptr ? row->backdrop.loopSeconds : 0.0;
}

std::wstring_view BackdropDescription(EffectType type) {
  const EffectTypeDescriptor* row = RowOf(type);
  return row != nullptr ? row->backdrop.description : L"";
}

}  // namespace mt::project
