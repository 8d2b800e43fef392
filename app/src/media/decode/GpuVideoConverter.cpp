#include "media/decode/GpuVideoConverter.h"

#include "framework/platform/WorkerPool.h"
#include "media/MediaColor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace mt::media {
namespace {

struct Coefficients {
  float rv, gu, gv, bu;
};

Coefficients MatrixCoefficients(int32_t matrix) {
  switch (matrix) {
    case 1:
      return {1.402f, 0.344136f, 0.714136f, 1.772f};
    case 3:
      return {1.4746f, 0.164553f, 0.571353f, 1.8814f};
    default:
      return {1.5748f, 0.187324f, 0.468124f, 1.8556f};
  }
}

// Samples as the kernel reads them: unsigned normalized. A 10-bit sample sits
// in the high bits of its word and is read by its code value (word >> 6) over
// 1023, so that limited-range black and white come out exact at 10 bits as at
// 8 (reading the whole word over 65535 would make 10-bit white 254).
inline float Unorm(const uint8_t* plane, size_t index, int bitDepth) {
  if (bitDepth <= 8) return static_cast<float>(plane[index]) / 255.0f;
  const uint16_t v = static_cast<uint16_t>(plane[2 * index] | (plane[2 * index + 1] << 8));
  if (bitDepth == 10) return static_cast<float>(v >> 6) / 1023.0f;
  return static_cast<float>(v) / 65535.0f;
}

inline uint8_t ToByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  return static_cast<uint8_t>(std::lrintf(v * 255.0f));
}

void ConvertRows(const BiPlanarYuvSurface& s, const YuvConversionParams& p, uint8_t* out, int32_t outStride,
                 size_t rowBegin, size_t rowEnd) {
  const float maximum = p.bitDepth == 16 ? 65535.0f : (p.bitDepth == 10 ? 1023.0f : 255.0f);
  float yOffset = 16, yScale = 219, cOffset = 128, cScale = 224;
  if (p.bitDepth == 16) {
    yOffset = 4096, yScale = 56064, cOffset = 32768, cScale = 57344;
  } else if (p.bitDepth == 10) {
    yOffset = 64, yScale = 876, cOffset = 512, cScale = 896;
  }
  const Coefficients k = MatrixCoefficients(p.matrix);
  const int32_t cw = std::max(s.chromaWidth, 1), ch = std::max(s.chromaHeight, 1);
  const int32_t lw = std::max(s.width, 1), lh = std::max(s.height, 1);
  for (size_t row = rowBegin; row < rowEnd; ++row) {
    const int32_t y = static_cast<int32_t>(row);
    const int32_t cy = std::min(ch - 1, static_cast<int32_t>(int64_t{y} * ch / lh));
    const uint8_t* lumaRow = s.luma.data() + static_cast<size_t>(y) * s.lumaStride;
    const uint8_t* chromaRow = s.chroma.data() + static_cast<size_t>(cy) * s.chromaStride;
    uint8_t* dst = out + static_cast<size_t>(y) * outStride;
    for (int32_t x = 0; x < s.width; ++x) {
      const int32_t cx = std::min(cw - 1, static_cast<int32_t>(int64_t{x} * cw / lw));
      float luma = Unorm(lumaRow, static_cast<size_t>(x), s.bitDepth);
      float u = Unorm(chromaRow, 2 * static_cast<size_t>(cx), s.bitDepth);
      float v = Unorm(chromaRow, 2 * static_cast<size_t>(cx) + 1, s.bitDepth);
      if (p.fullRange) {
        u -= 0.5f;
        v -= 0.5f;
      } else {
        luma = (luma * maximum - yOffset) / yScale;
        u = (u * maximum - cOffset) / cScale;
        v = (v * maximum - cOffset) / cScale;
      }
      const float r = luma + k.rv * v;
      const float g = luma - k.gu * u - k.gv * v;
      const float b = luma + k.bu * u;
      dst[4 * x + 0] = ToByte(b);
      dst[4 * x + 1] = ToByte(g);
      dst[4 * x + 2] = ToByte(r);
      dst[4 * x + 3] = 255;
    }
  }
}

}  // namespace

void ConvertYuvToBgra(const BiPlanarYuvSurface& surface, const YuvConversionParams& params, uint8_t* out,
                      int32_t outStride, zk::platform::WorkerPool* pool) {
  if (surface.width <= 0 || surface.height <= 0) return;
  const size_t rows = static_cast<size_t>(surface.height);
  if (!pool) {
    ConvertRows(surface, params, out, outStride, 0, rows);
    return;
  }
  pool->ForRange(rows, 8, [&](size_t begin, size_t end) { ConvertRows(surface, params, out, outStride, begin, end); });
}

