#include "media/decode/GpuVideoConverter.h"

#include "framework/platform/WorkerPool.h"
#include "media/MediaColor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// The kernel reads samples as unsigned normalized values. A 10-bit sample sits
// in the high bits of its word and is read by its code value (word >> 6) over
// 1023, so that limited-range black and white come out exact at 10 bits as at
// 8 (reading the whole word over 65535 would make 10-bit white 254).
//
// Every code's expanded luma and chroma value is computed once per call into
// tables, with the same float operations a per-pixel evaluation would do, so
// the tables change the speed and not the numbers.
struct Tables {
  std::vector<float> luma;            // expanded luma by sample code
  std::vector<float> rv, gu, gv, bu;  // each chroma code's product with its matrix coefficient
  std::vector<int32_t> chromaColumn;  // chroma sample of each output column
};

Tables MakeTables(const BiPlanarYuvSurface& s, const YuvConversionParams& p) {
  Tables t;
  const size_t codes = s.bitDepth <= 8 ? 256 : (s.bitDepth == 10 ? 1024 : 65536);
  const float scale = s.bitDepth <= 8 ? 255.0f : (s.bitDepth == 10 ? 1023.0f : 65535.0f);
  const float maximum = p.bitDepth == 16 ? 65535.0f : (p.bitDepth == 10 ? 1023.0f : 255.0f);
  float yOffset = 16, yScale = 219, cOffset = 128, cScale = 224;
  if (p.bitDepth == 16) {
    yOffset = 4096, yScale = 56064, cOffset = 32768, cScale = 57344;
  } else if (p.bitDepth == 10) {
    yOffset = 64, yScale = 876, cOffset = 512, cScale = 896;
  }
  const Coefficients k = MatrixCoefficients(p.matrix);
  t.luma.resize(codes);
  t.rv.resize(codes);
  t.gu.resize(codes);
  t.gv.resize(codes);
  t.bu.resize(codes);
  for (size_t code = 0; code < codes; ++code) {
    const float value = static_cast<float>(code) / scale;
    float luma = value, chroma = value - 0.5f;
    if (!p.fullRange) {
      luma = (value * maximum - yOffset) / yScale;
      chroma = (value * maximum - cOffset) / cScale;
    }
    t.luma[code] = luma;
    t.rv[code] = k.rv * chroma;
    t.gu[code] = k.gu * chroma;
    t.gv[code] = k.gv * chroma;
    t.bu[code] = k.bu * chroma;
  }
  const int32_t cw = std::max(s.chromaWidth, 1), lw = std::max(s.width, 1);
  t.chromaColumn.resize(static_cast<size_t>(std::max(s.width, 0)));
  for (int32_t x = 0; x < s.width; ++x) {
    t.chromaColumn[static_cast<size_t>(x)] = std::min(cw - 1, static_cast<int32_t>(int64_t{x} * cw / lw));
  }
  return t;
}

// Nearest byte, ties to even (the rounding of a unorm8 store).
inline uint8_t ToByte(float v) {
  v = std::min(std::max(v, 0.0f), 1.0f) * 255.0f;
#if defined(__SSE2__)
  return static_cast<uint8_t>(_mm_cvtss_si32(_mm_set_ss(v)));
#else
  return static_cast<uint8_t>(std::lrintf(v));
#endif
}

// The code of sample `index` of a row: a byte, or a little-endian word
// shifted down to its code.
template <bool Wide, int Shift>
inline uint32_t Code(const uint8_t* plane, size_t index) {
  if constexpr (!Wide) {
    return plane[index];
  } else {
    const uint32_t word = static_cast<uint32_t>(plane[2 * index] | (plane[2 * index + 1] << 8));
    return word >> Shift;
  }
}

