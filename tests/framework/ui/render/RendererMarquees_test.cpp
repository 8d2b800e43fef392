#include <gtest/gtest.h>

#include <cstring>

#include "framework/ui/motion/SurfaceLight.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

using render::CommandKind;

struct Open {
  explicit Open(bool displayList, unsigned w = 96, unsigned h = 64) {
    EXPECT_TRUE(displayList ? r.InitializeOffscreenDisplayList(w, h, 96) : r.InitializeOffscreen(w, h, 96));
    EXPECT_TRUE(r.BeginDraw());
    r.Clear({0, 0, 0, 0});
  }
  std::vector<std::uint8_t> Pixels() {
    std::vector<std::uint8_t> p;
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(r.ReadPixels(p, w, h));
    return p;
  }
  const std::vector<render::Command>& Commands() { return r.CurrentList()->commands; }
  Renderer r;
};

// Motion and contrast are process-wide; each test sets what it needs.
struct Motion {
  explicit Motion(bool on) { SetInterfaceMotion(on ? InterfaceMotion::On : InterfaceMotion::Off); }
  ~Motion() { SetInterfaceMotion(InterfaceMotion::System); }
};

TEST(RendererMarquees, BandLengths) {
  EXPECT_FLOAT_EQ(GradientMarqueeBandLength(100, 1), 72);
  EXPECT_FLOAT_EQ(GradientMarqueeBandLength(1000, 1), 160);
  EXPECT_FLOAT_EQ(SpectrumMarqueeBandLength(600, 1), 312);
  EXPECT_FLOAT_EQ(SpectrumMarqueeBandLength(100, 1), 120);
  EXPECT_FLOAT_EQ(SpectrumMarqueeLineBandLength(50, 1), 64);
}

TEST(RendererMarquees, GradientLineWithoutMotionIsAPlainLine) {
  const Motion off(false);
  const zk::Color p{1, 0, 0, 1}, q{0, 0, 1, 1};
  Open marquee(false), line(false);
  marquee.r.DrawGradientMarqueeLine({4, 10}, {90, 30}, p, q, 0.7f, 3);
  line.r.DrawLine({4, 10}, {90, 30}, p, 3);
  EXPECT_EQ(marquee.Pixels(), line.Pixels());
}

TEST(RendererMarquees, MarqueesPaintTheirBandAndMove) {
  const Motion on(true);
  Open still(false), moved(false);
  still.r.DrawSpectrumMarquee({2, 2, 90, 60}, 6, 0, 3);
  moved.r.DrawSpectrumMarquee({2, 2, 90, 60}, 6, 0.5f, 3);
  const auto a = still.Pixels();
  EXPECT_NE(a, moved.Pixels());
  auto alphaAt = [&](unsigned x, unsigned y) { return a[(static_cast<std::size_t>(y) * 96 + x) * 4 + 3]; };
  EXPECT_EQ(alphaAt(40, 3), 255u);  // inside the band along the top edge
  EXPECT_EQ(alphaAt(40, 30), 0u);   // the middle stays clear
  EXPECT_EQ(alphaAt(40, 0), 0u);    // nothing outside the rectangle
}

TEST(RendererMarquees, AccentOutlineFollowsTheInsetPath) {
  const Motion on(true);
  Open o(false);
  const zk::Point ell[6] = {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}};
  o.r.DrawAccentMarqueePath(ell, 6, 4, 0.3f, 2);
  const auto p = o.Pixels();
  auto alphaAt = [&](unsigned x, unsigned y) { return p[(static_cast<std::size_t>(y) * 96 + x) * 4 + 3]; };
  EXPECT_GT(alphaAt(12, 2), 0u);   // the glow along the top edge, 2.75 inside
  EXPECT_GT(alphaAt(2, 30), 0u);   // and along the left edge
  EXPECT_EQ(alphaAt(30, 30), 0u);  // the notch stays clear
  EXPECT_EQ(alphaAt(10, 12), 0u);  // so does the inside
}

