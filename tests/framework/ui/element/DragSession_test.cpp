#include "framework/ui/element/DragSession.h"

#include <gtest/gtest.h>

#include "RecordingHost.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/theme/Theme.h"
#include "support/PinnedFonts.h"

namespace zk::ui {
namespace {

using testing::Make;

const bool kFontsPinned = (test::PinTestFonts(), true);

// A drop target that logs its notifications and accepts when told.
struct Target : Element {
  std::vector<std::string>* log = nullptr;
  bool accepts = false;
  std::function<void()> onDrop;
  bool OnDragEnter(const DragEvent&) override {
    log->push_back(Name() + " enter");
    return accepts;
  }
  std::uint32_t OnDragOver(const DragEvent&) override {
    log->push_back(Name() + " over");
    return accepts ? 1u : 0u;
  }
  void OnDragLeave() override { log->push_back(Name() + " leave"); }
  bool OnDrop(const DragEvent&) override {
    log->push_back(Name() + " drop");
    if (onDrop) onDrop();
    return accepts;
  }
  std::string Name() const { return std::string(name.begin(), name.end()); }
};

struct Fixture {
  std::vector<std::string> log;
  std::shared_ptr<Target> root = Make(L"root");
  std::shared_ptr<Target> parent = Make(L"parent");
  std::shared_ptr<Target> child = Make(L"child");
  DragSession session;

