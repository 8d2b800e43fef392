#include <gtest/gtest.h>

#include "framework/ui/render/Renderer.h"

namespace zk::ui {
namespace {

constexpr const char* kMinus = R"(<svg viewBox="0 0 24 24" fill="none"><path d="M5 12h14"/></svg>)";
constexpr const char* kSquare = R"(<svg viewBox="0 0 24 24"><rect x="4" y="4" width="16" height="16"/></svg>)";

TEST(RendererIcons, DisplayListRecordsTheMarkup) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(64, 64, 96));
  ASSERT_TRUE(r.BeginDraw());
  r.DrawSvgIcon(kMinus, {0, 0, 24, 24}, {1, 0, 0, 1});
  r.DrawSvgIcon(kMinus, {0, 0, 0, 24}, {1, 0, 0, 1});  // no area: nothing
  r.DrawSvgIcon(nullptr, {0, 0, 24, 24}, {1, 0, 0, 1});
  const render::DisplayList& list = *r.CurrentList();
  ASSERT_EQ(list.iconRefs.size(), 1u);
  EXPECT_EQ(list.MarkupOf(list.iconRefs[0]), kMinus);
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_EQ(r.GpuDeferredCommands(), 0u);
}

TEST(RendererIcons, ImmediateIconsAreTintedAndCentred) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(48, 24, 96));
  ASSERT_TRUE(r.BeginDraw());
  r.DrawSvgIcon(kSquare, {0, 0, 48, 24}, {0, 0, 1, 1});  // fitted 24 × 24 in the middle
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  const std::uint8_t* p = r.BitmapPixels();
  auto at = [&](int x, int y) { return p + y * r.RowPitch() + x * 4; };
  EXPECT_EQ(at(24, 12)[0], 255);  // blue inside the square
  EXPECT_EQ(at(24, 12)[2], 0);
  EXPECT_EQ(at(24, 12)[3], 255);
  EXPECT_EQ(at(14, 12)[3], 0);  // left of the fitted icon (12 + 4 = 16)
  EXPECT_EQ(at(18, 12)[3], 255);
  EXPECT_EQ(r.CachedIconTintCount(), 1u);
  EXPECT_TRUE(r.IconTintCached(kSquare, 24, 24, {0, 0, 1, 1}));
}

TEST(RendererIcons, TheTintCacheEvictsByInsertionNotUse) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(16, 16, 96));
  ASSERT_TRUE(r.BeginDraw());
  auto colour = [](int i) {
    return zk::Color{static_cast<float>(i % 256) / 255.0f, static_cast<float>(i / 256) / 255.0f, 0, 1};
  };
  for (int i = 0; i < 512; ++i) r.DrawSvgIcon(kMinus, {0, 0, 16, 16}, colour(i));
  r.DrawSvgIcon(kMinus, {0, 0, 16, 16}, colour(0));  // drawn a moment ago
  r.DrawSvgIcon(kMinus, {0, 0, 16, 16}, colour(512));
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_EQ(r.CachedIconTintCount(), 512u);
  EXPECT_FALSE(r.IconTintCached(kMinus, 16, 16, colour(0)));
  EXPECT_TRUE(r.IconTintCached(kMinus, 16, 16, colour(1)));
  EXPECT_TRUE(r.IconTintCached(kMinus, 16, 16, colour(512)));
}

TEST(RendererIcons, UnreadableMarkupDrawsNothingAndIsNotCached) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(16, 16, 96));
  r.countPaintOps = true;
  ASSERT_TRUE(r.BeginDraw());
  r.DrawSvgIcon("<svg><text>?</text></svg>", {0, 0, 16, 16}, {1, 1, 1, 1});
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_EQ(r.CachedIconTintCount(), 0u);
  EXPECT_EQ(r.paintOps.icons, 1u);
}

}  // namespace
}  // namespace zk::ui
