#include <gtest/gtest.h>

#include "framework/ui/controls/ScrollViewer.h"
#include "framework/ui/element/TextInputClient.h"
#include "framework/ui/headless/HeadlessHost.h"

namespace zk::ui {
namespace {

// Logs every pointer and key hook it receives; handles what it is told to.
struct Probe : Element {
  std::vector<std::string>* log = nullptr;
  bool handlesDown = false;
  bool handlesDouble = false;
  bool handlesWheel = false;
  bool handlesKeys = false;
  std::vector<PointerEvent> events;
  std::function<void()> onKey;

  std::string Tag() const { return std::string(name.begin(), name.end()); }
  void Note(const std::string& what, const PointerEvent& e) {
    log->push_back(Tag() + " " + what);
    events.push_back(e);
  }
  bool OnPointerMove(const PointerEvent& e) override {
    Note("move", e);
    return false;
  }
  bool OnPointerDown(const PointerEvent& e) override {
    Note("down" + std::to_string(e.clickCount), e);
    return handlesDown;
  }
  bool OnPointerUp(const PointerEvent& e) override {
    Note("up", e);
    return handlesDown;
  }
  bool OnDoubleClick(const PointerEvent& e) override {
    Note("double" + std::to_string(e.clickCount), e);
    return handlesDouble;
  }
  bool OnPointerWheel(const PointerEvent& e) override {
    Note("wheel", e);
    return handlesWheel;
  }
  bool OnPointerCancel(const PointerEvent& e) override {
    Note("cancel", e);
    return true;
  }
  bool OnKeyDown(const KeyEvent& k) override {
    log->push_back(Tag() + " key" + std::to_string(k.key));
    if (onKey) onKey();
    return handlesKeys;
  }
  bool OnContextMenu(Point) override {
    log->push_back(Tag() + " menu");
    return false;
  }
};

struct Fixture {
  std::vector<std::string> log;
  HeadlessHost host;
  std::shared_ptr<Probe> root = Make(L"root", {0, 0, 200, 200});
  std::shared_ptr<Probe> panel = Make(L"panel", {10, 10, 100, 100});
  std::shared_ptr<Probe> button = Make(L"button", {20, 20, 30, 30});

