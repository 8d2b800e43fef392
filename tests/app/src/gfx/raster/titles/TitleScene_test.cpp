#include "gfx/raster/titles/TitleScene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TitleTestRig.h"
#include "gfx/raster/titles/TitleSceneInks.h"

namespace mt::gfx {
namespace {

using titlescene::Affine;
using titlescene::Shape;
using titlescene::ShapeBuilder;

TEST(TitleSceneAffine, ThenAppliesThisFirstAndTheOtherSecond) {
  const Affine scale = Affine::Scale(2, 3);
  const Affine move = Affine::Translate(10, 20);
  float x = 0, y = 0;
  scale.Then(move).Apply(1, 1, x, y);
  EXPECT_FLOAT_EQ(x, 12);
  EXPECT_FLOAT_EQ(y, 23);
  move.Then(scale).Apply(1, 1, x, y);
  EXPECT_FLOAT_EQ(x, 22);
  EXPECT_FLOAT_EQ(y, 63);
}

TEST(TitleSceneAffine, InvertRefusesNearlySingularTransforms) {
  const struct {
    const char* name;
    Affine m;
    bool ok;
  } cases[] = {
      {"identity", Affine{}, true},
      {"rotation and move", Affine{0, 1, -1, 0, 5, 7}, true},
      {"determinant 1e-13", Affine{1e-13f, 0, 0, 1, 0, 0}, false},
      {"zero", Affine{0, 0, 0, 0, 0, 0}, false},
      {"not finite", Affine{INFINITY, 0, 0, 1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    Affine inverse;
    EXPECT_EQ(c.m.Invert(&inverse), c.ok) << c.name;
    if (!c.ok) continue;
    float x = 0, y = 0, bx = 0, by = 0;
    c.m.Apply(3, -4, x, y);
    inverse.Apply(x, y, bx, by);
    EXPECT_NEAR(bx, 3, 1e-5) << c.name;
    EXPECT_NEAR(by, -4, 1e-5) << c.name;
  }
  EXPECT_FALSE(Affine{}.Invert(nullptr));
}

TEST(TitleSceneShapes, CurvesSplitByWangsFormulaWithinTheCap) {
  const struct {
    const char* name;
    bool cubic;
    float c[4];
    float end[2];
    std::size_t segments;
  } cases[] = {
      {"straight quadratic is one segment", false, {5, 0, 0, 0}, {10, 0}, 1},
      {"gentle quadratic", false, {5, 2, 0, 0}, {10, 0}, 4},  // v = 4: ceil(sqrt(4 · 0.25 / 0.1))
      {"huge quadratic is capped", false, {5e5f, 5e5f, 0, 0}, {10, 0}, 64},
      {"huge cubic is capped", true, {0, 1e6f, 10, -1e6f}, {10, 0}, 64},
  };
  for (const auto& c : cases) {
    ShapeBuilder builder(Affine{}, 0.1f);
    builder.MoveTo(0, 0);
    if (c.cubic) {
      builder.CubicTo(c.c[0], c.c[1], c.c[2], c.c[3], c.end[0], c.end[1]);
    } else {
      builder.QuadTo(c.c[0], c.c[1], c.end[0], c.end[1]);
    }
    const Shape shape = builder.Take();
    // The closing segment back to the start is added by Take.
    const std::size_t expected = c.segments;
    EXPECT_EQ(shape.segments.size(), expected + 1) << c.name;
    EXPECT_FLOAT_EQ(shape.segments[expected - 1].x1, c.end[0]) << c.name;
  }
}

TEST(TitleSceneShapes, MoveToClosesTheOpenContourAndTakeEmptiesTheBuilder) {
  ShapeBuilder builder(Affine::Translate(100, 0), 0.1f);
  builder.MoveTo(0, 0);
  builder.LineTo(10, 0);
  builder.LineTo(10, 10);
  builder.LineTo(10, 10);  // the same point adds nothing
  builder.MoveTo(20, 20);
  builder.LineTo(30, 20);
  const Shape shape = builder.Take();
  ASSERT_EQ(shape.segments.size(), 5u);
  EXPECT_EQ(shape.segments[2], (titlescene::Segment{110, 10, 100, 0}));
  EXPECT_EQ(shape.segments[4], (titlescene::Segment{130, 20, 120, 20}));
  EXPECT_FLOAT_EQ(shape.bounds[0], 100);
  EXPECT_FLOAT_EQ(shape.bounds[2], 130);
  EXPECT_FLOAT_EQ(shape.bounds[3], 20);
  EXPECT_TRUE(builder.Take().segments.empty());
}

TEST(TitleSceneContrast, SmallTextGetsFullContrastFallingToNoneAt128) {
  const std::pair<float, float> cases[] = {{-5, 0}, {0, 0}, {12, 1}, {96, 1}, {112, 0.5f}, {128, 0}, {300, 0}};
  for (const auto& [size, expected] : cases) EXPECT_FLOAT_EQ(titlescene::TextContrast(size), expected) << size;
}

class SceneInksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::UseTestFonts(); }
  static TitleLayout Lay(std::wstring text, float size) {
    TitleRenderRequest r;
    r.width = 800;
    r.height = 200;
    r.text = std::move(text);
    r.fontSize = size;
    TitleLayout layout;
    EXPECT_TRUE(BuildTitleLayout(r, layout));
    return layout;
  }
};

TEST_F(SceneInksTest, AWholeLineAddsEveryGlyphAndSpacesAddNothing) {
  const TitleLayout layout = Lay(L"Ab cd", 40);
  SceneInks inks;
  titlescene::Ink all;
  inks.AddLine(all, layout.lines[0], -1, 0, Affine{}, {0, 0});
  EXPECT_EQ(all.shapes.size(), 4u);
  EXPECT_FLOAT_EQ(all.largestPixelSize, 40.0f);
  titlescene::Ink spaces;
  inks.AddLine(spaces, layout.lines[0], 2, 3, Affine{}, {0, 0});
  EXPECT_TRUE(spaces.shapes.empty());
  titlescene::Ink word;
  inks.AddLine(word, layout.lines[0], 3, 5, Affine{}, {0, 0});
  ASSERT_EQ(word.shapes.size(), 2u);
  // Shapes keep the scene origin and lie where the layout put the glyphs.
  for (const Shape& s : word.shapes) {
    EXPECT_GE(s.bounds[0], static_cast<float>(layout.lines[0].x));
    EXPECT_LE(s.bounds[3], static_cast<float>(layout.lines[0].baseline) + 1.0f);
  }
}

TEST_F(SceneInksTest, TheSameTitleOverManyFramesFlattensEachGlyphOnce) {
  const TitleLayout layout = Lay(L"Frames", 60);
  SceneInks inks;
  titlescene::Ink first;
  inks.AddLine(first, layout.lines[0], -1, 0, Affine{}, {0, 0});
  const std::uint64_t afterOne = inks.Count();
  EXPECT_GT(afterOne, 0u);
  for (int frame = 0; frame < 300; ++frame) {
    titlescene::Ink ink;
    inks.AddLine(ink, layout.lines[0], -1, 0, Affine::Translate(static_cast<float>(frame) * 0.01f, 0), {0, 0});
  }
  EXPECT_EQ(inks.Count(), afterOne);
}

TEST_F(SceneInksTest, SmallUnscaledTextIsHintedAndOtherTextIsNot) {
  // The hinted route puts the baseline on a whole pixel; the general route keeps the
  // exact quarter-pixel position of the line.
  const struct {
    const char* name;
    float size;
    Affine unit;
    bool hinted;
  } cases[] = {
      {"48 pixels", 48.0f, Affine{}, true},
      {"48 pixels moving", 48.0f, Affine::Translate(0.25f, 0.4f), true},
      {"48.5 pixels", 48.5f, Affine{}, false},
      {"48 pixels rotated", 48.0f, Affine{0.99f, 0.14f, -0.14f, 0.99f, 0, 0}, false},
      {"48 pixels scaled", 48.0f, Affine::Scale(1.1f, 1.1f), false},
  };
  for (const auto& c : cases) {
    const TitleLayout layout = Lay(L"x", c.size);
    SceneInks inks;
    titlescene::Ink ink;
    // A scene origin a quarter pixel off the baseline's grid.
    const ScenePoint origin{0.0f, static_cast<float>(layout.lines[0].baseline) - 10.25f};
    inks.AddLine(ink, layout.lines[0], -1, 0, c.unit, origin);
    ASSERT_EQ(ink.shapes.size(), 1u) << c.name;
    float bottom = -1e9f;
    for (const titlescene::Segment& s : ink.shapes[0].segments) bottom = std::max({bottom, s.y0, s.y1});
    // Glyph bottom of "x" rests on the baseline: 10.25 below the origin, plus the unit's move.
    const float baseline = 10.25f + c.unit.ty;
    const float snapped = std::round(baseline);
    if (c.hinted) {
      EXPECT_NEAR(bottom, snapped, 0.02f) << c.name;
    } else if (c.unit.b == 0.0f && c.unit.a == 1.0f) {
      EXPECT_NEAR(bottom, baseline, 0.02f) << c.name;
    }
  }
}

}  // namespace
}  // namespace mt::gfx
