#include "media/decode/GpuVideoConverter.h"

#include "framework/platform/WorkerPool.h"
#include "media/MediaColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace mt::media::color_code;
using mt::media::BiPlanarYuvSurface;
using mt::media::GpuVideoConverter;
using mt::media::VideoFrame;
using mt::media::VideoSurfaceFormat;
using mt::media::YuvConversionParams;

// A surface of one colour; 10- and 16-bit samples are stored in the high bits
// of little-endian words, as P010 and P016 do.
BiPlanarYuvSurface Flat(int width, int height, int bitDepth, int y, int u, int v) {
  BiPlanarYuvSurface s;
  s.width = width;
  s.height = height;
  s.chromaWidth = (width + 1) / 2;
  s.chromaHeight = (height + 1) / 2;
  s.bitDepth = bitDepth;
  const int bytes = bitDepth > 8 ? 2 : 1;
  s.lumaStride = width * bytes;
  s.chromaStride = s.chromaWidth * 2 * bytes;
  s.luma.resize(static_cast<size_t>(s.lumaStride) * height);
  s.chroma.resize(static_cast<size_t>(s.chromaStride) * s.chromaHeight);
  const int shift = bitDepth == 10 ? 6 : 0;
  auto put = [&](std::vector<uint8_t>& plane, size_t index, int value) {
    if (bytes == 1) {
      plane[index] = static_cast<uint8_t>(value);
    } else {
      const int word = value << shift;
      plane[2 * index] = static_cast<uint8_t>(word & 0xff);
      plane[2 * index + 1] = static_cast<uint8_t>(word >> 8);
    }
  };
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) put(s.luma, i, y);
  for (size_t i = 0; i < static_cast<size_t>(s.chromaWidth) * s.chromaHeight; ++i) {
    put(s.chroma, 2 * i, u);
    put(s.chroma, 2 * i + 1, v);
  }
  return s;
}

std::vector<uint8_t> Convert(const BiPlanarYuvSurface& s, YuvConversionParams p) {
  std::vector<uint8_t> out(static_cast<size_t>(4 * s.width * s.height));
  mt::media::ConvertYuvToBgra(s, p, out.data(), 4 * s.width, nullptr);
  return out;
}

TEST(YuvToBgra, LimitedBlackAndWhiteForEveryMatrixAndDepth) {
  struct Depth {
    int bits, black, white, neutral;
  };
  for (const Depth d : {Depth{8, 16, 235, 128}, Depth{10, 64, 940, 512}, Depth{16, 4096, 60160, 32768}}) {
    for (int matrix : {1, 2, 3}) {
      const auto black = Convert(Flat(4, 2, d.bits, d.black, d.neutral, d.neutral), {matrix, false, d.bits});
      const auto white = Convert(Flat(4, 2, d.bits, d.white, d.neutral, d.neutral), {matrix, false, d.bits});
      for (size_t i = 0; i < black.size(); i += 4) {
        ASSERT_EQ((std::vector<uint8_t>{black[i], black[i + 1], black[i + 2], black[i + 3]}),
                  (std::vector<uint8_t>{0, 0, 0, 255}))
            << d.bits << "-bit matrix " << matrix;
        ASSERT_EQ((std::vector<uint8_t>{white[i], white[i + 1], white[i + 2], white[i + 3]}),
                  (std::vector<uint8_t>{255, 255, 255, 255}))
            << d.bits << "-bit matrix " << matrix;
      }
    }
  }
}

// An independent reference in double precision with the published matrix
// coefficients (Kr, Kb) rather than the kernel's expanded constants.
std::array<double, 3> Reference(double y, double u, double v, int matrix) {
  double kr = 0.2126, kb = 0.0722;
  if (matrix == 1) kr = 0.299, kb = 0.114;
  if (matrix == 3) kr = 0.2627, kb = 0.0593;
  const double kg = 1 - kr - kb;
  const double r = y + 2 * (1 - kr) * v;
  const double b = y + 2 * (1 - kb) * u;
  const double g = (y - kr * r - kb * b) / kg;
  auto byte = [](double x) { return std::round(std::clamp(x, 0.0, 1.0) * 255); };
  return {byte(b), byte(g), byte(r)};
}

TEST(YuvToBgra, ColoursMatchTheMatrixDefinitionsWithinOneStep) {
  struct Case {
    int y, u, v;
  };
  const Case cases[] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {128, 128, 128}, {200, 20, 200}};
  for (const Case& c : cases) {
    for (int matrix : {1, 2, 3}) {
      for (bool full : {false, true}) {
        const auto out = Convert(Flat(2, 2, 8, c.y, c.u, c.v), {matrix, full, 8});
        std::array<double, 3> ref;
        if (full) {
          ref = Reference(c.y / 255.0, c.u / 255.0 - 0.5, c.v / 255.0 - 0.5, matrix);
        } else {
          ref = Reference((c.y - 16) / 219.0, (c.u - 128) / 224.0, (c.v - 128) / 224.0, matrix);
        }
        for (int ch = 0; ch < 3; ++ch) {
          EXPECT_NEAR(out[ch], ref[ch], 1.0) << "yuv " << c.y << "," << c.u << "," << c.v << " matrix " << matrix
                                             << (full ? " full" : " limited") << " channel " << ch;
        }
      }
    }
  }
}