template <bool Wide, int Shift>
void ConvertRows(const BiPlanarYuvSurface& s, const Tables& t, uint8_t* out, int32_t outStride, size_t rowBegin,
                 size_t rowEnd) {
  const int32_t ch = std::max(s.chromaHeight, 1), lh = std::max(s.height, 1);
  // Plain pointers: the byte stores below may alias anything, so members read
  // through `t` would be reloaded for every pixel.
  const float* const lumaOf = t.luma.data();
  const float* const rvOf = t.rv.data();
  const float* const guOf = t.gu.data();
  const float* const gvOf = t.gv.data();
  const float* const buOf = t.bu.data();
  const int32_t* const column = t.chromaColumn.data();
  const int32_t width = s.width;
  for (size_t row = rowBegin; row < rowEnd; ++row) {
    const int32_t y = static_cast<int32_t>(row);
    const int32_t cy = std::min(ch - 1, static_cast<int32_t>(int64_t{y} * ch / lh));
    const uint8_t* const lumaRow = s.luma.data() + static_cast<size_t>(y) * s.lumaStride;
    const uint8_t* const chromaRow = s.chroma.data() + static_cast<size_t>(cy) * s.chromaStride;
    uint8_t* const dst = out + static_cast<size_t>(y) * outStride;
    int32_t x = 0;
#if defined(__SSE2__)
    // Four pixels at a time with the same operations in the same order and the
    // same rounding (cvtps2dq rounds to nearest even): the bytes are those of
    // the scalar loop below.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= width; x += 4) {
      alignas(16) float l[4], rv[4], gu[4], gv[4], bu[4];
      for (int i = 0; i < 4; ++i) {
        const size_t cx = static_cast<size_t>(column[x + i]);
        const uint32_t u = Code<Wide, Shift>(chromaRow, 2 * cx);
        const uint32_t v = Code<Wide, Shift>(chromaRow, 2 * cx + 1);
        l[i] = lumaOf[Code<Wide, Shift>(lumaRow, static_cast<size_t>(x + i))];
        rv[i] = rvOf[v];
        gu[i] = guOf[u];
        gv[i] = gvOf[v];
        bu[i] = buOf[u];
      }
      const __m128 luma = _mm_load_ps(l);
      const __m128 r = _mm_add_ps(luma, _mm_load_ps(rv));
      const __m128 g = _mm_sub_ps(_mm_sub_ps(luma, _mm_load_ps(gu)), _mm_load_ps(gv));
      const __m128 b = _mm_add_ps(luma, _mm_load_ps(bu));
      const __m128i rb = _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(r, zero), one), full));
      const __m128i gb = _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(g, zero), one), full));
      const __m128i bb = _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(b, zero), one), full));
      const __m128i bgra =
          _mm_or_si128(_mm_or_si128(bb, _mm_slli_epi32(gb, 8)), _mm_or_si128(_mm_slli_epi32(rb, 16), alpha));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * static_cast<size_t>(x)), bgra);
    }
#endif
    for (; x < width; ++x) {
      const size_t cx = static_cast<size_t>(column[x]);
      const float luma = lumaOf[Code<Wide, Shift>(lumaRow, static_cast<size_t>(x))];
      const uint32_t u = Code<Wide, Shift>(chromaRow, 2 * cx);
      const uint32_t v = Code<Wide, Shift>(chromaRow, 2 * cx + 1);
      const float r = luma + rvOf[v];
      const float g = luma - guOf[u] - gvOf[v];
      const float b = luma + buOf[u];
      dst[4 * x + 0] = ToByte(b);
      dst[4 * x + 1] = ToByte(g);
      dst[4 * x + 2] = ToByte(r);
      dst[4 * x + 3] = 255;
    }
  }
}

using RowFunction = void (*)(const BiPlanarYuvSurface&, const Tables&, uint8_t*, int32_t, size_t, size_t);

RowFunction RowsFor(int bitDepth) {
  if (bitDepth <= 8) return &ConvertRows<false, 0>;
  if (bitDepth == 10) return &ConvertRows<true, 6>;
  return &ConvertRows<true, 0>;
}

}  // namespace

void ConvertYuvToBgra(const BiPlanarYuvSurface& surface, const YuvConversionParams& params, uint8_t* out,
                      int32_t outStride, zk::platform::WorkerPool* pool) {
  if (surface.width <= 0 || surface.height <= 0) return;
  const Tables tables = MakeTables(surface, params);
  const RowFunction rowsOf = RowsFor(surface.bitDepth);
  const size_t rows = static_cast<size_t>(surface.height);
  if (!pool) {
    rowsOf(surface, tables, out, outStride, 0, rows);
    return;
  }
  pool->ForRange(rows, 8, [&](size_t begin, size_t end) { rowsOf(surface, tables, out, outStride, begin, end); });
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
