#include "framework/ui/controls/Button.h"

#include <gtest/gtest.h>

#include "framework/ui/controls/CommandBar.h"
#include "framework/ui/controls/ScrollViewer.h"

namespace zk::ui {
namespace {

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

}  // namespace
}  // namespace zk::ui
