#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "RecordingHost.h"
#include "framework/ui/element/Element.h"
#include "framework/ui/render/ChromePainter.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

using testing::Make;

// Reports a fixed content size.
struct Fixed : Element {
  Size size;
  explicit Fixed(Size s) : size(s) {}
  Size OnMeasure(const Constraints&) override { return size; }
};

TEST(ElementLayout, MeasureAppliesSizeLimitsThenConstraintsThenMargins) {
  struct Case {
    const char* name;
    Size content, explicitSize, minSize, maxSize;
    Constraints constraints;
    Thickness margin;
    Size expected;
  };
  const Case cases[] = {
      {"minimum wins over maximum", {10, 10}, {}, {100, 0}, {50, 1e9f}, {0, 1e9f, 0, 1e9f}, {}, {100, 10}},
      {"constraint cuts the minimum", {10, 10}, {}, {100, 0}, {50, 1e9f}, {0, 80, 0, 1e9f}, {}, {80, 10}},
      {"margins come after constraints",
       {10, 10},
       {},
       {100, 0},
       {50, 1e9f},
       {0, 80, 0, 1e9f},
       {10, 0, 10, 0},
       {100, 10}},
      {"explicit size replaces content", {10, 10}, {40, 0}, {}, {1e9f, 1e9f}, {}, {}, {40, 10}},
      {"constraint minimum wins over its maximum", {10, 10}, {}, {}, {1e9f, 1e9f}, {30, 20, 0, 1e9f}, {}, {30, 10}},
  };
  for (const Case& c : cases) {
    auto e = std::make_shared<Fixed>(c.content);
    e->explicitSize = c.explicitSize;
    e->minSize = c.minSize;
    e->maxSize = c.maxSize;
    e->margin = c.margin;
    EXPECT_EQ(e->Measure(c.constraints), c.expected) << c.name;
    EXPECT_EQ(e->dirty & kDirtyMeasure, 0u) << c.name;
  }
}

TEST(ElementLayout, HiddenElementMeasuresNothing) {
  auto e = std::make_shared<Fixed>(Size{10, 10});
  e->explicitSize = {50, 50};
  e->visible = false;
  EXPECT_EQ(e->Measure({}), Size{});
}

TEST(ElementLayout, UnboundedMeasureCapsChildrenAt1e8) {
  struct Probe : Element {
    Constraints seen;
    Size OnMeasure(const Constraints& c) override {
      seen = c;
      return {};
    }
  };
  auto parent = Make();
  parent->padding = {5, 5, 5, 5};
  auto child = std::make_shared<Probe>();
  parent->AddChild(child);
  parent->Measure({0, 1e9f, 0, 200});
  EXPECT_EQ(child->seen.maxWidth, 1e8f);
  EXPECT_EQ(child->seen.maxHeight, 190.0f);
}

TEST(ElementLayout, BorderAndPaddingInsetTheContent) {
  auto e = Make();
  e->borderWidth = 2;
  e->padding = {4, 4, 4, 4};
  e->Arrange({0, 0, 100, 50});
  EXPECT_EQ(e->ContentRect(), (Rect{6, 6, 88, 38}));
}

TEST(ElementLayout, ChildrenStackFromTheTopAtFullWidth) {
  auto parent = Make();
  const float heights[] = {10, 20, 30};
  for (float h : heights) parent->AddChild(std::make_shared<Fixed>(Size{5, h}));
  parent->Arrange({0, 5, 100, 200});
  const float expectedY[] = {5, 15, 35};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parent->children[i]->bounds.y, expectedY[i]);
    EXPECT_EQ(parent->children[i]->bounds.width, 100.0f);
  }
}

