#include "gfx/compositor/VideoCompositor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "framework/look/LookRender.h"
#include "framework/platform/WorkerPool.h"
#include "framework/ui/render/device/GpuWrites.h"
#include "framework/ui/render/device/Sampler.h"

namespace mt::gfx {
namespace {

using zk::ui::GraphicsDevice;
using zk::ui::GraphicsTexture;

// A compositor on a device of its own over a pool of `threads`.
struct Rig {
  explicit Rig(std::size_t threads)
      : pool(threads), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(GraphicsDevice::CreateOn(gpu)) {
    compositor.Configure(device);
  }
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<GraphicsDevice> device;
  VideoCompositor compositor;
};

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// A BGRA picture with a pattern that tells every pixel apart.
std::vector<std::uint8_t> Pattern(int w, int h, int seed, std::uint8_t alpha = 255) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w * h * 4));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = &p[static_cast<std::size_t>((y * w + x) * 4)];
      q[0] = static_cast<std::uint8_t>((x * 7 + seed * 31) & 255);
      q[1] = static_cast<std::uint8_t>((y * 11 + seed * 17) & 255);
      q[2] = static_cast<std::uint8_t>(((x + y) * 5 + seed * 3) & 255);
      q[3] = alpha;
    }
  }
  return p;
}

std::vector<std::uint8_t> Flat(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < p.size(); i += 4) {
    p[i] = b;
    p[i + 1] = g;
    p[i + 2] = r;
    p[i + 3] = a;
  }
  return p;
}

CompositeLayer PictureLayer(const std::shared_ptr<GraphicsTexture>& texture, int w, int h, int outW, int outH) {
  CompositeLayer layer;
  layer.source = {texture->NativeTexture(), texture};
  layer.sourceWidth = w;
  layer.sourceHeight = h;
  layer.anchor = {w / 2.0f, h / 2.0f};
  layer.position = {outW / 2.0f, outH / 2.0f};
  return layer;
}

std::vector<std::uint8_t> ReadBgra(Rig& rig, const CompositeSurface& s) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(rig.device->ReadBgra8(s.texture, s.width, s.height, &bytes));
  return bytes;
}

// Half-float output as floats (RGBA).
std::vector<float> ReadHalf(const CompositeSurface& s) {
  zk::ui::AwaitMetalGpuWrite(s.texture);
  const auto image = s.texture->Contents();
  std::vector<float> out;
  const auto* p = reinterpret_cast<const std::uint16_t*>(image->Level(0));
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.width * s.height * 4); ++i)
    out.push_back(zk::ui::HalfToFloat(p[i]));
  return out;
}

// Dither moves an 8-bit value by at most one code.
void ExpectWithinOneCode(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                         const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_LE(std::abs(int(got[i]) - int(want[i])), 1) << what << " byte " << i;
  }
}

CompositeEffect Kind(std::uint32_t kind) {
  CompositeEffect e;
  e.kind = kind;
  return e;
}

CompositeRequest Request(int w, int h) {
  CompositeRequest r;
  r.width = w;
  r.height = h;
  return r;
}

TEST(VideoCompositor, EmptyRequestGivesTheBackground) {
  Rig rig(2);
  CompositeRequest request = Request(8, 4);
  request.transparentBackground = true;
  auto surface = rig.compositor.Composite(request, true);
  ASSERT_TRUE(surface) << rig.compositor.LastError();
  EXPECT_EQ(ReadBgra(rig, *surface), std::vector<std::uint8_t>(8 * 4 * 4, 0));
  request.transparentBackground = false;
  surface = rig.compositor.Composite(request, true);
  ASSERT_TRUE(surface);
  // Opaque black is presented with dither; alpha stays whole.
  const auto opaque = ReadBgra(rig, *surface);
  ExpectWithinOneCode(opaque, Flat(8, 4, 0, 0, 0, 255), "opaque background");
  for (std::size_t i = 3; i < opaque.size(); i += 4) EXPECT_EQ(opaque[i], 255);
}

