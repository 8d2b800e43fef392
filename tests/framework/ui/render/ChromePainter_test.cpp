#include "framework/ui/render/ChromePainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/ui/motion/Motion.h"
#include "framework/ui/motion/SurfaceLight.h"
#include "framework/ui/render/PaintedCaption.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/theme/Theme.h"
#include "support/PinnedFonts.h"

namespace zk::ui {
namespace {

using render::CommandKind;

class ChromeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::PinTestFonts(); }
  void SetUp() override {
    SelectTheme("dark");
    ASSERT_TRUE(r.InitializeOffscreenDisplayList(700, 100, 96));
    ASSERT_TRUE(r.BeginDraw());
  }
  void TearDown() override {
    r.EndDraw(nullptr, nullptr);
    SetInterfaceMotion(InterfaceMotion::System);
  }
  render::DisplayList& List() { return *r.CurrentList(); }
  std::vector<CommandKind> Kinds(std::size_t from = 0) {
    std::vector<CommandKind> k;
    for (std::size_t i = from; i < List().commands.size(); ++i) k.push_back(List().commands[i].kind);
    return k;
  }
  std::string LastIcon() {
    return List().iconRefs.empty() ? std::string() : std::string(List().MarkupOf(List().iconRefs.back()));
  }
  Renderer r;
};

ChromeOptions Options(zk::Rect rect, zk::Color fill, zk::Color border, float width) {
  ChromeOptions o;
  o.rect = rect;
  o.fill = fill;
  o.border = border;
  o.borderWidth = width;
  return o;
}

