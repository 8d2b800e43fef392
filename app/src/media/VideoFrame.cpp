#include "media/VideoFrame.h"

namespace mt::media {

bool IsCpuBgraFrame(const VideoFrame& frame) noexcept {
  if (frame.hardware || frame.format != VideoSurfaceFormat::kBgra8 || !frame.pixels) return false;
  if (frame.width <= 0 || frame.height <= 0) return false;
  const int64_t minStride = int64_t{4} * frame.width;
  if (frame.stride < minStride) return false;
  return frame.pixels->size() >= static_cast<uint64_t>(frame.stride) * static_cast<uint64_t>(frame.height);
}

}  // namespace mt::media