TEST(ElementLayout, AnchoredChildrenCentreOrStretch) {
  struct Case {
    const char* name;
    float parentWidth;
    Anchors anchors;
    Rect expected;
  };
  Anchors centred;
  centred.enabled = true;
  centred.anchorMin = {0.5f, 0.5f};
  centred.anchorMax = {0.5f, 0.5f};
  centred.pivot = {0.5f, 0.5f};
  centred.width = 40;
  centred.height = 10;
  Anchors stretched;
  stretched.enabled = true;
  stretched.anchorMin = {0, 0};
  stretched.anchorMax = {1, 0};
  stretched.offsetLeft = 8;
  stretched.offsetRight = 8;
  stretched.height = 10;
  const Case cases[] = {
      {"centred in 200", 200, centred, {80, 45, 40, 10}},
      {"centred in 300", 300, centred, {130, 45, 40, 10}},
      {"stretched minus offsets", 200, stretched, {8, 0, 184, 10}},
  };
  for (const Case& c : cases) {
    auto parent = Make();
    auto child = std::make_shared<Fixed>(Size{5, 5});
    child->anchors = c.anchors;
    parent->AddChild(child);
    parent->Arrange({0, 0, c.parentWidth, 100});
    EXPECT_EQ(child->bounds, c.expected) << c.name;
  }
}

TEST(ElementLayout, HitTestIncludesLeftEdgeAndExcludesRightEdge) {
  auto root = Make(L"root");
  auto child = Make(L"child");
  root->AddChild(child);
  root->bounds = {0, 0, 100, 100};
  child->bounds = {10, 10, 20, 20};
  EXPECT_EQ(root->HitTest({10, 10}), child.get());
  EXPECT_EQ(root->HitTest({30, 10}), root.get());  // right edge of the child
  EXPECT_EQ(root->HitTest({100, 50}), nullptr);
  child->SetEnabled(false);
  EXPECT_EQ(root->HitTest({15, 15}), root.get());  // disabled: never hit
  root->hitSelf = false;
  EXPECT_EQ(root->HitTest({50, 50}), nullptr);
}