TEST(VideoCompositor, RefusalsNameTheirCause) {
  Rig rig(1);
  auto texture = rig.device->CreateBgra8Texture(Flat(2, 2, 1, 2, 3, 255).data(), 2, 2);
  struct Case {
    const char* name;
    std::function<void(CompositeRequest&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"layer error", [](CompositeRequest& r) { r.layers[1].error = "The title could not be drawn."; },
       "The title could not be drawn."},
      {"zero width", [](CompositeRequest& r) { r.width = 0; }, "The composite output size is invalid."},
      {"negative height", [](CompositeRequest& r) { r.height = -3; }, "The composite output size is invalid."},
      {"513 effects",
       [](CompositeRequest& r) {
         r.layers[0].effects.assign(300, Kind(2));
         r.layers[1].effects.assign(213, Kind(2));
       },
       "The compositor effect stack exceeds the bounded 512-effect request limit."},
      {"hidden layers count too",
       [](CompositeRequest& r) {
         r.layers[1].opacity = 0.0f;
         r.layers[1].effects.assign(513, Kind(3));
       },
       "The compositor effect stack exceeds the bounded 512-effect request limit."},
      {"no room for the output stage",
       [](CompositeRequest& r) {
         r.layers[0].effects.assign(512, Kind(2));
         r.toneMapEnabled = true;
       },
       "The output effect stack exceeds the bounded compositor request limit."},
      {"boundary past the layers", [](CompositeRequest& r) { r.outputEffectBoundary = 3; },
       "The output effect boundary is outside the compositor layer stack."},
      {"invalid LUT", [](CompositeRequest& r) { r.outputLut = std::make_shared<zk::look::CubeLut>(); },
       "The output LUT request is invalid."},
      {"missing source", [](CompositeRequest& r) { r.layers[0].source = {}; },
       "A compositor layer is not a completed Metal RGB surface."},
      {"adjustment without size",
       [](CompositeRequest& r) {
         r.layers[1].adjustment = true;
         r.layers[1].sourceWidth = 0;
       },
       "An adjustment layer has no composite to grade."},
  };
  for (const Case& c : cases) {
    CompositeRequest request = Request(4, 4);
    request.layers = {PictureLayer(texture, 2, 2, 4, 4), PictureLayer(texture, 2, 2, 4, 4)};
    c.change(request);
    EXPECT_FALSE(rig.compositor.Composite(request, true)) << c.name;
    EXPECT_EQ(rig.compositor.LastError(), c.message) << c.name;
  }
  // Exactly 512 effects fit, and a success clears the last error.
  CompositeRequest request = Request(4, 4);
  request.layers = {PictureLayer(texture, 2, 2, 4, 4)};
  request.layers[0].effects.assign(512, Kind(2));
  EXPECT_TRUE(rig.compositor.Composite(request, true)) << rig.compositor.LastError();
  EXPECT_EQ(rig.compositor.LastError(), "");
  request.outputEffectBoundary = 1;  // equal to the number of layers: grades everything
  EXPECT_TRUE(rig.compositor.Composite(request, true)) << rig.compositor.LastError();
}

TEST(VideoCompositor, WithoutADeviceEveryRequestFails) {
  VideoCompositor compositor;
  EXPECT_FALSE(compositor.Composite(Request(4, 4), true));
  EXPECT_EQ(compositor.LastError(), "No shared Metal device is configured.");
  EXPECT_FALSE(CompositorRunsOnGpu());
}

TEST(VideoCompositor, OpaqueLayerAtUnitScaleComesBackExactly) {
  Rig rig(3);
  const auto pixels = Pattern(16, 8, 1);
  auto texture = rig.device->CreateBgra8Texture(pixels.data(), 16, 8);
  CompositeRequest request = Request(16, 8);
  request.bitDepth = 16;  // no dither
  request.layers = {PictureLayer(texture, 16, 8, 16, 8)};
  auto surface = rig.compositor.Composite(request, true);
  ASSERT_TRUE(surface) << rig.compositor.LastError();
  const std::vector<float> out = ReadHalf(*surface);
  for (std::size_t i = 0; i < 16 * 8; ++i) {
    const std::uint8_t* p = &pixels[i * 4];
    EXPECT_NEAR(out[i * 4 + 0], p[2] / 255.0f, 1.0f / 1024) << i;
    EXPECT_NEAR(out[i * 4 + 1], p[1] / 255.0f, 1.0f / 1024) << i;
    EXPECT_NEAR(out[i * 4 + 2], p[0] / 255.0f, 1.0f / 1024) << i;
    EXPECT_EQ(out[i * 4 + 3], 1.0f);
  }
  // At 8 bits the dither moves a value by at most one code.
  request.bitDepth = 8;
  surface = rig.compositor.Composite(request, true);
  ASSERT_TRUE(surface);
  const auto bytes = ReadBgra(rig, *surface);
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_LE(std::abs(int(bytes[i]) - int(pixels[i])), 1) << i;
}

// Blend modes against an independent evaluation of the compositing formula.
TEST(VideoCompositor, BlendModesMatchTheFormulaInLinearLight) {
  Rig rig(2);
  const float s = 0.6f;  // linear source
  const float d = 0.3f;  // linear destination
  const auto code = [](float linear) {
    const float v = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(v * 255));
  };
  const auto decode = [](std::uint8_t c) {
    const float v = c / 255.0f;
    return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  const std::uint8_t sc = code(s);
  const std::uint8_t dc = code(d);
  const float S = decode(sc);
  const float D = decode(dc);
  auto top = rig.device->CreateBgra8Texture(Flat(4, 4, sc, sc, sc, 255).data(), 4, 4);
  auto bottom = rig.device->CreateBgra8Texture(Flat(4, 4, dc, dc, dc, 255).data(), 4, 4);
  const float expected[14] = {S,
                              S * D,
                              S + D - S * D,
                              D < 0.5f ? 2 * S * D : 1 - 2 * (1 - S) * (1 - D),
                              std::min(S, D),
                              std::max(S, D),
                              std::min(1.0f, D / (1 - S)),
                              1 - std::min(1.0f, (1 - D) / S),
                              S < 0.5f ? 2 * S * D : 1 - 2 * (1 - S) * (1 - D),
                              D + (2 * S - 1) * (std::sqrt(D) - D),
                              std::fabs(D - S),
                              S + D - 2 * S * D,
                              std::min(1.0f, S + D),
                              std::max(0.0f, D - S)};
  for (std::uint32_t mode = 0; mode < 14; ++mode) {
    CompositeRequest request = Request(4, 4);
    request.bitDepth = 16;
    request.outputTransfer = CompositeTransfer::Linear;
    request.layers = {PictureLayer(bottom, 4, 4, 4, 4), PictureLayer(top, 4, 4, 4, 4)};
    request.layers[1].blendMode = mode;
    request.layers[1].opacity = 0.5f;
    auto surface = rig.compositor.Composite(request, true);
    ASSERT_TRUE(surface) << rig.compositor.LastError();
    const float got = ReadHalf(*surface)[5 * 4];
    // Over an opaque destination: result = (1 - a) D + a B.
    const float want = 0.5f * D + 0.5f * expected[mode];
    EXPECT_NEAR(got, want, 2e-3f) << "mode " << mode;
  }
}

