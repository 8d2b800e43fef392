#include "framework/ui/render/image/ImageFiles.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace zk::ui {
namespace {

std::uint32_t Bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
  return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

std::vector<std::uint8_t> Png(const std::vector<std::uint32_t>& pixels, int width, int height, bool premultiplied) {
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(EncodeImageBytes(pixels.data(), width, height, width * 4, premultiplied, ImageEncodeFormat::Png, 0, out));
  return out;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A GIF of `frames` frames of 2 × 1 pixels, frame k painted in palette entry k.
std::vector<std::uint8_t> Gif(int frames) {
  struct Sink {
    std::vector<std::uint8_t> bytes;
  } sink;
  int error = 0;
  GifFileType* file = EGifOpen(
      &sink,
      [](GifFileType* f, const GifByteType* data, int length) {
        auto* s = static_cast<Sink*>(f->UserData);
        s->bytes.insert(s->bytes.end(), data, data + length);
        return length;
      },
      &error);
  EXPECT_NE(file, nullptr);
  GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(file, true);
  EXPECT_EQ(EGifPutScreenDesc(file, 2, 1, 2, 0, map), GIF_OK);
  for (int k = 0; k < frames; ++k) {
    EXPECT_EQ(EGifPutImageDesc(file, 0, 0, 2, 1, false, nullptr), GIF_OK);
    GifPixelType line[2] = {static_cast<GifPixelType>(k), static_cast<GifPixelType>(k)};
    EXPECT_EQ(EGifPutLine(file, line, 2), GIF_OK);
  }
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  return sink.bytes;
}

// A PNG that declares width × height and carries one empty data chunk: tiny
// input that asks for a huge picture.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<std::uint8_t>(n >> s));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> s));
  };
  std::vector<std::uint8_t> ihdr;
  for (std::uint32_t v : {width, height}) {
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
  }
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  chunk("IEND", {});
  return bytes;
}

// A PNG carrying `profile` in an iCCP chunk right after its header.
std::vector<std::uint8_t> WithProfile(std::vector<std::uint8_t> png, const std::vector<std::uint8_t>& profile) {
  uLongf length = compressBound(static_cast<uLong>(profile.size()));
  std::vector<std::uint8_t> packed(length);
  EXPECT_EQ(compress(packed.data(), &length, profile.data(), static_cast<uLong>(profile.size())), Z_OK);
  packed.resize(length);
  std::vector<std::uint8_t> body = {'i', 'C', 'C', 'P', 'p', 0, 0};
  body.insert(body.end(), packed.begin(), packed.end());
  std::vector<std::uint8_t> chunk;
  const std::uint32_t n = static_cast<std::uint32_t>(body.size() - 4);
  for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(n >> s));
  chunk.insert(chunk.end(), body.begin(), body.end());
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(crc >> s));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
  return png;
}

std::vector<std::uint8_t> SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  std::vector<std::uint8_t> bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  cmsCloseProfile(profile);
  return bytes;
}

TEST(ImageFiles, EmbeddedProfilesAreConvertedToSrgb) {
  const std::vector<std::uint8_t> plain = Png({Bgra(128, 128, 128, 255)}, 1, 1, false);
  // An sRGB profile changes nothing (within one code value).
  const std::vector<std::uint8_t> srgb = WithProfile(plain, SavedProfile(cmsCreate_sRGBProfile()));
  const DecodedImage a = DecodeImageBytes(srgb.data(), srgb.size());
  ASSERT_EQ(a.pixels.size(), 1u);
  EXPECT_NEAR(static_cast<int>(a.pixels[0] & 0xFF), 128, 1);
  // A linear-light profile: mid grey 128 of it is sRGB grey of about 188.
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  const std::vector<std::uint8_t> linearPng =
      WithProfile(plain, SavedProfile(cmsCreateRGBProfile(&white, &primaries, curves)));
  cmsFreeToneCurve(linear);
  const DecodedImage b = DecodeImageBytes(linearPng.data(), linearPng.size());
  ASSERT_EQ(b.pixels.size(), 1u);
  EXPECT_NEAR(static_cast<int>(b.pixels[0] & 0xFF), 188, 3);
  EXPECT_EQ(b.pixels[0] >> 24, 255u);
}

