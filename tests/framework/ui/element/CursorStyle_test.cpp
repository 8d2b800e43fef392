#include "framework/ui/element/CursorStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingHost.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/Renderer.h"

namespace zk::ui {
namespace {

using testing::Make;

// The icons a paint recorded, in order, from a renderer that records a display list.
struct Icon {
  Rect rect;
  Color color;
  std::string markup;
};
std::vector<Icon> RecordedIcons(Renderer& r) {
  std::vector<Icon> icons;
  const render::DisplayList& list = *r.CurrentList();
  std::size_t next = 0;
  for (const render::Command& c : list.commands) {
    if (c.kind != render::CommandKind::Icon) continue;
    icons.push_back({c.rect, render::UnpackColor(c.color), std::string(list.MarkupOf(list.iconRefs[next++]))});
  }
  return icons;
}

TEST(CursorStyle, ArtworkTable) {
  struct Case {
    CursorStyle style;
    int layers;
    Point hotspot;
    std::uint32_t argb;
  };
  const Case cases[] = {
      {CursorStyle::Inherit, 0, {16, 16}, 0},
      {CursorStyle::Arrow, 0, {16, 16}, 0},
      {CursorStyle::Crosshair, 0, {16, 16}, 0},
      {CursorStyle::Hidden, 0, {16, 16}, 0},
      {static_cast<CursorStyle>(77), 0, {16, 16}, 0},
      {CursorStyle::ChevronRight, 1, {16, 16}, 0xFFE5484D},
      {CursorStyle::DoubleChevronLeft, 1, {16, 16}, 0xFFF5C518},
      {CursorStyle::SelectForward, 1, {7, 16}, 0xFFFFFFFF},
      {CursorStyle::SelectBackward, 1, {25, 16}, 0xFFFFFFFF},
      {CursorStyle::Pen, 1, {5, 5}, 0xFFFFFFFF},
      {CursorStyle::PenAdd, 2, {5, 5}, 0xFFFFFFFF},
      {CursorStyle::ZoomOut, 1, {14, 14}, 0xFFFFFFFF},
      {CursorStyle::Eyedropper, 1, {4, 28}, 0xFFFFFFFF},
      {CursorStyle::NotAllowed, 1, {16, 16}, 0xFFE5484D},
  };
  for (const Case& c : cases) {
    const CursorSvg art = CursorSvgForStyle(c.style);
    EXPECT_EQ(art.layerCount, c.layers) << static_cast<int>(c.style);
    EXPECT_EQ(art.hotspot, c.hotspot) << static_cast<int>(c.style);
    if (c.layers > 0) {
      EXPECT_EQ(art.layers[0].argb, c.argb) << static_cast<int>(c.style);
    }
  }
  const CursorSvg penAdd = CursorSvgForStyle(CursorStyle::PenAdd);
  EXPECT_EQ(penAdd.layers[0].rect, (Rect{2, 2, 24, 24}));
  EXPECT_EQ(penAdd.layers[1].rect, (Rect{19, 19, 11, 11}));
  EXPECT_EQ(CursorSvgForStyle(CursorStyle::Move).layers[0].rect, (Rect{3, 3, 26, 26}));
}

TEST(CursorStyle, OverlayHasItsOwnGlyphsForSystemCursors) {
  const CursorSvg arrow = OverlayCursorSvgForStyle(CursorStyle::Arrow);
  EXPECT_EQ(arrow.layerCount, 1);
  EXPECT_EQ(arrow.hotspot, (Point{5.38f, 6.25f}));
  EXPECT_EQ(arrow.layers[0].rect, (Rect{0, 0, 32, 32}));
  EXPECT_EQ(OverlayCursorSvgForStyle(CursorStyle::PointingHand).hotspot, (Point{10.67f, 2.67f}));
  EXPECT_EQ(OverlayCursorSvgForStyle(CursorStyle::Crosshair).layerCount, 1);
  EXPECT_EQ(OverlayCursorSvgForStyle(CursorStyle::Hidden).layerCount, 0);
  const CursorSvg scissors = OverlayCursorSvgForStyle(CursorStyle::Scissors);
  EXPECT_EQ(scissors.layers[0].svg, CursorSvgForStyle(CursorStyle::Scissors).layers[0].svg);
}

TEST(CursorStyle, OverlayPointerDrawsAHaloThenTheGlyph) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(64, 64, 72));
  ASSERT_TRUE(r.BeginDraw());
  PaintOverlayCursor(r, CursorStyle::Hidden, {10, 10}, 48);
  EXPECT_TRUE(RecordedIcons(r).empty());
  PaintOverlayCursor(r, CursorStyle::PenAdd, {32, 32}, 8);  // size 8 draws at 16: scale 0.5
  std::vector<Icon> icons = RecordedIcons(r);
  ASSERT_EQ(icons.size(), 18u);  // 8 halo passes × 2 layers, then 2 layers
  const CursorSvg art = OverlayCursorSvgForStyle(CursorStyle::PenAdd);
  const Icon& glyph = icons[16];
  EXPECT_EQ(glyph.rect, (Rect{32 - 2.5f + 1.0f, 32 - 2.5f + 1.0f, 12, 12}));
  EXPECT_EQ(glyph.markup, art.layers[0].svg);
  EXPECT_EQ(icons[17].rect, (Rect{32 - 2.5f + 9.5f, 32 - 2.5f + 9.5f, 5.5f, 5.5f}));
  EXPECT_EQ(icons[17].markup, art.layers[1].svg);
  // The first halo pass is shifted left by max(2 × 0.5, 2) = 2.
  EXPECT_EQ(icons[0].rect.x, glyph.rect.x - 2.0f);
  EXPECT_NEAR(icons[0].color.r, 16.0f / 255.0f, 0.5f / 255.0f);
  EXPECT_NEAR(glyph.color.r, 1.0f, 0.5f / 255.0f);
  PaintOverlayCursor(r, static_cast<CursorStyle>(99), {0, 0}, 32);  // unknown: the arrow
  icons = RecordedIcons(r);
  ASSERT_EQ(icons.size(), 27u);
  EXPECT_EQ(icons.back().markup, OverlayCursorSvgForStyle(CursorStyle::Arrow).layers[0].svg);
  r.EndDraw(nullptr, nullptr);
}

TEST(Tooltip, DisabledReasonWinsOverAnEnabledAncestorsTooltip) {
  auto panel = Make();
  panel->bounds = {0, 0, 100, 100};
  panel->tooltip = L"Panel";
  auto button = Make();
  button->bounds = {10, 10, 20, 20};
  button->tooltip = L"Export";
  panel->AddChild(button);
  EXPECT_EQ(ResolveTooltip(panel.get(), nullptr, {15, 15}), L"Export");
  button->SetEnabled(false, L"Open a project first.");
  EXPECT_EQ(ResolveTooltip(panel.get(), nullptr, {15, 15}), L"Open a project first.");
  button->SetEnabled(false, L"");
  EXPECT_EQ(ResolveTooltip(panel.get(), nullptr, {15, 15}), L"Export");  // disabled still answers
  button->hitTestVisible = false;
  EXPECT_EQ(ResolveTooltip(panel.get(), nullptr, {15, 15}), L"Panel");
  EXPECT_EQ(ResolveTooltip(panel.get(), button.get(), {500, 500}), L"Export");  // the fallback walk
  EXPECT_EQ(ResolveTooltipQuery(nullptr, nullptr, {0, 0}).text, L"");
}

}  // namespace
}  // namespace zk::ui