  std::shared_ptr<Probe> Make(const wchar_t* name, Rect bounds) {
    auto p = std::make_shared<Probe>();
    p->name = name;
    p->log = &log;
    p->bounds = bounds;
    return p;
  }
  Fixture() {
    root->AddChild(panel);
    panel->AddChild(button);
    host.SetRoot(root);
  }
};

TEST(HeadlessInput, ClickOnAPressHandlerCapturesUntilRelease) {
  Fixture f;
  f.button->handlesDown = true;
  EXPECT_FALSE(f.host.PointerMove({25, 25}));  // the answer of OnPointerMove
  EXPECT_EQ(f.host.HoverElement(), f.button.get());
  EXPECT_TRUE(f.button->hovered);
  f.log.clear();
  EXPECT_TRUE(f.host.PointerDown({25, 25}, kButtonPrimary));
  EXPECT_EQ(f.host.CaptureElement(), f.button.get());
  EXPECT_TRUE(f.host.PointerUp({25, 25}, kButtonPrimary));
  EXPECT_EQ(f.host.CaptureElement(), nullptr);
  EXPECT_EQ(f.log, (std::vector<std::string>{"button down1", "button up"}));
  EXPECT_EQ(f.button->events[0].local, (Point{5, 5}));
}

TEST(HeadlessInput, UnhandledPressBubblesWithLocalRecomputed) {
  Fixture f;
  f.panel->handlesDown = true;
  f.panel->focusable = true;
  EXPECT_TRUE(f.host.PointerDown({25, 25}, kButtonPrimary));
  EXPECT_EQ(f.log, (std::vector<std::string>{"button down1", "panel down1"}));
  EXPECT_EQ(f.panel->events.back().local, (Point{15, 15}));
  EXPECT_EQ(f.host.CaptureElement(), f.panel.get());
  // The non-focusable button's focusable ancestor took the focus.
  EXPECT_EQ(f.host.FocusElement(), f.panel.get());
}

TEST(HeadlessInput, SecondaryPressGivesNoFocusAndReleaseAsksForMenus) {
  Fixture f;
  f.panel->handlesDown = true;
  f.panel->focusable = true;
  f.host.PointerDown({25, 25}, kButtonSecondary);
  EXPECT_EQ(f.host.FocusElement(), nullptr);
  f.log.clear();
  // The captured panel handles the release; the menu is still asked for.
  EXPECT_TRUE(f.host.PointerUp({25, 25}, kButtonSecondary));
  EXPECT_EQ(f.log, (std::vector<std::string>{"panel up", "button menu", "panel menu", "root menu"}));
  EXPECT_FALSE(f.host.ContextMenu({500, 500}));  // nothing under the point
}

TEST(HeadlessInput, DoubleAndTripleClicks) {
  Fixture f;
  f.button->handlesDown = true;
  EXPECT_FALSE(f.host.DoubleClick({25, 25}));
  EXPECT_EQ(f.log.back(), "button double2");  // not handled: no final release
  f.log.clear();
  f.button->handlesDouble = true;
  EXPECT_TRUE(f.host.TripleClick({25, 25}));
  EXPECT_EQ(f.log, (std::vector<std::string>{"button move", "button down1", "button up", "button double2", "button up",
                                             "button move", "button down1", "button up", "button double3"}));
  EXPECT_EQ(f.host.CaptureElement(), nullptr);
}

TEST(HeadlessInput, DoubleClickPressKeepsTheCapture) {
  Fixture f;
  f.button->handlesDown = true;
  f.button->handlesDouble = true;
  EXPECT_TRUE(f.host.DoubleClickPress({25, 25}));
  EXPECT_EQ(f.host.CaptureElement(), f.button.get());
  f.log.clear();
  f.host.PointerMove({150, 150});
  EXPECT_EQ(f.log, (std::vector<std::string>{"button move"}));  // dragging from the double-clicked element
}

TEST(HeadlessInput, ClickSequenceReportsInterruption) {
  Fixture f;
  f.button->handlesDown = true;
  struct Replacer : Element {
    HeadlessHost* host = nullptr;
    bool OnPointerDown(const PointerEvent&) override {
      host->SetRoot(std::make_shared<Element>());
      return true;
    }
  };
  auto replacer = std::make_shared<Replacer>();
  replacer->host = &f.host;
  replacer->bounds = {150, 150, 20, 20};
  f.root->AddChild(replacer);
  bool interrupted = false;
  EXPECT_TRUE(f.host.ClickSequence({155, 155}, kButtonPrimary, 0, interrupted));
  EXPECT_TRUE(interrupted);
}

TEST(HeadlessInput, WheelBubblesKeepingTheInnerLocalPoint) {
  Fixture f;
  f.panel->handlesWheel = true;
  EXPECT_TRUE(f.host.Wheel({25, 25}, 2.0f));
  EXPECT_EQ(f.log, (std::vector<std::string>{"button wheel", "panel wheel"}));
  EXPECT_EQ(f.panel->events.back().local, (Point{5, 5}));
  struct Case {
    const char* name;
    std::function<bool(HeadlessHost&)> send;
    PointerEvent expected;
  };
  PointerEvent lines;
  lines.wheelDelta.horizontal = 2.0f;
  lines.precise = true;
  lines.preciseDelta.horizontal = 106.0f;
  PointerEvent vertical;
  vertical.precise = true;
  vertical.preciseDelta.vertical = -30.0f;
  PointerEvent both;
  both.precise = true;
  both.preciseDelta = {4.0f, 3.0f};
  const Case cases[] = {
      {"horizontal precise fills lines too",
       [](HeadlessHost& h) {
         return h.WheelHorizontalPrecise({25, 25}, 106);
       },
       lines},
      {"vertical precise leaves lines at zero",
       [](HeadlessHost& h) {
         return h.WheelPrecise({25, 25}, -30);
       },
       vertical},
      {"precise on both axes",
       [](HeadlessHost& h) {
         return h.WheelPrecise2D({25, 25}, 3, 4);
       },
       both},
  };
  for (const Case& c : cases) {
    f.panel->events.clear();
    EXPECT_TRUE(c.send(f.host)) << c.name;
    const PointerEvent& got = f.panel->events.back();
    EXPECT_EQ(got.wheelDelta, c.expected.wheelDelta) << c.name;
    EXPECT_EQ(got.preciseDelta, c.expected.preciseDelta) << c.name;
    EXPECT_EQ(got.precise, c.expected.precise) << c.name;
  }
  f.host.Pinch({25, 25}, 1.5f);
  EXPECT_TRUE(f.panel->events.back().magnify);
  EXPECT_EQ(f.panel->events.back().scale, 1.5f);
  EXPECT_EQ(f.panel->events.back().anchor, (Point{25, 25}));
}

TEST(HeadlessInput, WheelScrollsANestedScrollViewer) {
  HeadlessHost host;
  ASSERT_TRUE(host.Create(100, 100, 96));
  auto root = std::make_shared<Element>();
  auto viewer = std::make_shared<ScrollViewer>();
  for (int i = 0; i < 10; ++i) {
    auto row = std::make_shared<Element>();
    row->explicitSize = {0, 30};
    viewer->AddChild(row);
  }
  root->AddChild(viewer);
  host.SetRoot(root);
  host.Layout();
  EXPECT_TRUE(host.Wheel({50, 50}, -1.0f));
  EXPECT_EQ(viewer->Offset(), ScrollViewer::kLineStep);
  host.Layout();
  EXPECT_EQ(viewer->children[0]->bounds.y, -ScrollViewer::kLineStep);
}

TEST(HeadlessInput, DragWithZeroStepsMovesStraightToTheEnd) {
  Fixture f;
  f.button->handlesDown = true;
  EXPECT_TRUE(f.host.Drag({25, 25}, {45, 45}, 0));
  EXPECT_EQ(f.log, (std::vector<std::string>{"button move", "button down1", "button move", "button up"}));
  EXPECT_EQ(f.button->events[2].position, (Point{45, 45}));
}

TEST(HeadlessInput, ChordKeyIsSwallowedUntilItsRelease) {
  Fixture f;
  f.root->handlesKeys = false;
  EXPECT_FALSE(f.host.KeyDown('K', kModCommand, true));
  EXPECT_EQ(f.host.ChordKey(), 'K');
  f.log.clear();
  EXPECT_TRUE(f.host.KeyDown('K', kModNone));
  EXPECT_TRUE(f.log.empty());
  f.host.KeyUp('K');
  EXPECT_EQ(f.host.ChordKey(), 0);
  f.host.KeyDown('K', kModNone);
  EXPECT_EQ(f.log, (std::vector<std::string>{"root key75"}));
}

TEST(HeadlessInput, TabNavigatesUnlessCtrlIsHeld) {
  Fixture f;
  f.panel->focusable = true;
  f.button->focusable = true;
  f.root->bounds = {};  // Layout in FocusNext arranges the tree; give it a size
  ASSERT_TRUE(f.host.Create(200, 200, 96));
  f.panel->explicitSize = {0, 50};
  f.button->explicitSize = {0, 20};
  EXPECT_TRUE(f.host.KeyDown(key::kTab));
  EXPECT_EQ(f.host.FocusElement(), f.panel.get());
  EXPECT_TRUE(f.host.KeyDown(key::kTab));
  EXPECT_EQ(f.host.FocusElement(), f.button.get());
  EXPECT_TRUE(f.host.KeyDown(key::kTab, kModShift));
  EXPECT_EQ(f.host.FocusElement(), f.panel.get());
  EXPECT_FALSE(f.host.KeyDown(key::kTab, kModCommand));
  EXPECT_EQ(f.host.FocusElement(), f.panel.get());
}

TEST(HeadlessInput, EscapeCancelsADragWithoutReachingElements) {
  Fixture f;
  DragPayload payload;
  payload.items = {"clip"};
  ASSERT_TRUE(f.host.TryBeginDrag(payload, nullptr));
  EXPECT_TRUE(f.host.Drags().Active());
  EXPECT_TRUE(f.host.Drags().Payload().internal);
  f.log.clear();
  EXPECT_TRUE(f.host.KeyDown(key::kEscape));
  EXPECT_FALSE(f.host.Drags().Active());
  EXPECT_TRUE(f.log.empty());
}

TEST(HeadlessInput, SetFocusOnAHiddenElementTakesFocusAwayFromEveryone) {
  Fixture f;
  f.host.SetFocus(f.button.get());
  EXPECT_TRUE(f.button->focused);
  auto hidden = f.Make(L"hidden", {0, 0, 5, 5});
  hidden->visible = false;
  f.panel->AddChild(hidden);
  f.host.SetFocus(hidden.get());
  EXPECT_FALSE(f.button->focused);
  EXPECT_FALSE(hidden->focused);
  EXPECT_EQ(f.host.FocusElement(), nullptr);
}

TEST(HeadlessInput, DragAndDropToARefusingTargetLeavesNoDrag) {
  Fixture f;
  DragPayload payload;
  payload.items = {"a"};
  EXPECT_FALSE(f.host.DragAndDrop(payload, {25, 25}, {60, 60}));
  EXPECT_FALSE(f.host.Drags().Active());
}

TEST(HeadlessInput, ElementsRouteFocusAndDragsToTheirHeadlessHost) {
  Fixture f;
  f.button->focusable = true;
  EXPECT_TRUE(f.button->RequestFocus());
  EXPECT_TRUE(f.button->HasHostFocus());
  EXPECT_TRUE(f.button->ReleaseFocus());
  EXPECT_EQ(f.host.FocusElement(), nullptr);
  f.host.PointerMove({30, 30});
  DragPayload payload;
  payload.items = {"file"};
  EXPECT_TRUE(f.button->BeginHostDrag(payload, nullptr));
  EXPECT_EQ(f.host.Drags().LastPoint(), (Point{30, 30}));
}

TEST(HeadlessInput, CursorAndTooltipQueries) {
  struct Hand : Element {
    CursorStyle OnQueryCursor(Point) override { return CursorStyle::PointingHand; }
  };
  HeadlessHost host;
  auto root = std::make_shared<Element>();
  root->bounds = {0, 0, 100, 100};
  auto link = std::make_shared<Hand>();
  link->bounds = {10, 10, 20, 20};
  link->tooltip = L"Open the link";
  auto inner = std::make_shared<Element>();
  inner->bounds = {12, 12, 5, 5};
  link->AddChild(inner);
  root->AddChild(link);
  host.SetRoot(root);
  EXPECT_EQ(host.CursorAt({13, 13}), CursorStyle::PointingHand);  // asked up the parents
  EXPECT_EQ(host.CursorAt({80, 80}), CursorStyle::Arrow);
  EXPECT_EQ(host.TooltipAt({13, 13}), L"Open the link");
  EXPECT_EQ(host.TooltipAt({80, 80}), L"");
}

// A dialog that closes itself by destroying the host that shows it, from its
// key or character handler, and answers "not handled".
struct ClosingDialog : Element {
  std::unique_ptr<HeadlessHost>* owner = nullptr;
  bool OnKeyDown(const KeyEvent&) override {
    owner->reset();
    return false;
  }
  bool OnChar(const KeyEvent&) override {
    owner->reset();
    return false;
  }
};

// Records whether the root was offered a key after the dialog closed.
struct KeyRoot : Element {
  std::vector<std::string>* log = nullptr;
  bool OnKeyDown(const KeyEvent&) override {
    log->push_back("root key");
    return false;
  }
  bool OnChar(const KeyEvent&) override {
    log->push_back("root char");
    return false;
  }
};

TEST(HeadlessInput, KeyHandlerThatDestroysTheHostEndsTheDispatch) {
  struct Case {
    const char* name;
    std::function<bool(HeadlessHost&)> send;
  };
  const Case cases[] = {
      {"escape", [](HeadlessHost& h) { return h.KeyDown(key::kEscape); }},
      {"tab, which would go on to tab navigation", [](HeadlessHost& h) { return h.KeyDown(key::kTab); }},
      {"menu key, which would go on to the keyboard menu",
       [](HeadlessHost& h) { return h.KeyDown(key::kContextMenu); }},
      {"typed character", [](HeadlessHost& h) { return h.Char(L'x'); }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    auto host = std::make_unique<HeadlessHost>();
    auto root = std::make_shared<KeyRoot>();
    root->log = &log;
    auto dialog = std::make_shared<ClosingDialog>();
    dialog->owner = &host;
    dialog->focusable = true;
    dialog->bounds = {0, 0, 10, 10};
    root->AddChild(dialog);
    host->SetRoot(root);
    host->SetFocus(dialog.get());
    ASSERT_EQ(host->FocusElement(), dialog.get()) << c.name;
    HeadlessHost* raw = host.get();
    EXPECT_FALSE(c.send(*raw)) << c.name;  // ASan reports any touch of the freed host
    EXPECT_EQ(host, nullptr) << c.name;
    EXPECT_TRUE(log.empty()) << c.name;  // the root of a closed host is never offered the key
    EXPECT_EQ(root->headlessHost, nullptr) << c.name;
  }
}

TEST(HeadlessInput, KeyboardMenuKeysOpenTheFocusedElementsMenu) {
  struct WithMenu : Element {
    bool OnContextMenu(Point p) override {
      return ShowHostContextMenu(
          p, {{1, L"Rename"}}, [](int) {}, nullptr);
    }
  };
  struct Case {
    const char* name;
    int key;
    KeyMod modifiers;
    bool opens;
  };
  const Case cases[] = {
      {"Shift+F10", key::kF10, kModShift, true},
      {"menu key", key::kContextMenu, kModNone, true},
      {"F10 alone", key::kF10, kModNone, false},
      {"menu key with Ctrl", key::kContextMenu, kModCommand, false},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    auto root = std::make_shared<Element>();
    auto item = std::make_shared<WithMenu>();
    item->bounds = {10, 10, 40, 20};
    root->AddChild(item);
    host.SetRoot(root);
    host.SetFocus(item.get());
    EXPECT_EQ(host.KeyDown(c.key, c.modifiers), c.opens) << c.name;
    EXPECT_EQ(host.Menu().shown, c.opens) << c.name;
    if (c.opens) {
      EXPECT_EQ(host.Menu().point, (Point{30, 20})) << c.name;
    }  // the centre of the focused element
  }
}

TEST(HeadlessInput, EscapeGoesToTheModalScopeWhenFocusIsOutsideIt) {
  Fixture f;
  auto dialog = f.Make(L"dialog", {0, 0, 50, 50});
  dialog->focusScope = true;
  dialog->handlesKeys = true;
  f.root->AddChild(dialog);
  f.log.clear();
  EXPECT_TRUE(f.host.KeyDown(key::kEscape));
  EXPECT_EQ(f.log, (std::vector<std::string>{"dialog key27"}));
}

TEST(HeadlessInput, DetachedAndDisabledTargetsAreDropped) {
  Fixture f;
  f.button->handlesDown = true;
  f.button->focusable = true;
  f.host.PointerMove({25, 25});
  f.host.PointerDown({25, 25}, kButtonPrimary);
  ASSERT_EQ(f.host.CaptureElement(), f.button.get());
  ASSERT_EQ(f.host.FocusElement(), f.button.get());
  f.log.clear();
  f.button->SetEnabled(false);
  EXPECT_TRUE(f.host.DiscardDetachedInputTargets());
  EXPECT_EQ(f.host.CaptureElement(), nullptr);
  EXPECT_EQ(f.host.HoverElement(), nullptr);
  EXPECT_EQ(f.host.FocusElement(), nullptr);
  EXPECT_FALSE(f.button->hovered);
  EXPECT_FALSE(f.button->focused);
  EXPECT_EQ(f.log, (std::vector<std::string>{"button cancel"}));
  f.button->SetEnabled(true);
  f.host.SetFocus(f.button.get());
  f.panel->RemoveChild(f.button.get());
  EXPECT_EQ(f.host.FocusElement(), nullptr);  // no longer in the tree
}

TEST(HeadlessInput, KeyHandlerThatReplacesTheRootStopsBeforeTheOldAncestors) {
  Fixture f;
  f.button->focusable = true;
  f.host.SetFocus(f.button.get());
  f.button->onKey = [&] { f.host.SetRoot(std::make_shared<Element>()); };
  f.log.clear();
  EXPECT_FALSE(f.host.KeyDown('Q'));
  EXPECT_EQ(f.log, (std::vector<std::string>{"button key81"}));  // panel and old root are not asked
}

}  // namespace
}  // namespace zk::ui
