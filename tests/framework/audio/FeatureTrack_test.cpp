#include "framework/audio/FeatureTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <vector>

#include "framework/audio/FeatureFile.h"
#include "support/TempDir.h"

namespace zk::audio {
namespace {

FeatureTrack Build(const std::vector<float>& interleaved, std::uint32_t channels, std::uint32_t rate = 48000) {
  FeatureBuilder builder(rate, channels);
  builder.AppendInterleaved(interleaved.data(), interleaved.size() / channels);
  return builder.Finish(true);
}

std::vector<float> Clicks(std::size_t period, std::size_t total) {
  std::vector<float> v(total, 0.0f);
  for (std::size_t at = 0; at < total; at += period) {
    for (std::size_t i = 0; i < 64 && at + i < total; ++i) v[at + i] = (i % 2 == 0 ? 0.9f : -0.9f);
  }
  return v;
}

TEST(FeatureBuilder, RowCountsForTailRows) {
  const struct {
    std::size_t frames;
    std::size_t rows;
  } cases[] = {{100, 1}, {512, 1}, {2048, 4}, {2049, 5}, {5000, 10}};
  for (const auto& c : cases) {
    const FeatureTrack t = Build(std::vector<float>(c.frames, 0.25f), 1);
    EXPECT_EQ(t.Rows(), c.rows) << c.frames;
    EXPECT_TRUE(t.Valid()) << c.frames;
    EXPECT_EQ(t.bands.size(), c.rows * 64);
  }
  // A 100-frame tail row divides its level by 512: 100 of 512 samples at 0.25.
  const FeatureTrack shortTrack = Build(std::vector<float>(100, 0.25f), 1);
  const float expect = BandLevelFromAmplitude(std::sqrt(100 * 0.0625 / 512.0), -90, 0);
  EXPECT_EQ(shortTrack.channelLevels[0], static_cast<std::uint8_t>(expect * 255 + 0.5f));
}

TEST(FeatureBuilder, SquareWaveAndSilence) {
  std::vector<float> square(4096);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 16) % 2 == 0 ? 1.0f : -1.0f;
  const FeatureTrack t = Build(square, 1);
  EXPECT_EQ(t.peakLevels[0], 255);
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(t.wave[2 * j], -127);
    EXPECT_EQ(t.wave[2 * j + 1], 127);
  }
  const FeatureTrack silent = Build(std::vector<float>(48000 * 2, 0.0f), 2);
  EXPECT_TRUE(silent.Valid());
  EXPECT_EQ(std::count(silent.bands.begin(), silent.bands.end(), 0), static_cast<long>(silent.bands.size()));
  EXPECT_EQ(std::count(silent.wave.begin(), silent.wave.end(), 0), static_cast<long>(silent.wave.size()));
  EXPECT_EQ(silent.beatGrid.bpm, 0.0);
  EXPECT_EQ(silent.peakBandLevel, 0.0f);
  EXPECT_EQ(silent.typicalChannelLevel, 0.0f);
}

TEST(FeatureBuilder, BandsFollowTheToneAndStereoCarriesBothChannels) {
  std::vector<float> stereo(2 * 48000);
  for (std::size_t i = 0; i < 48000; ++i) {
    stereo[2 * i] = static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 48000));
    stereo[2 * i + 1] = 0.0f;
  }
  const FeatureTrack t = Build(stereo, 2);
  const auto band = static_cast<std::size_t>(FeatureBandLayout().PositionOf(1000));
  EXPECT_GT(t.bands[10 * 128 + band], 200);     // left channel of row 10
  EXPECT_EQ(t.bands[10 * 128 + 64 + band], 0);  // right channel silent
  EXPECT_GT(t.peakBandLevel, 0.8f);
  std::vector<float> out(64);
  ASSERT_TRUE(SampleFeatureBands(t, 0.2, out));
  EXPECT_NEAR(out[band], t.bands[10 * 128 + band] / 255.0f / 2.0f, 0.01f);  // mean over channels
}

