#pragma once

// Turns decoded frames into the BGRA picture the compositor and viewers draw.
// A hardware decoder's bi-planar YUV surface is converted by the YUV to RGB
// kernel below; a CPU BGRA frame is already in the drawable form and comes
// back as it is. On this platform the drawable form is a CPU BGRA8 image (the
// frame's `pixels`), which the CPU graphics device draws.
//
// Output pictures come from a pool of slots that is reused once every frame
// showing a slot has been released: the frame's `pixels` and `retained`
// share ownership of a lease on the slot, and the last copy to go frees it,
// from any thread.
//
// Failures: an empty result with a whole sentence in LastError(), cleared at
// the start of every Convert. The converter stays usable.
//
// Threads: one worker drives a converter; the kernel splits rows over a worker
// pool (the interactive pool unless another is given).

#include "media/GraphicsDeviceRef.h"
#include "media/VideoFrame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zk::platform {
class WorkerPool;
}

namespace mt::media {

// The YUV to RGB kernel. Samples are read as unsigned normalized values (8-bit
// samples / 255, 10-bit codes / 1023, 16-bit words / 65535), chroma at the
// nearest lower sample.
// Limited range expands with the bit depth's own offsets (16/219/128/224 at 8
// bits, 64/876/512/896 at 10, 4096/56064/32768/57344 at 16); full range only
// centres chroma. Matrices: 1 BT.601, 3 BT.2020, anything else BT.709. Each
// channel is clamped to [0, 1] and rounded to the nearest byte, alpha 255.
struct YuvConversionParams {
  int32_t matrix = 2;  // 1 BT.601, 2 BT.709, 3 BT.2020
  bool fullRange = false;
  int32_t bitDepth = 8;  // 8, 10 or 16: selects the limited-range constants
};

// Converts `surface` into `out` (rows of `outStride` bytes, at least 4 x
// width). Rows are split over `pool` when given, else run on the caller.
void ConvertYuvToBgra(const BiPlanarYuvSurface& surface, const YuvConversionParams& params, uint8_t* out,
                      int32_t outStride, zk::platform::WorkerPool* pool);

class GpuVideoConverter {
 public:
  // Width and height of the area the picture will be drawn into; 0 x 0 = none.
  struct Target {
    int32_t width = 0, height = 0;
  };

  GpuVideoConverter();
  ~GpuVideoConverter();
  GpuVideoConverter(const GpuVideoConverter&) = delete;
  GpuVideoConverter& operator=(const GpuVideoConverter&) = delete;

  void Configure(GraphicsDeviceRef device);
  // The pool the kernel splits rows over; null for the interactive pool.
  void SetWorkerPool(zk::platform::WorkerPool* pool);

  // `wait` is accepted for the callers' sake: the CPU kernel has finished when
  // Convert returns.
  std::optional<VideoFrame> Convert(const VideoFrame& frame, bool wait);
  std::optional<VideoFrame> Convert(const VideoFrame& frame, bool wait, Target target);
  const std::string& LastError() const;
  uint64_t SlotCountForTest() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mt::media