TEST_F(ChromeTest, DefaultPainterPrimitives) {
  const zk::Color fill{0.2f, 0.2f, 0.2f, 1}, border{0.8f, 0.8f, 0.8f, 1};
  const zk::Color clear{0.2f, 0.2f, 0.2f, 0.0005f};
  using K = CommandKind;
  using P = ChromePrimitive;
  struct Case {
    const char* name;
    P primitive;
    ChromeOptions options;
    std::vector<K> kinds;
    const char* icon;  // a fragment of the icon drawn, or null
  };
  ChromeOptions lifted = Options({0, 0, 100, 40}, clear, border, 1);
  lifted.elevation = SurfaceElevation::High;
  ChromeOptions rounded = Options({0, 0, 100, 40}, fill, border, 1);
  rounded.radius = 6;
  ChromeOptions separatorTop = Options({0, 0, 100, 10}, fill, border, 1);
  separatorTop.lineDirection = 1;
  ChromeOptions separatorSide = separatorTop;
  separatorSide.lineDirection = 2;
  ChromeOptions separatorHidden = separatorTop;
  separatorHidden.border.a = 0;
  ChromeOptions tab = Options({0, 0, 100, 30}, fill, border, 2);
  tab.state = ChromeState::Checked;
  ChromeOptions up = Options({0, 0, 12, 12}, fill, border, 1);
  up.lineDirection = 3;
  ChromeOptions right0 = up, right2 = up;
  right0.lineDirection = 0;
  right2.lineDirection = 2;
  const Case cases[] = {
      {"flat surface: fill and border",
       P::Surface,
       Options({0, 0, 100, 40}, fill, border, 1),
       {K::Rect, K::Rect},
       nullptr},
      {"transparent fill with elevation falls back to flat", P::Surface, lifted, {K::Rect}, nullptr},
      {"rounded frame", P::Frame, rounded, {K::RoundedRect, K::RoundedRect}, nullptr},
      {"separator along the top", P::SeparatorLine, separatorTop, {K::Line}, nullptr},
      {"separator down the side", P::SeparatorLine, separatorSide, {K::Line}, nullptr},
      {"separator without a visible border is filled", P::SeparatorLine, separatorHidden, {K::Rect}, nullptr},
      {"checked tab with its indicator", P::Tab, tab, {K::Rect, K::Rect}, nullptr},
      {"caret", P::Caret, Options({5, 0, 1, 20}, fill, border, 0), {K::Line}, nullptr},
      {"check mark", P::CheckMark, Options({0, 0, 12, 12}, fill, border, 1), {K::Icon}, "M20 6 9 17l-5-5"},
      {"disclosure up", P::DisclosureArrow, up, {K::Icon}, "m18 15-6-6-6 6"},
      {"disclosure 0 points right", P::DisclosureArrow, right0, {K::Icon}, "m9 18 6-6-6-6"},
      {"submenu 2 points right", P::SubmenuArrow, right2, {K::Icon}, "m9 18 6-6-6-6"},
      {"dot", P::Dot, Options({0, 0, 10, 10}, fill, border, 0), {K::RoundedRect}, nullptr},
      {"caption close at rest: the glyph only",
       P::CaptionClose,
       Options({0, 0, 46, 30}, fill, border, 1),
       {K::Icon},
       "M18 6 6 18"},
      {"caption title draws nothing", P::CaptionTitle, Options({0, 0, 46, 30}, fill, border, 1), {}, nullptr},
      {"disabled overlay draws nothing", P::DisabledOverlay, Options({0, 0, 46, 30}, fill, border, 1), {}, nullptr},
      {"caption bar: fill and bottom line",
       P::CaptionBar,
       Options({0, 0, 600, 32}, fill, border, 1),
       {K::Rect, K::Rect},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = List().commands.size();
    gChromePainter->DrawPrimitive(r, c.primitive, c.options);
    EXPECT_EQ(Kinds(before), c.kinds);
    if (c.icon != nullptr) {
      EXPECT_NE(LastIcon().find(c.icon), std::string::npos) << LastIcon();
    }
  }
  // The tab's indicator lies along the bottom, border-wide.
  const std::size_t before = List().commands.size();
  gChromePainter->DrawPrimitive(r, P::Tab, tab);
  EXPECT_FLOAT_EQ(List().commands[before + 1].rect.y, 28.0f);
  EXPECT_FLOAT_EQ(List().commands[before + 1].rect.height, 2.0f);
}

TEST_F(ChromeTest, ResultsAndCaptionPlates) {
  const zk::Color fill{0.2f, 0.2f, 0.2f, 1}, border{0.8f, 0.8f, 0.8f, 1};
  const zk::Rect inner =
      gChromePainter->DrawPrimitive(r, ChromePrimitive::Popup, Options({0, 0, 100, 40}, fill, border, 2));
  EXPECT_EQ(inner, (zk::Rect{2, 2, 96, 36}));
  ChromeOptions hovered = Options({0, 0, 46, 30}, fill, border, 1);
  hovered.state = ChromeState::Hovered;
  const std::size_t before = List().commands.size();
  gChromePainter->DrawPrimitive(r, ChromePrimitive::CaptionClose, hovered);
  ASSERT_EQ(Kinds(before), (std::vector<CommandKind>{CommandKind::RoundedRect, CommandKind::Icon}));
  EXPECT_EQ(List().commands[before].color >> 24, static_cast<std::uint32_t>(0.68f * 255.0f + 0.5f));
}

// The ring of an element that just took focus follows the focus-arrival motion: it
// starts 3 points out and transparent, and settles eased onto its rest place.
TEST_F(ChromeTest, FocusRingsFollowTheArrivalMotion) {
  SetInterfaceMotion(InterfaceMotion::On);
  ChromeOptions o = Options({10, 10, 20, 20}, {0, 0, 0, 0}, {1, 1, 1, 1}, 2);
  o.radius = 4;
  const auto ring = [&] {
    const std::size_t before = List().commands.size();
    const zk::Rect drawn = gChromePainter->DrawPrimitive(r, ChromePrimitive::FocusRing, o);
    const bool recorded = List().commands.size() > before;
    return std::make_tuple(drawn, recorded ? List().commands.back().value : -1.0f,
                           recorded ? List().commands.back().color >> 24 : 0u);
  };
  auto element = std::make_shared<int>(0);
  StartFocusArrival(element, nullptr);
  struct Step {
    double seconds;  // advanced before drawing
    float outset;
    float radius;  // -1: nothing recorded (a fully transparent ring)
    std::uint32_t alpha;
  };
  // Eased out: after half the time 7/8 of the way (outset 3/8, opacity 7/8).
  const Step steps[] = {
      {0.0, 3.0f, -1.0f, 0u},
      {kFocusArrivalSeconds / 2, 0.375f, 4.375f, 223u},
      {kFocusArrivalSeconds / 2, 0.0f, 4.0f, 255u},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.outset);
    AdvanceThreadMotion(step.seconds);
    const auto [drawn, radius, alpha] = ring();
    EXPECT_NEAR(drawn.x, 10 - step.outset, 1e-4);
    EXPECT_NEAR(drawn.width, 20 + 2 * step.outset, 1e-4);
    EXPECT_NEAR(radius, step.radius, 1e-4);
    EXPECT_EQ(alpha, step.alpha);
  }
  EXPECT_EQ(ThreadMotionCount(), 0u);
  // A ring whose element went away mid-arrival is drawn at rest.
  StartFocusArrival(element, nullptr);
  element.reset();
  EXPECT_EQ(std::get<0>(ring()), (zk::Rect{10, 10, 20, 20}));
  AdvanceThreadMotion(0.01);
  EXPECT_EQ(ThreadMotionCount(), 0u);
  // With interface motion off the ring arrives complete at once.
  SetInterfaceMotion(InterfaceMotion::Off);
  auto other = std::make_shared<int>(1);
  StartFocusArrival(other, nullptr);
  EXPECT_EQ(std::get<0>(ring()), (zk::Rect{10, 10, 20, 20}));
  EXPECT_EQ(std::get<2>(ring()), 255u);
  EXPECT_EQ(ThreadMotionCount(), 0u);
}

