#include "framework/ui/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/ui/render/GpuRenderPath.h"
#include "framework/ui/render/device/Texture.h"
#include "framework/ui/render/image/ImageFiles.h"
#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

namespace zk::ui {
namespace {

enum class Path { Immediate, DisplayList };
constexpr Path kBothPaths[] = {Path::Immediate, Path::DisplayList};
const char* NameOf(Path p) {
  return p == Path::Immediate ? "immediate" : "display list";
}

std::unique_ptr<Renderer> Offscreen(Path path, unsigned w, unsigned h, float dpi = 96.0f) {
  auto r = std::make_unique<Renderer>();
  const bool ok =
      path == Path::Immediate ? r->InitializeOffscreen(w, h, dpi) : r->InitializeOffscreenDisplayList(w, h, dpi);
  EXPECT_TRUE(ok);
  return r;
}

// Draws one frame and answers its captured pixels (BGRA premultiplied).
template <typename Paint>
FrameCapture Frame(Renderer& r, Paint&& paint, const wchar_t* png = nullptr) {
  FrameCapture capture;
  EXPECT_TRUE(r.BeginDraw());
  paint(r);
  EXPECT_TRUE(r.EndDraw(png, &capture));
  return capture;
}

std::uint32_t PixelAt(const FrameCapture& c, unsigned x, unsigned y) {
  std::uint32_t v = 0;
  std::memcpy(&v, c.pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * 4, 4);
  return v;
}

TEST(Renderer, SizesAndScales) {
  struct Case {
    const char* name;
    float offscreenDpi;
    float setDpi;  // 0: not called
    unsigned w, h;
    float dpi, scale;
    unsigned width, height;
  };
  const Case cases[] = {
      {"offscreen dpi 0 uses 72", 0, 0, 4, 4, 72, 1, 4, 4},
      {"offscreen dpi 192 uses 144", 192, 0, 4, 4, 144, 2, 4, 4},
      {"SetDpi 50 is raised to 72", 96, 50, 4, 4, 72, 1, 4, 4},
      {"SetDpi 144 gives scale 2", 96, 144, 4, 4, 144, 2, 4, 4},
      {"a 0 x 0 target is 1 x 1", 96, 0, 0, 0, 72, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renderer r;
    ASSERT_TRUE(r.InitializeOffscreen(c.w, c.h, c.offscreenDpi));
    if (c.setDpi > 0) r.SetDpi(c.setDpi);
    EXPECT_EQ(r.Dpi(), c.dpi);
    EXPECT_EQ(r.Scale(), c.scale);
    EXPECT_EQ(r.Width(), c.width);
    EXPECT_EQ(r.Height(), c.height);
    EXPECT_TRUE(r.Offscreen());
    EXPECT_FALSE(r.UsesDisplayList());
  }
}

TEST(Renderer, EnvironmentSwitches) {
  struct Suppress {
    const char* value;
    std::uint32_t mask;
  };
  const Suppress suppress[] = {{nullptr, 0},     {"", 0},         {"shape,image", 48}, {"TEXT", 0},
                               {"text,icon", 9}, {"texticon", 9}, {"paragraph", 2},    {"line", 4}};
  for (const Suppress& s : suppress) EXPECT_EQ(ParsePaintSuppression(s.value), s.mask) << (s.value ? s.value : "unset");
  EXPECT_TRUE(ParseTextCostTiming("1"));
  EXPECT_TRUE(ParseTextCostTiming("10"));
  EXPECT_FALSE(ParseTextCostTiming("0"));
  EXPECT_FALSE(ParseTextCostTiming("yes"));
  EXPECT_FALSE(ParseTextCostTiming(nullptr));

  struct Backend {
    const char* name;
    std::optional<std::string> variable;
    std::optional<bool> preference;
    bool requested;
  };
  const Backend backends[] = {
      {"0 overrides a display-list preference", "0", true, false},
      {"1 overrides an unset preference", "1", std::nullopt, true},
      {"1 overrides an immediate preference", "1", false, true},
      {"yes follows the preference", "yes", true, true},
      {"unset follows the preference", std::nullopt, false, false},
      {"unset and no preference", std::nullopt, std::nullopt, false},
  };
  for (const Backend& b : backends) {
    SCOPED_TRACE(b.name);
    zk::test::ScopedEnv env("ZK_GPU_RENDERER", b.variable);
    Renderer::SetGpuBackendPreference(b.preference);
    EXPECT_EQ(Renderer::GpuBackendPreference(), b.preference);
    EXPECT_EQ(Renderer::GpuBackendRequested(), b.requested);
  }
  Renderer::SetGpuBackendPreference(std::nullopt);
}

TEST(Renderer, ClipImbalanceIsCountedPerPath) {
  const zk::platform::testing::TestDeadline deadline;
  for (Path path : kBothPaths) {
    SCOPED_TRACE(NameOf(path));
    auto r = Offscreen(path, 8, 8);
    ASSERT_TRUE(r->BeginDraw());
    r->PopClip();  // no clip pushed
    EXPECT_EQ(r->ClipImbalanceCount(), 1u);
    r->PopOpacity();
    r->PopTransform();
    EXPECT_EQ(r->CurrentTransform(), zk::Matrix3x2{});
    r->PushClip({0, 0, 4, 4});
    r->PushClip({0, 0, 2, 2});
    EXPECT_TRUE(r->EndDraw(nullptr, nullptr));
    // Each open clip counts on the list; the immediate path counts the frame once.
    EXPECT_EQ(r->ClipImbalanceCount(), path == Path::DisplayList ? 3u : 2u);
  }
}

TEST(Renderer, ExactPixelsOnBothPaths) {
  const zk::platform::testing::TestDeadline deadline;
  for (Path path : kBothPaths) {
    SCOPED_TRACE(NameOf(path));
    auto r = Offscreen(path, 4, 4);
    // The immediate bitmap keeps the clear's alpha (premultiplied); the
    // display list's target is an opaque drawable, cleared to the colour alone.
    const FrameCapture clear = Frame(*r, [](Renderer& x) { x.Clear({1, 0, 0, 0.5f}); });
    ASSERT_TRUE(clear.valid);
    EXPECT_EQ(PixelAt(clear, 0, 0), path == Path::Immediate ? 0x80800000u : 0xFFFF0000u)
        << std::hex << PixelAt(clear, 0, 0);

    const FrameCapture rect = Frame(*r, [](Renderer& x) {
      x.Clear({0, 0, 0, 1});
      x.FillRect({1, 1, 2, 2}, {0, 1, 0, 1});
    });
    for (unsigned y = 0; y < 4; ++y) {
      for (unsigned xx = 0; xx < 4; ++xx) {
        const bool in = xx >= 1 && xx < 3 && y >= 1 && y < 3;
        EXPECT_EQ(PixelAt(rect, xx, y), in ? 0xFF00FF00u : 0xFF000000u) << xx << "," << y;
      }
    }
  }
}

TEST(Renderer, OffscreenEndDrawServesThePngAndTheCapture) {
  const zk::platform::testing::TestDeadline deadline;
  zk::test::TempDir dir;
  for (Path path : kBothPaths) {
    SCOPED_TRACE(NameOf(path));
    auto r = Offscreen(path, 3, 2);
    const std::filesystem::path png = dir.path() / (path == Path::Immediate ? "immediate.png" : "list.png");
    const std::wstring pngText = png.wstring();
    const FrameCapture capture = Frame(
        *r,
        [](Renderer& x) {
          x.Clear({0, 0, 1, 1});
          x.FillRect({0, 0, 1, 1}, {1, 1, 1, 1});
        },
        pngText.c_str());
    EXPECT_TRUE(capture.captured);
    EXPECT_TRUE(capture.valid);
    ASSERT_EQ(capture.pixels.size(), 3u * 2u * 4u);
    const DecodedImage saved = LoadImageFile(png);
    ASSERT_EQ(saved.width, 3);
    ASSERT_EQ(saved.height, 2);
    EXPECT_EQ(std::memcmp(saved.pixels.data(), capture.pixels.data(), capture.pixels.size()), 0);
    EXPECT_EQ(saved.pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(saved.pixels[1], 0xFF0000FFu);

    std::vector<std::uint8_t> pixels;
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(r->ReadPixels(pixels, w, h));
    EXPECT_EQ(pixels.size(), 24u);
    EXPECT_EQ(pixels, capture.pixels);
  }
}

TEST(Renderer, StillsAreBoundToTheirSize) {
  const zk::platform::testing::TestDeadline deadline;
  for (Path path : kBothPaths) {
    SCOPED_TRACE(NameOf(path));
    auto r = Offscreen(path, 4, 4);
    if (path == Path::DisplayList) {
      EXPECT_FALSE(r->CaptureFrameStill());  // outside a frame
    }
    FrameCapture first = Frame(*r, [](Renderer& x) {
      x.Clear({0, 0, 0, 1});
      x.FillRect({0, 0, 2, 2}, {1, 0, 0, 1});
      EXPECT_TRUE(x.CaptureFrameStill());
    });
    EXPECT_TRUE(r->HasFrameStill());
    const FrameCapture redrawn = Frame(*r, [](Renderer& x) {
      x.Clear({0, 0, 1, 1});
      EXPECT_TRUE(x.DrawFrameStill());
    });
    EXPECT_EQ(redrawn.pixels, first.pixels);
    r->Resize(5, 4);
    EXPECT_FALSE(r->HasFrameStill());
    ASSERT_TRUE(r->BeginDraw());
    EXPECT_FALSE(r->DrawFrameStill());
    r->EndDraw(nullptr, nullptr);
  }
}

TEST(Renderer, BackdropComposesUnderTheInterface) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(2, 1, 96));
  ASSERT_TRUE(r.BeginDraw());
  r.Clear({0, 0, 0, 0});
  // A half-transparent interface pixel: premultiplied blue 100, alpha 128.
  r.FillRect({0, 0, 1, 1}, {0, 0, 100.0f / 128.0f, 128.0f / 255.0f});
  ASSERT_TRUE(r.RunNativePass([](const NativePass& pass) {
    std::vector<std::uint8_t> blue(pass.width * pass.height * 4, 0);
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i] = 200;
    return pass.target->ReplaceRegion(0, 0, pass.width, pass.height, blue.data(), pass.width * 4);
  }));
  EXPECT_FALSE(r.RunNativePass({}));
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(r.ComposeBackdropUnderUi(out));
  EXPECT_EQ(out[0], 100 + (200 * 127 + 127) / 255);
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[4], 200);  // a transparent interface pixel shows the backdrop
  FrameCapture capture;
  ASSERT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(capture.pixels, out);
}