struct GpuVideoConverter::Impl {
  struct Slot {
    std::vector<uint8_t> pixels;
    std::atomic<bool> inUse{false};
  };
  // Held by every frame showing the slot; the last one frees it.
  struct Lease {
    std::shared_ptr<Slot> slot;
    ~Lease() { slot->inUse.store(false, std::memory_order_release); }
  };

  GraphicsDeviceRef device;
  zk::platform::WorkerPool* pool = nullptr;
  std::string error;
  std::vector<std::shared_ptr<Slot>> slots;

  std::shared_ptr<Lease> AcquireSlot(size_t bytes) {
    std::shared_ptr<Slot> claimed;
    for (const auto& slot : slots) {
      bool expected = false;
      if (slot->inUse.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
        claimed = slot;
        break;
      }
    }
    if (!claimed) {
      claimed = std::make_shared<Slot>();
      claimed->inUse.store(true);
      slots.push_back(claimed);
    }
    claimed->pixels.resize(bytes);
    auto lease = std::make_shared<Lease>();
    lease->slot = std::move(claimed);
    return lease;
  }
};

GpuVideoConverter::GpuVideoConverter() : impl_(std::make_unique<Impl>()) {}
GpuVideoConverter::~GpuVideoConverter() = default;

void GpuVideoConverter::Configure(GraphicsDeviceRef device) {
  impl_->device = std::move(device);
}

void GpuVideoConverter::SetWorkerPool(zk::platform::WorkerPool* pool) {
  impl_->pool = pool;
}

std::optional<VideoFrame> GpuVideoConverter::Convert(const VideoFrame& frame, bool wait) {
  return Convert(frame, wait, Target{});
}

std::optional<VideoFrame> GpuVideoConverter::Convert(const VideoFrame& frame, bool /*wait*/, Target /*target*/) {
  Impl& d = *impl_;
  d.error.clear();
  if (frame.hardware && frame.nativeBuffer && frame.format == VideoSurfaceFormat::kBgra8) return frame;
  if (!frame.hardware) {
    if (!IsCpuBgraFrame(frame)) {
      d.error = "The decoded frame is not a CPU BGRA surface.";
      return std::nullopt;
    }
    return frame;  // already the drawable form
  }
  if (!frame.nativeBuffer || frame.format != VideoSurfaceFormat::kBiPlanarYuv || frame.width <= 0 ||
      frame.height <= 0) {
    d.error = "The decoded frame is not a CPU BGRA surface.";
    return std::nullopt;
  }
  const auto& surface = *static_cast<const BiPlanarYuvSurface*>(frame.nativeBuffer);
  const size_t sampleBytes = surface.bitDepth > 8 ? 2 : 1;
  const bool planesFit = surface.width == frame.width && surface.height == frame.height && surface.chromaWidth > 0 &&
                         surface.chromaHeight > 0 &&
                         surface.lumaStride >= static_cast<int32_t>(surface.width * sampleBytes) &&
                         surface.chromaStride >= static_cast<int32_t>(surface.chromaWidth * 2 * sampleBytes) &&
                         surface.luma.size() >= static_cast<size_t>(surface.lumaStride) * surface.height &&
                         surface.chroma.size() >= static_cast<size_t>(surface.chromaStride) * surface.chromaHeight;
  if (!planesFit) {
    d.error = "The hardware video frame is not a bi-planar YUV surface.";
    return std::nullopt;
  }
  if (surface.bitDepth != 8 && surface.bitDepth != 10 && surface.bitDepth != 16) {
    d.error = "The hardware video frame's YUV sample format is unsupported.";
    return std::nullopt;
  }
  YuvConversionParams params;
  params.matrix = frame.color.matrix == color_code::kMatrixBt601    ? 1
                  : frame.color.matrix == color_code::kMatrixBt2020 ? 3
                                                                    : 2;
  params.fullRange = frame.color.range == color_code::kRangeFull;
  params.bitDepth = surface.bitDepth;
  const int32_t stride = 4 * frame.width;
  auto lease = d.AcquireSlot(static_cast<size_t>(stride) * static_cast<size_t>(frame.height));
  ConvertYuvToBgra(surface, params, lease->slot->pixels.data(), stride,
                   d.pool ? d.pool : &zk::platform::WorkerPool::Interactive());
  VideoFrame out = frame;
  out.hardware = false;
  out.format = VideoSurfaceFormat::kBgra8;
  out.nativeBuffer = nullptr;
  out.nativeIndex = 0;
  out.pixels = std::shared_ptr<const std::vector<uint8_t>>(lease, &lease->slot->pixels);
  out.stride = stride;
  out.retained = lease;
  out.color.matrix = color_code::kMatrixRgb;
  out.color.range = color_code::kRangeFull;
  out.color.bitDepth = 8;
  return out;
}

const std::string& GpuVideoConverter::LastError() const {
  return impl_->error;
}

uint64_t GpuVideoConverter::SlotCountForTest() const {
  return impl_->slots.size();
}

}  // namespace mt::media