class OtherPainter final : public ChromePainter {
 public:
  zk::Rect DrawPrimitive(Renderer&, ChromePrimitive, const ChromeOptions& o) const override { return o.rect; }
  CaptionLayout GetCaptionLayout() const override { return {}; }
  zk::Thickness WindowFrameInsets() const override { return {4, 4, 4, 4}; }
};

TEST(ChromeRegistry, SelectsByThemeFallingBackToTheDefault) {
  SelectTheme("dark");
  InitializeChromePainters();
  EXPECT_EQ(SelectedChromePainterId(), "default");
  EXPECT_FALSE(RegisterChromePainter("", std::make_shared<OtherPainter>()));
  EXPECT_FALSE(RegisterChromePainter("other", nullptr));
  EXPECT_EQ(SelectedChromePainterId(), "default");
  SetThemeChromePainter("light", "missing");
  SelectTheme("light");
  EXPECT_EQ(SelectedChromePainterId(), "default");  // unregistered: the first registered
  auto other = std::make_shared<OtherPainter>();
  EXPECT_TRUE(RegisterChromePainter("missing", other));
  EXPECT_EQ(SelectedChromePainterId(), "missing");
  EXPECT_EQ(gChromePainter, other.get());
  SelectTheme("dark");
  EXPECT_EQ(SelectedChromePainterId(), "default");
  SetThemeChromePainter("light", "");
}

TEST_F(ChromeTest, FolderThumbnailsStackOnlyWhenRoomy) {
  const std::size_t a = List().commands.size();
  EXPECT_EQ(PrepareFolderThumbnail(r, {0, 0, 40, 40}), (zk::Rect{0, 0, 37, 37}));
  EXPECT_EQ(List().commands.size() - a, 4u);  // two cards
  const std::size_t b = List().commands.size();
  EXPECT_EQ(PrepareFolderThumbnail(r, {0, 0, 11, 11}), (zk::Rect{0, 0, 11, 11}));
  EXPECT_EQ(List().commands.size() - b, 2u);
  const std::size_t c = List().commands.size();
  PaintFolderThumbnailCue(r, {0, 0, 7, 20});
  EXPECT_EQ(List().commands.size(), c);
  PaintFolderThumbnailCue(r, {0, 0, 40, 40});
  EXPECT_EQ(Kinds(c).back(), CommandKind::Icon);
}

