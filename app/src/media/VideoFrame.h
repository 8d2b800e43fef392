#pragma once

// The picture value handed between every picture source, cache, worker and
// viewer. Copying is cheap: the heavy payloads (CPU pixels, native objects)
// are shared handles, so one frame can sit in a cache, travel in a worker's
// result and be drawn at the same time. Producers return an optional frame;
// an empty optional means no frame, and the producer's last error says why.
//
// Invariants producers keep and consumers check:
// - a CPU frame: `hardware` false, `format` kBgra8, `pixels` present, `stride`
//   at least 4 x width and at least stride x height bytes (producers size the
//   vector to exactly that);
// - a native frame: `hardware` true, `nativeBuffer` non-null and a `retained`
//   owner. With kBiPlanarYuv the buffer is a BiPlanarYuvSurface (below).
//
// Copy is member-wise; a move leaves the source's shared handles empty while
// its scalars keep their values.

#include "project/exporting/ColorInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mt::media {

enum class VideoSurfaceFormat : int32_t {
  kBiPlanarYuv = 0,  // a luma plane and an interleaved chroma plane (a hardware decoder's picture)
  kBgra8 = 1,        // B, G, R, A bytes
  kRgba64 = 2,       // 16 bits a channel; nothing here makes one, byte estimates count 8 a pixel
};

// A bi-planar YUV picture in memory, as a hardware decoder hands it over
// (NV12 for 8 bits, P010/P016 for more: samples in the high bits of 16-bit
// words). Chroma samples are (U, V) pairs.
struct BiPlanarYuvSurface {
  int32_t width = 0, height = 0;              // luma size
  int32_t chromaWidth = 0, chromaHeight = 0;  // chroma size in (U, V) pairs
  int32_t bitDepth = 8;                       // 8, 10 or 16; above 8 samples are 16-bit words
  int32_t lumaStride = 0, chromaStride = 0;   // bytes per row
  std::vector<uint8_t> luma, chroma;
};

// A record of a frame held as a GPU texture. Nothing fills it on this
// platform; it is carried, copied, moved and cleared, and an empty one means
// absent.
struct GpuVideoSurface {
  std::shared_ptr<void> references[4];
  uint64_t words[3] = {0, 0, 0};

  bool Empty() const noexcept {
    for (const auto& ref : references)
      if (ref) return false;
    return true;
  }
  void Reset() noexcept { *this = GpuVideoSurface{}; }
};

struct VideoFrame {
  int64_t pts = 0;       // ticks; decoded video counts from the stream's start time
  int64_t duration = 0;  // ticks; 0 when the source gives none
  int32_t width = 0, height = 0;
  int32_t displayWidth = 0, displayHeight = 0;  // 0: show at pixel size
  bool hardware = false;
  VideoSurfaceFormat format = VideoSurfaceFormat::kBgra8;
  void* nativeBuffer = nullptr;  // not owned; `retained` keeps it alive
  int32_t nativeIndex = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels;  // rows of `stride` bytes, top row first
  int32_t stride = 0;
  std::shared_ptr<void> retained;
  GpuVideoSurface gpu;
  project::ColorInfo color;
};

// True when the frame keeps the CPU BGRA invariant above.
bool IsCpuBgraFrame(const VideoFrame& frame) noexcept;

}  // namespace mt::media