  static std::shared_ptr<Target> Make(const wchar_t* name) {
    auto t = std::make_shared<Target>();
    t->name = name;
    return t;
  }
  Fixture() {
    for (auto* t : {root.get(), parent.get(), child.get()}) t->log = &log;
    root->bounds = {0, 0, 100, 100};
    parent->bounds = {0, 0, 50, 50};
    child->bounds = {0, 0, 20, 20};
    root->AddChild(parent);
    parent->AddChild(child);
    parent->accepts = true;
    DragPayload payload;
    payload.items = {"a"};
    session.Begin(payload, nullptr, {0, 0});
  }
};

TEST(DragSession, RefusingChildPassesTheDragToTheAcceptingParent) {
  Fixture f;
  EXPECT_EQ(f.session.Move(f.root.get(), {5, 5}, 0), 1u);
  EXPECT_EQ(f.log,
            (std::vector<std::string>{"child enter", "child over", "child leave", "parent enter", "parent over"}));
  EXPECT_EQ(f.session.Target(), f.parent.get());
  f.log.clear();
  // Into empty root space: the old target leaves.
  EXPECT_EQ(f.session.Move(f.root.get(), {80, 80}, 0), 0u);
  EXPECT_EQ(f.log, (std::vector<std::string>{"root enter", "root over", "root leave", "parent leave"}));
  EXPECT_EQ(f.session.LastEffect(), 0u);
  EXPECT_EQ(f.session.Target(), nullptr);
}

TEST(DragSession, TargetRemovedFromTheTreeIsDroppedSilently) {
  Fixture f;
  f.session.Move(f.root.get(), {30, 30}, 0);
  ASSERT_EQ(f.session.Target(), f.parent.get());
  f.log.clear();
  f.root->RemoveChild(f.parent.get());
  f.session.Validate(f.root.get());
  EXPECT_EQ(f.session.Target(), nullptr);
  EXPECT_TRUE(f.log.empty());
}

TEST(DragSession, DropSendsLeaveAfterDropAndEnds) {
  Fixture f;
  f.session.Move(f.root.get(), {30, 30}, 0);
  f.log.clear();
  bool ended = true;
  EXPECT_TRUE(f.session.Drop(f.root.get(), {30, 30}, 0, &ended));
  EXPECT_FALSE(ended);
  EXPECT_EQ(f.log, (std::vector<std::string>{"parent over", "parent drop", "parent leave"}));
  EXPECT_FALSE(f.session.Active());
  EXPECT_EQ(f.session.LastPoint(), (Point{30, 30}));
}

TEST(DragSession, DropThatEndsTheSessionReportsIt) {
  Fixture f;
  f.parent->onDrop = [&] { f.session.End(); };
  f.session.Move(f.root.get(), {30, 30}, 0);
  bool ended = false;
  EXPECT_TRUE(f.session.Drop(f.root.get(), {30, 30}, 0, &ended));
  EXPECT_TRUE(ended);
  EXPECT_EQ(f.log.back(), "parent drop");  // no leave after the handler ended it
}

TEST(DragSession, CancelAfterTheTargetDiedSendsNothing) {
  Fixture f;
  f.session.Move(f.root.get(), {30, 30}, 0);
  f.log.clear();
  f.root->RemoveChild(f.parent.get());
  f.parent.reset();
  f.session.Cancel(f.root.get());
  EXPECT_TRUE(f.log.empty());
  EXPECT_FALSE(f.session.Active());
}

TEST(DragSession, ANewBeginReplacesTheOldDragSilently) {
  Fixture f;
  f.session.Move(f.root.get(), {30, 30}, 0);
  const auto generation = f.session.Generation();
  f.log.clear();
  DragPayload other;
  other.kind = "zoa/media";
  other.data = std::make_shared<int>(3);
  f.session.Begin(other, nullptr, {1, 1});
  EXPECT_EQ(f.session.Generation(), generation + 1);
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.session.Payload().kind, "zoa/media");
  EXPECT_EQ(f.session.Target(), nullptr);
}

TEST(DragUtilities, ThresholdIsStrict) {
  EXPECT_FALSE(DragThresholdPassed({0, 0}, {3, 4}, 5));
  EXPECT_TRUE(DragThresholdPassed({0, 0}, {3, 4.01f}, 5));
  EXPECT_EQ(RectFromCorners({10, 2}, {4, 8}), (Rect{4, 2, 6, 6}));
}

TEST(DragUtilities, EdgeScrollRampsInTheBands) {
  struct Case {
    const char* name;
    Point pointer;
    double dt;
    EdgeScrollAxes axes;
    float x, y;
  };
  const Rect view{100, 100, 400, 300};
  const Case cases[] = {
      {"12 inside the left edge", {112, 250}, 1.0 / 60.0, EdgeScrollAxes::Both, -5.0f, 0.0f},
      {"dt capped at 0.05", {112, 250}, 0.2, EdgeScrollAxes::Both, -15.0f, 0.0f},
      {"outside is full speed", {600, 250}, 0.05, EdgeScrollAxes::Horizontal, 60.0f, 0.0f},
      {"horizontal only ignores the bottom edge", {300, 399}, 0.05, EdgeScrollAxes::Horizontal, 0.0f, 0.0f},
      {"vertical at the bottom", {300, 400}, 0.05, EdgeScrollAxes::Vertical, 0.0f, 60.0f},
      {"no axes", {112, 250}, 0.05, EdgeScrollAxes::None, 0.0f, 0.0f},
      {"no time", {112, 250}, 0.0, EdgeScrollAxes::Both, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const auto [x, y] = ComputeEdgeScroll(view, c.pointer, c.dt, c.axes);
    EXPECT_NEAR(x, c.x, 1e-4f) << c.name;
    EXPECT_NEAR(y, c.y, 1e-4f) << c.name;
  }
}

// The chip grows with its measured label (at least 72 points) and draws the label as one
// run and the icon as its markup.
TEST(DragChip, SizesToTheMeasuredLabel) {
  SelectTheme("dark");
  static constexpr const char* kIcon = "<svg viewBox=\"0 0 24 24\"><path d=\"M4 4h16v16H4z\"/></svg>";
  const float labelSize = GetTheme().*role::kLabelFontSize;
  struct Case {
    const wchar_t* text;
    const char* icon;
  };
  const Case cases[] = {{L"A rather long clip name", kIcon}, {L"A rather long clip name", nullptr}, {L"Ab", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.text) + (c.icon ? L" with icon" : L""));
    Renderer r;
    ASSERT_TRUE(r.InitializeOffscreenDisplayList(400, 100, 72));
    ASSERT_TRUE(r.BeginDraw());
    MakeDragChip(c.text, c.icon)(r, {10, 10});
    const render::DisplayList& list = *r.CurrentList();
    const float label = MeasureUiText(c.text, labelSize, false, 1000000, FontFamily::Ui, false, false).width;
    ASSERT_GT(label, 0.0f);
    const float expected = std::max(72.0f, (c.icon ? 22.0f : 0.0f) + 20.0f + label);
    ASSERT_FALSE(list.commands.empty());
    EXPECT_EQ(list.commands[0].kind, render::CommandKind::RoundedRect);
    EXPECT_FLOAT_EQ(list.commands[0].rect.width, expected);
    ASSERT_EQ(list.textRuns.size(), 1u);
    EXPECT_EQ(list.TextOf(list.textRuns[0]), c.text);
    ASSERT_EQ(list.iconRefs.size(), c.icon ? 1u : 0u);
    if (c.icon) {
      EXPECT_EQ(list.MarkupOf(list.iconRefs[0]), c.icon);
    }
    r.EndDraw(nullptr, nullptr);
  }
}

}  // namespace
}  // namespace zk::ui