TEST(ChromeInk, ReadableInkPrefersContrast) {
  const zk::Color black{0, 0, 0, 1}, white{1, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(ReadableInkOn(black, grey, white), white);
  EXPECT_EQ(ReadableInkOn(white, black, white), black);
  EXPECT_EQ(ReadableInkOn(grey, grey, grey), black);  // neither reaches 4.5 on a light grey
}

// ---- painted caption ---------------------------------------------------------------------

TEST(CaptionGeometryTest, DefaultLayoutPlacesButtons) {
  const CaptionGeometry g = ComputeCaptionGeometry({0, 0, 600, 32}, 32, 46, CaptionLayout{});
  EXPECT_EQ(g.close, (zk::Rect{553, 1, 46, 30}));
  EXPECT_EQ(g.maximize, (zk::Rect{507, 1, 46, 30}));
  EXPECT_EQ(g.minimize, (zk::Rect{461, 1, 46, 30}));
  EXPECT_EQ(g.windowMenu, (zk::Rect{1, 1, 46, 30}));
  EXPECT_EQ(g.title, (zk::Rect{47, 1, 414, 30}));
  EXPECT_EQ(g.content, (zk::Rect{1, 1, 598, 30}));
}

TEST(CaptionGeometryTest, BothCloseFlagsEndTrailingAndNarrowCaptionsDropButtons) {
  CaptionLayout both;
  both.closeLeading = true;
  const CaptionGeometry g = ComputeCaptionGeometry({0, 0, 600, 32}, 32, 46, both);
  EXPECT_EQ(g.close.x, 553.0f);
  EXPECT_EQ(g.title.x, 93.0f);  // the leading room stays empty
  const CaptionGeometry narrow = ComputeCaptionGeometry({0, 0, 100, 32}, 32, 46, CaptionLayout{});
  EXPECT_EQ(narrow.close.width, 46.0f);
  EXPECT_EQ(narrow.maximize.width, 6.0f);
  EXPECT_EQ(narrow.minimize.width, 0.0f);
  EXPECT_EQ(narrow.title.width, 0.0f);
}

TEST(CaptionGeometryTest, TitleBounds) {
  test::PinTestFonts();
  const CaptionGeometry g = ComputeCaptionGeometry({0, 0, 600, 32}, 32, 46, CaptionLayout{});
  CaptionLayout padded;
  padded.titlePadding = 12;
  EXPECT_EQ(ComputeCaptionTitleBounds(g, padded, L"T"), (zk::Rect{59, 1, 390, 30}));
  padded.titlePadding = 1000;  // at most half the area
  EXPECT_EQ(ComputeCaptionTitleBounds(g, padded, L"T").width, 0.0f);
  CaptionLayout centred;
  centred.centerTitle = true;
  const zk::Rect wide = ComputeCaptionTitleBounds(g, centred, std::wstring(200, L'W'));
  EXPECT_EQ(wide, g.title);  // cut to the area
  const zk::Rect shortTitle = ComputeCaptionTitleBounds(g, centred, L"Hi");
  EXPECT_NEAR(shortTitle.x + shortTitle.width / 2, g.title.x + g.title.width / 2, 0.01f);
  EXPECT_LT(shortTitle.width, 100.0f);
}

TEST(PaintedCaptionTest, HitOrderPartsAndPresses) {
  SelectTheme("dark");
  bool maximized = false;
  std::vector<CaptionPart> activated;
  PaintedCaptionLogic caption({nullptr, [&] { return maximized; }, [] { return std::wstring(L"Project"); },
                               [&](CaptionPart p) { activated.push_back(p); }});
  caption.SetBounds({0, 0, 600, 32});
  struct Hit {
    zk::Point p;
    CaptionPart part;
  };
  const Hit hits[] = {{{598, 10}, CaptionPart::Close},       {{553, 10}, CaptionPart::Close},
                      {{552.9f, 10}, CaptionPart::Maximize}, {{470, 10}, CaptionPart::Minimize},
                      {{1, 1}, CaptionPart::WindowMenu},     {{0.5f, 10}, CaptionPart::None},
                      {{300, 10}, CaptionPart::None},        {{598, 31}, CaptionPart::None}};
  for (const Hit& h : hits) EXPECT_EQ(caption.HitAt(h.p), h.part) << h.p.x << "," << h.p.y;
  ASSERT_EQ(caption.AccessibleVirtualCount(), 4);
  EXPECT_EQ(caption.AccessibleVirtualName(0), L"Window menu");
  EXPECT_EQ(caption.AccessibleVirtualName(2), L"Maximize");
  EXPECT_EQ(caption.AccessibleVirtualName(9), L"");
  EXPECT_EQ(caption.AccessibleVirtualRect(9), (zk::Rect{}));
  maximized = true;
  EXPECT_EQ(caption.AccessibleVirtualName(2), L"Restore");
  EXPECT_EQ(caption.HitAt({520, 10}), CaptionPart::Restore);
  EXPECT_TRUE(caption.AccessibleActivateVirtual(3));
  EXPECT_FALSE(caption.AccessibleActivateVirtual(4));
  ASSERT_EQ(activated, (std::vector<CaptionPart>{CaptionPart::Close}));

  // A press on close released over minimize activates nothing but is handled.
  const auto down = caption.PointerDown({580, 10}, true);
  EXPECT_TRUE(down.handled);
  EXPECT_EQ(down.capture, 1);
  const auto up = caption.PointerUp({470, 10}, true);
  EXPECT_TRUE(up.handled);
  EXPECT_EQ(up.capture, -1);
  EXPECT_EQ(activated.size(), 1u);
  EXPECT_EQ(caption.Hot(), CaptionPart::Minimize);
  caption.PointerDown({580, 10}, true);
  caption.PointerUp({590, 20}, true);
  EXPECT_EQ(activated.back(), CaptionPart::Close);
  EXPECT_FALSE(caption.PointerDown({300, 10}, true).handled);
  EXPECT_FALSE(caption.PointerDown({580, 10}, false).handled);
  EXPECT_TRUE(caption.PointerLeave().repaint);
  EXPECT_FALSE(caption.PointerCancel(false).handled);
  EXPECT_EQ(caption.Measure(0, 800, 0, 100), (zk::Size{800, 32}));
}

TEST(PaintedCaptionTest, PaintsBarButtonsAndTitle) {
  test::PinTestFonts();
  SelectTheme("dark");
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(600, 40, 96));
  ASSERT_TRUE(r.BeginDraw());
  PaintedCaptionLogic caption({nullptr, [] { return true; }, [] { return std::wstring(L"Project"); }, nullptr});
  caption.SetBounds({0, 0, 600, 32});
  caption.SetHot(CaptionPart::Close);
  caption.Paint(r);
  const render::DisplayList& list = *r.CurrentList();
  ASSERT_EQ(list.iconRefs.size(), 4u);
  EXPECT_NE(list.MarkupOf(list.iconRefs[2]).find("rect x=\"8\""), std::string_view::npos);  // restore
  ASSERT_EQ(list.textRuns.size(), 1u);
  EXPECT_EQ(list.TextOf(list.textRuns[0]), L"Project");
  EXPECT_EQ(list.textRuns[0].textFlags & 1, 1);  // bold
  r.EndDraw(nullptr, nullptr);
}