TEST(RendererMarquees, DisplayListRecordsSolidEquivalents) {
  const Motion on(true);
  Open o(true);
  o.r.DrawSpectrumMarquee({2, 2, 90, 60}, 6, 0, 3);    // no immediate context: a red outline
  o.r.DrawDropTargetMarquee({2, 2, 90, 60}, 6, 0, 3);  // a magenta outline
  const zk::Point ell[6] = {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}};
  o.r.DrawDropTargetMarqueePath(ell, 6, 4, 0, 2);  // six magenta edges
  ASSERT_EQ(o.Commands().size(), 8u);
  EXPECT_EQ(o.Commands()[0].color, render::PackColor(zk::SwatchColor(1)));
  EXPECT_EQ(o.Commands()[1].color, render::PackColor(zk::SwatchColor(8)));
  EXPECT_EQ(o.Commands()[2].kind, CommandKind::Line);
}

TEST(RendererMarquees, StreakSlicesOnTheDisplayList) {
  struct Case {
    const char* name;
    zk::Rect rect;
    zk::Point from, to;
    std::size_t slices;
    bool alongX;
  };
  const Case cases[] = {
      {"a long streak is capped at 512 slices", {0, 0, 1000, 10}, {0, 0}, {1000, 10}, 512, true},
      {"a short one is one slice", {0, 0, 10, 10}, {0, 0}, {0.4f, 0}, 1, true},
      {"a steep one slices along y", {0, 0, 10, 300}, {5, 0}, {5, 300}, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open o(true, 64, 64);
    o.r.FillStreak(c.rect, c.from, c.to, {0, 1, 0, 1}, 1);
    EXPECT_EQ(o.Commands().size(), c.slices);
    if (!o.Commands().empty()) {
      const zk::Rect first = o.Commands()[0].rect;
      EXPECT_EQ(c.alongX ? first.height : first.width, c.alongX ? c.rect.height : c.rect.width);
    }
  }
  Open transparent(true);
  transparent.r.FillStreak({0, 0, 10, 10}, {0, 0}, {10, 0}, {0, 1, 0, 0}, 1);
  EXPECT_TRUE(transparent.Commands().empty());
  Open full(true), over(true);
  full.r.FillSpectrumStreak({0, 0, 50, 10}, {0, 0}, {50, 0}, 1);
  over.r.FillSpectrumStreak({0, 0, 50, 10}, {0, 0}, {50, 0}, 1.5f);
  ASSERT_EQ(full.Commands().size(), over.Commands().size());
  for (std::size_t i = 0; i < full.Commands().size(); ++i)
    EXPECT_EQ(full.Commands()[i].color, over.Commands()[i].color);
}

TEST(RendererMarquees, ImmediateStreakLeavesOutsideTheSpanUnpainted) {
  Open o(false);
  o.r.FillStreak({0, 0, 96, 10}, {20, 0}, {60, 0}, {1, 1, 1, 1}, 1);
  const auto p = o.Pixels();
  EXPECT_EQ(p[(5 * 96 + 10) * 4 + 3], 0u);
  EXPECT_GT(p[(5 * 96 + 52) * 4 + 3], 200u);  // near the profile's peak at 0.8
  EXPECT_EQ(p[(5 * 96 + 70) * 4 + 3], 0u);
}

TEST(RendererMarquees, HighContrastDrawsTheAccentOutlineEdges) {
  SetSystemAccessibilityState(true, true);
  Open o(true);
  const zk::Point ell[6] = {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}};
  o.r.DrawAccentMarqueePath(ell, 6, 4, 0, 1);
  ASSERT_EQ(o.Commands().size(), 6u);
  for (const auto& c : o.Commands()) {
    EXPECT_EQ(c.kind, CommandKind::Line);
    EXPECT_EQ(c.color, render::PackColor(GetTheme().accent));
  }
  SetSystemAccessibilityState(false, true);
}

}  // namespace
}  // namespace zk::ui
