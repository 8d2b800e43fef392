#pragma once
// Backdrops: generated moving pictures that fill a clip or, for six
// transparent "overlay" ones, decorate the frame. They are the 83 effect types
// of the backdrop family; this header gives the facts the gallery, the
// placement tools and the automation catalog show about each, read from their
// rows of the effect type table. Every text is constant.

#include <cstdint>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

inline constexpr std::int32_t kBackdropCount = 83;

// The 83 backdrop types in index order. Built once; the same object on every call.
const std::vector<EffectType>& AllBackdrops();
// The placeable backdrops in index order (72 types): what the gallery offers.
const std::vector<EffectType>& BackdropCatalog();

// 0..82 in list (type) order, or -1 for a type that is not a backdrop.
std::int32_t BackdropEffectIndex(EffectType type);
// The six overlay backdrops, which draw over the clip's picture.
bool IsBackdropOverlay(EffectType type);
// Legacy tier, or -1.
std::int32_t BackdropTier(EffectType type);
// The gallery heading; "Backdrops" for a type that is not a backdrop.
std::wstring_view BackdropFamily(EffectType type);
// Withdrawn and held backdrops still load, render and save, but are not offered.
bool BackdropIsPlaceable(EffectType type);
// Why a backdrop is not placeable; empty for a placeable one.
std::wstring_view BackdropHoldReason(EffectType type);
// Seconds after which an authored design repeats; 0 = no fixed loop.
double BackdropLoopSeconds(EffectType type);
// One sentence; empty for a type that is not a backdrop.
std::wstring_view BackdropDescription(EffectType type);

}  // namespace mt::project