TEST(VideoCompositor, TransparentPixelsLeaveTheDestinationBitForBit) {
  Rig rig(2);
  auto bottom = rig.device->CreateBgra8Texture(Pattern(8, 8, 2).data(), 8, 8);
  auto clear = rig.device->CreateBgra8Texture(Flat(8, 8, 200, 100, 50, 0).data(), 8, 8);
  CompositeRequest request = Request(8, 8);
  request.bitDepth = 16;
  request.layers = {PictureLayer(bottom, 8, 8, 8, 8)};
  auto alone = rig.compositor.Composite(request, true);
  ASSERT_TRUE(alone);
  const std::vector<float> expected = ReadHalf(*alone);
  alone.reset();
  for (std::uint32_t mode : {0u, 1u, 9u}) {
    request.layers = {PictureLayer(bottom, 8, 8, 8, 8), PictureLayer(clear, 8, 8, 8, 8)};
    request.layers[1].blendMode = mode;
    request.layers[1].effects = {Kind(2)};  // keeps it off the plain path
    auto both = rig.compositor.Composite(request, true);
    ASSERT_TRUE(both) << rig.compositor.LastError();
    EXPECT_EQ(ReadHalf(*both), expected) << mode;
  }
}

TEST(VideoCompositor, HiddenLayersAndNanOpacityDrawNothing) {
  Rig rig(2);
  auto bottom = rig.device->CreateBgra8Texture(Pattern(8, 8, 3).data(), 8, 8);
  auto top = rig.device->CreateBgra8Texture(Pattern(8, 8, 4).data(), 8, 8);
  CompositeRequest request = Request(8, 8);
  request.layers = {PictureLayer(bottom, 8, 8, 8, 8)};
  auto alone = rig.compositor.Composite(request, true);
  ASSERT_TRUE(alone);
  const auto expected = ReadBgra(rig, *alone);
  for (float opacity : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    request.layers = {PictureLayer(bottom, 8, 8, 8, 8), PictureLayer(top, 8, 8, 8, 8)};
    request.layers[1].opacity = opacity;
    request.layers[1].effects = {Kind(1)};  // a blur that must not run
    auto both = rig.compositor.Composite(request, true);
    ASSERT_TRUE(both) << rig.compositor.LastError();
    EXPECT_EQ(ReadBgra(rig, *both), expected) << opacity;
  }
}

// A layer scaled past any integer range still draws, and only where it lies.
TEST(VideoCompositor, HugeScalesNeverOverflowPixelBounds) {
  Rig rig(2);
  auto texture = rig.device->CreateBgra8Texture(Flat(4, 4, 0, 0, 255, 255).data(), 4, 4);
  for (float scale : {1e12f, -1e12f, 1e-12f}) {
    CompositeRequest request = Request(8, 8);
    request.transparentBackground = true;
    request.layers = {PictureLayer(texture, 4, 4, 8, 8)};
    request.layers[0].scale = {scale, scale};
    request.layers[0].position = {1e30f, -1e30f};
    auto surface = rig.compositor.Composite(request, true);
    ASSERT_TRUE(surface) << rig.compositor.LastError();
    EXPECT_EQ(ReadBgra(rig, *surface), std::vector<std::uint8_t>(8 * 8 * 4, 0)) << scale;
    request.layers[0].position = {4, 4};
    surface = rig.compositor.Composite(request, true);
    ASSERT_TRUE(surface);
    const auto bytes = ReadBgra(rig, *surface);
    if (scale > 1.0f || scale < -1.0f) {
      ExpectWithinOneCode(bytes, Flat(8, 8, 0, 0, 255, 255), "covering layer");
    } else {
      EXPECT_EQ(bytes, std::vector<std::uint8_t>(8 * 8 * 4, 0)) << scale;
    }
  }
}

// Small composites with opacity, blend, crop, scale and rotation.
CompositeRequest GoldenRequest(const std::shared_ptr<GraphicsTexture>& a, const std::shared_ptr<GraphicsTexture>& b,
                               const std::shared_ptr<GraphicsTexture>& c) {
  CompositeRequest request = Request(48, 32);
  request.ditherSeed = 0.25f;
  request.layers = {PictureLayer(a, 24, 16, 48, 32), PictureLayer(b, 24, 16, 48, 32), PictureLayer(c, 24, 16, 48, 32)};
  request.layers[0].scale = {2.0f, 2.0f};
  request.layers[1].opacity = 0.7f;
  request.layers[1].blendMode = 2;
  request.layers[1].rotationDegrees = 30.0f;
  request.layers[1].crop = {0.1f, 0.0f, 0.2f, 0.25f};
  request.layers[2].scale = {0.6f, 0.8f};
  request.layers[2].position = {30.0f, 12.0f};
  request.layers[2].blendMode = 1;
  request.layers[2].opacity = 0.8f;
  return request;
}

