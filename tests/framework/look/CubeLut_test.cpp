#include "framework/look/CubeLut.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace zk::look {
namespace {

// Black, red, green, yellow, blue, magenta, cyan, white: red varies fastest.
constexpr const char* kIdentity2 =
    "TITLE \"identity\"\n"
    "LUT_3D_SIZE 2\n"
    "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

std::string Identity2With(const std::string& header, const std::string& rows = "") {
  return header + "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n" + rows;
}

TEST(CubeLut, IdentityTableSamplesToItself) {
  CubeLut lut;
  std::string error = "untouched";
  ASSERT_TRUE(ParseCubeLut(kIdentity2, &lut, &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_TRUE(lut.is3d);
  EXPECT_EQ(lut.size, 2u);
  ASSERT_TRUE(lut.IsValid());
  const float colours[][3] = {{0, 0, 0}, {1, 1, 1}, {0.25f, 0.5f, 0.75f}, {0.9f, 0.1f, 0.3f}, {1, 0, 0.5f}};
  for (const auto& in : colours) {
    float out[3] = {-1, -1, -1};
    ASSERT_TRUE(SampleCubeLut(lut, in, out));
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(out[c], in[c]);
  }
  // Outside the domain reads the first and the last entry.
  const float below[3] = {-2, -0.5f, -1};
  const float above[3] = {3, 1.5f, 9};
  float out[3];
  ASSERT_TRUE(SampleCubeLut(lut, below, out));
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  ASSERT_TRUE(SampleCubeLut(lut, above, out));
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f);
}

TEST(CubeLut, OneDimensionalTableInterpolatesPerChannel) {
  CubeLut lut;
  ASSERT_TRUE(ParseCubeLut("LUT_1D_SIZE 3\n0 0 1\n0.5 0.25 0.5\n1 1 0\n", &lut, nullptr));
  EXPECT_FALSE(lut.is3d);
  const float in[3] = {0.25f, 0.75f, 1.0f};
  float out[3];
  ASSERT_TRUE(SampleCubeLut(lut, in, out));
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.625f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST(CubeLut, DomainPlacesTheInput) {
  CubeLut lut;
  ASSERT_TRUE(ParseCubeLut("DOMAIN_MIN -1 -1 -1\nDOMAIN_MAX 1 1 1\nLUT_1D_SIZE 2\n0 0 0\n1 1 1\n", &lut, nullptr));
  const float in[3] = {0.0f, -1.0f, 0.5f};
  float out[3];
  ASSERT_TRUE(SampleCubeLut(lut, in, out));
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 0.75f);
}

TEST(CubeLut, RefusalsNameTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const std::string sizeMessage = "LUT size must appear once and be from 2 through 65.";
  const std::string rowMessage = "A LUT row must contain exactly three finite values.";
  const std::string finalMessage = "The LUT must contain one complete 1D or cubic 3D table with a valid domain.";
  const Case cases[] = {
      {"size 1", "LUT_3D_SIZE 1\n", "Line 1: " + sizeMessage},
      {"size 66", "# comment\nLUT_3D_SIZE 66\n", "Line 2: " + sizeMessage},
      {"a second size line", "LUT_3D_SIZE 2\nLUT_3D_SIZE 2\n", "Line 2: " + sizeMessage},
      {"a size with other characters", "LUT_3D_SIZE 17x\n", "Line 1: " + sizeMessage},
      {"a size with no number", "LUT_1D_SIZE\n", "Line 1: " + sizeMessage},
      {"a row before the size, even malformed", "\n1 2\n", "Line 2: A LUT size must precede data rows."},
      {"DOMAIN_MIN after a row", "LUT_3D_SIZE 2\n0 0 0\nDOMAIN_MIN 0 0 0\n",
       "Line 3: DOMAIN_MIN must contain three finite values before LUT rows."},
      {"a second DOMAIN_MIN", "DOMAIN_MIN 0 0 0\nDOMAIN_MIN 0 0 0\n",
       "Line 2: DOMAIN_MIN must contain three finite values before LUT rows."},
      {"DOMAIN_MAX of two values", "DOMAIN_MAX 1 1\n",
       "Line 1: DOMAIN_MAX must contain three finite values before LUT rows."},
      {"a minimum not below the maximum", Identity2With("DOMAIN_MIN 1 0 0\nLUT_3D_SIZE 2\n"), finalMessage},
      {"two values", "LUT_3D_SIZE 2\n0 0\n", "Line 2: " + rowMessage},
      {"four values", "LUT_3D_SIZE 2\n0 0 0 0\n", "Line 2: " + rowMessage},
      {"commas", "LUT_3D_SIZE 2\n0,0,0\n", "Line 2: " + rowMessage},
      {"not a number", "LUT_3D_SIZE 2\n0 nan 0\n", "Line 2: " + rowMessage},
      {"out of single range", "LUT_3D_SIZE 2\n0 1e39 0\n", "Line 2: " + rowMessage},
      {"another keyword is a row", "LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 1\n", "Line 2: " + rowMessage},
      {"one row short", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n", finalMessage},
      {"one row too many", Identity2With("LUT_3D_SIZE 2\n", "1 1 1\n"),
       "Line 10: The LUT contains more rows than "
       "its declared size."},
      {"an unquoted title", "TITLE identity\n", "Line 1: TITLE must be quoted."},
      {"a title of one quote", "TITLE \"\n", "Line 1: TITLE must be quoted."},
      {"an empty text", "", finalMessage},
  };
  for (const Case& c : cases) {
    CubeLut lut;
    lut.size = 7;  // a marker: a failed parse leaves the destination alone
    std::string error;
    EXPECT_FALSE(ParseCubeLut(c.text, &lut, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_EQ(lut.size, 7u) << c.what;
    EXPECT_FALSE(ParseCubeLut(c.text, &lut, nullptr)) << c.what;
  }
  std::string error;
  EXPECT_FALSE(ParseCubeLut(kIdentity2, nullptr, &error));
  EXPECT_EQ(error, "No LUT destination was provided.");
}

TEST(CubeLut, AcceptedForms) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"CR line ends", "LUT_1D_SIZE 2\r0 0 0\r1 1 1\r"},
      {"CR LF line ends", "LUT_1D_SIZE 2\r\n0 0 0\r\n1 1 1\r\n"},
      {"no final line break", "LUT_1D_SIZE 2\n0 0 0\n1 1 1"},
      {"a comment after a row", "LUT_1D_SIZE 2\n0 0 0 # black\n1 1 1\n"},
      {"a quoted title after the rows", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\nTITLE \"late\"\n"},
      {"signs and exponents", "LUT_1D_SIZE 2\n-0.5 +0 2.5e-3\n1 1 1\n"},
      {"tabs between values", "LUT_1D_SIZE 2\n0\t0\t0\n1 1 1\n"},
  };
  for (const Case& c : cases) {
    CubeLut lut;
    std::string error;
    EXPECT_TRUE(ParseCubeLut(c.text, &lut, &error)) << c.what << ": " << error;
    EXPECT_EQ(lut.entries.size(), 2u) << c.what;
  }
  // Lines count the same whatever ends them.
  for (const char* end : {"\n", "\r", "\r\n"}) {
    const std::string text = std::string("LUT_1D_SIZE 2") + end + "# note" + end + "0 0" + end;
    std::string error;
    CubeLut lut;
    EXPECT_FALSE(ParseCubeLut(text, &lut, &error));
    EXPECT_EQ(error, "Line 3: A LUT row must contain exactly three finite values.");
  }
}

TEST(CubeLut, ValidityRules) {
  CubeLut lut;
  ASSERT_TRUE(ParseCubeLut(kIdentity2, &lut, nullptr));
  CubeLut broken = lut;
  broken.entries[3][1] = NAN;
  EXPECT_FALSE(broken.IsValid());
  float out[3] = {5, 5, 5};
  const float in[3] = {0.5f, 0.5f, 0.5f};
  EXPECT_FALSE(SampleCubeLut(broken, in, out));
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_FALSE(SampleCubeLut(lut, nullptr, out));
  broken = lut;
  broken.entries.pop_back();
  EXPECT_FALSE(broken.IsValid());
  broken = lut;
  broken.domainMax[2] = INFINITY;
  EXPECT_FALSE(broken.IsValid());
}

TEST(CubeLut, SixteenBitPixelsMixByStrength) {
  CubeLut invert;
  ASSERT_TRUE(ParseCubeLut("LUT_1D_SIZE 2\n1 1 1\n0 0 0\n", &invert, nullptr));
  CubeLut identity;
  ASSERT_TRUE(ParseCubeLut(kIdentity2, &identity, nullptr));
  struct Case {
    const char* what;
    const CubeLut* lut;
    float strength;
    std::uint16_t in[3];
    std::uint16_t out[3];
  };
  const Case cases[] = {
      {"identity keeps the ends", &identity, 1.0f, {0, 65535, 1000}, {0, 65535, 1000}},
      {"full inversion", &invert, 1.0f, {0, 65535, 1000}, {65535, 0, 64535}},
      {"half way", &invert, 0.5f, {0, 0, 0}, {32768, 32768, 32768}},
      {"strength 0 leaves the pixels", &invert, 0.0f, {0, 65535, 1000}, {0, 65535, 1000}},
      {"a negative strength leaves the pixels", &invert, -1.0f, {0, 65535, 1000}, {0, 65535, 1000}},
      {"above 1 acts as 1", &invert, 3.0f, {0, 65535, 1000}, {65535, 0, 64535}},
  };
  for (const Case& c : cases) {
    std::uint16_t px[3] = {c.in[0], c.in[1], c.in[2]};
    ApplyCubeLutRgb16(*c.lut, px, 1, c.strength);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(px[i], c.out[i]) << c.what << " channel " << i;
  }
  std::uint16_t px[3] = {1, 2, 3};
  ApplyCubeLutRgb16(CubeLut{}, px, 1, 1.0f);
  EXPECT_EQ(px[0], 1);
  ApplyCubeLutRgb16(invert, nullptr, 4, 1.0f);
}

TEST(CubeLut, LoadingReadsOnlyRegularFilesOfBoundedSize) {
  zk::test::TempDir dir("cube-lut");
  CubeLut lut;
  std::string error;
  EXPECT_FALSE(LoadCubeLut("", &lut, &error));
  EXPECT_EQ(error, "No LUT file was selected.");
  EXPECT_FALSE(LoadCubeLut(dir / "missing.cube", &lut, &error));
  EXPECT_EQ(error, "The LUT file could not be opened.");

  const auto good = dir / "good.cube";
  std::ofstream(good, std::ios::binary) << kIdentity2;
  EXPECT_TRUE(LoadCubeLut(good, &lut, &error));
  EXPECT_EQ(lut.size, 2u);

  // A FIFO with no writer must be refused at once, not waited on.
  const auto fifo = dir / "pipe.cube";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(LoadCubeLut(fifo, &lut, &error));
  EXPECT_EQ(error, "The LUT file could not be opened.");
  EXPECT_FALSE(LoadCubeLut(dir.path(), &lut, &error));

  // Sparse, so the test costs no disk.
  const auto huge = dir / "huge.cube";
  std::ofstream(huge, std::ios::binary) << "LUT_3D_SIZE 2\n";
  std::filesystem::resize_file(huge, kCubeLutMaxFileBytes + 1);
  EXPECT_FALSE(LoadCubeLut(huge, &lut, &error));
  EXPECT_EQ(error, "The LUT file is too large.");
  EXPECT_EQ(lut.size, 2u);
}

}  // namespace
}  // namespace zk::look
