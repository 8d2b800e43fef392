#include "gfx/raster/PlateRasterizer.h"

#include <gtest/gtest.h>

#include "framework/platform/WorkerPool.h"

namespace {

using mt::gfx::ParticlePlatePainter;
using mt::gfx::ParticlePlateSize;
using mt::gfx::ParticleSettingsForPreview;
using mt::gfx::PlateRasterizer;
using mt::project::ParticleSprite;

struct Rig {
  Rig() : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

TEST(PlatePaintersTest, SolidPlatesArePremultipliedBgra) {
  struct Case {
    zk::Color color;
    uint8_t bgra[4];
  };
  const Case cases[] = {
      {{1, 0, 0, 0.5f}, {0, 0, 128, 128}}, {{2, -1, 0.5f, 1}, {128, 0, 255, 255}}, {{1, 1, 1, 0}, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(3 * 2 * 4, 7);
    mt::gfx::PaintSolidPlate(c.color, pixels.data(), 3, 2);
    for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], c.bgra[i % 4]) << i;
  }
  std::vector<uint8_t> untouched(4, 7);
  mt::gfx::PaintSolidPlate({1, 1, 1, 1}, untouched.data(), 0, 1);
  EXPECT_EQ(untouched[0], 7) << "a size of 0 paints nothing";
}

TEST(PlateRasterizerTest, PlatesNeedADeviceAndASize) {
  PlateRasterizer plates;
  EXPECT_FALSE(plates.Solid({1, 0, 0, 1}, 4, 4));
  EXPECT_EQ(plates.LastError(), "The graphics device is not available for a plate.");
  Rig rig;
  plates.Configure(rig.device);
  EXPECT_FALSE(plates.Solid({1, 0, 0, 1}, 0, 5));
  EXPECT_EQ(plates.LastError(), "A plate needs a size.");
  const auto one = plates.Solid({0, 1, 0, 1}, 1, 1);
  ASSERT_TRUE(one);
  std::vector<uint8_t> out;
  ASSERT_TRUE(rig.device->ReadBgra8(one->texture, 1, 1, &out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_FALSE(plates.Visualization({}, 16, 16)) << "no visualization painter in this build";
  EXPECT_FALSE(plates.LastError().empty());
  mt::project::ParticleSettings settings;
  settings.particles = 50;
  const auto particles = plates.Particles(settings, 1.0, false, 64, 36);
  ASSERT_TRUE(particles) << plates.LastError();
  EXPECT_EQ(particles->width, 64);
}

ParticleSprite Sprite(float x, float y, float half, float opacity = 1.0f) {
  ParticleSprite s;
  s.x = x;
  s.y = y;
  s.halfLength = half;
  s.halfWidth = half;
  s.red = 1;
  s.green = 0.5f;
  s.blue = 0;
  s.opacity = opacity;
  return s;
}

TEST(PlatePaintersTest, TinySpritesGrowToAVisibleMinimum) {
  ParticlePlatePainter painter;
  std::vector<uint8_t> a(16 * 16 * 4), b(16 * 16 * 4);
  const ParticleSprite tiny = Sprite(8.5f, 8.5f, 0.1f);
  const ParticleSprite floor = Sprite(8.5f, 8.5f, 0.35f);
  painter.PaintSprites(&tiny, 1, 1, 0, false, a.data(), 16, 16);
  painter.PaintSprites(&floor, 1, 1, 0, false, b.data(), 16, 16);
  EXPECT_EQ(a, b);
  EXPECT_GT(a[(8 * 16 + 8) * 4 + 3], 0);
}

TEST(PlatePaintersTest, AdditiveSpritesSaturateWithColourClampedToAlpha) {
  ParticlePlatePainter painter;
  std::vector<uint8_t> pixels(32 * 32 * 4);
  const ParticleSprite two[2] = {Sprite(16, 16, 10), Sprite(16, 16, 10)};
  painter.PaintSprites(two, 2, 3, 0, true, pixels.data(), 32, 32);
  const uint8_t* centre = &pixels[(16 * 32 + 16) * 4];
  EXPECT_EQ(centre[3], 255);
  EXPECT_EQ(centre[2], 255) << "red 2, clamped to alpha";
  EXPECT_EQ(centre[1], 255) << "green 1, clamped to alpha";
  EXPECT_EQ(centre[0], 0);
  painter.PaintSprites(two, 2, 3, 0, false, pixels.data(), 32, 32);
  EXPECT_EQ(pixels[(16 * 32 + 16) * 4 + 1], 128) << "laid over, not added";
}

TEST(PlatePaintersTest, SpritesOutsideThePlateDrawNothingAndShapesDiffer) {
  ParticlePlatePainter painter;
  std::vector<uint8_t> pixels(16 * 16 * 4, 9);
  const ParticleSprite away = Sprite(-100, 8, 3);
  painter.PaintSprites(&away, 1, 0, 50, false, pixels.data(), 16, 16);
  for (uint8_t b : pixels) ASSERT_EQ(b, 0) << "cleared and left empty";
  const ParticleSprite big = Sprite(16, 16, 12);
  std::vector<uint8_t> ring(32 * 32 * 4), dot(32 * 32 * 4);
  painter.PaintSprites(&big, 1, 2, 0, false, ring.data(), 32, 32);
  painter.PaintSprites(&big, 1, 1, 0, false, dot.data(), 32, 32);
  EXPECT_EQ(ring[(16 * 32 + 16) * 4 + 3], 0) << "a ring's hole";
  EXPECT_EQ(dot[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(PlatePaintersTest, PlateSizesAndPreviewSettings) {
  struct Case {
    int w, h, pw, ph;
  };
  const Case cases[] = {{3840, 2160, 1920, 1080}, {0, 0, 1, 1}, {1920, 1080, 1920, 1080}, {1, 5000, 1, 1080}};
  for (const Case& c : cases) {
    int pw = 0, ph = 0;
    ParticlePlateSize(c.w, c.h, &pw, &ph);
    EXPECT_EQ(pw, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(ph, c.ph) << c.w << "x" << c.h;
  }
  ParticlePlateSize(10, 10, nullptr, nullptr);
  mt::project::ParticleSettings s;
  s.size = 1.2;
  EXPECT_DOUBLE_EQ(ParticleSettingsForPreview(s, 110).size, 2.0);
  s.size = 3;
  EXPECT_DOUBLE_EQ(ParticleSettingsForPreview(s, 110).size, 3.0);
  s.size = 1.2;
  EXPECT_DOUBLE_EQ(ParticleSettingsForPreview(s, 0).size, 1.2);
}

}  // namespace
