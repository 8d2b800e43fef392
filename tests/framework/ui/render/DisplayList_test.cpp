#include "framework/ui/render/DisplayList.h"

#include <gtest/gtest.h>

#include <limits>

namespace zk::ui::render {
namespace {

TEST(PackColor, Table) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    zk::Color color;
    std::uint32_t packed;
  } cases[] = {
      {"opaque white", {1, 1, 1, 1}, 0xFFFFFFFFu},
      {"channels in ARGB order", {1, 0, 0, 0.5f}, 0x80FF0000u},
      {"clamped above one and below zero", {2, -1, 0, 3}, 0xFFFF0000u},
      {"rounds half up", {0.5f, 0, 0, 1}, 0xFF800000u},
      {"just below a half step rounds down", {0.5f / 255.0f - 0.0001f, 0, 0, 1}, 0xFF000000u},
      {"not a number counts as zero", {nan, 0, 0, 1}, 0xFF000000u},
  };
  for (const auto& c : cases) EXPECT_EQ(PackColor(c.color), c.packed) << c.name;
  const zk::Color back = UnpackColor(0x80FF4000u);
  EXPECT_EQ(back, (zk::Color{1.0f, 64.0f / 255.0f, 0.0f, 128.0f / 255.0f}));
}

TEST(DisplayList, NamesAndClasses) {
  const struct {
    int kind;
    const char* name;
    std::uint8_t cls;
  } cases[] = {{0, "rect", 1},     {1, "pattern", 1},  {2, "rounded rect", 2}, {3, "line", 1},
               {4, "circle", 1},   {5, "text run", 3}, {6, "image", 4},        {7, "icon", 5},
               {8, "triangle", 1}, {9, "unknown", 0},  {255, "unknown", 0}};
  for (const auto& c : cases) {
    EXPECT_STREQ(ToString(static_cast<CommandKind>(c.kind)), c.name);
    EXPECT_EQ(ClassOf(static_cast<CommandKind>(c.kind)), c.cls) << c.name;
  }
}

TEST(DisplayList, HashResourceKey) {
  EXPECT_EQ(HashResourceKey(""), 0x811c9dc5u);   // the offset basis
  EXPECT_EQ(HashResourceKey("a"), 0xe40c292cu);  // published 32-bit FNV-1a value
  EXPECT_EQ(HashResourceKey("foobar"), 0xbf9cf968u);
  for (const char* key : {"", "x", "icon:close", "image/42"}) EXPECT_GE(HashResourceKey(key), 1u) << key;
}

TEST(DisplayList, NewListIsReset) {
  const DisplayList list;
  ASSERT_EQ(list.clipRects.size(), 1u);
  EXPECT_EQ(list.clipRects[0], (zk::Rect{-10000000, -10000000, 20000000, 20000000}));
  ASSERT_EQ(list.transforms.size(), 1u);
  EXPECT_TRUE(list.transforms[0].IsIdentity());
  EXPECT_EQ(list.clipStack, std::vector<std::uint32_t>{0});
  EXPECT_EQ(list.transformStack, std::vector<std::uint32_t>{0});
  EXPECT_EQ(list.opacityStack, std::vector<float>{1.0f});
  EXPECT_TRUE(list.commands.empty());
  EXPECT_FALSE(list.sealed);
}

TEST(DisplayList, OpacityFoldsIntoAlpha) {
  DisplayList list;
  list.AddRect({0, 0, 1, 1}, 0xFF336699u);
  list.PushOpacity(0.5f);
  list.AddRect({0, 0, 1, 1}, 0xFF336699u);
  list.AddImage({0, 0, 1, 1}, 7, 0.8f);
  list.PopOpacity();
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].color, 0xFF336699u);
  EXPECT_EQ(list.commands[1].color, 0x80336699u);
  EXPECT_EQ(list.commands[2].color, 0u);
  EXPECT_FLOAT_EQ(list.commands[2].value, 0.4f);

  list.PushOpacity(1.5f);
  EXPECT_EQ(list.opacityStack.back(), 1.0f);
  list.PushOpacity(-0.2f);
  EXPECT_EQ(list.opacityStack.back(), 0.0f);
}

