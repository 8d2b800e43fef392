#pragma once
// The video compositor: turns one CompositeRequest into one picture on the
// shared graphics device.
//
// Every layer is decoded once into the working space (premultiplied linear
// light, BT.709, half floats), run through the ordered passes of its effect
// stack, placed, revealed and blended over the layers below it, bottom first;
// the request's output stage grades the layers under its boundary; the
// working picture is then presented in the request's encoding with dither.
//
// Output slots: each request takes a slot (working surfaces, the output
// texture, per-layer scratch) that stays reserved while a copy of the result's
// owner lives, so a caller may keep a result while it asks for the next one.
// Idle slots are reused by later requests of the same size and trimmed when the
// device's working set grows past its budget.
//
// Threads: one compositor is used from one thread at a time; each worker that
// composites owns its own. Results may be dropped on any thread. The work of a
// request runs on the device's queue and worker pool, so it gives the same
// bytes whatever the number of worker threads.
//
// Failures: Composite answers nothing and LastError() holds one sentence; the
// slot is released and the device's submission lock is not held.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/compositor/CompositeRequest.h"

namespace mt::gfx {

struct BackdropCacheCounters {
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::uint64_t residentBytes = 0;
  std::uint64_t residentEntries = 0;
};

class VideoCompositor {
 public:
  VideoCompositor();
  ~VideoCompositor();
  VideoCompositor(const VideoCompositor&) = delete;
  VideoCompositor& operator=(const VideoCompositor&) = delete;

  // Takes the device; another device than the one held starts from nothing
  // (slots, caches and the last error are dropped).
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device);

  // Composites `request`. With `wait` the call returns once the picture is
  // finished and reports a failed execution; without it, as soon as the work
  // is queued (readers order themselves after it through the device's write
  // registry). The surface's texture is the slot's output, its owner the slot's
  // lease, its size the request's.
  std::optional<CompositeSurface> Composite(const CompositeRequest& request, bool wait);

  // The sentence of the last failure; empty after a success.
  const std::string& LastError() const;

  BackdropCacheCounters BackdropCacheTelemetry() const;
  // Device timing is not measured on this platform.
  std::int64_t LastBackdropGpuNanoseconds() const { return -1; }
  void MeasureNextBackdropGpuTime() {}
  void MeasureNextBackdropCompositeGpuTime() {}

  // Test hooks.
  void FailNextEffectResourceAllocationForTest();
  std::size_t OutputSlotCountForTest() const;
  std::uint64_t OutputSlotBytesForTest() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether compositing runs on a graphics card: false, it runs on the
// processor device.
bool CompositorRunsOnGpu();

}  // namespace mt::gfx