TEST(ImageFiles, PngRoundTripsStraightAndPremultiplied) {
  struct Case {
    const char* name;
    bool premultiplied;
    std::vector<std::uint32_t> input;
    std::vector<std::uint32_t> decoded;  // always premultiplied
  };
  const Case cases[] = {
      {"opaque pixels survive either way",
       false,
       {Bgra(1, 2, 3, 255), Bgra(250, 128, 0, 255)},
       {Bgra(1, 2, 3, 255), Bgra(250, 128, 0, 255)}},
      {"straight half red premultiplies to 128",
       false,
       {Bgra(0, 0, 255, 128), Bgra(0, 0, 0, 0)},
       {Bgra(0, 0, 128, 128), Bgra(0, 0, 0, 0)}},
      {"premultiplied input comes back unchanged",
       true,
       {Bgra(0, 0, 128, 128), Bgra(10, 20, 30, 64)},
       {Bgra(0, 0, 128, 128), Bgra(10, 20, 30, 64)}},
      {"transparent pixels are four zero bytes",
       true,
       {Bgra(0, 0, 0, 0), Bgra(0, 0, 0, 0)},
       {Bgra(0, 0, 0, 0), Bgra(0, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> png = Png(c.input, 2, 1, c.premultiplied);
    const DecodedImage image = DecodeImageBytes(png.data(), png.size());
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.pixels, c.decoded);
  }
}

TEST(ImageFiles, PremultipliedFlagChangesOnlyTranslucentColour) {
  const std::vector<std::uint32_t> translucent = {Bgra(40, 40, 40, 128)};
  EXPECT_NE(Png(translucent, 1, 1, true), Png(translucent, 1, 1, false));
  const std::vector<std::uint32_t> opaque = {Bgra(40, 40, 40, 255)};
  EXPECT_EQ(Png(opaque, 1, 1, true), Png(opaque, 1, 1, false));
}

TEST(ImageFiles, GifDecodesItsFirstFrame) {
  for (int frames : {1, 2}) {
    SCOPED_TRACE(frames);
    const std::vector<std::uint8_t> gif = Gif(frames);
    const DecodedImage image = DecodeImageBytes(gif.data(), gif.size());
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{Bgra(0, 0, 255, 255), Bgra(0, 0, 255, 255)}));
  }
}

TEST(ImageFiles, JpegEncodesAndDecodesWithClampedQuality) {
  std::vector<std::uint32_t> grey(16 * 16, Bgra(128, 128, 128, 255));
  std::vector<std::uint8_t> low;
  std::vector<std::uint8_t> lowest;
  std::vector<std::uint8_t> high;
  std::vector<std::uint8_t> highest;
  ASSERT_TRUE(EncodeImageBytes(grey.data(), 16, 16, 64, false, ImageEncodeFormat::Jpeg, 0, low));
  ASSERT_TRUE(EncodeImageBytes(grey.data(), 16, 16, 64, false, ImageEncodeFormat::Jpeg, 1, lowest));
  ASSERT_TRUE(EncodeImageBytes(grey.data(), 16, 16, 64, false, ImageEncodeFormat::Jpeg, 250, high));
  ASSERT_TRUE(EncodeImageBytes(grey.data(), 16, 16, 64, false, ImageEncodeFormat::Jpeg, 100, highest));
  EXPECT_EQ(low, lowest);
  EXPECT_EQ(high, highest);
  const DecodedImage image = DecodeImageBytes(high.data(), high.size());
  ASSERT_EQ(image.width, 16);
  for (std::uint32_t p : image.pixels) {
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 2);
  }
}