TEST(DisplayList, ClipTable) {
  DisplayList list;
  list.PushClip({10, 10, 100, 100});
  EXPECT_EQ(list.clipRects.size(), 2u);
  list.PushClip({10, 10, 100, 100});  // equal: re-used
  list.PushClip({0, 0, 500, 500});    // contains it: re-used
  EXPECT_EQ(list.clipRects.size(), 2u);
  EXPECT_EQ(list.clipStack, (std::vector<std::uint32_t>{0, 1, 1, 1}));
  list.PushClip({200, 300, 10, 10});  // no overlap: empty at the intersection's corner
  EXPECT_EQ(list.clipRects.back(), (zk::Rect{200, 300, 0, 0}));

  DisplayList base;
  base.PopClip();
  EXPECT_EQ(base.clipStack, std::vector<std::uint32_t>{0});

  DisplayList moved;
  moved.PushTransform({2, 0, 0, 2, 5, 5});
  moved.PushClip({0, 0, 10, 10});
  EXPECT_EQ(moved.clipRects.back(), (zk::Rect{5, 5, 20, 20}));  // stored in screen points
}

TEST(DisplayList, FullTablesHideContentInsteadOfLeaking) {
  // Two entries each: the base and one more.
  DisplayList list(2);
  list.PushClip({0, 0, 50, 50});  // fits
  list.AddRect({0, 0, 10, 10}, 0xFFFFFFFFu);
  list.PushClip({0, 0, 20, 20});  // table full: what follows must not paint outside
  list.AddRect({0, 0, 100, 100}, 0xFFFFFFFFu);
  list.PushClip({0, 0, 5, 5});  // nested inside a hidden clip stays hidden
  list.AddRect({0, 0, 100, 100}, 0xFFFFFFFFu);
  list.PopClip();
  list.PopClip();
  list.AddRect({0, 0, 10, 10}, 0xFFFFFFFFu);
  list.PushTransform({1, 0, 0, 1, 3, 0});  // fits
  list.PushTransform({1, 0, 0, 1, 9, 0});  // full
  list.AddRect({0, 0, 10, 10}, 0xFFFFFFFFu);
  list.PopTransform();
  list.AddRect({0, 0, 10, 10}, 0xFFFFFFFFu);

  ASSERT_EQ(list.commands.size(), 6u);
  EXPECT_EQ(list.commands[0].clip, 1u);
  EXPECT_EQ(list.commands[1].clip, kHiddenIndex);
  EXPECT_EQ(list.commands[2].clip, kHiddenIndex);
  EXPECT_EQ(list.commands[3].clip, 1u);
  EXPECT_EQ(list.commands[4].transform, kHiddenIndex);
  EXPECT_EQ(list.commands[4].clip, kHiddenIndex);
  EXPECT_EQ(list.commands[5].transform, 1u);
  EXPECT_EQ(list.commands[5].clip, 1u);
  EXPECT_EQ(list.unsupportedCount, 2u);
  EXPECT_EQ(list.clipRects.size(), 2u);
  EXPECT_EQ(list.transforms.size(), 2u);
}

TEST(DisplayList, IndicesAreWideEnoughForLargeFrames) {
  DisplayList list;
  for (int i = 0; i < 70000; ++i) {
    list.PushClip({static_cast<float>(i % 1000), 0, 10000, 10000});
    list.PopClip();
  }
  list.PushClip({1, 2, 3, 4});
  list.AddRect({0, 0, 1, 1}, 0xFFFFFFFFu);
  EXPECT_EQ(list.commands.back().clip, 70001u);  // past what 16 bits could index
  EXPECT_EQ(list.clipRects[list.commands.back().clip], (zk::Rect{1, 2, 3, 4}));
  EXPECT_EQ(list.unsupportedCount, 0u);
}

