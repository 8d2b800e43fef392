#include "framework/ui/controls/Button.h"

#include <gtest/gtest.h>

#include "framework/ui/controls/CommandBar.h"
#include "framework/ui/controls/ScrollViewer.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/theme/Theme.h"
#include "support/PinnedFonts.h"

namespace zk::ui {
namespace {

const bool kFontsPinned = (test::PinTestFonts(), true);

PointerEvent At(Point p, PointerButton button) {
  PointerEvent e;
  e.position = p;
  e.button = button;
  return e;
}

TEST(Button, ClickRunsOnlyWhenReleasedInside) {
  Button b(L"Save");
  b.bounds = {0, 0, 40, 20};
  int clicks = 0;
  b.onClick = [&] { ++clicks; };
  EXPECT_FALSE(b.OnPointerDown(At({5, 5}, kButtonSecondary)));
  EXPECT_TRUE(b.OnPointerDown(At({5, 5}, kButtonPrimary)));
  EXPECT_TRUE(b.pressed);
  EXPECT_TRUE(b.OnPointerUp(At({50, 5}, kButtonPrimary)));  // released outside
  EXPECT_EQ(clicks, 0);
  b.OnPointerDown(At({5, 5}, kButtonPrimary));
  b.OnPointerUp(At({39, 19}, kButtonPrimary));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b.OnKeyDown({key::kSpace, U' ', kModNone, false}));
  EXPECT_FALSE(b.OnKeyDown({key::kSpace, U' ', kModCommand, false}));
  EXPECT_EQ(clicks, 2);
  b.isToggle = true;
  b.OnKeyDown({key::kReturn, 0, kModNone, false});
  EXPECT_TRUE(b.toggled);
}

TEST(ScrollViewer, OffsetIsClampedAndBringsElementsIntoView) {
  auto viewer = std::make_shared<ScrollViewer>();
  std::vector<std::shared_ptr<Element>> rows;
  for (int i = 0; i < 5; ++i) {
    auto row = std::make_shared<Element>();
    row->explicitSize = {0, 40};
    viewer->AddChild(row);
    rows.push_back(row);
  }
  viewer->Arrange({0, 0, 100, 100});
  EXPECT_EQ(viewer->MaxOffset(), 100.0f);
  viewer->SetOffset(500);
  EXPECT_EQ(viewer->Offset(), 100.0f);
  viewer->SetOffset(0);
  viewer->Arrange({0, 0, 100, 100});
  EnsureElementVisibleInScrollAncestors(rows[4].get());
  EXPECT_EQ(viewer->Offset(), 100.0f);
  EXPECT_EQ(rows[4]->bounds.y, 60.0f);
  EnsureElementVisibleInScrollAncestors(rows[0].get());
  EXPECT_EQ(viewer->Offset(), 0.0f);
}

constexpr const char* kTestIcon = "<svg viewBox=\"0 0 24 24\"><path d=\"M4 4h16v16H4z\"/></svg>";

// A button measures its caption with the text engine and paints it as one interface
// text run (centred alone, leading after an icon, trimmed with an ellipsis), its icon
// as the icon markup itself.
TEST(Button, CaptionAndIconGoThroughTheTextEngine) {
  SelectTheme("dark");
  struct Case {
    const char* name;
    const wchar_t* caption;
    const char* icon;
    std::size_t runs, icons;
    std::uint16_t alignment;  // of the run: 0 leading, 1 centre
  };
  const Case cases[] = {
      {"caption", L"Export", nullptr, 1, 0, 1},
      {"icon and caption", L"Export", kTestIcon, 1, 1, 0},
      {"icon only", L"", kTestIcon, 0, 1, 0},
      {"empty icon text is no icon", L"Export", "", 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button b(c.caption);
    b.svgIcon = c.icon;
    const Size text = MeasureUiText(c.caption, 13, false, 1000000, FontFamily::Ui, true, false);
    const float icon = c.icons != 0 ? 13 * 1.25f : 0.0f;
    const float gap = c.icons != 0 && c.runs != 0 ? 4.0f : 0.0f;
    EXPECT_FLOAT_EQ(b.Measure({}).width, 20 + icon + gap + text.width);
    b.Arrange({0, 0, 200, 30});
    Renderer r;
    ASSERT_TRUE(r.InitializeOffscreenDisplayList(200, 30, 72));
    ASSERT_TRUE(r.BeginDraw());
    b.OnPaint(r);
    const render::DisplayList& list = *r.CurrentList();
    ASSERT_EQ(list.textRuns.size(), c.runs);
    ASSERT_EQ(list.iconRefs.size(), c.icons);
    if (c.runs != 0) {
      const render::TextRunRef& run = list.textRuns[0];
      EXPECT_EQ(list.TextOf(run), c.caption);
      EXPECT_FLOAT_EQ(run.size, 13);
      EXPECT_EQ(run.family, 0);
      EXPECT_EQ((run.textFlags >> 3) & 3u, c.alignment);
      EXPECT_EQ((run.textFlags >> 5) & 3u, 1u);  // vertically centred
      EXPECT_NE(run.textFlags & 4u, 0u);         // ellipsis requested
    }
    if (c.icons != 0) {
      EXPECT_EQ(list.MarkupOf(list.iconRefs[0]), c.icon);
    }
    r.EndDraw(nullptr, nullptr);
  }
}

}  // namespace
}  // namespace zk::ui