TEST(VideoCompositor, GoldenComposites) {
  Rig rig(4);
  auto a = rig.device->CreateBgra8Texture(Pattern(24, 16, 5).data(), 24, 16);
  auto b = rig.device->CreateBgra8Texture(Pattern(24, 16, 6, 200).data(), 24, 16);
  auto c = rig.device->CreateBgra8Texture(Pattern(24, 16, 7).data(), 24, 16);
  struct Case {
    const char* name;
    std::function<void(CompositeRequest&)> change;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"three layers", [](CompositeRequest&) {}, 5098507744734918516ull},
      {"plain layers in place",
       [](CompositeRequest& r) {
         for (auto& l : r.layers) l.blendMode = 0;
       },
       9234952411628753612ull},
      {"ten-bit output in Rec. 2020 PQ",
       [](CompositeRequest& r) {
         r.bitDepth = 10;
         r.outputTransfer = CompositeTransfer::Pq;
         r.outputPrimaries = CompositePrimaries::Bt2020;
       },
       5457518372195982774ull},
      {"effects, border and background",
       [](CompositeRequest& r) {
         r.layers[2].effects = {Kind(2), Kind(7)};
         r.layers[2].effects[0].parameters = {10.0f, 20.0f};
         r.layers[2].effects[1].parameters = {80.0f};
         for (auto& e : r.layers[2].effects) e.parameters[94] = 100.0f;
         r.layers[1].borderEnabled = true;
         r.layers[1].borderThickness = 2.0f;
         r.layers[1].borderRadius = 3.0f;
         r.layers[1].borderShadowOpacity = 0.5f;
         r.layers[1].borderShadowDistance = 2.0f;
         r.layers[1].borderShadowBlur = 2.0f;
         r.layers[0].background = {0.2f, 0.4f, 0.6f, 1.0f};
         r.layers[0].scale = {1.5f, 1.5f};
       },
       2120803780291286951ull},
      {"blur and output grade",
       [](CompositeRequest& r) {
         r.layers[1].effects = {Kind(1)};
         r.layers[1].effects[0].parameters[0] = 60.0f;
         r.layers[1].effects[0].parameters[94] = 100.0f;
         r.toneMapEnabled = true;
         r.toneMapKnee = 60.0f;
         r.outputGradeEnabled = true;
         r.outputGradeContrast = 20.0f;
         r.outputEffectBoundary = 2;
       },
       10724552451010057534ull},
  };
  for (const Case& k : cases) {
    CompositeRequest request = GoldenRequest(a, b, c);
    k.change(request);
    auto surface = rig.compositor.Composite(request, true);
    ASSERT_TRUE(surface) << k.name << ": " << rig.compositor.LastError();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(rig.device->ReadBgra8(surface->texture, 48, 32, &bytes) ||
                rig.device->ReadRgb10A2(surface->texture, 48, 32, &bytes));
    EXPECT_EQ(Fnv1a(bytes), k.hash) << k.name;
  }
}

TEST(VideoCompositor, OneThreadAndFifteenGiveTheSameBytes) {
  std::vector<std::uint8_t> results[2];
  const std::size_t threads[2] = {1, 15};
  for (int i = 0; i < 2; ++i) {
    Rig rig(threads[i]);
    auto a = rig.device->CreateBgra8Texture(Pattern(24, 16, 5).data(), 24, 16);
    auto b = rig.device->CreateBgra8Texture(Pattern(24, 16, 6, 200).data(), 24, 16);
    auto c = rig.device->CreateBgra8Texture(Pattern(24, 16, 7).data(), 24, 16);
    CompositeRequest request = GoldenRequest(a, b, c);
    request.width = 160;
    request.height = 120;
    request.layers[1].effects = {Kind(1), Kind(6)};
    request.layers[1].effects[0].parameters[0] = 40.0f;
    request.layers[1].effects[1].parameters = {4.0f, 45.0f, 10.0f, 80.0f};
    for (auto& e : request.layers[1].effects) e.parameters[94] = 100.0f;
    auto surface = rig.compositor.Composite(request, true);
    ASSERT_TRUE(surface) << rig.compositor.LastError();
    results[i] = ReadBgra(rig, *surface);
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(VideoCompositor, SlotsAreHeldByTheirResultAndReused) {
  Rig rig(2);
  CompositeRequest request = Request(16, 16);
  auto first = rig.compositor.Composite(request, true);
  ASSERT_TRUE(first);
  auto second = rig.compositor.Composite(request, true);
  ASSERT_TRUE(second);
  EXPECT_NE(first->texture, second->texture);  // the first result still holds its slot
  EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 2u);
  zk::ui::Texture* kept = second->texture;
  second.reset();
  auto third = rig.compositor.Composite(request, false);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->texture, kept);
  EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 2u);
  EXPECT_GT(rig.compositor.OutputSlotBytesForTest(), 0u);
}

