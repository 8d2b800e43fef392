#include "framework/ui/render/RenderRecorder.h"

#include <gtest/gtest.h>

namespace zk::ui::render {
namespace {

TEST(RenderRecorder, CullingTable) {
  const zk::Rect clip{10, 10, 100, 100};
  const struct {
    const char* name;
    zk::Rect rect;
    bool culled;
  } cases[] = {
      {"inside", {20, 20, 5, 5}, false},
      {"zero width", {20, 20, 0, 5}, true},
      {"negative height", {20, 20, 5, -1}, true},
      {"touches the right edge only", {110, 20, 5, 5}, true},
      {"touches the left edge only", {5, 20, 5, 5}, true},
      {"overlaps the right edge", {109.5f, 20, 5, 5}, false},
      {"below", {20, 110, 5, 5}, true},
  };
  DisplayList list;
  RenderRecorder recorder(&list);
  recorder.PushClip(clip);
  for (const auto& c : cases) EXPECT_EQ(recorder.IsCulled(c.rect), c.culled) << c.name;
}

TEST(RenderRecorder, CountsSkippedDrawing) {
  DisplayList list;
  RenderRecorder recorder(&list);
  recorder.FillRect({0, 0, 0, 10}, {1, 0, 0, 1});
  recorder.DrawLine({5, 0}, {5, 10}, {1, 1, 1, 1}, 0);  // box of width 0
  recorder.DrawLine({5, 0}, {5, 10}, {1, 1, 1, 1}, 1);
  EXPECT_EQ(recorder.culledCount, 2u);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].kind, CommandKind::Line);

  recorder.PushOpacity(0.5f);
  recorder.PushOpacity(0.5f);
  EXPECT_EQ(list.CurrentOpacity(), 0.25f);
  recorder.FillRect({0, 0, 4, 4}, {1, 0, 0, 1});
  EXPECT_EQ(list.commands.back().color, 0x40FF0000u);
  recorder.PushOpacity(0.0f);
  recorder.FillRect({0, 0, 4, 4}, {1, 0, 0, 1});
  EXPECT_EQ(recorder.culledCount, 3u);

  recorder.Reset();
  EXPECT_EQ(recorder.culledCount, 0u);
  EXPECT_EQ(list.commands.size(), 2u);
}

}  // namespace
}  // namespace zk::ui::render