TEST(Renderer, DiagnosticsWithoutADisplayList) {
  Renderer uninitialised;
  const GraphicsMemory none = uninitialised.GraphicsMemoryInfo();
  EXPECT_FALSE(none.available);
  EXPECT_EQ(none.allocatedBytes, 0u);
  EXPECT_FALSE(uninitialised.BeginDraw());
  EXPECT_FALSE(uninitialised.EndDraw(nullptr, nullptr));
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(4, 4, 96));
  EXPECT_EQ(r.GpuSubmitP99Ms(), 0.0);
  EXPECT_EQ(r.GpuPresentedFrames(), 0u);
  EXPECT_EQ(r.GpuUnsupportedCommands(), 0u);
  EXPECT_TRUE(r.GpuDiagnosticReport().empty());
  EXPECT_FALSE(r.DebugRejectNextPresentForTests());  // offscreen
  std::vector<std::uint8_t> pixels = {1};
  unsigned w = 1, h = 1;
  EXPECT_FALSE(r.TakeGpuCapture(pixels, w, h));
  EXPECT_TRUE(pixels.empty());
  EXPECT_EQ(w, 0u);
}

}  // namespace
}  // namespace zk::ui

namespace zk::ui {
namespace {

// A window's drawable layer that hands out textures of its size and keeps
// what it was given to show.
class FakeLayer final : public render::DrawableLayer {
 public:
  std::shared_ptr<Texture> NextDrawable() override {
    return Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = width, .height = height});
  }
  void Present(const std::shared_ptr<Texture>& drawable) override { shown.push_back(drawable); }
  void SetDrawableSize(std::uint32_t w, std::uint32_t h) override {
    width = w;
    height = h;
  }
  int MaximumFramesPerSecond() const override { return 60; }
  std::uint32_t width = 4;
  std::uint32_t height = 2;
  std::vector<std::shared_ptr<Texture>> shown;
};

