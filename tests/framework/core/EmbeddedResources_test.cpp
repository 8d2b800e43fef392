#include "framework/core/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using zk::EmbeddedImage;

const std::uint8_t kFirstLogo[] = {1, 2, 3};
const std::uint8_t kSecondLogo[] = {9, 9};
const std::uint8_t kIcon[] = {7};

TEST(EmbeddedImages, FirstRegistrationOfANameWins) {
  const std::size_t before = zk::EmbeddedImageCount();
  static const std::array<EmbeddedImage, 3> first = {{
      {"test-logo", kFirstLogo, sizeof kFirstLogo},
      {"", kIcon, sizeof kIcon},  // no name: skipped
      {"test-empty", kIcon, 0},   // no bytes: skipped
  }};
  static const std::array<EmbeddedImage, 2> second = {{
      {"test-logo", kSecondLogo, sizeof kSecondLogo},
      {"test-icon", kIcon, sizeof kIcon},
  }};
  EXPECT_TRUE(zk::RegisterEmbeddedImages(first));
  EXPECT_TRUE(zk::RegisterEmbeddedImages(second));

  const EmbeddedImage* logo = zk::FindEmbeddedImage("test-logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->data, kFirstLogo);
  EXPECT_EQ(logo->size, sizeof kFirstLogo);
  ASSERT_NE(zk::FindEmbeddedImage("test-icon"), nullptr);
  EXPECT_EQ(zk::FindEmbeddedImage("test-empty"), nullptr);
  EXPECT_EQ(zk::FindEmbeddedImage(""), nullptr);
  EXPECT_EQ(zk::FindEmbeddedImage("Test-Logo"), nullptr);
  EXPECT_EQ(zk::EmbeddedImageCount(), before + 2);
}

bool LooksLikeFont(const zk::EmbeddedFont& font) {
  if (font.data == nullptr || font.size < 12) return false;
  // TrueType outlines (00 01 00 00, "true") or OpenType with CFF outlines ("OTTO").
  return std::memcmp(font.data, "\x00\x01\x00\x00", 4) == 0 || std::memcmp(font.data, "OTTO", 4) == 0 ||
         std::memcmp(font.data, "true", 4) == 0;
}

TEST(EmbeddedFonts, TableOrderAndLookup) {
  const char* const expected[] = {
      "Inter-Regular.ttf",           "Inter-Bold.ttf",      "Inter-Italic.ttf",    "Inter-BoldItalic.ttf",
      "Urbanist-Regular.ttf",        "Urbanist-Bold.ttf",   "Urbanist-Italic.ttf", "Urbanist-BoldItalic.ttf",
      "Silkscreen-Regular.ttf",      "Silkscreen-Bold.ttf", "unscii-16.ttf",       "JetBrainsMono-Regular.ttf",
      "JetBrainsMono-ExtraBold.ttf",
  };
  const auto fonts = zk::EmbeddedFontResources();
  ASSERT_EQ(fonts.size(), std::size(expected));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(fonts[i].name, expected[i]);
    EXPECT_EQ(zk::FindEmbeddedFont(expected[i]), &fonts[i]);
  }
  EXPECT_EQ(zk::FindEmbeddedFont("inter-regular.ttf"), nullptr);
  EXPECT_EQ(zk::FindEmbeddedFont("Inter-Regular"), nullptr);
  // Same table, same bytes on every call.
  EXPECT_EQ(zk::EmbeddedFontResources().data(), fonts.data());
}

TEST(EmbeddedFonts, InstalledFilesAreFonts) {
  // Needs the font packages (fonts-inter, fonts-dejavu-core, fonts-dejavu-extra,
  // fonts-jetbrains-mono).
  for (const auto& font : zk::EmbeddedFontResources()) {
    EXPECT_TRUE(LooksLikeFont(font)) << font.name << " is missing or not a font file";
  }
}

}  // namespace