TEST(ElementLayout, SafeAreaInsetIsTheOverlapWithTheUnsafeMargins) {
  struct Case {
    const char* name;
    Rect rect;
    Thickness expected;
  };
  const Thickness insets{10, 20, 10, 0};
  const Case cases[] = {
      {"inside", {20, 30, 50, 50}, {0, 0, 0, 0}},
      {"top-left corner", {0, 0, 50, 50}, {10, 20, 0, 0}},
      {"full width", {0, 50, 200, 10}, {10, 0, 10, 0}},
      {"left margin only", {0, 50, 10, 10}, {10, 0, 0, 0}},
      {"bottom right corner", {180, 90, 20, 10}, {0, 0, 10, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeAreaInsetFor(c.rect, {200, 100}, insets), c.expected) << c.name;

  auto root = Make();
  auto child = Make();
  root->AddChild(child);
  root->dirty = 0;
  child->SetWindowSafeAreaInsets(insets);
  EXPECT_EQ(root->windowSafeAreaInsets, insets);
  EXPECT_EQ(root->dirty, kDirtyMeasure | kDirtyArrange);
  child->SetRespectsSafeArea(true);
  root->Arrange({0, 0, 200, 100});
  EXPECT_EQ(child->bounds, (Rect{0, 0, 200, 0}));
}

// Paints one frame 8 × 8 at one pixel per point and returns BGRA bytes.
std::vector<std::uint8_t> Frame(Element& root) {
  Renderer r;
  EXPECT_TRUE(r.InitializeOffscreen(8, 8, 72.0f));
  EXPECT_TRUE(r.BeginDraw());
  r.Clear({0, 0, 0, 1});
  root.Paint(r);
  EXPECT_TRUE(r.EndDraw(nullptr, nullptr));
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  EXPECT_TRUE(r.ReadPixels(pixels, w, h));
  return pixels;
}

std::uint8_t RedAt(const std::vector<std::uint8_t>& px, int x, int y) {
  return px[(static_cast<std::size_t>(y) * 8 + x) * 4 + 2];
}

TEST(ElementLayout, OnlyTheTopmostDisabledElementIsDimmed) {
  auto outer = Make();
  outer->bounds = {0, 0, 8, 8};
  auto inner = Make();
  inner->bounds = {0, 0, 4, 8};
  inner->background = {1, 0, 0, 1};
  outer->AddChild(inner);
  const std::uint8_t full = RedAt(Frame(*outer), 1, 1);
  EXPECT_EQ(full, 255);
  inner->SetEnabled(false);
  const std::uint8_t dimmedOnce = RedAt(Frame(*outer), 1, 1);
  EXPECT_LT(dimmedOnce, 255);
  outer->SetEnabled(false);  // now the parent is the topmost disabled one
  EXPECT_EQ(RedAt(Frame(*outer), 1, 1), dimmedOnce);
}

TEST(ElementLayout, TransparentBackgroundWithoutBorderPaintsNothing) {
  auto e = Make();
  e->bounds = {0, 0, 8, 8};
  e->background = {1, 1, 1, 0};
  e->borderWidth = 0;
  const auto px = Frame(*e);
  EXPECT_EQ(RedAt(px, 4, 4), 0);
  e->borderWidth = 1;
  e->borderColor = {1, 0, 0, 1};
  const auto outlined = Frame(*e);
  // The default chrome painter strokes the border on the bounds' edge: half of the
  // one-point line falls inside the first pixel.
  EXPECT_EQ(RedAt(outlined, 0, 4), 128);
  EXPECT_EQ(RedAt(outlined, 4, 4), 0);
}

// Whatever painter the theme selects draws every element background as its Surface.
struct SurfaceLog final : ChromePainter {
  mutable std::vector<std::pair<ChromePrimitive, ChromeOptions>> drawn;
  Rect DrawPrimitive(Renderer&, ChromePrimitive p, const ChromeOptions& o) const override {
    drawn.emplace_back(p, o);
    return o.rect;
  }
  CaptionLayout GetCaptionLayout() const override { return {}; }
};

TEST(ElementLayout, BackgroundsAreTheChromePaintersSurface) {
  SelectTheme("dark");
  auto log = std::make_shared<SurfaceLog>();
  ASSERT_TRUE(RegisterChromePainter("surface-log", log));
  SetThemeChromePainter("dark", "surface-log");
  struct Case {
    const char* name;
    Color background, border;
    float borderWidth, radius;
    SurfaceElevation elevation;
    bool enabled;
    bool drawn;
  };
  const Color red{1, 0, 0, 1}, clear{1, 0, 0, 0};
  const Case cases[] = {
      {"filled and lit", red, clear, 0, 3, SurfaceElevation::High, true, true},
      {"disabled", red, clear, 0, 0, SurfaceElevation::Flat, false, true},
      {"border only", clear, red, 2, 0, SurfaceElevation::Flat, true, true},
      {"invisible border", clear, clear, 2, 0, SurfaceElevation::Flat, true, false},
      {"nothing", clear, red, 0, 0, SurfaceElevation::Low, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Make();
    e->bounds = {1, 2, 6, 5};
    e->background = c.background;
    e->borderColor = c.border;
    e->borderWidth = c.borderWidth;
    e->cornerRadius = c.radius;
    e->elevation = c.elevation;
    e->SetEnabled(c.enabled);
    log->drawn.clear();
    Frame(*e);
    ASSERT_EQ(log->drawn.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const auto& [primitive, o] = log->drawn[0];
    EXPECT_EQ(primitive, ChromePrimitive::Surface);
    EXPECT_EQ(o.rect, (Rect{1, 2, 6, 5}));
    EXPECT_EQ(o.state, c.enabled ? 0 : ChromeState::Disabled);
    EXPECT_EQ(o.fill, c.background);
    EXPECT_EQ(o.border, c.border);
    EXPECT_FLOAT_EQ(o.borderWidth, c.borderWidth);
    EXPECT_FLOAT_EQ(o.radius, c.radius);
    EXPECT_EQ(o.elevation, c.elevation);
  }
  SetThemeChromePainter("dark", "");
  EXPECT_EQ(SelectedChromePainterId(), "default");
}

TEST(ElementLayout, PaintClearsThePaintBitAndSkipsEmptyBounds) {
  auto e = Make();
  e->background = {1, 0, 0, 1};
  e->bounds = {0, 0, 0, 8};
  e->dirty = kDirtyPaint;
  Frame(*e);
  EXPECT_EQ(e->dirty, kDirtyPaint);  // skipped
  e->bounds = {0, 0, 8, 8};
  Frame(*e);
  EXPECT_EQ(e->dirty, 0u);
}

}  // namespace
}  // namespace zk::ui