TEST(HostedWindowRootTest, MeasuresChildrenInTheRoomLeft) {
  std::vector<zk::Size> asked;
  auto child = [&](zk::Size size) {
    return [&asked, size](float w, float h) {
      asked.push_back({w, h});
      return size;
    };
  };
  const zk::Size s =
      MeasureHostedWindowRoot(0, 500, 0, 300, {2, 3, 4, 5}, child({100, 32}), child({400, 44}), child({200, 1000}));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], (zk::Size{494, 292}));
  EXPECT_EQ(asked[1], (zk::Size{494, 260}));
  EXPECT_EQ(asked[2], (zk::Size{494, 216}));
  EXPECT_EQ(s, (zk::Size{406, 300}));  // height capped by the constraint
  EXPECT_EQ(MeasureHostedWindowRoot(50, 500, 20, 300, {}, nullptr, nullptr, nullptr), (zk::Size{50, 20}));
}

TEST(HostedWindowRootTest, ArrangesInsideTheInsets) {
  SelectTheme("dark");
  const HostedRootArrangement bare = ArrangeHostedWindowRoot({0, 0, 400, 300}, {}, false, false);
  EXPECT_EQ(bare.content, (zk::Rect{0, 0, 400, 300}));
  const HostedRootArrangement full = ArrangeHostedWindowRoot({0, 0, 400, 300}, {2, 2, 2, 2}, true, true);
  EXPECT_EQ(full.caption, (zk::Rect{2, 2, 396, 32}));
  EXPECT_EQ(full.band, (zk::Rect{2, 34, 396, GetTheme().toolbarHeight}));
  EXPECT_EQ(full.content.y, 34 + GetTheme().toolbarHeight);
  EXPECT_EQ(full.content.y + full.content.height, 298.0f);
  const HostedRootArrangement tiny = ArrangeHostedWindowRoot({0, 0, 400, 20}, {}, true, true);
  EXPECT_EQ(tiny.caption.height, 20.0f);
  EXPECT_EQ(tiny.band.height, 0.0f);
  EXPECT_EQ(tiny.content.height, 0.0f);

  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(100, 100, 96));
  ASSERT_TRUE(r.BeginDraw());
  PaintHostedWindowRoot(r, {0, 0, 100, 100});  // the default painter keeps no frame
  EXPECT_EQ(r.CurrentList()->commands.size(), 1u);
  r.EndDraw(nullptr, nullptr);
}

}  // namespace
}  // namespace zk::ui