TEST(VideoCompositor, AllocationFailureOfScratchFailsTheRequest) {
  Rig rig(1);
  auto texture = rig.device->CreateBgra8Texture(Flat(4, 4, 1, 2, 3, 255).data(), 4, 4);
  CompositeRequest request = Request(4, 4);
  request.layers = {PictureLayer(texture, 4, 4, 4, 4)};
  rig.compositor.FailNextEffectResourceAllocationForTest();
  EXPECT_FALSE(rig.compositor.Composite(request, true));
  EXPECT_EQ(rig.compositor.LastError(), "Metal could not allocate ordered blur surfaces.");
  EXPECT_TRUE(rig.compositor.Composite(request, true)) << rig.compositor.LastError();
}

}  // namespace
}  // namespace mt::gfx

namespace mt::gfx {
namespace {

TEST(VideoCompositor, RevealsShowNothingAtTheStartAndAllAtTheEnd) {
  Rig rig(2);
  auto bottom = rig.device->CreateBgra8Texture(Pattern(8, 8, 8).data(), 8, 8);
  auto top = rig.device->CreateBgra8Texture(Pattern(8, 8, 9).data(), 8, 8);
  const auto run = [&](std::uint32_t mode, float progress, std::int32_t variant, bool withTop) {
    CompositeRequest request = Request(8, 8);
    request.bitDepth = 16;
    request.layers = {PictureLayer(bottom, 8, 8, 8, 8)};
    if (withTop) {
      request.layers.push_back(PictureLayer(top, 8, 8, 8, 8));
      CompositeLayer& l = request.layers.back();
      l.effects = {Kind(2)};  // the general kernel, as a revealed layer takes
      l.effects[0].parameters[94] = 100.0f;
      l.revealMode = mode;
      l.revealProgress = progress;
      l.revealVariant = variant;
      l.revealAmount = 0.5f;
      l.revealMotionBlur = 1.0f;
    }
    auto surface = rig.compositor.Composite(request, true);
    EXPECT_TRUE(surface) << rig.compositor.LastError();
    return surface ? ReadHalf(*surface) : std::vector<float>{};
  };
  const std::vector<float> destination = run(0, 1.0f, 0, false);
  const std::vector<float> layer = run(0, 1.0f, 0, true);
  ASSERT_NE(destination, layer);
  struct Case {
    const char* name;
    std::uint32_t mode;
    float progress;
    std::int32_t variant;
    bool showsLayer;
  };
  const Case cases[] = {
      {"wipe from the right at its start", 1, 0.0f, 0, false},
      {"wipe from the right at its end", 1, 1.0f, 0, true},
      {"wipe from the left at its start", 2, 0.0f, 0, false},
      {"first creative reveal at its start", 3, 0.0f, 0, false},
      {"creative reveal at its last frame covers the frame", 20, 0.9999f, 0, true},
      {"last creative reveal at its last frame", 42, 0.9999f, 0, true},
      {"progress above 1 reads as 1 for creative reveals", 11, 1.3f, 0, true},
      {"outgoing box face at the start", 43, 0.0f, 0, true},
      {"incoming box face at the start", 44, 0.0f, 0, false},
      {"sphere at the start", 45, 0.0f, 0, false},
      {"sphere at the end", 45, 1.0f, 0, true},
      {"outgoing card at the start", 46, 0.0f, 0, true},
      {"incoming card at the start", 47, 0.0f, 0, false},
      {"kinetic slide out at the start", 48, 0.0f, 2, true},
      {"kinetic zoom in at the start", 48, 0.0f, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.mode, c.progress, c.variant, true), c.showsLayer ? layer : destination) << c.name;
  }
  // Half a wipe from the right: the left half keeps the destination.
  const std::vector<float> half = run(1, 0.5f, 0, true);
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 8; ++x) {
      const std::size_t i = (y * 8 + x) * 4;
      const std::vector<float>& want = x < 4 ? destination : layer;
      EXPECT_EQ(half[i], want[i]) << x << "," << y;
    }
  }
  // Kinetic reveals overshoot past their end instead of stopping.
  EXPECT_NE(run(48, 1.3f, 2, true), run(48, 1.0f, 2, true));
}

}  // namespace
}  // namespace mt::gfx

