#pragma once
// The render thread's private copy of a live mix patch: the gain and pan curves and fade
// lengths the editor publishes while the user drags a clip's volume, pan or fades during
// playback. Owned by one reader and reused for every lookup.

#include <cstddef>
#include <cstdint>

#include "framework/core/Curve.h"

namespace mt::engine {

// Room reserved in each copied curve; patches with more keys are ignored, so copying
// never allocates on the render thread.
inline constexpr size_t kLiveMixPatchMaxKeys = 4000;

struct OverlayScratch {
  OverlayScratch() {
    gainCopy.keys.reserve(kLiveMixPatchMaxKeys);
    panCopy.keys.reserve(kLiveMixPatchMaxKeys);
  }

  uint64_t clipId = 0;
  bool hasFades = false;  // fade-in or fade-out length above 0
  int64_t fadeIn = 0;     // ticks, used instead of the clip's
  int64_t fadeOut = 0;    // ticks
  // Point at gainCopy / panCopy after a lookup; null when the patch has none.
  const zk::Curve* gain = nullptr;  // decibels
  const zk::Curve* pan = nullptr;   // -100 (left) to 100 (right)
  zk::Curve gainCopy;
  zk::Curve panCopy;
};

}  // namespace mt::engine