TEST(ImageFiles, EncoderRefusals) {
  const std::vector<std::uint32_t> pixels(4, Bgra(1, 2, 3, 255));
  struct Case {
    const char* name;
    const void* pixels;
    int width;
    int height;
    int stride;
  };
  const Case cases[] = {
      {"null pixels", nullptr, 2, 2, 8},
      {"zero width", pixels.data(), 0, 2, 8},
      {"negative height", pixels.data(), 2, -1, 8},
      {"stride one byte short", pixels.data(), 2, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> out = {1, 2, 3};
    EXPECT_FALSE(EncodeImageBytes(c.pixels, c.width, c.height, c.stride, false, ImageEncodeFormat::Png, 0, out));
    EXPECT_TRUE(out.empty());
  }
}

TEST(ImageFiles, WiderStrideEncodesOnlyEachRowsPixels) {
  // Two rows of one pixel, 8 bytes apart; the bytes between them are not part
  // of the image.
  const std::uint32_t strided[4] = {Bgra(1, 2, 3, 255), Bgra(9, 9, 9, 9), Bgra(4, 5, 6, 255), Bgra(9, 9, 9, 9)};
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(EncodeImageBytes(strided, 1, 2, 8, false, ImageEncodeFormat::Png, 0, out));
  EXPECT_EQ(out, Png({Bgra(1, 2, 3, 255), Bgra(4, 5, 6, 255)}, 1, 2, false));
  // Any format value other than JPEG encodes PNG.
  std::vector<std::uint8_t> other;
  ASSERT_TRUE(EncodeImageBytes(strided, 1, 2, 8, false, static_cast<ImageEncodeFormat>(7), 50, other));
  EXPECT_EQ(other, out);
}

TEST(ImageFiles, BadInputsGiveTheEmptyImage) {
  const std::vector<std::uint8_t> png = Png({Bgra(1, 2, 3, 255), Bgra(4, 5, 6, 255)}, 2, 1, false);
  const std::vector<std::uint8_t> gif = Gif(1);
  const std::string garbage = "this is not an image at all, just words";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"truncated PNG", {png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)}},
      {"PNG signature only", {png.begin(), png.begin() + 8}},
      {"truncated GIF", {gif.begin(), gif.begin() + 14}},
      {"garbage", {garbage.begin(), garbage.end()}},
      {"JPEG marker then nothing", {0xFF, 0xD8, 0xFF, 0xE0}},
      {"RIFF WEBP header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}},
      {"a tiny file declaring 30000 x 30000", PngHeaderOnly(30000, 30000)},
      {"a PNG declaring 32769 x 32768", PngHeaderOnly(32769, 32768)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage image = DecodeImageBytes(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
  }
  EXPECT_TRUE(DecodeImageBytes(nullptr, 10).Empty());
  EXPECT_TRUE(DecodeImageBytes(png.data(), 0).Empty());
}

TEST(ImageFiles, DecodeBudgetFollowsTheInputSize) {
  struct Case {
    const char* name;
    std::int64_t width;
    std::int64_t height;
    std::uint64_t bytes;
    bool fits;
  };
  const Case cases[] = {
      {"2^30 pixels from a large enough file", 32768, 32768, 200000, true},
      {"one column past 2^30 pixels", 32769, 32768, std::uint64_t{1} << 40, false},
      {"a small file may ask for the floor", 8192, 8192, 10, true},
      {"a small file may not ask for gigabytes", 30000, 30000, 2000, false},
      {"zero width", 0, 10, 100, false},
      {"negative height", 10, -1, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeFits(c.width, c.height, c.bytes), c.fits);
  }
}

TEST(ImageFiles, LoadImageFileReadsFilesAndRefusesTheRest) {
  zk::test::TempDir dir;
  const std::filesystem::path good = dir.path() / "picture.png";
  const std::vector<std::uint32_t> pixels = {Bgra(10, 20, 30, 255)};
  ASSERT_TRUE(SavePngFile(good, pixels.data(), 1, 1, false));
  const DecodedImage image = LoadImageFile(good);
  EXPECT_EQ(image.pixels, pixels);

  const std::filesystem::path text = dir.path() / "notes.txt";
  std::ofstream(text) << "words";
  EXPECT_TRUE(LoadImageFile(text).Empty());
  EXPECT_TRUE(LoadImageFile(dir.path() / "missing.png").Empty());
  EXPECT_TRUE(LoadImageFile({}).Empty());
}

TEST(ImageFiles, SavePngFileRefusesWithoutTouchingTheDestination) {
  zk::test::TempDir dir;
  const std::filesystem::path target = dir.path() / "frame.png";
  std::ofstream(target) << "old contents";
  const std::vector<std::uint32_t> pixels = {Bgra(1, 1, 1, 255)};
  EXPECT_FALSE(SavePngFile(target, pixels.data(), 0, 1, false));
  EXPECT_FALSE(SavePngFile(target, pixels.data(), 1, 0, false));
  EXPECT_FALSE(SavePngFile(target, nullptr, 1, 1, false));
  EXPECT_FALSE(SavePngFile({}, pixels.data(), 1, 1, false));
  EXPECT_EQ(ReadFile(target), "old contents");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.png"));
  EXPECT_FALSE(SavePngFile(dir.path() / "never.png", nullptr, 1, 1, false));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.png"));

  ASSERT_TRUE(SavePngFile(target, pixels.data(), 1, 1, true));
  EXPECT_EQ(LoadImageFile(target).pixels, pixels);
}

}  // namespace
}  // namespace zk::ui
