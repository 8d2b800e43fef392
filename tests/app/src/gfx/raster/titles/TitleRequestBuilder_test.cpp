#include "gfx/raster/titles/TitleRequestBuilder.h"

#include <gtest/gtest.h>

#include "project/TitleLayout.h"

namespace mt::gfx {
namespace {

TEST(TitleRequestBuilder, EveryStoredFieldReachesTheRequest) {
  project::TitleText title = project::MakeTitle(project::TitlePreset::LowerThird, 1920, 1080, L"Stored text");
  title.bold = true;
  title.tracking = 2.5;
  title.strokeEnabled = true;
  title.strokeWidth = 3;
  title.backgroundEnabled = true;
  title.backgroundFit = project::TitleBackgroundFit::Lines;
  title.backgroundRadius = 6;
  title.fontMediaId = 77;
  const TitleRenderRequest r = TitleRequestFor(title, L"Shown", 1920, 1080);
  EXPECT_EQ(r.width, 1920);
  EXPECT_EQ(r.height, 1080);
  EXPECT_EQ(r.text, L"Shown");  // the visible text, not the stored one
  EXPECT_EQ(r.fontFamily, title.fontFamily);
  EXPECT_EQ(r.fontMediaId, 77u);
  EXPECT_FLOAT_EQ(r.fontSize, static_cast<float>(0.055 * 1080));
  EXPECT_TRUE(r.bold);
  EXPECT_FLOAT_EQ(r.tracking, 2.5f);
  EXPECT_EQ(r.align, kTitleAlignLeft);
  EXPECT_FLOAT_EQ(r.boxX, static_cast<float>(title.boxX));
  EXPECT_FLOAT_EQ(r.boxWidth, static_cast<float>(title.boxWidth));
  EXPECT_FLOAT_EQ(r.paddingLeft, 24.0f);
  EXPECT_TRUE(r.shadowEnabled);
  EXPECT_FLOAT_EQ(r.shadowOpacity, static_cast<float>(title.shadowOpacity));
  EXPECT_TRUE(r.strokeEnabled);
  EXPECT_FLOAT_EQ(r.strokeWidth, 3.0f);
  EXPECT_EQ(r.backgroundFit, kTitleBackgroundLines);
  EXPECT_FLOAT_EQ(r.backgroundRadius, 6.0f);
  EXPECT_EQ(r.hugText, title.hugText);
  EXPECT_TRUE(r.units.empty());
}

}  // namespace
}  // namespace mt::gfx
