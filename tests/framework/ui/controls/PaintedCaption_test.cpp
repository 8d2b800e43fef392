#include "framework/ui/controls/PaintedCaption.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/controls/HostedWindowRoot.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/theme/Theme.h"
#include "support/PinnedFonts.h"

namespace zk::ui {
namespace {

const bool kFontsPinned = (test::PinTestFonts(), true);

PointerEvent At(Point p, PointerButton button = kButtonPrimary) {
  PointerEvent e;
  e.position = p;
  e.button = button;
  return e;
}

struct CaptionFixture {
  bool maximized = false;
  std::vector<CaptionPart> activated;
  std::shared_ptr<PaintedCaption> caption;
  CaptionFixture() {
    SelectTheme("dark");
    caption = std::make_shared<PaintedCaption>(
        PaintedCaption::Callbacks{nullptr, [this] { return maximized; }, [] { return std::wstring(L"Project"); },
                                  [this](CaptionPart p) { activated.push_back(p); }});
    // Measured across the width, the caption height high; placed below a 10-point margin.
    EXPECT_EQ(caption->Measure({0, 600, 0, 100}), (Size{600, 32}));
    caption->Arrange({0, 10, 600, 32});
  }
};

// The element answers in host coordinates from its arranged bounds: the default layout
// puts close at x 553..599, maximize 507..553, minimize 461..507 and the window menu
// 1..47, one point below the caption's top.
TEST(PaintedCaptionElement, ButtonsAreExposedAndHitInTheirOrder) {
  CaptionFixture f;
  PaintedCaption& c = *f.caption;
  EXPECT_EQ(c.accessibleName, L"Window caption");
  ASSERT_EQ(c.AccessibleVirtualCount(), 4u);
  const wchar_t* names[] = {L"Window menu", L"Minimize", L"Maximize", L"Close"};
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(c.AccessibleVirtualName(i), names[i]);
    EXPECT_EQ(c.AccessibleVirtualRole(i), 1);  // a button
  }
  EXPECT_EQ(c.AccessibleVirtualRect(3), (Rect{553, 11, 46, 30}));
  EXPECT_EQ(c.AccessibleVirtualName(4), L"");
  EXPECT_EQ(c.AccessibleVirtualRect(4), Rect{});
  c.AccessibleActivateVirtual(1);
  c.AccessibleActivateVirtual(9);  // out of range: nothing
  EXPECT_EQ(f.activated, (std::vector<CaptionPart>{CaptionPart::Minimize}));
  struct Hit {
    Point p;
    CaptionPart part;
  };
  const Hit hits[] = {{{598, 20}, CaptionPart::Close},       {{553, 20}, CaptionPart::Close},
                      {{552.9f, 20}, CaptionPart::Maximize}, {{470, 20}, CaptionPart::Minimize},
                      {{1, 11}, CaptionPart::WindowMenu},    {{1, 10.5f}, CaptionPart::None},
                      {{300, 20}, CaptionPart::None}};
  for (const Hit& h : hits) EXPECT_EQ(c.HitAt(h.p), h.part) << h.p.x << "," << h.p.y;
  f.maximized = true;
  EXPECT_EQ(c.HitAt({530, 20}), CaptionPart::Restore);
  EXPECT_EQ(c.AccessibleVirtualName(2), L"Restore");
}

TEST(PaintedCaptionElement, PressesActivateOnlyWhereTheyEnd) {
  CaptionFixture f;
  PaintedCaption& c = *f.caption;
  struct Step {
    const char* name;
    enum { Down, Move, Up, Leave, Cancel } kind;
    Point p;
    PointerButton button;
    bool handled;
    CaptionPart hot, pressed;
  };
  const Step steps[] = {
      {"a press beside the buttons is not ours",
       Step::Down,
       {300, 20},
       kButtonPrimary,
       false,
       CaptionPart::None,
       CaptionPart::None},
      {"a secondary press is not ours",
       Step::Down,
       {580, 20},
       kButtonSecondary,
       false,
       CaptionPart::None,
       CaptionPart::None},
      {"hover follows the pointer",
       Step::Move,
       {480, 20},
       kButtonNone,
       false,
       CaptionPart::Minimize,
       CaptionPart::None},
      {"press close", Step::Down, {580, 20}, kButtonPrimary, true, CaptionPart::Close, CaptionPart::Close},
      {"moving while pressed is handled",
       Step::Move,
       {480, 20},
       kButtonNone,
       true,
       CaptionPart::Minimize,
       CaptionPart::Close},
      {"released over minimize: nothing",
       Step::Up,
       {480, 20},
       kButtonPrimary,
       true,
       CaptionPart::Minimize,
       CaptionPart::None},
      {"press close again", Step::Down, {580, 20}, kButtonPrimary, true, CaptionPart::Close, CaptionPart::Close},
      {"released over close: activates",
       Step::Up,
       {590, 20},
       kButtonPrimary,
       true,
       CaptionPart::Close,
       CaptionPart::None},
      {"leaving clears the hover", Step::Leave, {}, kButtonNone, false, CaptionPart::None, CaptionPart::None},
      {"press the window menu",
       Step::Down,
       {20, 20},
       kButtonPrimary,
       true,
       CaptionPart::WindowMenu,
       CaptionPart::WindowMenu},
      {"a cancel drops the press", Step::Cancel, {}, kButtonNone, true, CaptionPart::None, CaptionPart::None},
      {"a cancel with nothing held is not ours",
       Step::Cancel,
       {},
       kButtonNone,
       false,
       CaptionPart::None,
       CaptionPart::None},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    bool handled = false;
    switch (s.kind) {
      case Step::Down:
        handled = c.OnPointerDown(At(s.p, s.button));
        break;
      case Step::Move:
        handled = c.OnPointerMove(At(s.p, s.button));
        break;
      case Step::Up:
        handled = c.OnPointerUp(At(s.p, s.button));
        break;
      case Step::Leave:
        handled = c.OnPointerLeave(At(s.p, s.button));
        break;
      case Step::Cancel:
        handled = c.OnPointerCancel(At(s.p, s.button));
        break;
    }
    EXPECT_EQ(handled, s.handled);
    EXPECT_EQ(c.Hot(), s.hot);
    EXPECT_EQ(c.Pressed(), s.pressed);
  }
  EXPECT_EQ(f.activated, (std::vector<CaptionPart>{CaptionPart::Close}));
}

TEST(PaintedCaptionElement, PaintsItsTitleThroughTheRenderer) {
  CaptionFixture f;
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(600, 60, 72));
  ASSERT_TRUE(r.BeginDraw());
  f.caption->Paint(r);
  const render::DisplayList& list = *r.CurrentList();
  EXPECT_EQ(list.iconRefs.size(), 4u);  // menu, minimize, maximize, close
  ASSERT_EQ(list.textRuns.size(), 1u);
  EXPECT_EQ(list.TextOf(list.textRuns[0]), L"Project");
  r.EndDraw(nullptr, nullptr);
}