namespace mt::gfx {
namespace {

// One opaque flat layer of linear value `linear` (through sRGB codes) with
// `effects`, read back as linear half floats.
struct FlatRun {
  Rig& rig;
  std::vector<float> operator()(std::uint8_t code, std::vector<CompositeEffect> effects,
                                std::function<void(CompositeRequest&)> change = {}) {
    auto texture = rig.device->CreateBgra8Texture(Flat(8, 8, code, code, code, 255).data(), 8, 8);
    CompositeRequest request = Request(8, 8);
    request.bitDepth = 16;
    request.outputTransfer = CompositeTransfer::Linear;
    request.transparentBackground = true;
    request.layers = {PictureLayer(texture, 8, 8, 8, 8)};
    request.layers[0].effects = std::move(effects);
    if (change) change(request);
    auto surface = rig.compositor.Composite(request, true);
    EXPECT_TRUE(surface) << rig.compositor.LastError();
    return surface ? ReadHalf(*surface) : std::vector<float>{};
  }
};

CompositeEffect With(std::uint32_t kind, std::initializer_list<std::pair<int, float>> slots, float mix = 100.0f) {
  CompositeEffect e = Kind(kind);
  e.parameters[94] = mix;
  for (const auto& [slot, value] : slots) e.parameters[static_cast<std::size_t>(slot)] = value;
  return e;
}

float Srgb(std::uint8_t code) {
  const float v = code / 255.0f;
  return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

TEST(VideoCompositor, FusedEffectsFollowTheirFormulas) {
  Rig rig(2);
  FlatRun run{rig};
  const float x = Srgb(128);
  const auto contrast = [](float c, float a) { return (c - 0.18f) * (100 + a) / (100 - a) + 0.18f; };
  struct Case {
    const char* name;
    std::vector<CompositeEffect> effects;
    float expected;
  };
  const Case cases[] = {
      {"brightness and contrast", {With(2, {{0, 10.0f}, {1, 20.0f}})}, contrast(x + 0.1f, 20.0f)},
      {"contrast is held above -99", {With(2, {{1, -500.0f}})}, contrast(x, -99.0f)},
      {"exposure of one stop", {With(3, {{2, 100.0f}, {0, 1.0f}})}, 2.0f * x},
      {"half mix", {With(2, {{0, 20.0f}}, 50.0f)}, x + 0.1f},
      {"zero mix", {With(2, {{0, 20.0f}}, 0.0f)}, x},
      {"two in a row", {With(2, {{0, 10.0f}}), With(2, {{0, 10.0f}})}, x + 0.2f},
      {"transform at unit scale", {With(0, {{2, 100.0f}, {4, 100.0f}}), With(2, {{0, 10.0f}})}, x + 0.1f},
  };
  for (const Case& c : cases) {
    const std::vector<float> out = run(128, c.effects);
    ASSERT_FALSE(out.empty()) << c.name;
    EXPECT_NEAR(out[(3 * 8 + 3) * 4], c.expected, 2e-3f) << c.name;
    EXPECT_EQ(out[(3 * 8 + 3) * 4 + 3], 1.0f) << c.name;
  }
}

TEST(VideoCompositor, KeysDropShadowAndMatteView) {
  Rig rig(2);
  FlatRun run{rig};
  // A luma key whose threshold lies above the picture removes it; its matte
  // view shows the (empty) matte as opaque black.
  const std::vector<float> keyed = run(60, {With(4, {{0, 80.0f}, {1, 1.0f}})});
  EXPECT_EQ(keyed[3], 0.0f);
  const std::vector<float> matte = run(60, {With(4, {{0, 80.0f}, {1, 1.0f}, {5, 1.0f}})});
  EXPECT_EQ(matte[0], 0.0f);
  EXPECT_EQ(matte[3], 1.0f);
  const std::vector<float> kept = run(220, {With(4, {{0, 10.0f}, {1, 1.0f}})});
  EXPECT_EQ(kept[3], 1.0f);
  // Drop Shadow ignores Mix: a transparent-edged picture gains alpha either way.
  const std::vector<float> shadowFull = run(200, {With(6, {{0, 2.0f}, {3, 100.0f}})}, [](CompositeRequest& r) {
    r.layers[0].scale = {0.5f, 0.5f};
  });
  const std::vector<float> shadowNoMix = run(200, {With(6, {{0, 2.0f}, {3, 100.0f}}, 0.0f)}, [](CompositeRequest& r) {
    r.layers[0].scale = {0.5f, 0.5f};
  });
  EXPECT_EQ(shadowFull, shadowNoMix);
}

TEST(VideoCompositor, GaussianBlurKeepsAFlatPictureFlat) {
  Rig rig(2);
  FlatRun run{rig};
  const float x = Srgb(150);
  for (float radius : {5.0f, 40.0f, 120.0f, 400.0f}) {
    const std::vector<float> out = run(150, {With(1, {{0, radius}, {1, 1.0f}})});
    for (std::size_t i = 0; i < out.size(); i += 4) {
      ASSERT_NEAR(out[i], x, 2e-3f) << radius;
      ASSERT_NEAR(out[i + 3], 1.0f, 1e-3f) << radius;
    }
  }
  // Without clamped edges the border darkens as transparent black bleeds in.
  const std::vector<float> open = run(150, {With(1, {{0, 120.0f}})});
  EXPECT_LT(open[3], 0.999f);
}

TEST(VideoCompositor, OutputStage) {
  Rig rig(2);
  FlatRun run{rig};
  const float x = Srgb(200);
  // Grade exposure of 50 is one stop; the largest channel above 1 divides.
  const std::vector<float> graded = run(200, {}, [](CompositeRequest& r) {
    r.outputGradeEnabled = true;
    r.outputGradeExposure = 50.0f;
    r.outputGradeSoftness = 0.0f;
    r.outputEffectBoundary = 1;
  });
  EXPECT_NEAR(graded[0], std::min(2.0f * x, 1.0f), 2e-3f);
  // An identity LUT of two points leaves the picture as it was.
  auto lut = std::make_shared<zk::look::CubeLut>();
  lut->size = 2;
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r) lut->entries.push_back({float(r), float(g), float(b)});
  const std::vector<float> plain = run(90, {});
  const std::vector<float> through = run(90, {}, [&](CompositeRequest& r) {
    r.outputLut = lut;
    r.outputEffectBoundary = 1;
  });
  ASSERT_EQ(plain.size(), through.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_NEAR(through[i], plain[i], 1e-3f) << i;
  // With the boundary at 0 the stage grades the background alone and the
  // layer lands on top of it unchanged.
  const std::vector<float> over = run(90, {}, [](CompositeRequest& r) {
    r.outputGradeEnabled = true;
    r.outputGradeContrast = -50.0f;
    r.outputEffectBoundary = 0;
    r.transparentBackground = false;
    r.layers[0].scale = {0.5f, 0.5f};
  });
  EXPECT_NEAR(over[(4 * 8 + 4) * 4], plain[0], 1e-3f);  // the layer
  EXPECT_GT(over[0], 0.01f);                            // the graded black background
}

TEST(VideoCompositor, OutputLookMatchesTheLookRenderer) {
  Rig rig(2);
  FlatRun run{rig};
  zk::look::LookPayload payload = zk::look::LookPayload::Defaults();
  const std::vector<float> out = run(120, {}, [&](CompositeRequest& r) {
    r.outputLookEnabled = true;
    for (std::size_t i = 0; i < 128; ++i) r.outputLook.parameters[i] = payload.slots[i];
    r.outputEffectBoundary = 1;
  });
  zk::look::LookImage image;
  image.width = 8;
  image.height = 8;
  image.pixels.assign(8 * 8 * 3, zk::ui::HalfToFloat(zk::ui::FloatToHalf(Srgb(120))));
  ASSERT_TRUE(zk::look::RenderLook(image, payload, &rig.pool));
  for (std::size_t p = 0; p < 64; ++p) {
    EXPECT_NEAR(out[p * 4], image.pixels[p * 3], 2e-3f) << p;
    EXPECT_NEAR(out[p * 4 + 2], image.pixels[p * 3 + 2], 2e-3f) << p;
  }
}

TEST(VideoCompositor, SlowShutterAveragesSamplesOfTheSourceSize) {
  Rig rig(2);
  FlatRun run{rig};
  auto dark = rig.device->CreateBgra8Texture(Flat(8, 8, 40, 40, 40, 255).data(), 8, 8);
  auto light = rig.device->CreateBgra8Texture(Flat(8, 8, 240, 240, 240, 255).data(), 8, 8);
  auto small = rig.device->CreateBgra8Texture(Flat(4, 4, 240, 240, 240, 255).data(), 4, 4);
  const auto samples = [&](std::vector<std::shared_ptr<GraphicsTexture>> list, float mix) {
    return [list, mix](CompositeRequest& r) {
      CompositeLayer& l = r.layers[0];
      for (std::size_t i = 0; i < list.size(); ++i) l.temporalSamples[i] = {list[i]->NativeTexture(), list[i]};
      l.temporalSampleCount = static_cast<std::int32_t>(list.size());
      l.shutterMix = mix;
    };
  };
  const float mean = (Srgb(40) + Srgb(240)) / 2.0f;
  EXPECT_NEAR(run(128, {}, samples({dark, light}, 1.0f))[0], mean, 2e-3f);
  EXPECT_NEAR(run(128, {}, samples({dark, light}, 0.5f))[0], (Srgb(128) + mean) / 2.0f, 2e-3f);
  // Samples of another size are left out; with none left there is no shutter.
  EXPECT_EQ(run(128, {}, samples({small}, 1.0f)), run(128, {}));
}

}  // namespace
}  // namespace mt::gfx

namespace mt::gfx {
namespace {

TEST(VideoCompositor, SolidsBackgroundsMasksAndAdjustments) {
  Rig rig(2);
  const auto red = [](CompositeLayer& l) { l.solidColor = {1.0f, 0.0f, 0.0f, 1.0f}; };
  const auto run = [&](std::vector<CompositeLayer> layers) {
    CompositeRequest request = Request(8, 8);
    request.bitDepth = 16;
    request.transparentBackground = true;
    request.outputTransfer = CompositeTransfer::Linear;
    request.layers = std::move(layers);
    auto surface = rig.compositor.Composite(request, true);
    EXPECT_TRUE(surface) << rig.compositor.LastError();
    return surface ? ReadHalf(*surface) : std::vector<float>{};
  };
  const auto at = [](const std::vector<float>& v, int x, int y, int c) { return v[(y * 8 + x) * 4 + c]; };

  // A solid without a size covers the output; with one it fills its rectangle.
  CompositeLayer cover;
  cover.solid = true;
  red(cover);
  const auto covered = run({cover});
  EXPECT_EQ(at(covered, 0, 0, 0), 1.0f);
  EXPECT_EQ(at(covered, 7, 7, 3), 1.0f);
  CompositeLayer box = cover;
  box.sourceWidth = 2;
  box.sourceHeight = 2;
  box.anchor = {1, 1};
  box.position = {4, 4};
  const auto boxed = run({box});
  EXPECT_EQ(at(boxed, 4, 4, 0), 1.0f);
  EXPECT_EQ(at(boxed, 0, 0, 3), 0.0f);

  // Fit bars show what lies below unless the background is opaque.
  auto texture = rig.device->CreateBgra8Texture(Flat(4, 4, 0, 255, 0, 255).data(), 4, 4);
  CompositeLayer picture = PictureLayer(texture, 4, 4, 8, 8);
  picture.effects = {Kind(2)};
  picture.effects[0].parameters[94] = 100.0f;
  const auto bars = run({cover, picture});
  EXPECT_EQ(at(bars, 0, 0, 0), 1.0f);  // the solid below
  EXPECT_EQ(at(bars, 4, 4, 1), 1.0f);  // the picture
  picture.background = {0.0f, 0.0f, 1.0f, 1.0f};
  const auto painted = run({cover, picture});
  EXPECT_EQ(at(painted, 0, 0, 0), 0.0f);
  EXPECT_EQ(at(painted, 0, 0, 2), 1.0f);
  EXPECT_EQ(at(painted, 4, 4, 1), 1.0f);  // the picture itself is untouched

  // An alpha mask multiplies by its red channel at the source coordinate.
  std::vector<std::uint8_t> half(4 * 4 * 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 2; x < 4; ++x) half[static_cast<std::size_t>((y * 4 + x) * 4 + 2)] = 255;
  auto mask = rig.device->CreateBgra8Texture(half.data(), 4, 4);
  CompositeLayer masked = PictureLayer(texture, 4, 4, 8, 8);
  masked.scale = {2, 2};
  masked.alphaMask = {mask->NativeTexture(), mask};
  const auto maskedOut = run({masked});
  EXPECT_EQ(at(maskedOut, 0, 4, 3), 0.0f);
  EXPECT_EQ(at(maskedOut, 7, 4, 3), 1.0f);

  // A first adjustment layer grades a cleared (transparent) surface.
  CompositeLayer adjust;
  adjust.adjustment = true;
  adjust.sourceWidth = 8;
  adjust.sourceHeight = 8;
  adjust.anchor = {4, 4};
  adjust.position = {4, 4};
  adjust.effects = {Kind(2)};
  adjust.effects[0].parameters = {50.0f};
  adjust.effects[0].parameters[94] = 100.0f;
  const auto graded = run({adjust});
  EXPECT_EQ(at(graded, 3, 3, 3), 0.0f);
  // Over a solid it brightens what lies below.
  CompositeLayer grey = cover;
  grey.solidColor = {0.2f, 0.2f, 0.2f, 1.0f};
  grey.sourceTransfer = CompositeTransfer::Linear;
  const auto brighter = run({grey, adjust});
  EXPECT_NEAR(at(brighter, 3, 3, 1), 0.7f, 1e-3f);
}

TEST(VideoCompositor, InterlacedSourcesReadTheirOwnFieldLines) {
  Rig rig(2);
  // Even lines black, odd lines white: upper-field-first reads even lines only.
  std::vector<std::uint8_t> lines(8 * 8 * 4, 255);
  for (int y = 0; y < 8; y += 2)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) lines[static_cast<std::size_t>((y * 8 + x) * 4 + c)] = 0;
  auto texture = rig.device->CreateBgra8Texture(lines.data(), 8, 8);
  CompositeRequest request = Request(8, 8);
  request.bitDepth = 16;
  request.layers = {PictureLayer(texture, 8, 8, 8, 8)};
  request.layers[0].sourceFieldOrder = 1;
  auto upper = rig.compositor.Composite(request, true);
  ASSERT_TRUE(upper);
  const std::vector<float> even = ReadHalf(*upper);
  for (int y = 0; y < 8; y += 2) EXPECT_EQ(even[static_cast<std::size_t>(y * 8 * 4)], 0.0f) << y;
  request.layers[0].sourceFieldOrder = 2;
  auto lower = rig.compositor.Composite(request, true);
  ASSERT_TRUE(lower);
  const std::vector<float> odd = ReadHalf(*lower);
  for (int y = 1; y < 8; y += 2) EXPECT_EQ(odd[static_cast<std::size_t>(y * 8 * 4)], 1.0f) << y;
}

TEST(VideoCompositor, ReconfiguringWithTheSameDeviceKeepsTheSlots) {
  Rig rig(1);
  ASSERT_TRUE(rig.compositor.Composite(Request(8, 8), true));
  EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 1u);
  rig.compositor.Configure(rig.device);
  EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 1u);
  auto other = GraphicsDevice::CreateOn(rig.gpu);
  rig.compositor.Configure(other);
  EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 0u);
  EXPECT_TRUE(rig.compositor.Composite(Request(8, 8), true)) << rig.compositor.LastError();
}

}  // namespace
}  // namespace mt::gfx

namespace mt::gfx {
namespace {

TEST(VideoCompositor, IdleSlotsAreTrimmedPastTheWorkingSetBudget) {
  Rig rig(1);
  const auto hold = [&](std::size_t count) {
    std::vector<CompositeSurface> held;
    for (std::size_t i = 0; i < count; ++i) {
      auto surface = rig.compositor.Composite(Request(16, 16), true);
      EXPECT_TRUE(surface) << rig.compositor.LastError();
      if (surface) held.push_back(*surface);
    }
    return held;
  };
  hold(6);  // six slots in use at once, then all released
  EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 6u);
  ASSERT_TRUE(rig.compositor.Composite(Request(16, 16), true));
  EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 6u);  // well within the budget
  rig.gpu->DebugSetWorkingSetOverride(1);
  {
    auto kept = hold(1);
    EXPECT_EQ(rig.compositor.OutputSlotCountForTest(), 4u);  // idle slots go, at least four stay
    rig.gpu->DebugSetWorkingSetOverride(0);
  }
}

}  // namespace
}  // namespace mt::gfx
