#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/controls/Button.h"
#include "framework/ui/controls/CommandBar.h"
#include "framework/ui/controls/ScrollViewer.h"
#include "framework/ui/headless/HeadlessHost.h"
#include "framework/ui/render/TextMeasure.h"
#include "support/PinnedFonts.h"

namespace zk::ui {
namespace {

// Text is measured and drawn with the test fonts in every test of this program.
const bool kFontsPinned = (test::PinTestFonts(), true);

template <typename T = Element>
std::shared_ptr<T> At(Rect bounds, const wchar_t* name = L"") {
  auto e = std::make_shared<T>();
  e->bounds = bounds;
  e->name = name;
  return e;
}

TEST(HeadlessAudits, EmptyHostHasNothingToSay) {
  HeadlessHost host;
  EXPECT_TRUE(host.Nodes().empty());
  EXPECT_EQ(host.DumpLayout(), L"");
  EXPECT_TRUE(host.LayoutWarnings().empty());
  EXPECT_EQ(host.Find(L"x"), nullptr);
  EXPECT_EQ(host.BoundsOf(L"x"), Rect{});
  EXPECT_EQ(host.AuditControlSpacing().pairsChecked, 0u);
}

TEST(HeadlessAudits, NamesAndHiddenMarksInTheDump) {
  HeadlessHost host;
  auto root = At({0, 0, 100, 50}, L"root");
  auto unnamed = At({0, 0, 10, 10});
  auto labelled = At({0, 10, 10, 10});
  labelled->accessibleName = L"Volume";
  auto panel = At({0, 20, 50, 20}, L"panel");
  panel->visible = false;
  auto inside = At({0, 20, 5, 5}, L"inside");
  panel->AddChild(inside);
  root->AddChild(unnamed);
  root->AddChild(labelled);
  root->AddChild(panel);
  host.SetRoot(root);
  EXPECT_EQ(host.DumpLayout(),
            L"root  (0.0, 0.0  100.0 x 50.0)\n"
            L"  node1  (0.0, 0.0  10.0 x 10.0)\n"
            L"  <Volume>  (0.0, 10.0  10.0 x 10.0)\n"
            L"  panel  (0.0, 20.0  50.0 x 20.0)  [hidden]\n"
            L"    inside  (0.0, 20.0  5.0 x 5.0)  [parent hidden]\n");
  EXPECT_EQ(host.Find(L"inside"), inside.get());
  // The hidden panel's child is left out of the visibility audits.
  inside->bounds = {0, 0, 0, 0};
  EXPECT_TRUE(host.LayoutWarnings().empty());
}

TEST(HeadlessAudits, TightSpacingBetweenButtonsInARow) {
  struct Case {
    const char* name;
    float gap;
    std::size_t findings;
  };
  const Case cases[] = {{"2 apart", 2.0f, 1}, {"3.5 apart", 3.5f, 0}, {"4 apart", 4.0f, 0}};
  for (const Case& c : cases) {
    HeadlessHost host;
    auto root = At({0, 0, 200, 50}, L"root");
    auto a = At<Button>({10, 10, 40, 20}, L"a");
    auto b = At<Button>({50 + c.gap, 12, 40, 20}, L"b");
    root->AddChild(a);
    root->AddChild(b);
    host.SetRoot(root);
    const auto audit = host.AuditControlSpacing();
    EXPECT_EQ(audit.pairsChecked, 1u) << c.name;
    ASSERT_EQ(audit.tightSpacing.size(), c.findings) << c.name;
    if (c.findings > 0) {
      EXPECT_EQ(audit.tightSpacing[0],
                L"a and b are 2.0 dip apart, under the 4.0 dip a row needs (10.0, 10.0  40.0 x 20.0) and "
                L"(52.0, 12.0  40.0 x 20.0)");
    }
  }
}

TEST(HeadlessAudits, OverlapNeedsMoreThanHalfADipOnBothAxes) {
  struct Case {
    const char* name;
    Rect b;
    std::size_t findings;
  };
  const Case cases[] = {
      {"1.0 x 0.4", {19, 9.6f, 10, 10}, 0},
      {"0.6 x 0.6", {19.4f, 9.4f, 10, 10}, 1},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    auto root = At({0, 0, 100, 100}, L"root");
    root->AddChild(At({10, 0, 10, 10}, L"a"));
    root->AddChild(At(c.b, L"b"));
    host.SetRoot(root);
    const auto audit = host.AuditControlSpacing(nullptr, 4.0f);
    EXPECT_EQ(audit.overlaps.size(), c.findings) << c.name;
    if (c.findings > 0) {
      EXPECT_EQ(audit.overlaps[0].rfind(L"a overlaps b by 0.6 x 0.6 dip (10.0, 0.0", 0), 0u);
    }
  }
}

TEST(HeadlessAudits, OverflowIsNotReportedInsideScrollingOrClippingParents) {
  struct Case {
    const char* name;
    std::shared_ptr<Element> parent;
    std::size_t warnings;
  };
  auto clipping = At({0, 0, 50, 50}, L"parent");
  clipping->clipChildren = true;
  const Case cases[] = {
      {"ordinary panel", At({0, 0, 50, 50}, L"parent"), 1},
      {"scroll viewer", At<ScrollViewer>({0, 0, 50, 50}, L"parent"), 0},
      {"clipping panel", clipping, 0},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    auto root = At({0, 0, 200, 200}, L"root");
    c.parent->AddChild(At({10, 10, 100, 10}, L"wide"));
    root->AddChild(c.parent);
    host.SetRoot(root);
    const auto warnings = host.LayoutWarnings();
    ASSERT_EQ(warnings.size(), c.warnings) << c.name;
    if (c.warnings > 0) {
      EXPECT_EQ(warnings[0], L"wide: overflows its parent (10.0, 10.0  100.0 x 10.0) outside (0.0, 0.0  50.0 x 50.0)");
    }
  }
}

TEST(HeadlessAudits, NoAreaAndSiblingOverlapWarnings) {
  HeadlessHost host;
  auto root = At({0, 0, 200, 200}, L"root");
  root->AddChild(At({0, 0, 0, 10}, L"flat"));
  root->AddChild(At({10, 10, 20, 20}, L"left"));
  root->AddChild(At({25, 15, 20, 20}));
  auto overlay = At({0, 0, 200, 200}, L"veil");
  overlay->overlay = true;
  root->AddChild(overlay);
  host.SetRoot(root);
  EXPECT_EQ(host.LayoutWarnings(), (std::vector<std::wstring>{
                                       L"flat: visible but has no area (0.0, 0.0  0.0 x 10.0)",
                                       L"left overlaps sibling node0 over (25.0, 15.0  5.0 x 15.0)",
                                   }));
}

TEST(HeadlessAudits, CommandBarChildrenWithoutRoomAreNotFaults) {
  HeadlessHost host;
  ASSERT_TRUE(host.Create(100, 60, 96));
  auto root = std::make_shared<Element>();
  auto bar = std::make_shared<CommandBar>();
  for (const wchar_t* text : {L"Alpha", L"Beta", L"Gamma"}) bar->AddChild(std::make_shared<Button>(text));
  root->AddChild(bar);
  host.SetRoot(root);
  host.SetHeightClipDiagnostics(true);
  ASSERT_TRUE(host.Render());
  EXPECT_FALSE(bar->ChildFitted(bar->children[2].get()));
  EXPECT_TRUE(host.LayoutWarnings().empty());
  EXPECT_TRUE(host.TakeHeightClips().empty());
}

TEST(HeadlessAudits, TooltipAudit) {
  HeadlessHost host;
  auto root = At({0, 0, 100, 100}, L"root");
  auto bare = At<Button>({0, 0, 10, 10}, L"bare");
  bare->svgIcon = "<svg/>";
  auto named = At<Button>({10, 0, 10, 10});
  named->svgIcon = "<svg/>";
  named->accessibleName = L"Play";
  auto redundant = At<Button>({20, 0, 10, 10});
  redundant->caption = L"Export";
  redundant->accessibleName = L"Export movie";
  redundant->tooltip = L"export MOVIE. ";
  auto hiddenIcon = At<Button>({30, 0, 10, 10}, L"hiddenIcon");
  hiddenIcon->svgIcon = "<svg/>";
  hiddenIcon->visible = false;
  for (auto& b : {bare, named, redundant, hiddenIcon}) root->AddChild(b);
  host.SetRoot(root);
  const auto audit = host.AuditTooltips();
  EXPECT_EQ(audit.iconOnlyButtonCount, 2u);
  EXPECT_EQ(audit.iconOnlyButtonsWithoutTooltip, (std::vector<std::wstring>{L"bare", L"Play"}));
  EXPECT_EQ(audit.tooltipCount, 1u);
  EXPECT_EQ(audit.redundantTooltips, (std::vector<std::wstring>{L"Export movie"}));
}

TEST(HeadlessAudits, HeightClipsAreListedOncePerRender) {
  struct Case {
    const char* name;
    float height;
    std::size_t perFrame;
  };
  const Case cases[] = {{"20 below 24", 20.0f, 1}, {"23.6 is close enough", 23.6f, 0}};
  for (const Case& c : cases) {
    HeadlessHost host;
    ASSERT_TRUE(host.Create(100, 100, 96));
    auto root = std::make_shared<Element>();
    auto row = std::make_shared<Element>();
    row->name = L"row";
    row->minSize = {0, 24};
    row->anchors.enabled = true;
    row->anchors.anchorMax = {1, 0};
    row->anchors.height = c.height;
    root->AddChild(row);
    host.SetRoot(root);
    host.SetHeightClipDiagnostics(true);
    // The anchored height wins over the measured minimum, as in a squeezing panel.
    ASSERT_TRUE(host.Render());
    ASSERT_TRUE(host.Render());
    const auto clips = host.TakeHeightClips();
    ASSERT_EQ(clips.size(), 2 * c.perFrame) << c.name;
    for (const auto& clip : clips) EXPECT_EQ(clip, L"row: arranged height 20 dip below minimum 24") << c.name;
    EXPECT_TRUE(host.TakeHeightClips().empty());
  }
}

TEST(HeadlessAudits, TextOverflowsAreCollectedWhileSwitchedOn) {
  HeadlessHost host;
  ASSERT_TRUE(host.Create(200, 100, 96));
  auto root = std::make_shared<Element>();
  auto button = std::make_shared<Button>(L"A caption far too long");
  button->anchors.enabled = true;
  button->anchors.anchorMax = {0, 0};
  button->anchors.width = 60;
  button->anchors.height = 30;
  root->AddChild(button);
  host.SetRoot(root);
  ASSERT_TRUE(host.Render());
  EXPECT_TRUE(host.TakeTextOverflows().empty());  // switched off
  host.SetTextFitDiagnostics(true);
  ASSERT_TRUE(host.Render());
  // The caption's measured width at the 13-point label size, in the 40 wide content of
  // the button, both rounded to whole points.
  const float needed = MeasureUiText(L"A caption far too long", 13, false, 1000000, FontFamily::Ui, true, false).width;
  ASSERT_GT(needed, 100.0f);
  const std::wstring note =
      L"A caption far too long needs " + std::to_wstring(static_cast<int>(needed + 0.5f)) + L" dip in 40";
  EXPECT_EQ(host.TakeTextOverflows(), (std::vector<std::wstring>{note}));
  host.SetTextFitRegion({150, 0, 50, 50});  // the button's centre lies outside
  ASSERT_TRUE(host.Render());
  EXPECT_TRUE(host.TakeTextOverflows().empty());
  host.SetTextFitDiagnostics(false);
}

}  // namespace
}  // namespace zk::ui