TEST(FeatureBuilder, OneRowHasNoTypicalLevelAndFinishIsRepeatable) {
  FeatureBuilder builder(48000, 1);
  std::vector<float> loud(300, 0.9f);
  builder.AppendInterleaved(loud.data(), loud.size());
  const FeatureTrack first = builder.Finish(true);
  EXPECT_EQ(first.Rows(), 1u);
  EXPECT_EQ(first.typicalBandLevel, 0.0f);
  EXPECT_GT(first.peakChannelLevel, 0.9f);
  EXPECT_EQ(builder.Finish(true), first);
  EXPECT_FALSE(FeatureBuilder(0, 1).Finish(true).Valid());
  EXPECT_FALSE(FeatureBuilder(48000, 3).Valid());
}

TEST(FeatureBuilder, BeatGridAndOnsetsFromClicks) {
  const FeatureTrack t = Build(Clicks(24576, 48000 * 20), 1);
  EXPECT_DOUBLE_EQ(t.beatGrid.bpm, 117.1875);
  ASSERT_FALSE(t.beatGrid.beats.empty());
  EXPECT_EQ(*std::max_element(t.onsets.begin(), t.onsets.end()), 65535);
}

TEST(FeatureBuilder, SamplesPastTheRowCapAreCountedButNotQueued) {
  FeatureBuilder builder(48000, 2, 4);
  std::vector<float> block(2 * 4096, 0.5f);
  for (int i = 0; i < 50; ++i) builder.AppendInterleaved(block.data(), 4096);
  EXPECT_EQ(builder.RowCount(), 4u);
  EXPECT_EQ(builder.QueuedSamples(), 0u);
  const FeatureTrack t = builder.Finish(true);
  EXPECT_EQ(t.Rows(), 4u);
  EXPECT_EQ(t.frameCount, 50u * 4096u);
}

TEST(FeatureSampling, WaveAndWeights) {
  FeatureTrack t = Build(std::vector<float>(512 * 8, 0.0f), 1);
  t.wave[2 * 9] = -64;  // row 1, first point
  t.wave[2 * 9 + 1] = 127;
  t.peakLevels[3] = 255;
  std::vector<WaveSpan> spans(2);
  const double point = t.SecondsPerRow() / 8;
  ASSERT_TRUE(SampleFeatureWave(t, 9 * point, point, spans));
  EXPECT_FLOAT_EQ(spans[0].min, -64 / 127.0f);
  EXPECT_FLOAT_EQ(spans[0].max, 1.0f);
  EXPECT_EQ(spans[1].max, 0.0f);
  ASSERT_TRUE(SampleFeatureWave(t, 1000.0, point, spans));
  EXPECT_EQ(spans[0].min, 0.0f);
  EXPECT_FALSE(SampleFeatureWave(t, 0, 0, spans));

  FeatureSampleRequest exact{3 * t.SecondsPerRow(), 0.0f, 0.0f, false, nullptr};
  EXPECT_FLOAT_EQ(SampleFeatures(t, exact).peak, 1.0f);
  FeatureSampleRequest between{3.5 * t.SecondsPerRow(), 0.0f, 0.0f, false, nullptr};
  EXPECT_EQ(SampleFeatures(t, between).peak, 0.0f);  // release and attack 0: only an exact row start counts
  FeatureSampleRequest released{3.5 * t.SecondsPerRow(), 0.0f, static_cast<float>(t.SecondsPerRow()), false, nullptr};
  EXPECT_FLOAT_EQ(SampleFeatures(t, released).peak, 0.5f);
  std::vector<float> bands(64);
  EXPECT_TRUE(SampleFeatureBands(t, -5.0, bands));
  EXPECT_FALSE(SampleFeatures(t, FeatureSampleRequest{NAN}).valid);
}

TEST(BeatContext, PhasesAroundTheGrid) {
  const FeatureBeatGrid grid{120.0, 0.8, {1.0, 1.5, 2.0}};
  const BeatContext before = BeatContextAt(grid, 0.75);
  EXPECT_TRUE(before.valid);
  EXPECT_EQ(before.beatIndex, -1);
  EXPECT_DOUBLE_EQ(before.phase, 0.5);
  const BeatContext inside = BeatContextAt(grid, 1.125);
  EXPECT_EQ(inside.beatIndex, 0);
  EXPECT_DOUBLE_EQ(inside.phase, 0.25);
  const BeatContext after = BeatContextAt(grid, 2.25);
  EXPECT_EQ(after.beatIndex, 2);
  EXPECT_DOUBLE_EQ(after.untilNext, 0.25);
  FeatureBeatGrid unsure = grid;
  unsure.confidence = 0.29;
  EXPECT_FALSE(BeatContextAt(unsure, 1.2).valid);
}

