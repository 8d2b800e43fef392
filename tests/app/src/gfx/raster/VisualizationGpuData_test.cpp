#include "gfx/raster/VisualizationGpuData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mt::gfx::VisualizationGpuData;
using mt::gfx::VisualizationInput;
using mt::gfx::VisualizationPlateSize;

// Constant slots by group and component.
float Slot(const VisualizationGpuData& d, int group, int component) {
  return d.constants[group * 4 + component];
}

TEST(VisualizationGpuDataTest, BandCountsAreClampedAndRowZeroFilledAsFarAsEachSeriesReaches) {
  struct Case {
    int bands;
    float count;
  };
  for (const Case& c : {Case{300, 128}, Case{0, 1}, Case{48, 48}}) {
    VisualizationInput input;
    input.settings.bands = c.bands;
    input.bandLevels.assign(200, 0.5f);
    input.peakBandLevels = {0.9f, 0.8f};
    VisualizationGpuData d;
    d.Set(input, 640, 360);
    EXPECT_EQ(Slot(d, 1, 0), c.count) << c.bands;
    EXPECT_EQ(d.Texel(static_cast<int>(c.count) - 1, 0)[0], 0.5f);
    if (c.count < 128) {
      EXPECT_EQ(d.Texel(static_cast<int>(c.count), 0)[0], 0.0f) << "past the band count";
    }
    EXPECT_EQ(d.Texel(1, 0)[1], c.count > 1 ? 0.8f : 0.0f);
    EXPECT_EQ(d.Texel(2, 0)[1], 0.0f) << "past the series' length";
  }
}

TEST(VisualizationGpuDataTest, WaveformsPackIntoAtMost4096Texels) {
  VisualizationInput input;
  for (int i = 0; i < 10000; ++i) input.waveform.push_back({-0.001f * (i % 7), 0.001f * (i % 11)});
  VisualizationGpuData d;
  d.Set(input, 100, 100);
  EXPECT_EQ(Slot(d, 1, 2), 4096.0f);
  // Texel 0 covers samples 0 and 1, texel 1 samples 2 and 3, texel 2 samples 4, 5 and 6.
  EXPECT_FLOAT_EQ(d.Texel(0, 129)[0], -0.001f);
  EXPECT_FLOAT_EQ(d.Texel(1, 129)[1], 0.003f);
  EXPECT_FLOAT_EQ(d.Texel(1, 129)[0], -0.003f);
  EXPECT_FLOAT_EQ(d.Texel(2, 129)[1], 0.006f);

  VisualizationInput small;
  small.waveform = {{-0.5f, 0.5f}, {NAN, 0.25f}, {-0.1f, 0.1f}};
  VisualizationGpuData s;
  s.Set(small, 100, 100);
  EXPECT_EQ(Slot(s, 1, 2), 3.0f);
  EXPECT_EQ(s.Texel(1, 129)[0], 0.0f) << "a sample that is not a number counts as 0";
  EXPECT_EQ(s.Texel(3, 129)[0], 0.0f) << "the rest stays 0";
  EXPECT_EQ(s.Texel(3, 129)[1], 0.0f);
}

TEST(VisualizationGpuDataTest, BeatPulseAndMotionTime) {
  VisualizationInput input;
  input.settings.onsetAmount = 0.5;
  input.settings.speed = 2.0;
  input.onset = 0.6f;
  input.clockTime = 3.0;
  VisualizationGpuData d;
  d.Set(input, 100, 100);
  EXPECT_FLOAT_EQ(Slot(d, 5, 0), 0.3f) << "without a beat the pulse is the onset share";
  EXPECT_FLOAT_EQ(Slot(d, 7, 0), 6.0f) << "time × speed";

  input.beatValid = true;
  input.secondsSinceBeat = 0.0;
  input.beatPhase = 0.5;
  input.beatIndex = 3;
  input.settings.beatAmount = 1.0;
  input.settings.beatResponse = 1;
  d.Set(input, 100, 100);
  EXPECT_FLOAT_EQ(Slot(d, 5, 0), 1.0f) << "capped at 1";
  EXPECT_NEAR(Slot(d, 7, 0), (3.0 + 0.35 * 3.5) * 2.0, 1e-4);
}

TEST(VisualizationGpuDataTest, RecentBeatsRampAndNonFiniteValues) {
  VisualizationInput input;
  input.recentBeatAges = {0.25f, 1.5f};
  input.recentBeatIndices = {70000, 2};
  input.ramp = mt::gfx::VisualizationRamp::Neutral();
  input.level = INFINITY;
  VisualizationGpuData d;
  d.Set(input, 100, 100);
  EXPECT_EQ(d.Texel(0, 163)[0], 0.25f);
  EXPECT_EQ(d.Texel(0, 163)[1], static_cast<float>(70000 % 65536));
  EXPECT_EQ(d.Texel(2, 163)[0], -1.0f) << "a missing beat";
  EXPECT_EQ(d.Texel(2, 163)[1], 0.0f);
  EXPECT_FLOAT_EQ(d.Texel(127, 162)[2], 0.65f) << "ramp entry 255";
  EXPECT_EQ(Slot(d, 2, 0), 0.0f) << "an infinite level is stored as 0";
}

TEST(VisualizationGpuDataTest, PlateSizesByStyle) {
  struct Case {
    int style, w, h, pw, ph;
  };
  const Case cases[] = {{5, 3840, 2160, 1920, 1080},
                        {0, 3840, 2160, 3840, 2160},
                        {0, 7680, 4320, 3840, 2160},
                        {32, 1000, 2000, 540, 1080},
                        {0, 1, 0, 1, 1}};
  for (const Case& c : cases) {
    int pw = 0, ph = 0;
    VisualizationPlateSize(c.style, c.w, c.h, &pw, &ph);
    EXPECT_EQ(pw, c.pw) << c.style << " " << c.w << "x" << c.h;
    EXPECT_EQ(ph, c.ph) << c.style << " " << c.w << "x" << c.h;
  }
}

}  // namespace
