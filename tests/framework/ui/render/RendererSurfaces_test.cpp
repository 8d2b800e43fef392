#include <gtest/gtest.h>

#include <cstring>

#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/device/Texture.h"
#include "support/SyncHelpers.h"

namespace zk::ui {
namespace {

std::shared_ptr<Texture> Picture(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& words) {
  auto t = Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = w, .height = h});
  EXPECT_TRUE(t->ReplaceRegion(0, 0, w, h, words.data(), w * 4));
  return t;
}

std::uint32_t Word(const std::vector<std::uint8_t>& pixels, unsigned width, unsigned x, unsigned y) {
  std::uint32_t v = 0;
  std::memcpy(&v, pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4, 4);
  return v;
}

const std::vector<std::uint32_t> kQuad = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

TEST(RendererSurfaces, ImmediatePathCutsAHoleAndComposesThePicture) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(4, 2, 96));
  auto picture = Picture(2, 2, kQuad);
  ASSERT_TRUE(r.BeginDraw());
  r.Clear({1, 1, 1, 1});
  EXPECT_TRUE(r.DrawPresentationSurface(picture.get(), 2, 2, {0, 0, 2, 2}, 1, SurfaceRotation::None));
  EXPECT_TRUE(r.DrawPresentationSurface(picture.get(), 2, 2, {2, 0, 2, 2}, 0.5f, SurfaceRotation::Rotate180));
  EXPECT_FALSE(r.DrawPresentationSurface(picture.get(), 3, 2, {0, 0, 2, 2}, 1, SurfaceRotation::None));  // wrong size
  EXPECT_TRUE(r.DrawPresentationSurface(picture.get(), 2, 2, {0, 0, 2, 2}, 0, SurfaceRotation::None));   // nothing
  // The holes: gone where the picture is opaque, half gone at half opacity.
  std::uint32_t hole = 0, half = 0;
  std::memcpy(&hole, r.BitmapPixels(), 4);
  std::memcpy(&half, r.BitmapPixels() + 2 * 4, 4);
  EXPECT_EQ(hole, 0u);
  EXPECT_EQ(half, 0x80808080u);
  FrameCapture capture;
  ASSERT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(Word(capture.pixels, 4, 0, 0), kQuad[0]);
  EXPECT_EQ(Word(capture.pixels, 4, 1, 1), kQuad[3]);
  // Turned half way round, the top-left texel lands bottom right, under the
  // half-transparent interface.
  const std::uint32_t bottomRight = Word(capture.pixels, 4, 3, 1);
  EXPECT_EQ(bottomRight >> 24, 255u);
  // Red: the half-opaque picture over black gives 128, the interface adds
  // 128 over the half it lets through.
  EXPECT_EQ((bottomRight >> 16) & 0xFF, 192u);
  EXPECT_EQ(bottomRight & 0xFF, 128u);
}

TEST(RendererSurfaces, DisplayListTurnsThePictureAboutItsCentre) {
  const platform::testing::TestDeadline deadline;
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(320, 180, 96));
  auto picture = Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = 1920, .height = 1080});
  ASSERT_TRUE(r.BeginDraw());
  EXPECT_TRUE(r.DrawPresentationSurface(picture.get(), 1920, 1080, {0, 0, 320, 180}, 1, SurfaceRotation::Rotate90));
  const render::DisplayList& list = *r.CurrentList();
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].rect, (zk::Rect{70, -70, 180, 320}));
  const zk::Matrix3x2& turn = list.transforms[list.commands[0].transform];
  EXPECT_EQ(turn, (zk::Matrix3x2{0, 1, -1, 0, 250, -70}));
  const zk::Point centre = turn.Apply({160, 90});
  EXPECT_EQ(centre, (zk::Point{160, 90}));
  EXPECT_FALSE(r.DrawPresentationSurface(nullptr, 1920, 1080, {0, 0, 320, 180}, 1, SurfaceRotation::None));
  EXPECT_TRUE(r.EndDraw(nullptr, nullptr));
}

TEST(RendererSurfaces, RegionsClampTheirSource) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(2, 2, 96));
  auto picture = Picture(2, 2, kQuad);
  ASSERT_TRUE(r.BeginDraw());
  r.Clear({0, 0, 0, 0});
  // A source reaching past the texture keeps only its inside: the right column.
  EXPECT_TRUE(r.DrawPresentationSurfaceRegion(picture.get(), 2, 2, {1, 0, 5, 2}, {0, 0, 2, 2}, {}, {0, 0, 2, 2}, 1));
  EXPECT_FALSE(r.DrawPresentationSurfaceRegion(picture.get(), 2, 2, {3, 0, 1, 1}, {0, 0, 2, 2}, {}, {0, 0, 2, 2}, 1));
  FrameCapture capture;
  ASSERT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(Word(capture.pixels, 2, 0, 0), kQuad[1]);
  EXPECT_EQ(Word(capture.pixels, 2, 1, 1), kQuad[3]);
  const auto corners = TransformedCorners({1, 2, 3, 4}, {2, 0, 0, 2, 10, 0});
  EXPECT_EQ(corners[3], (zk::Point{18, 12}));
}

}  // namespace
}  // namespace zk::ui