TEST(FeatureTrackValidity, RepeatedBeatsAreInvalid) {
  FeatureTrack t = Build(std::vector<float>(1024, 0.1f), 1);
  ASSERT_TRUE(t.Valid());
  t.beatGrid.beats = {0.5, 0.5};
  EXPECT_FALSE(t.Valid());
  t.beatGrid.beats = {-1.0};
  EXPECT_FALSE(t.Valid());
}

// ---- The file ----------------------------------------------------------------------

struct FeatureFileTest : ::testing::Test {
  zk::test::TempDir dir{"feature-file"};
};

FeatureTrack Rows(std::uint32_t channels, std::size_t rows, std::vector<double> beats) {
  FeatureTrack t;
  t.sampleRate = 48000;
  t.channels = channels;
  t.frameCount = rows * 512;
  t.complete = true;
  t.bands.assign(rows * channels * 64, 3);
  t.channelLevels.assign(rows * channels, 4);
  t.peakLevels.assign(rows, 5);
  t.onsets.assign(rows, 600);
  t.wave.assign(rows * 16, -2);
  t.beatGrid = {beats.empty() ? 0.0 : 100.0, 0.5, std::move(beats)};
  return t;
}

TEST_F(FeatureFileTest, SizesAreWhatTheLayoutCounts) {
  const struct {
    FeatureTrack track;
    std::uintmax_t size;
  } cases[] = {{Rows(1, 0, {}), 100}, {Rows(1, 10, {0.1, 0.6, 1.2}), 964}, {Rows(2, 10, {}), 1590}};
  for (const auto& c : cases) {
    const auto path = dir / "f.zkaf";
    ASSERT_TRUE(WriteFeatureFile(path, c.track));
    EXPECT_EQ(std::filesystem::file_size(path), c.size);
    EXPECT_EQ(ReadFeatureFile(path), c.track);
  }
}

TEST_F(FeatureFileTest, CorruptOrForeignFilesReadAsNothing) {
  const auto path = dir / "f.zkaf";
  ASSERT_TRUE(WriteFeatureFile(path, Rows(2, 3, {0.5, 1.0})));
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [](std::vector<char>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto f32 = [](std::vector<char>& b, std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
  auto f64 = [](std::vector<char>& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); };
  const struct {
    const char* name;
    std::function<void(std::vector<char>&)> spoil;
  } cases[] = {
      {"one byte longer", [](std::vector<char>& b) { b.push_back(0); }},
      {"band count 32", [&](std::vector<char>& b) { u32(b, 20, 32); }},
      {"version 2", [&](std::vector<char>& b) { u32(b, 4, 2); }},
      {"lowest edge 31 Hz", [&](std::vector<char>& b) { f32(b, 24, 31.0f); }},
      {"NaN confidence", [&](std::vector<char>& b) { f64(b, 84, NAN); }},
      {"NaN summary level", [&](std::vector<char>& b) { f32(b, 64, NAN); }},
      {"beats not increasing", [&](std::vector<char>& b) { f64(b, 108, 0.5); }},
      {"flag 2", [&](std::vector<char>& b) { u32(b, 40, 2); }},
  };
  for (const auto& c : cases) {
    std::vector<char> bad = good;
    c.spoil(bad);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bad.data(), static_cast<std::streamsize>(bad.size()));
    EXPECT_FALSE(ReadFeatureFile(path).has_value()) << c.name;
  }
  FeatureTrack invalid = Rows(1, 2, {});
  invalid.onsets.pop_back();
  ASSERT_TRUE(WriteFeatureFile(path, Rows(1, 1, {})));
  EXPECT_FALSE(WriteFeatureFile(path, invalid));
  EXPECT_EQ(ReadFeatureFile(path), Rows(1, 1, {}));  // the old file stays
}

}  // namespace
}  // namespace zk::audio
