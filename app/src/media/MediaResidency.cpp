#include "media/MediaResidency.h"

#include <algorithm>

namespace mt::media {
namespace {

constexpr uint64_t kMinimumInstalled = 1610612736;      // 1.5 GiB
constexpr uint64_t kDefaultGpuFrameBytes = 8589934592;  // 8 GiB

uint64_t CapToGpu(uint64_t value, uint64_t gpuMemory) {
  if (gpuMemory != 0) value = std::min(value, gpuMemory / 10 * 9);
  return value;
}

}  // namespace

MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request, MediaResidencyVerdict* verdict) {
  uint64_t ram = request.ram_bytes;
  uint64_t pool = request.decoder_pool_bytes;
  const uint64_t installed = request.installed_memory_bytes;
  const uint64_t gpuMemory = request.gpu_memory_bytes;
  const bool unified = request.unified_memory;

  // Saturating so that absurd requests cannot wrap around.
  const uint64_t asked = unified ? ram : (ram > UINT64_MAX - pool ? UINT64_MAX : ram + pool);
  uint64_t allowed = asked;
  bool reduced = false;
  bool enough = true;
  if (installed != 0) {
    allowed = installed / 2;
    if (installed >= kMinimumInstalled) {
      if (allowed < asked) {
        reduced = true;
        if (unified) {
          pool = std::min(allowed, pool);
          ram = allowed;
        } else {
          // ram scaled by allowed / asked, in kibibytes so it cannot overflow.
          ram = ram / ((ram + pool) / 1024 + 1) * (installed / 2048 + 1);
          pool = ram > allowed ? 0 : allowed - ram;
        }
      }
    } else {
      enough = false;
    }
  }
  if (verdict) *verdict = MediaResidencyVerdict{enough, reduced, installed, allowed, asked};

  uint64_t frames = request.gpu_frame_bytes;
  if (frames == 0) {
    const uint64_t fallback = gpuMemory < 4 ? kDefaultGpuFrameBytes : gpuMemory / 4 * 3;
    frames = (unified && ram > 3 && ram / 4 * 3 < fallback) ? ram / 4 * 3 : fallback;
  }
  if (unified) {
    if (ram != 0) {
      const uint64_t m = CapToGpu(std::min(ram, frames), gpuMemory);
      return MediaResidency{ram - m, m, std::min(m, pool), true};
    }
    const uint64_t m = CapToGpu(frames, gpuMemory);
    return MediaResidency{0, m, std::min(m, pool), true};
  }
  const uint64_t m = CapToGpu(frames, gpuMemory);
  return MediaResidency{ram, m, std::min(m, pool), false};
}

MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request) {
  return ResolveMediaResidency(request, nullptr);
}

uint64_t EstimateVideoFrameBytes(int width, int height, bool four_bytes_a_pixel) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t p = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return four_bytes_a_pixel ? 4 * p : p + p / 2;
}

uint64_t PlaybackRunDepthForBudget(uint64_t bytes, int width, int height) {
  if (width <= 0 || height <= 0) return 4;
  const uint64_t p = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (bytes < 16 * p) return 4;
  return std::clamp<uint64_t>(bytes / (4 * p) / 2, 4, 48);
}

}  // namespace mt::media