// A painter that keeps a window frame, to see the root keep its insets.
class FramedPainter final : public ChromePainter {
 public:
  mutable std::vector<ChromePrimitive> drawn;
  Rect DrawPrimitive(Renderer&, ChromePrimitive p, const ChromeOptions& o) const override {
    drawn.push_back(p);
    return o.rect;
  }
  CaptionLayout GetCaptionLayout() const override { return {}; }
  Thickness WindowFrameInsets() const override { return {4, 4, 4, 4}; }
};

struct Sized : Element {
  Size size;
  explicit Sized(Size s) : size(s) {}
  Size OnMeasure(const Constraints&) override { return size; }
};

TEST(HostedWindowRootElement, LaysOutCaptionBandAndContentInsideTheFrame) {
  SelectTheme("dark");
  auto framed = std::make_shared<FramedPainter>();
  ASSERT_TRUE(RegisterChromePainter("framed", framed));
  struct Case {
    const char* name;
    bool framedLook, caption, band;
    Rect captionRect, bandRect, contentRect;
    Size measured;
    bool frameDrawn;
  };
  // The band is the theme's toolbar height: there is no menu bar.
  const float tb = GetTheme().toolbarHeight;
  ASSERT_GT(tb, 0.0f);
  const Case cases[] = {
      {"bare", false, false, false, {}, {}, {0, 0, 400, 300}, {200, 50}, false},
      {"caption and band",
       false,
       true,
       true,
       {0, 0, 400, 32},
       {0, 32, 400, tb},
       {0, 32 + tb, 400, 268 - tb},
       {200, 126},
       false},
      {"inside a frame", true, true, false, {4, 4, 392, 32}, {}, {4, 36, 392, 260}, {208, 90}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetThemeChromePainter("dark", c.framedLook ? "framed" : "");
    auto caption = c.caption ? std::make_shared<Sized>(Size{100, 32}) : nullptr;
    auto band = c.band ? std::make_shared<Sized>(Size{150, 44}) : nullptr;
    auto content = std::make_shared<Sized>(Size{200, 50});
    HostedWindowRoot root(caption, band, content);
    ASSERT_EQ(root.children.size(), static_cast<std::size_t>(1 + c.caption + c.band));
    EXPECT_EQ(root.children.back(), content);
    EXPECT_EQ(root.Measure({0, 400, 0, 300}), c.measured);
    root.Arrange({0, 0, 400, 300});
    if (caption) {
      EXPECT_EQ(caption->bounds, c.captionRect);
    }
    if (band) {
      EXPECT_EQ(band->bounds, c.bandRect);
    }
    EXPECT_EQ(content->bounds, c.contentRect);
    Renderer r;
    ASSERT_TRUE(r.InitializeOffscreenDisplayList(400, 300, 72));
    ASSERT_TRUE(r.BeginDraw());
    framed->drawn.clear();
    root.OnPaint(r);
    EXPECT_EQ(framed->drawn, c.frameDrawn ? std::vector<ChromePrimitive>{ChromePrimitive::WindowFrame}
                                          : std::vector<ChromePrimitive>{});
    EXPECT_FALSE(r.CurrentList()->commands.empty());  // the surface fill
    r.EndDraw(nullptr, nullptr);
  }
  SetThemeChromePainter("dark", "");
}

}  // namespace
}  // namespace zk::ui
