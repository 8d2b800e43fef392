#include "gfx/raster/VisualizationInput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mt::gfx::VisualizationRamp;

TEST(VisualizationRampTest, TheNeutralRampFadesFromWhiteToAWarmTint) {
  const VisualizationRamp ramp = VisualizationRamp::Neutral();
  float c[4];
  ramp.Sample(0.0, c);
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[1], 1.0f);
  EXPECT_EQ(c[2], 1.0f);
  ramp.Sample(1.0, c);
  EXPECT_FLOAT_EQ(c[1], 0.85f);
  EXPECT_FLOAT_EQ(c[2], 0.65f);
  EXPECT_EQ(c[3], 1.0f);
}

TEST(VisualizationRampTest, SamplesBetweenEntriesAndGuardsLevels) {
  VisualizationRamp ramp;
  for (int i = 0; i < VisualizationRamp::kEntries; ++i) ramp.rgba[i * 4] = static_cast<float>(i);
  struct Case {
    double level;
    float red;
    const char* fault;
  };
  const Case cases[] = {
      {0.5, 127.5f, "halfway lies between entries 127 and 128"},
      {2.0, 255.0f, "levels above 1 read the last entry"},
      {-1.0, 0.0f, "negative levels read the first entry"},
      {NAN, 0.0f, "not a number reads the first entry"},
  };
  for (const Case& c : cases) {
    float out[4] = {};
    ramp.Sample(c.level, out);
    EXPECT_FLOAT_EQ(out[0], c.red) << c.fault;
  }
  ramp.Sample(0.5, nullptr);  // a null output does nothing
}

}  // namespace
