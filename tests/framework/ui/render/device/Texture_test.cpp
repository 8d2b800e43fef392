#include "framework/ui/render/device/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "framework/ui/render/device/Sampler.h"

namespace zk::ui {
namespace {

TextureDescriptor Desc(PixelFormat format, std::uint32_t w, std::uint32_t h, std::uint32_t depth = 1,
                       std::uint32_t levels = 1) {
  TextureDescriptor d;
  d.format = format;
  d.width = w;
  d.height = h;
  d.depth = depth;
  d.mipLevels = levels;
  return d;
}

TEST(Texture, ByteSizesAreCheckedNeverOverflowing) {
  const std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
  const struct {
    const char* name;
    TextureDescriptor d;
    std::optional<std::size_t> bytes;
  } cases[] = {
      {"bgra8", Desc(PixelFormat::Bgra8Unorm, 3, 2), 24},
      {"half float rows of eight bytes", Desc(PixelFormat::Rgba16Float, 3, 1), 24},
      {"float", Desc(PixelFormat::Rgba32Float, 2, 2), 64},
      {"r8", Desc(PixelFormat::R8Unorm, 5, 3), 15},
      {"rg16", Desc(PixelFormat::Rg16Unorm, 2, 1), 8},
      {"3-d table", Desc(PixelFormat::Rgba32Float, 4, 4, 4), 1024},
      {"full mip chain of 4 by 2", Desc(PixelFormat::Bgra8Unorm, 4, 2, 1, 3), (8 + 2 + 1) * 4},
      {"more levels than the chain", Desc(PixelFormat::Bgra8Unorm, 4, 2, 1, 4), std::nullopt},
      {"zero width", Desc(PixelFormat::Bgra8Unorm, 0, 2), std::nullopt},
      {"unknown format", Desc(PixelFormat::Invalid, 2, 2), std::nullopt},
      {"a product past size_t", Desc(PixelFormat::Rgba32Float, big, big, big), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextureByteSize(c.d), c.bytes) << c.name;
}

TEST(Texture, CreationRefusesWhatIsTooLarge) {
  EXPECT_EQ(Texture::Create(Desc(PixelFormat::Bgra8Unorm, 16385, 1), 16384), nullptr);
  EXPECT_EQ(Texture::Create(Desc(PixelFormat::Bgra8Unorm, 0, 1)), nullptr);
  EXPECT_NE(Texture::Create(Desc(PixelFormat::Bgra8Unorm, 16384, 1), 16384), nullptr);
}

TEST(Texture, RewritesSwapBuffersAndReadersKeepTheirs) {
  auto texture = Texture::Create(Desc(PixelFormat::Bgra8Unorm, 2, 2));
  ASSERT_NE(texture, nullptr);
  const std::shared_ptr<const TextureImage> before = texture->Contents();
  const std::uint8_t red[4] = {0, 0, 255, 255};
  ASSERT_TRUE(texture->ReplaceRegion(1, 1, 1, 1, red, 4));
  EXPECT_EQ(before->Level(0)[(1 * 2 + 1) * 4 + 2], 0);  // the old buffer is untouched
  EXPECT_EQ(texture->Contents()->Level(0)[(1 * 2 + 1) * 4 + 2], 255);
  EXPECT_FALSE(texture->ReplaceRegion(1, 1, 2, 1, red, 8));  // outside
  EXPECT_FALSE(texture->Publish(TextureImage::Make(Desc(PixelFormat::Bgra8Unorm, 3, 2))));
}

TEST(Sampler, TexelCentresFiltersAndAddressing) {
  auto image = TextureImage::Make(Desc(PixelFormat::R8Unorm, 2, 1));
  image->MutableBytes() = {0, 255};
  const SamplerState linear{};
  SamplerState nearest;
  nearest.magFilter = SamplerFilter::Nearest;
  nearest.minFilter = SamplerFilter::Nearest;
  SamplerState border;
  border.address = SamplerAddress::ClampToZero;
  const struct {
    const char* name;
    const SamplerState* sampler;
    float u;
    float red;
  } cases[] = {
      {"first texel centre", &linear, 0.25f, 0.0f},
      {"second texel centre", &linear, 0.75f, 1.0f},
      {"half way between centres", &linear, 0.5f, 0.5f},
      {"clamp to edge left", &linear, 0.0f, 0.0f},
      {"clamp to edge right", &linear, 1.0f, 1.0f},
      {"transparent border blends in", &border, 1.0f, 0.5f},
      {"nearest just before the boundary", &nearest, 0.4999f, 0.0f},
      {"nearest on the boundary", &nearest, 0.5f, 1.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Sample(*image, *c.sampler, {c.u, 0.5f}).x, c.red) << c.name;
}

TEST(Sampler, MipSelectionAndFormats) {
  auto image = TextureImage::Make(Desc(PixelFormat::Rgba16Float, 2, 2, 1, 2));
  std::uint16_t* level0 = reinterpret_cast<std::uint16_t*>(image->MutableLevel(0));
  std::uint16_t* level1 = reinterpret_cast<std::uint16_t*>(image->MutableLevel(1));
  for (int i = 0; i < 16; ++i) level0[i] = FloatToHalf(0.25f);
  for (int i = 0; i < 4; ++i) level1[i] = FloatToHalf(1.0f);
  SamplerState mips;
  mips.mipFilter = SamplerMipFilter::Linear;
  EXPECT_FLOAT_EQ(Sample(*image, mips, {0.5f, 0.5f}, 0.0f).x, 0.25f);
  EXPECT_FLOAT_EQ(Sample(*image, mips, {0.5f, 0.5f}, 0.5f).x, 0.625f);
  EXPECT_FLOAT_EQ(Sample(*image, mips, {0.5f, 0.5f}, 7.0f).x, 1.0f);  // clamped to the chain
  mips.mipFilter = SamplerMipFilter::Nearest;
  EXPECT_FLOAT_EQ(Sample(*image, mips, {0.5f, 0.5f}, 0.49f).x, 0.25f);
  EXPECT_FLOAT_EQ(Sample(*image, mips, {0.5f, 0.5f}, 0.5f).x, 1.0f);

  EXPECT_EQ(HalfToFloat(FloatToHalf(65504.0f)), 65504.0f);
  EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);

  auto word = TextureImage::Make(Desc(PixelFormat::Bgr10A2Unorm, 1, 1));
  const std::uint32_t packed = (3u << 30) | (1023u << 20) | (0u << 10) | 0u;  // red full, alpha full
  std::memcpy(word->MutableLevel(0), &packed, 4);
  const shader::float4 texel = ReadTexel(*word, 0, 0, 0);
  EXPECT_EQ(texel, (shader::float4{1, 0, 0, 1}));

  auto table = TextureImage::Make(Desc(PixelFormat::Rgba32Float, 2, 2, 2));
  float* cells = reinterpret_cast<float*>(table->MutableLevel(0));
  for (int z = 0; z < 2; ++z) {
    for (int i = 0; i < 4; ++i) cells[(z * 4 + i) * 4 + 2] = static_cast<float>(z);  // blue = slice
  }
  EXPECT_FLOAT_EQ(Sample3D(*table, SamplerState{}, {0.5f, 0.5f, 0.5f}).z, 0.5f);
  EXPECT_FLOAT_EQ(Sample3D(*table, SamplerState{}, {0.5f, 0.5f, 0.75f}).z, 1.0f);
}

TEST(Sampler, LevelOfDetailFromDerivatives) {
  const auto image = TextureImage::Make(Desc(PixelFormat::R8Unorm, 4, 4, 1, 3));
  const struct {
    shader::float2 ddx;
    shader::float2 ddy;
    float lod;
  } cases[] = {
      {{0.25f, 0}, {0, 0.25f}, 0.0f},                                       // one texel a pixel
      {{0.5f, 0}, {0, 0.25f}, 1.0f},                                        // the longer derivative counts
      {{0, 0}, {0, 1.0f}, 2.0f},      {{0.0625f, 0}, {0, 0.0625f}, -2.0f},  // magnified
      {{0, 0}, {0, 0}, 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(LevelOfDetail(*image, c.ddx, c.ddy), c.lod);
}

}  // namespace
}  // namespace zk::ui