TEST(YuvToBgra, ChromaIsTakenAtTheNearestLowerSample) {
  // 4x1 luma of mid grey, 2x1 chroma: red-ish on the left pair, blue-ish on the right.
  BiPlanarYuvSurface s = Flat(4, 1, 8, 126, 128, 128);
  s.chroma = {90, 240, 240, 110};
  const auto out = Convert(s, {2, false, 8});
  EXPECT_EQ(out[2], out[6]) << "pixels 0 and 1 share chroma sample 0";
  EXPECT_EQ(out[8], out[12]) << "pixels 2 and 3 share chroma sample 1";
  EXPECT_GT(out[2], out[10]) << "left is redder";
  EXPECT_GT(out[8], out[0]) << "right is bluer";
}

TEST(YuvToBgra, EveryColumnOfAFlatRowIsTheSame) {
  // Columns are converted four at a time and the rest one by one; both must
  // give the same bytes for the same samples.
  for (int bits : {8, 10, 16}) {
    for (int value = 0; value < 256; value += 5) {
      const int code = bits == 8 ? value : (bits == 10 ? value * 4 : value * 257);
      const auto out = Convert(Flat(7, 1, bits, code, (code * 3) % (1 << bits), code / 2), {1, bits == 16, bits});
      for (int x = 1; x < 7; ++x) {
        for (int c = 0; c < 4; ++c) ASSERT_EQ(out[4 * x + c], out[c]) << bits << "-bit code " << code << " x " << x;
      }
    }
  }
}

TEST(YuvToBgra, RowsSplitOverThePoolGiveTheSameBytes) {
  BiPlanarYuvSurface s = Flat(64, 200, 8, 0, 0, 0);
  for (size_t i = 0; i < s.luma.size(); ++i) s.luma[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < s.chroma.size(); ++i) s.chroma[i] = static_cast<uint8_t>(i * 13);
  const auto serial = Convert(s, {3, false, 8});
  zk::platform::WorkerPool pool(4);
  std::vector<uint8_t> parallel(serial.size());
  mt::media::ConvertYuvToBgra(s, {3, false, 8}, parallel.data(), 4 * s.width, &pool);
  EXPECT_EQ(serial, parallel);
}

VideoFrame SurfaceFrame(std::shared_ptr<BiPlanarYuvSurface> surface) {
  VideoFrame f;
  f.hardware = true;
  f.format = VideoSurfaceFormat::kBiPlanarYuv;
  f.width = surface->width;
  f.height = surface->height;
  f.nativeBuffer = surface.get();
  f.retained = surface;
  f.color = {kMatrixBt709, kRangeLimited, kTransferPq, kPrimariesBt2020, 10};
  return f;
}

TEST(GpuVideoConverter, ConvertsSurfacesAndReusesReleasedSlots) {
  GpuVideoConverter converter;
  auto surface = std::make_shared<BiPlanarYuvSurface>(Flat(8, 4, 10, 940, 512, 512));
  auto a = converter.Convert(SurfaceFrame(surface), true);
  ASSERT_TRUE(a) << converter.LastError();
  EXPECT_TRUE(mt::media::IsCpuBgraFrame(*a));
  EXPECT_EQ((*a->pixels)[0], 255);
  EXPECT_EQ(a->color, (mt::project::ColorInfo{kMatrixRgb, kRangeFull, kTransferPq, kPrimariesBt2020, 8}));
  auto b = converter.Convert(SurfaceFrame(surface), true);
  ASSERT_TRUE(b);
  EXPECT_EQ(converter.SlotCountForTest(), 2u) << "a slot still shown is not reused";
  a.reset();
  b.reset();
  auto c = converter.Convert(SurfaceFrame(surface), true);
  ASSERT_TRUE(c);
  EXPECT_EQ(converter.SlotCountForTest(), 2u) << "released slots are reused";
}

TEST(GpuVideoConverter, PassesDrawableFramesAndRefusesBrokenOnes) {
  GpuVideoConverter converter;
  VideoFrame cpu;
  cpu.width = 2;
  cpu.height = 2;
  cpu.stride = 8;
  cpu.pixels = std::make_shared<const std::vector<uint8_t>>(16, 9);
  auto same = converter.Convert(cpu, false);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->pixels.get(), cpu.pixels.get());
  cpu.stride = 7;
  EXPECT_FALSE(converter.Convert(cpu, false));
  EXPECT_EQ(converter.LastError(), "The decoded frame is not a CPU BGRA surface.");

  auto surface = std::make_shared<BiPlanarYuvSurface>(Flat(8, 4, 8, 16, 128, 128));
  surface->luma.resize(3);
  EXPECT_FALSE(converter.Convert(SurfaceFrame(surface), true));
  EXPECT_EQ(converter.LastError(), "The hardware video frame is not a bi-planar YUV surface.");
  auto odd = std::make_shared<BiPlanarYuvSurface>(Flat(8, 4, 10, 64, 512, 512));
  odd->bitDepth = 12;
  EXPECT_FALSE(converter.Convert(SurfaceFrame(odd), true));
  EXPECT_EQ(converter.LastError(), "The hardware video frame's YUV sample format is unsupported.");
}

}  // namespace
