#pragma once
// What bounds the state a program frame worker keeps between frames: the
// eviction rule of its surface caches (idle for more than 120 frames, or over
// a 64 MiB budget, least recently used first, never what the current frame
// used), and the one-time measurement of the compositor's speed that scales
// the cost estimates of playback previews.
//
// Pure apart from the measurement, which composites on the given device.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/compositor/VideoCompositor.h"

namespace mt::engine {

inline constexpr uint64_t kSurfaceCacheBudgetBytes = 67108864;  // 64 MiB
inline constexpr uint64_t kSurfaceCacheIdleFrames = 120;

struct TitleSurfaceCacheEntry {
  uint64_t key = 0;
  uint64_t lastUse = 0;  // the worker's frame counter
  uint64_t bytes = 0;
};

// The keys to evict at `frame`: the idle ones (in input order), then, while
// the rest exceed the budget, the least recently used (ties by key), never
// one used at `frame`.
std::vector<uint64_t> TitleSurfaceCacheEvictions(std::vector<TitleSurfaceCacheEntry> entries, uint64_t frame,
                                                 uint64_t budgetBytes, uint64_t idleFrames);

// How much slower than the reference machine this compositor draws a 1080p
// zoom blur (at least 1); none when it cannot be measured.
std::optional<double> MeasureCompositorSpeedRatio(gfx::VideoCompositor& compositor,
                                                  const std::shared_ptr<zk::ui::GraphicsDevice>& device);

}  // namespace mt::engine