TEST(DisplayList, AddingOperations) {
  DisplayList list;
  list.AddRoundedRectOutline({0, 0, 10, 10}, 2, 0xFF000000u, 1.5f);
  list.AddRoundedRectOutline({0, 0, 10, 10}, 2, 0xFF000000u, 300.0f);
  list.AddRoundedRectOutline({0, 0, 10, 10}, 2, 0xFF000000u, 0.0f);
  list.AddRoundedRectOutline({0, 0, 10, 10}, 2, 0xFF000000u, -1.0f);
  list.AddPattern({0, 0, 8, 8}, 0xFF000000u, 3, 0.0f);
  list.AddLine({1, 2}, {3, 4}, 0xFF000000u, 2.0f);
  list.AddCircle({5, 5}, 2, 0xFF000000u);
  list.AddTriangle({0, 0}, {1, 1}, {2, 2}, 0xFF000000u, 7);  // collinear: dropped
  list.AddTriangle({0, 0}, {4, 0}, {0, 3}, 0xFF000000u, 5);
  const std::uint32_t fixed[] = {384, 65533, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.commands[i].param, fixed[i]) << i;
  EXPECT_EQ(list.commands[4].value, 1.0f);
  EXPECT_EQ(list.commands[4].param, 3u);
  EXPECT_EQ(list.commands[5].rect, (zk::Rect{1, 2, 3, 4}));
  EXPECT_EQ(list.commands[5].flags, kCommandOutline);
  EXPECT_EQ(list.commands[6].rect, (zk::Rect{3, 3, 4, 4}));
  ASSERT_EQ(list.commands.size(), 8u);
  EXPECT_EQ(list.triangles.size(), 1u);
  EXPECT_EQ(list.commands[7].rect, (zk::Rect{0, 0, 4, 3}));
}

TEST(DisplayList, TextMarkupAndMatrices) {
  DisplayList list;
  list.AddText({0, 0, 10, 10}, 0xFF000000u, L"h\u00e9", 12, 0, 0);
  list.AddText({0, 0, 10, 10}, 0xFF000000u, L"h\u00e9", 12, 0, 0);
  EXPECT_EQ(list.chars.size(), 4u);  // stored twice
  EXPECT_EQ(list.textRuns[1].first, 2u);
  EXPECT_EQ(list.TextOf(list.textRuns[1]), L"h\u00e9");
  EXPECT_TRUE(list.TextOf({3, 2, 12, 0, 0}).empty());
  list.AddIconMarkup({0, 0, 16, 16}, 0xFF000000u, "<svg/>");
  EXPECT_EQ(list.MarkupOf(list.iconRefs[0]), "<svg/>");
  EXPECT_TRUE(list.MarkupOf({4, 10}).empty());

  const float grade[20] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0.1f, 0, 0, 0};
  list.AddImageGraded({0, 0, 4, 4}, 3, 1, 0, 0, 1, 1, grade, true, false);
  list.AddImageGraded({0, 0, 4, 4}, 3, 1, 0, 0, 1, 1, nullptr, false, true);
  ASSERT_EQ(list.colorMatrices.size(), 2u);  // the identity, then the grade
  EXPECT_EQ(list.colorMatrices[0].rows[0][0], 1.0f);
  EXPECT_EQ(list.colorMatrices[1].rows[4][0], 0.1f);
  EXPECT_EQ(list.images[0].colorMatrix, 1u);
  EXPECT_TRUE(list.images[0].linearSource);
  EXPECT_EQ(list.images[1].colorMatrix, 0u);
  EXPECT_TRUE(list.images[1].nearest);
}

TEST(DisplayList, SealBuildsBatchesAndCopiesKeepThem) {
  DisplayList list;
  list.AddRect({0, 0, 1, 1}, 0xFF000000u);
  list.AddLine({0, 0}, {1, 1}, 0xFF000000u, 1);
  list.AddRoundedRect({0, 0, 1, 1}, 1, 0xFF000000u);
  list.AddRect({0, 0, 1, 1}, 0xFF000000u);
  list.AddText({0, 0, 1, 1}, 0xFF000000u, L"a", 10, 0, 0);
  list.Seal();
  EXPECT_TRUE(list.sealed);
  EXPECT_EQ(list.batches, (std::vector<Batch>{{1, 0, 2}, {2, 2, 1}, {1, 3, 1}, {3, 4, 1}}));
  const DisplayList still = list;
  EXPECT_TRUE(still.sealed);
  EXPECT_EQ(still.batches, list.batches);
  list.AddRect({0, 0, 1, 1}, 0xFF000000u);
  EXPECT_FALSE(list.sealed);
  list.Clear();
  EXPECT_TRUE(list.commands.empty());
  EXPECT_EQ(list.clipRects.size(), 1u);
}

}  // namespace
}  // namespace zk::ui::render
