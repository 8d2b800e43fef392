#include "gfx/raster/titles/TitleSceneBuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace mt::gfx::titlescene {
namespace {

Scene Frame(int width = 200, int height = 100) {
  Scene scene;
  scene.width = width;
  scene.height = height;
  return scene;
}

// A closed square shape with its bounds.
Shape Square(float x, float y, float size) {
  ShapeBuilder builder(Affine{}, 0.1f);
  builder.MoveTo(x, y);
  builder.LineTo(x + size, y);
  builder.LineTo(x + size, y + size);
  builder.LineTo(x, y + size);
  return builder.Take();
}

Ink InkOf(std::vector<Shape> shapes, float opacity = 1.0f) {
  Ink ink;
  ink.shapes = std::move(shapes);
  ink.color = {1, 1, 1, 1};
  ink.opacity = opacity;
  ink.largestPixelSize = 40;
  return ink;
}

std::vector<Pass> Passes(const Built& built) {
  std::vector<Pass> out;
  for (const Step& s : built.steps) out.push_back(s.pass);
  return out;
}

TEST(TitleSceneBuild, AnEmptySceneBuildsNothing) {
  Built built;
  std::string error;
  ASSERT_TRUE(Build(Frame(), &built, &error)) << error;
  EXPECT_TRUE(built.steps.empty());
  EXPECT_FALSE(built.usesCoverage);
  EXPECT_FALSE(built.usesLayer);
  EXPECT_EQ(built.pad, 3u);  // the least margin, 2, plus one
}

TEST(TitleSceneBuild, RefusalsNameTheirCause) {
  Scene nan = Frame();
  nan.strokeEnabled = true;
  nan.strokeWidth = NAN;
  Scene shadow = Frame();
  shadow.shadowEnabled = true;
  shadow.shadowBlur = INFINITY;
  Scene radius = Frame();
  radius.plateRadius = NAN;
  const struct {
    const char* name;
    Scene scene;
    const char* error;
  } cases[] = {
      {"empty size", Frame(0, 10), "The title raster request is empty or invalid."},
      {"outline width not finite", nan, "The title treatment values are not finite."},
      {"shadow blur not finite", shadow, "The title treatment values are not finite."},
      {"plate radius not finite", radius, "The title treatment values are not finite."},
  };
  for (const auto& c : cases) {
    Built built;
    std::string error;
    EXPECT_FALSE(Build(c.scene, &built, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::string error;
  EXPECT_FALSE(Build(Frame(), nullptr, &error));
  EXPECT_EQ(error, "The title scene has nowhere to go.");
}

TEST(TitleSceneBuild, PlatesAreLimitedToHalfTheirShorterSide) {
  Scene scene = Frame(400, 100);
  scene.plates = {{10, 10, 310, 50}};
  scene.plateColor = {0.5f, 0.5f, 0.5f, 0.5f};
  scene.plateRadius = 50;
  Built built;
  ASSERT_TRUE(Build(scene, &built, nullptr));
  ASSERT_EQ(built.jobs.size(), 1u);
  EXPECT_EQ(Passes(built), std::vector<Pass>{Pass::PlateFill});
  EXPECT_FLOAT_EQ(built.jobs[0].params[0], 20.0f);
  EXPECT_FLOAT_EQ(built.jobs[0].color[0], 0.25f);  // premultiplied
  EXPECT_FLOAT_EQ(built.jobs[0].rect[0], 9.0f);
  EXPECT_FLOAT_EQ(built.jobs[0].rect[3], 51.0f);
  scene.plateColor.a = 0;
  ASSERT_TRUE(Build(scene, &built, nullptr));
  EXPECT_TRUE(built.jobs.empty());
}

TEST(TitleSceneBuild, ShadowTapsAndPaddingFollowTheTreatment) {
  Scene soft = Frame();
  soft.shadowEnabled = true;
  soft.shadowOpacity = 0.9f;
  soft.shadowBlur = 10;
  soft.shadowOffset[0] = 3;
  Built built;
  ASSERT_TRUE(Build(soft, &built, nullptr));
  ASSERT_EQ(built.shadowTapCount, 9u);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(built.shadowTaps[k].weight, 0.1f) << k;
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(std::hypot(built.shadowTaps[k].dx - 3, built.shadowTaps[k].dy), 5.0, 1e-5) << k;
  }
  EXPECT_FLOAT_EQ(built.shadowTaps[8].dx, 3.0f);

  Scene sharp = soft;
  sharp.shadowBlur = 0.005f;
  ASSERT_TRUE(Build(sharp, &built, nullptr));
  ASSERT_EQ(built.shadowTapCount, 1u);
  EXPECT_FLOAT_EQ(built.shadowTaps[0].weight, 0.9f);

  const struct {
    const char* name;
    bool outline;
    float width;
    bool shadow;
    float blur;
    float offsetY;
    std::uint32_t pad;
  } cases[] = {
      {"nothing", false, 0, false, 0, 0, 3},
      {"outline 6", true, 6, false, 0, 0, 10},
      {"shadow blur 24 offset 40", false, 0, true, 24, 40, 69},
      {"shadow blur 40 is drawn as 24", false, 0, true, 40, 40, 69},
  };
  for (const auto& c : cases) {
    Scene scene = Frame();
    scene.strokeEnabled = c.outline;
    scene.strokeWidth = c.width;
    scene.shadowEnabled = c.shadow;
    scene.shadowOpacity = 1;
    scene.shadowBlur = c.blur;
    scene.shadowOffset[1] = c.offsetY;
    ASSERT_TRUE(Build(scene, &built, nullptr)) << c.name;
    EXPECT_EQ(built.pad, c.pad) << c.name;
  }
}

TEST(TitleSceneBuild, InksApartShareABatchAndOverlappingInksDoNot) {
  Scene apart = Frame(400, 100);
  apart.inks = {InkOf({Square(10, 10, 20)}), InkOf({Square(200, 10, 20)})};
  Built built;
  ASSERT_TRUE(Build(apart, &built, nullptr));
  EXPECT_TRUE(built.usesCoverage);
  EXPECT_EQ(Passes(built), (std::vector<Pass>{Pass::ClearCoverage, Pass::FillCoverage, Pass::FillComposite}));
  EXPECT_EQ(built.steps.back().count, 2);

  Scene overlap = Frame(400, 100);
  overlap.inks = {InkOf({Square(10, 10, 20)}), InkOf({Square(25, 15, 20)})};
  ASSERT_TRUE(Build(overlap, &built, nullptr));
  EXPECT_EQ(Passes(built), (std::vector<Pass>{Pass::ClearCoverage, Pass::FillCoverage, Pass::FillComposite,
                                              Pass::ClearCoverage, Pass::FillCoverage, Pass::FillComposite}));
  EXPECT_FLOAT_EQ(built.jobs[built.steps[2].first].rect[0], 9.0f);  // the earlier ink first
}

TEST(TitleSceneBuild, FaintInksAddNothing) {
  Scene scene = Frame();
  scene.inks = {InkOf({Square(10, 10, 20)}, 0.001f), InkOf({}, 1.0f)};
  Built built;
  ASSERT_TRUE(Build(scene, &built, nullptr));
  EXPECT_TRUE(built.steps.empty());
}

TEST(TitleSceneBuild, SegmentsAreSortedIntoBandsOfFourRows) {
  // Bounds from y = 3 to 13 grow by a pixel each way: rows 2 .. 14, three bands.
  Scene scene = Frame();
  scene.inks = {InkOf({Square(10, 3, 10)})};
  Built built;
  ASSERT_TRUE(Build(scene, &built, nullptr));
  const Job& fill = built.jobs[built.steps[1].first];
  ASSERT_EQ(built.steps[1].pass, Pass::FillCoverage);
  EXPECT_EQ(fill.band[1], 3u);
  float top = 0;
  std::memcpy(&top, &fill.band[2], sizeof top);
  EXPECT_FLOAT_EQ(top, 2.0f);
  // Fills skip the two horizontal edges: each vertical edge is in all three bands.
  std::uint32_t references = 0;
  for (std::uint32_t k = 0; k < 3; ++k) references += built.bands[(fill.band[0] + k) * 2 + 1];
  EXPECT_EQ(references, 6u);

  // The outline keeps them: the horizontal edges count in the bands they touch.
  scene.strokeEnabled = true;
  scene.strokeWidth = 1;
  ASSERT_TRUE(Build(scene, &built, nullptr));
  const Step* stroke = nullptr;
  for (const Step& s : built.steps) {
    if (s.pass == Pass::StrokeCoverage) stroke = &s;
  }
  ASSERT_NE(stroke, nullptr);
  const Job& outline = built.jobs[stroke->first];
  std::uint32_t outlineReferences = 0;
  for (std::uint32_t k = 0; k < outline.band[1]; ++k) outlineReferences += built.bands[(outline.band[0] + k) * 2 + 1];
  EXPECT_GT(outlineReferences, 2u * outline.band[1]);
}

TEST(TitleSceneBuild, TranslucentColourGlyphsGoThroughTheLayer) {
  Scene scene = Frame();
  Image image;
  image.width = 4;
  image.height = 4;
  image.pixels.assign(64, 255);
  image.transform = Affine::Scale(5, 5).Then(Affine::Translate(20, 20));
  scene.images.push_back(image);
  Ink ink;
  ink.opacity = 0.5f;
  ink.colorParts.push_back({Shape{}, {}, 0});
  scene.inks.push_back(ink);
  Built built;
  ASSERT_TRUE(Build(scene, &built, nullptr));
  EXPECT_TRUE(built.usesLayer);
  EXPECT_EQ(Passes(built), (std::vector<Pass>{Pass::ClearLayer, Pass::ColorImage, Pass::LayerComposite}));
  EXPECT_TRUE(built.steps[1].toLayer);
  EXPECT_EQ(built.steps[1].image, 0);
  EXPECT_FLOAT_EQ(built.jobs.back().params[0], 0.5f);
  const Job& bitmap = built.jobs[built.steps[1].first];
  EXPECT_FLOAT_EQ(bitmap.params[0], 0.2f);  // inverse scale
  EXPECT_FLOAT_EQ(bitmap.extra[0], -4.0f);  // inverse translation
  // Opaque, the same glyph goes straight to the output.
  scene.inks[0].opacity = 1.0f;
  ASSERT_TRUE(Build(scene, &built, nullptr));
  EXPECT_FALSE(built.usesLayer);
  EXPECT_EQ(Passes(built), std::vector<Pass>{Pass::ColorImage});
}

TEST(TitleSceneBuild, TooManyBandSegmentsRefuseTheScene) {
  // A segment spanning 34 million rows touches more than 8,388,608 bands.
  Scene scene = Frame(1, 34'000'000);
  Shape tall;
  tall.segments = {{0.2f, 0, 0.2f, 34'000'000}, {0.2f, 34'000'000, 0.8f, 0}};
  tall.bounds[0] = 0.2f;
  tall.bounds[1] = 0;
  tall.bounds[2] = 0.8f;
  tall.bounds[3] = 34'000'000;
  scene.inks = {InkOf({tall})};
  Built built;
  std::string error;
  EXPECT_FALSE(Build(scene, &built, &error));
  EXPECT_EQ(error, "The title is too large for the GPU title renderer.");
}

TEST(TitleSceneBuild, BoundsOfAnImageCoverItsCorners) {
  Image image;
  image.width = 10;
  image.height = 20;
  image.transform = Affine{0, 1, -1, 0, 100, 0};  // a quarter turn
  float box[4];
  ASSERT_TRUE(BoundsOf(image, box));
  EXPECT_FLOAT_EQ(box[0], 80);
  EXPECT_FLOAT_EQ(box[1], 0);
  EXPECT_FLOAT_EQ(box[2], 100);
  EXPECT_FLOAT_EQ(box[3], 10);
  image.width = 0;
  EXPECT_FALSE(BoundsOf(image, box));
}

}  // namespace
}  // namespace mt::gfx::titlescene
