#include "framework/ui/render/SurfaceLighting.h"

#include <gtest/gtest.h>

namespace zk::ui::render {
namespace {

struct Open {
  Open() {
    EXPECT_TRUE(r.InitializeOffscreenDisplayList(64, 64, 96));
    EXPECT_TRUE(r.BeginDraw());
  }
  const std::vector<Command>& Commands() { return r.CurrentList()->commands; }
  Renderer r;
};

constexpr zk::Color kGrey{0.5f, 0.5f, 0.5f, 1};

TEST(SurfaceLighting, FlatSurfacesAreNotLit) {
  SetSurfaceLighting(SurfaceLighting::Full);
  Open o;
  PaintSurfaceShadow(o.r, {10, 10, 30, 30}, 4, SurfaceElevation::Flat, {0, 0, 0, 0.35f});
  PaintSurfaceShading(o.r, {10, 10, 30, 30}, 4, kGrey, SurfaceElevation::Flat);
  EXPECT_TRUE(o.Commands().empty());
  PaintSurfaceRim(o.r, {10, 10, 30, 30}, 4, kGrey, 1, SurfaceElevation::Flat);
  ASSERT_EQ(o.Commands().size(), 1u);  // the outline alone
}

TEST(SurfaceLighting, ShadowStrengthFollowsTheColoursAlpha) {
  SetSurfaceLighting(SurfaceLighting::Full);
  auto firstLayerAlpha = [](float alpha) {
    Open o;
    PaintSurfaceShadow(o.r, {10, 10, 30, 30}, 4, SurfaceElevation::High, {0, 0, 0, alpha});
    EXPECT_GE(o.Commands().size(), 2u);
    EXPECT_LE(o.Commands().size(), 28u);
    return o.Commands().empty() ? 0u : o.Commands()[0].color >> 24;
  };
  EXPECT_EQ(firstLayerAlpha(0.35f), firstLayerAlpha(0.0f));
  EXPECT_NE(firstLayerAlpha(0.7f), firstLayerAlpha(0.35f));
  // The layers start at the full spread, offset away from the light.
  Open o;
  PaintSurfaceShadow(o.r, {10, 10, 30, 30}, 4, SurfaceElevation::High, {0, 0, 0, 0.35f});
  const SurfaceLightRecipe recipe = ResolveSurfaceLightRecipe(SurfaceElevation::High);
  EXPECT_NEAR(o.Commands()[0].rect.x, 10 + 0.5f * recipe.shadowOffset - recipe.shadowSpread, 1e-4);
  EXPECT_NEAR(o.Commands().back().rect.width, 30, 1e-4);

  EXPECT_EQ(ShadowLayerCount(0.26f, 40), 14);   // ln 0.74 / ln(1 − 0.6 / 29.6)
  EXPECT_EQ(ShadowLayerCount(0.26f, 255), 28);  // 75 layers, capped
  EXPECT_EQ(ShadowLayerCount(0.03f, 40), 2);
}

TEST(SurfaceLighting, ShadingGuards) {
  SetSurfaceLighting(SurfaceLighting::Full);
  EXPECT_EQ(ShadingBandCount(10), 8);
  EXPECT_EQ(ShadingBandCount(2000), 512);
  EXPECT_EQ(ShadingBandCount(100), 50);
  struct Case {
    const char* name;
    zk::Rect rect;
    zk::Color face;
    bool paints;
  };
  const Case cases[] = {
      {"an opaque face is shaded", {0, 0, 40, 60}, kGrey, true},
      {"a translucent face is not", {0, 0, 40, 60}, {0.5f, 0.5f, 0.5f, 0.9f}, false},
      {"a face 1 point high is not", {0, 0, 40, 1}, kGrey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open o;
    PaintSurfaceShading(o.r, c.rect, 4, c.face, SurfaceElevation::High);
    EXPECT_EQ(!o.Commands().empty(), c.paints);
  }
}

TEST(SurfaceLighting, RimOutlineAndLitEdges) {
  SetSurfaceLighting(SurfaceLighting::Full);
  for (float radius : {0.5f, 0.6f}) {
    Open o;
    PaintSurfaceRim(o.r, {10, 10, 30, 30}, radius, kGrey, 1, SurfaceElevation::Flat);
    ASSERT_EQ(o.Commands().size(), 1u);
    EXPECT_EQ(o.Commands()[0].kind, radius > 0.5f ? CommandKind::RoundedRect : CommandKind::Rect) << radius;
  }
  Open o;
  PaintSurfaceRim(o.r, {10, 10, 30, 30}, 4, kGrey, 1, SurfaceElevation::High);
  const float rim = ResolveSurfaceLightRecipe(SurfaceElevation::High).rimStrength;
  ASSERT_GE(o.Commands().size(), 5u);
  // With the light from the upper left the top zone brightens by 0.866 of the
  // rim strength and the left side by half of it.
  const zk::Color top = UnpackColor(o.Commands()[1].color);
  EXPECT_NEAR(top.r, 0.5f + 0.5f * 0.866f * rim, 1.0f / 255);
  const zk::Color left = UnpackColor(o.Commands()[3].color);
  EXPECT_EQ(o.Commands()[3].kind, CommandKind::Line);
  EXPECT_NEAR(left.r, 0.5f + 0.5f * 0.5f * rim, 1.0f / 255);
}

}  // namespace
}  // namespace zk::ui::render
