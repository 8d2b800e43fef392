#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/AppInfo.h"
#include "framework/core/EmbeddedResources.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/image/ImageFiles.h"
#include "support/SyncHelpers.h"

namespace zk::ui {
namespace {

using render::CommandKind;

enum class Path { Immediate, DisplayList };
constexpr Path kBothPaths[] = {Path::Immediate, Path::DisplayList};

struct Open {
  explicit Open(Path path, unsigned w = 16, unsigned h = 16) {
    EXPECT_TRUE(path == Path::DisplayList ? r.InitializeOffscreenDisplayList(w, h, 96)
                                          : r.InitializeOffscreen(w, h, 96));
    EXPECT_TRUE(r.BeginDraw());
    r.Clear({0, 0, 0, 1});
  }
  FrameCapture End() {
    FrameCapture c;
    EXPECT_TRUE(r.EndDraw(nullptr, &c));
    return c;
  }
  const std::vector<render::Command>& Commands() { return r.CurrentList()->commands; }
  Renderer r;
};

std::uint32_t PixelAt(const FrameCapture& c, unsigned x, unsigned y) {
  std::uint32_t v = 0;
  std::memcpy(&v, c.pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * 4, 4);
  return v;
}

const std::uint32_t kTwoByTwo[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

TEST(RendererImages, NearestSampledImageIsExactOnBothPaths) {
  const platform::testing::TestDeadline deadline;
  for (Path path : kBothPaths) {
    SCOPED_TRACE(path == Path::Immediate ? "immediate" : "display list");
    Open o(path, 4, 4);
    Renderer::ImageDraw draw;
    draw.pixels = kTwoByTwo;
    draw.width = draw.height = 2;
    draw.version = 1;
    draw.key = kTwoByTwo;
    draw.sampling = ImageSampling::Nearest;
    o.r.DrawImage(draw, {0, 0, 4, 4});
    const FrameCapture c = o.End();
    for (unsigned y = 0; y < 4; ++y) {
      for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(c, x, y), kTwoByTwo[(y / 2) * 2 + x / 2]) << x << "," << y;
    }
  }
}

TEST(RendererImages, TextureHandles) {
  const platform::testing::TestDeadline deadline;
  for (Path path : kBothPaths) {
    SCOPED_TRACE(path == Path::Immediate ? "immediate" : "display list");
    Open o(path);
    EXPECT_EQ(o.r.CreateTexture(kTwoByTwo, 2, 2, ImageAlpha::Opaque), 1u);
    EXPECT_EQ(o.r.CreateTexture(kTwoByTwo, 2, 2, ImageAlpha::Premultiplied), 2u);
    EXPECT_EQ(o.r.CreateTexture(nullptr, 2, 2, ImageAlpha::Opaque), 0u);
    EXPECT_EQ(o.r.CreateTexture(kTwoByTwo, 0, 2, ImageAlpha::Opaque), 0u);
    EXPECT_EQ(o.r.CreateTexture(kTwoByTwo, 2, 2, ImageAlpha::Opaque), 3u);
    EXPECT_EQ(o.r.WrapTexture(nullptr, 2, 2, ImageAlpha::Opaque), 0u);
    EXPECT_EQ(o.r.TextureSize(2), (SizeF{2, 2}));
    EXPECT_TRUE(o.r.UpdateTexture(2, kTwoByTwo, 2, 2));
    EXPECT_FALSE(o.r.UpdateTexture(2, kTwoByTwo, 1, 2));
    o.r.ReleaseTexture(2);
    EXPECT_EQ(o.r.TextureSize(2), (SizeF{0, 0}));
    EXPECT_EQ(o.r.TextureSize(99), (SizeF{0, 0}));
    EXPECT_FALSE(o.r.UpdateTexture(2, kTwoByTwo, 2, 2));
    o.End();
  }
  // On the display-list path an image the table refuses still uses up its handle.
  Open o(Path::DisplayList);
  std::vector<std::uint32_t> wide(20000, 0xFF000000u);
  EXPECT_EQ(o.r.CreateTexture(wide.data(), 20000, 1, ImageAlpha::Opaque), 0u);
  EXPECT_EQ(o.r.CreateTexture(kTwoByTwo, 2, 2, ImageAlpha::Opaque), 2u);
  o.End();
}

TEST(RendererImages, TexturesDrawTheWholeTextureForAnEmptySource) {
  for (Path path : kBothPaths) {
    Open o(path, 4, 4);
    const std::uint32_t t = o.r.CreateTexture(kTwoByTwo, 2, 2, ImageAlpha::Opaque);
    const zk::Rect empty{1, 1, 0, 2};
    o.r.DrawTexture(t, {0, 0, 4, 4}, &empty, 1, ImageSampling::Nearest);
    const FrameCapture c = o.End();
    EXPECT_EQ(PixelAt(c, 0, 0), kTwoByTwo[0]);
    EXPECT_EQ(PixelAt(c, 3, 3), kTwoByTwo[3]);
  }
}

TEST(RendererImages, SpritesByPath) {
  Open l(Path::DisplayList);
  const std::uint32_t t = l.r.CreateTexture(kTwoByTwo, 2, 2, ImageAlpha::Opaque);
  const Renderer::Sprite sprites[3] = {
      {{0, 0, 1, 1}, {0, 0, 4, 4}, {1, 1, 1, 0.5f}},
      {{0, 0, 1, 1}, {4, 0, 4, 4}, {1, 0.99f, 1, 1}},
      {{0, 0, 0, 0}, {8, 0, 4, 4}, {1, 1, 1, 1}},
  };
  l.r.DrawSprites(t, sprites, 3, ImageSampling::Nearest);
  const render::DisplayList& list = *l.r.CurrentList();
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_FLOAT_EQ(list.commands[0].value, 0.5f);
  EXPECT_EQ(list.images[0].colorMatrix, 0u);  // a plain image at half opacity
  EXPECT_NE(list.images[1].colorMatrix, 0u);  // tinted: graded
  EXPECT_EQ(list.images[2].uMax, 1.0f);       // no source: the whole texture
  l.r.DrawSprites(77, sprites, 3, ImageSampling::Nearest);
  EXPECT_EQ(list.unsupportedCount, 3u);
  l.End();

  // On the immediate path a sprite without a source draws nothing; a flipped
  // one mirrors its cut.
  Open i(Path::Immediate, 4, 2);
  const std::uint32_t u = i.r.CreateTexture(kTwoByTwo, 2, 2, ImageAlpha::Opaque);
  const Renderer::Sprite immediate[2] = {{{0, 0, 0, 0}, {0, 0, 2, 2}, {1, 1, 1, 1}},
                                         {{0, 0, 2, 1}, {2, 0, 2, 1}, {1, 1, 1, 1}, true, false}};
  i.r.DrawSprites(u, immediate, 2, ImageSampling::Nearest);
  const FrameCapture c = i.End();
  EXPECT_EQ(PixelAt(c, 0, 0), 0xFF000000u);
  EXPECT_EQ(PixelAt(c, 2, 0), kTwoByTwo[1]);
  EXPECT_EQ(PixelAt(c, 3, 0), kTwoByTwo[0]);
}

TEST(RendererImages, ImagesUploadOncePerVersion) {
  Open o(Path::DisplayList);
  o.r.DrawImage(kTwoByTwo, 2, 2, 1, kTwoByTwo, {0, 0, 4, 4}, 1);
  o.r.DrawImage(kTwoByTwo, 2, 2, 1, kTwoByTwo, {4, 0, 4, 4}, 1);
  o.r.DrawImage(kTwoByTwo, 2, 2, 2, kTwoByTwo, {8, 0, 4, 4}, 1);
  const render::DisplayList& list = *o.r.CurrentList();
  ASSERT_EQ(list.images.size(), 3u);
  EXPECT_EQ(list.images[0].image, list.images[1].image);
  EXPECT_EQ(list.images[1].image, list.images[2].image);  // the new version replaces it in place
  EXPECT_EQ(o.r.GpuLiveImages(), 1u);
  o.End();
}

TEST(RendererImages, TiledImagesAlignToTheirOrigin) {
  Open o(Path::DisplayList, 64, 16);
  std::vector<std::uint32_t> tile(10 * 10, 0xFF00FF00u);
  Renderer::ImageDraw draw;
  draw.pixels = tile.data();
  draw.width = draw.height = 10;
  draw.version = 1;
  draw.key = tile.data();
  draw.tiled = true;
  draw.tileOrigin = {5, 0};
  o.r.DrawImage(draw, {0, 0, 30, 10});
  ASSERT_EQ(o.Commands().size(), 4u);  // columns at -5, 5, 15, 25
  EXPECT_FLOAT_EQ(o.Commands()[0].rect.x, -5);
  EXPECT_FLOAT_EQ(o.Commands()[3].rect.x, 25);
  o.End();
}

}  // namespace
}  // namespace zk::ui

