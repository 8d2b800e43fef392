#include "framework/audio/PeakFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <vector>

#include "framework/audio/BandSplitter.h"
#include "support/TempDir.h"

namespace zk::audio {
namespace {

using Bytes = std::vector<char>;

Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteAll(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
}
void SetFloat(Bytes& b, std::size_t at, float f) {
  std::memcpy(b.data() + at, &f, 4);
}
void SetU32(Bytes& b, std::size_t at, std::uint32_t v) {
  std::memcpy(b.data() + at, &v, 4);
}

std::vector<float> Sine(double hz, std::uint32_t rate, std::size_t n, double amplitude = 1.0) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
  return v;
}

PeakPyramid Stereo() {
  std::vector<float> s(2 * 700);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sin(0.01f * static_cast<float>(i));
  const std::uint32_t sizes[] = {256, 512};
  return BuildPeakPyramid(s.data(), 700, 44100, 2, sizes);
}

struct PeakFileTest : ::testing::Test {
  zk::test::TempDir dir{"peak-file"};
};

TEST_F(PeakFileTest, EmptyStereoPyramidIsFortyEightBytesAndReadsBackEqual) {
  PeakPyramid p;
  p.sampleRate = 48000;
  p.channels = 2;
  p.levels.push_back(PeakLevel{256, {}});
  p.complete = true;
  const auto path = dir / "sub" / "empty.zkpk";
  ASSERT_TRUE(WritePeakFile(path, p));
  EXPECT_EQ(std::filesystem::file_size(path), 48u);
  EXPECT_EQ(ReadPeakFile(path), p);
}

TEST_F(PeakFileTest, SizeIsExactlyWhatTheFieldsCount) {
  const PeakPyramid p = Stereo();
  const auto path = dir / "s.zkpk";
  ASSERT_TRUE(WritePeakFile(path, p));
  // 32 + (16 + 12 x 3 bins x 2) + (16 + 12 x 2 bins x 2)
  EXPECT_EQ(std::filesystem::file_size(path), 32u + 16u + 72u + 16u + 48u);
  EXPECT_EQ(ReadPeakFile(path), p);
}

TEST_F(PeakFileTest, CorruptionsReadAsNothing) {
  const PeakPyramid p = Stereo();
  const auto path = dir / "s.zkpk";
  ASSERT_TRUE(WritePeakFile(path, p));
  const Bytes good = ReadAll(path);
  const std::size_t firstBin = 32 + 16;
  const std::size_t secondLevel = firstBin + 72;
  const struct {
    const char* name;
    void (*spoil)(Bytes&, std::size_t, std::size_t);
  } cases[] = {
      {"one byte longer", [](Bytes& b, std::size_t, std::size_t) { b.push_back(0); }},
      {"one byte shorter", [](Bytes& b, std::size_t, std::size_t) { b.pop_back(); }},
      {"reserved not zero", [](Bytes& b, std::size_t, std::size_t) { SetU32(b, 32 + 4, 1); }},
      {"frames per bin not rising", [](Bytes& b, std::size_t, std::size_t s) { SetU32(b, s, 256); }},
      {"minimum above maximum", [](Bytes& b, std::size_t f, std::size_t) { SetFloat(b, f, 5.0f); }},
      {"negative rms", [](Bytes& b, std::size_t f, std::size_t) { SetFloat(b, f + 8, -0.5f); }},
      {"NaN", [](Bytes& b, std::size_t f, std::size_t) { SetFloat(b, f + 4, NAN); }},
      {"version 2", [](Bytes& b, std::size_t, std::size_t) { SetU32(b, 4, 2); }},
      {"complete flag 2", [](Bytes& b, std::size_t, std::size_t) { SetU32(b, 28, 2); }},
      {"band magic", [](Bytes& b, std::size_t, std::size_t) { std::memcpy(b.data(), "ZKBP", 4); }},
      {"huge bin count", [](Bytes& b, std::size_t, std::size_t) { SetU32(b, 32 + 12, 0x40000000); }},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.spoil(bad, firstBin, secondLevel);
    WriteAll(path, bad);
    EXPECT_FALSE(ReadPeakFile(path).has_value()) << c.name;
  }
  EXPECT_FALSE(ReadPeakFile(dir / "absent").has_value());
}

TEST_F(PeakFileTest, WriterRefusesInvalidPyramidsAndLeavesNoFile) {
  PeakPyramid p = Stereo();
  p.levels[0].bins[0].minimum = 9.0f;
  EXPECT_FALSE(WritePeakFile(dir / "bad.zkpk", p));
  p = Stereo();
  p.levels[0].bins[1].rms = NAN;
  EXPECT_FALSE(WritePeakFile(dir / "bad.zkpk", p));
  p = Stereo();
  p.levels[0].bins.pop_back();
  EXPECT_FALSE(WritePeakFile(dir / "bad.zkpk", p));
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.zkpk"));
}

TEST_F(PeakFileTest, BandFileChecksItsCrossoversAndChannels) {
  const auto mono = Sine(440, 48000, 5000);
  const std::uint32_t sizes[] = {256, 1024, 4096};
  const PeakPyramid band = BuildBandPeakPyramid(mono.data(), mono.size(), 48000, sizes);
  EXPECT_TRUE(IsBandPeakPyramid(band));
  EXPECT_FALSE(IsBandPeakPyramid(Stereo()));
  const auto path = dir / "b.zkbp";
  ASSERT_TRUE(WriteBandPeakFile(path, band));
  EXPECT_EQ(std::filesystem::file_size(path), 40u + 3 * 16u + 12u * 3u * (20u + 5u + 2u));
  EXPECT_EQ(ReadBandPeakFile(path), band);
  EXPECT_FALSE(WriteBandPeakFile(dir / "x.zkbp", Stereo()));
  Bytes b = ReadAll(path);
  SetFloat(b, 36, 4000.5f);
  WriteAll(path, b);
  EXPECT_FALSE(ReadBandPeakFile(path).has_value());
  // A three-channel pyramid under the plain magic is an ordinary pyramid.
  ASSERT_TRUE(WritePeakFile(dir / "three.zkpk", band));
  EXPECT_EQ(ReadPeakFile(dir / "three.zkpk"), band);
  EXPECT_TRUE(BuildBandPeakPyramid(nullptr, 10, 48000, sizes).levels.empty());
  EXPECT_TRUE(BuildBandPeakPyramid(mono.data(), 10, 0, sizes).levels.empty());
}

TEST(BandSplitter, SinesLandInTheirBand) {
  const struct {
    double hz;
    int band;
  } cases[] = {{100, 0}, {1000, 1}, {10000, 2}};
  for (const auto& c : cases) {
    BandSplitter splitter(48000);
    const auto x = Sine(c.hz, 48000, 48000);
    std::vector<float> out(3 * x.size());
    splitter.ProcessMono(x.data(), x.size(), out.data());
    double energy[3] = {};
    for (std::size_t i = 24000; i < x.size(); ++i) {
      for (int b = 0; b < 3; ++b) energy[b] += out[3 * i + b] * out[3 * i + b];
    }
    const double total = energy[0] + energy[1] + energy[2];
    EXPECT_GT(energy[c.band] / total, 0.9) << c.hz;
  }
}

TEST(BandSplitter, NaNInputIsFilteredAsZeroWithoutDisturbingLaterSamples) {
  BandSplitter a(48000);
  BandSplitter b(48000);
  const auto x = Sine(300, 48000, 200);
  for (std::size_t i = 0; i < x.size(); ++i) {
    float la, ma, ha, lb, mb, hb;
    a.Process(i == 50 ? NAN : x[i], &la, &ma, &ha);
    b.Process(i == 50 ? 0.0f : x[i], &lb, &mb, &hb);
    ASSERT_EQ(la, lb);
    ASSERT_EQ(ma, mb);
    ASSERT_EQ(ha, hb);
  }
}

TEST(BandSplitter, EdgeDesignsArePassThroughOrSilent) {
  const auto pass = [](BandSplitter::Biquad q) {
    return q.b0 == 1.0f && q.b1 == 0 && q.b2 == 0 && q.a1 == 0 && q.a2 == 0;
  };
  const auto silent = [](BandSplitter::Biquad q) {
    return q.b0 == 0 && q.b1 == 0 && q.b2 == 0 && q.a1 == 0 && q.a2 == 0;
  };
  EXPECT_TRUE(pass(BandSplitter::MakeLowPass(48000, 30000)));
  EXPECT_TRUE(silent(BandSplitter::MakeHighPass(48000, 30000)));
  EXPECT_TRUE(silent(BandSplitter::MakeLowPass(48000, 0)));
  EXPECT_TRUE(pass(BandSplitter::MakeHighPass(48000, 0)));
  EXPECT_TRUE(silent(BandSplitter::MakeLowPass(0, 100)));
  EXPECT_TRUE(silent(BandSplitter::MakeHighPass(48000, NAN)));
  // At 8 kHz the high band is silent; at 500 Hz the low band copies the input.
  BandSplitter low(500);
  float l, m, h;
  low.Process(0.75f, &l, &m, &h);
  EXPECT_EQ(l, 0.75f);
  EXPECT_EQ(m, 0.0f);
  BandSplitter eight(8000);
  eight.Process(0.75f, nullptr, nullptr, &h);
  EXPECT_EQ(h, 0.0f);
}

}  // namespace
}  // namespace zk::audio
