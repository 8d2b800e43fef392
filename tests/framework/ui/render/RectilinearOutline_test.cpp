#include "framework/ui/render/RectilinearOutline.h"

#include <gtest/gtest.h>

namespace zk::ui {
namespace {

using Loop = std::vector<zk::Point>;

TEST(RectilinearOutline, UnionLoops) {
  struct Case {
    const char* name;
    std::vector<zk::Rect> rects;
    std::vector<Loop> loops;
  };
  const Case cases[] = {
      {"overlapping squares give one loop",
       {{0, 0, 10, 10}, {5, 5, 10, 10}},
       {{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}}}},
      {"corner-touching squares stay apart",
       {{0, 0, 10, 10}, {10, 10, 10, 10}},
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}},
      {"a frame gives its outside and its hole",
       {{0, 0, 30, 10}, {0, 20, 30, 10}, {0, 10, 10, 10}, {20, 10, 10, 10}},
       {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}}},
      {"a gap of 0.2 merges", {{0, 0, 10, 10}, {10.2f, 0, 10, 10}}, {{{0, 0}, {20.2f, 0}, {20.2f, 10}, {0, 10}}}},
      {"stacked squares lose their collinear points",
       {{0, 0, 10, 10}, {0, 10, 10, 10}},
       {{{0, 0}, {10, 0}, {10, 20}, {0, 20}}}},
      {"zero-width rectangles give nothing", {{0, 0, 0, 10}, {5, 5, 0, 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loops = RectilinearUnionOutlineLoops(c.rects.data(), c.rects.size());
    ASSERT_EQ(loops.size(), c.loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
      ASSERT_EQ(loops[i].size(), c.loops[i].size()) << i;
      for (std::size_t k = 0; k < loops[i].size(); ++k) {
        EXPECT_NEAR(loops[i][k].x, c.loops[i][k].x, 1e-4) << i << ":" << k;
        EXPECT_NEAR(loops[i][k].y, c.loops[i][k].y, 1e-4) << i << ":" << k;
      }
    }
    const Loop first = RectilinearUnionOutline(c.rects.data(), c.rects.size());
    EXPECT_EQ(first.size(), c.loops.empty() ? 0u : c.loops[0].size());
  }
}

TEST(RectilinearOutline, RectangleTest) {
  zk::Rect rect;
  const zk::Point nearly[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10.04f}};
  ASSERT_TRUE(ClosedOutlineIsRect(nearly, 4, rect));
  EXPECT_EQ(rect.x, 0);
  EXPECT_FLOAT_EQ(rect.height, 10.04f);
  const zk::Point skewed[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10.1f}};
  EXPECT_FALSE(ClosedOutlineIsRect(skewed, 4, rect));
  const zk::Point five[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}};
  EXPECT_FALSE(ClosedOutlineIsRect(five, 5, rect));
}

TEST(RectilinearOutline, Inset) {
  const zk::Point square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Loop by2 = InsetRectilinearOutline(square, 4, 2);
  EXPECT_EQ(by2, (Loop{{2, 2}, {8, 2}, {8, 8}, {2, 8}}));
  const Loop by5 = InsetRectilinearOutline(square, 4, 5);
  EXPECT_NEAR(by5[0].x, 10 / 2.2f, 1e-5);
  const zk::Point tiny[4] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
  EXPECT_EQ(InsetRectilinearOutline(tiny, 4, 1), Loop(tiny, tiny + 4));
  EXPECT_EQ(InsetRectilinearOutline(square, 4, 0), Loop(square, square + 4));
  EXPECT_TRUE(InsetRectilinearOutline(square, 2, 1).empty());
}

}  // namespace
}  // namespace zk::ui