namespace zk::ui {
namespace {

TEST(RendererImages, ResourceImagesByNumber) {
  // An embedded PNG of 2 by 1 pixels registered as resource 7.
  static const std::vector<std::uint8_t> png = [] {
    const std::uint32_t pixels[2] = {0xFFFF0000u, 0xFF0000FFu};
    std::vector<std::uint8_t> out;
    EncodeImageBytes(pixels, 2, 1, 8, true, ImageEncodeFormat::Png, 0, out);
    return out;
  }();
  static const zk::EmbeddedImage record{"renderer-test-resource", png.data(), png.size()};
  zk::RegisterEmbeddedImages({&record, 1});
  zk::AppInfo info = zk::GetAppInfo();
  info.bundleImageNames[7] = L"renderer-test-resource";
  zk::InstallAppInfo(info);

  Open o(Path::Immediate, 4, 2);
  EXPECT_EQ(o.r.ResourceImageSize(7), (SizeF{2, 1}));
  EXPECT_EQ(o.r.ResourceImageSize(99), (SizeF{0, 0}));  // no name: nothing, remembered
  o.r.countPaintOps = true;
  o.r.DrawResourceImage(7, {0, 0, 2, 1}, 0);  // opacity 0 does nothing
  EXPECT_EQ(o.r.paintOps.images, 0u);
  o.r.DrawResourceImage(7, {0, 0, 2, 1}, 1);
  EXPECT_EQ(o.r.paintOps.images, 1u);
  const FrameCapture c = o.End();
  EXPECT_EQ(PixelAt(c, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(c, 1, 0), 0xFF0000FFu);

  Open l(Path::DisplayList, 4, 2);
  l.r.DrawResourceImage(7, {0, 0, 2, 1}, 1);
  ASSERT_EQ(l.Commands().size(), 1u);
  EXPECT_EQ(l.Commands()[0].kind, CommandKind::Image);
  l.End();
}

}  // namespace
}  // namespace zk::ui