TEST(Renderer, WindowFramesPresentOnTheImmediatePath) {
  auto layer = std::make_shared<FakeLayer>();
  Renderer r;
  EXPECT_FALSE(r.Initialize(nullptr, false));
  ASSERT_TRUE(r.Initialize(layer, false));
  r.Resize(4, 2);
  EXPECT_TRUE(r.IsInitialized());
  EXPECT_FALSE(r.UsesDisplayList());
  ASSERT_TRUE(r.BeginDraw());
  r.Clear({0, 0, 1, 1});
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  ASSERT_EQ(layer->shown.size(), 1u);
  const auto contents = layer->shown[0]->Contents();
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->Level(0)[0], 255);  // blue
  EXPECT_EQ(contents->Level(0)[3], 255);

  // A rejected presentation drops one frame; the next presents again.
  ASSERT_TRUE(r.DebugRejectNextPresentForTests());
  ASSERT_TRUE(r.BeginDraw());
  EXPECT_FALSE(r.EndDraw(nullptr, nullptr));
  ASSERT_TRUE(r.BeginDraw());
  EXPECT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_EQ(layer->shown.size(), 2u);

  // A frame that drew a picture is never shown again over a new backdrop.
  auto picture = Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = 2, .height = 2});
  ASSERT_TRUE(r.BeginDraw());
  ASSERT_TRUE(r.RunNativePass([](const NativePass&) { return true; }));
  ASSERT_TRUE(r.DrawPresentationSurface(picture.get(), 2, 2, {0, 0, 2, 2}, 1, SurfaceRotation::None));
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_FALSE(r.PresentBackdropFrame());
  ASSERT_TRUE(r.BeginDraw());
  ASSERT_TRUE(r.RunNativePass([](const NativePass&) { return true; }));
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_TRUE(r.PresentBackdropFrame());
}

}  // namespace
}  // namespace zk::ui
