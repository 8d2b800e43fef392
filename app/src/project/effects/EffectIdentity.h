#pragma once
// Three questions the renderer and the preview planner ask of one video effect at one
// time (clip-local ticks): does it leave the picture unchanged (so it can be skipped),
// does its result depend on the timeline time itself beyond the source frame it is
// given (so a cached processed picture cannot be reused at another time), and roughly
// how much compositing work it adds. Pure functions of the effect and the time; they
// read parameters by name and evaluate their curves at the time. Any thread.

#include <cstdint>

#include "project/effects/Effect.h"

namespace mt::project {

// True when the effect leaves the picture as it is at `time`: a disabled effect, an
// audio effect, and every type at the settings that make it do nothing (no mix, no
// opacity, its defaults, ...). Types whose work is always visible are never identity.
bool IsVideoEffectIdentityAt(const Effect& effect, std::int64_t time);

// True when the effect's picture at `time` depends on the time itself: overlays and
// captions, the grain and flicker of looks and film finishes, effects that move at a
// speed of their own. Disabled and audio effects, backdrops and time-free types: false.
bool VideoEffectRendersFromTimelineTime(const Effect& effect, std::int64_t time);

// Estimated compositing time in milliseconds per megapixel of frame; 0 for an effect
// that is identity at `time`.
double VideoEffectCompositeCost(const Effect& effect, std::int64_t time);

}  // namespace mt::project
