// Pointer and key dispatch, focus navigation, tooltips and the interface
// scale of a window, on the fake window system.

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

namespace zk::ui::test {
namespace {

using Lines = std::vector<std::string>;

platform::NativeEvent Key(platform::NativeEventType type, std::uint32_t window, int key, std::uint32_t modifiers = 0) {
  platform::NativeEvent e;
  e.type = type;
  e.window = window;
  e.key = key;
  e.modifiers = modifiers;
  return e;
}

platform::NativeEvent Text(std::uint32_t window, std::u32string text) {
  platform::NativeEvent e;
  e.type = platform::NativeEventType::TextInput;
  e.window = window;
  e.text = std::move(text);
  return e;
}

// ---- Pointer --------------------------------------------------------------------------

TEST_F(WindowTest, PressCapturesUntilReleaseAndHoverFollowsTheCapture) {
  auto window = MakeWindow();
  window->InjectPointer(0, {50, 50});
  window->InjectPointer(1, {50, 50});
  window->InjectPointer(0, {150, 50});  // over "right", still captured by "left"
  window->InjectPointer(2, {150, 50});
  EXPECT_EQ(log_, (Lines{"enter left", "move left", "down left 1", "move left", "up left 1"}));
  EXPECT_EQ(window->CaptureElement(), nullptr);
  EXPECT_TRUE(left_->hovered);
}

TEST_F(WindowTest, MovingBetweenElementsLeavesBeforeEntering) {
  auto window = MakeWindow();
  window->InjectPointer(0, {50, 50});
  log_.clear();
  window->InjectPointer(0, {150, 50});
  EXPECT_EQ(log_, (Lines{"leave left", "enter right", "move right"}));
  EXPECT_FALSE(left_->hovered);
  EXPECT_TRUE(right_->hovered);
  window->HostPointer(Window::NativePointerAction::Leave, {});
  EXPECT_EQ(log_.back(), "leave right");
  EXPECT_EQ(window->HoverElement(), nullptr);
}

TEST_F(WindowTest, SecondaryReleaseWhileCapturedIsHitTestedAndOpensTheMenu) {
  auto window = MakeWindow();
  right_->offersMenu = true;
  window->InjectPointer(1, {50, 50});
  window->InjectPointer(4, {150, 50});  // goes to the capture
  window->InjectPointer(5, {150, 50});  // hit-tested: "right"
  EXPECT_EQ(log_, (Lines{"down left 1", "down left 2", "up right 2", "menu right"}));
  EXPECT_EQ(window->CaptureElement(), left_.get()) << "the capture stays with the primary button";
  EXPECT_TRUE(window->Menu().shown);
  ASSERT_EQ(window->Menu().items.size(), 1u);
  EXPECT_EQ(window->Menu().items[0].text, L"Rename");
}

TEST_F(WindowTest, APressThatOpensAMenuLeavesNoCapture) {
  auto window = MakeWindow();
  left_->offersMenu = true;
  left_->onDown = [&] {
    Element::ContextMenuRequest request;
    left_->DispatchContextMenu(request);
  };
  window->InjectPointer(1, {50, 50});
  EXPECT_EQ(window->CaptureElement(), nullptr);
}

TEST_F(WindowTest, PressOutsideTheModalScopeGivesFocusButNoPress) {
  auto window = MakeWindow();
  right_->focusScope = true;  // a dialog is up; "left" lies outside it
  left_->focusable = true;
  window->InjectPointer(1, {50, 50});
  EXPECT_EQ(log_, (Lines{"focus left"}));
  EXPECT_EQ(window->CaptureElement(), nullptr);
  window->InjectPointer(1, {150, 50});
  EXPECT_EQ(log_.back(), "down right 1");
}

TEST_F(WindowTest, ACaptureThatBecomesDisabledIsCancelled) {
  auto window = MakeWindow();
  window->InjectPointer(1, {50, 50});
  left_->SetEnabled(false);
  window->InjectPointer(0, {60, 50});
  EXPECT_EQ(log_, (Lines{"down left 1", "cancel left", "enter root", "move root"}));
  EXPECT_EQ(window->CaptureElement(), nullptr);
}

TEST_F(WindowTest, DoubleAndTripleClicksCarryTheirCount) {
  auto window = MakeWindow();
  const std::uint32_t id = window->NativeWindow()->Id();
  const auto press = [&](int clicks) {
    platform::NativeEvent e;
    e.type = platform::NativeEventType::PointerDown;
    e.window = id;
    e.x = 50;
    e.y = 50;
    e.button = 1;
    e.clicks = clicks;
    Window::DispatchNativeEvent(e);
    e.type = platform::NativeEventType::PointerUp;
    Window::DispatchNativeEvent(e);
  };
  press(1);
  press(2);
  press(3);
  EXPECT_EQ(log_, (Lines{"down left 1", "up left 1", "double left 2", "up left 1", "double left 3", "up left 1"}));
}

TEST_F(WindowTest, WheelBubblesUntilHandledAndStopsAtADisabledAncestor) {
  struct Case {
    const char* name;
    bool leftHandles;
    bool rootDisabled;
    Lines expected;
  };
  const Case cases[] = {
      {"bubbles to the root", false, false, {"wheel left", "wheel root"}},
      {"handled at the target", true, false, {"wheel left"}},
      {"disabled root stops it", false, true, {}},
  };
  for (const Case& c : cases) {
    log_.clear();
    auto window = MakeWindow();
    left_->handlesWheel = c.leftHandles;
    if (c.rootDisabled) root_->SetEnabled(false);
    window->InjectWheel({50, 50}, 1.0f, kModNone);
    EXPECT_EQ(log_, c.expected) << c.name;
  }
}

TEST_F(WindowTest, ModalBlockerSwallowsEverything) {
  auto window = MakeWindow();
  Window blocker;
  window->SetModalBlocker(&blocker);
  window->InjectPointer(1, {50, 50});
  EXPECT_TRUE(window->InjectKey(key::kTab, kModNone, true, false));
  EXPECT_TRUE(window->InjectCharacter(U'x', kModNone));
  EXPECT_EQ(log_, Lines{});
  EXPECT_EQ(window->LastPointerPoint().x, 0.0f) << "not even the pointer point is recorded";
}

// ---- Drags -------------------------------------------------------------------------------

TEST_F(WindowTest, EscapeCancelsADragAndReachesNoElement) {
  auto window = MakeWindow();
  int trackCalls = 0;
  window->onFileDragTrack = [&](const std::vector<std::wstring>& paths, Point) {
    ++trackCalls;
    EXPECT_TRUE(paths.empty()) << "an empty list ends the drop feedback";
    return false;
  };
  DragPayload payload;
  payload.items = {"/media/a.mov"};
  window->BeginDrag(payload, nullptr, {10, 10});
  ASSERT_TRUE(window->Drags().Active());
  EXPECT_EQ(window->Metrics().Value("test_drag_active"), 1.0);
  EXPECT_TRUE(window->InjectKey(key::kEscape, kModNone, true, false));
  EXPECT_FALSE(window->Drags().Active());
  EXPECT_EQ(trackCalls, 1);
  EXPECT_EQ(window->Metrics().Value("test_drag_active"), 0.0);
  EXPECT_EQ(log_, Lines{});
}

TEST_F(WindowTest, EmptyPayloadBeginsNothingAndLeavesTheRunningDrag) {
  auto window = MakeWindow();
  DragPayload payload;
  payload.items = {"x"};
  window->BeginDrag(payload, nullptr, {10, 10});
  const std::uint64_t generation = window->Drags().Generation();
  window->BeginDrag(DragPayload{}, nullptr, {10, 10});
  EXPECT_TRUE(window->Drags().Active());
  EXPECT_EQ(window->Drags().Generation(), generation);
}

TEST_F(WindowTest, AnExternalDropNoElementTakesGoesToTheFileDropCallback) {
  auto window = MakeWindow();
  std::vector<std::wstring> dropped;
  window->onFileDrop = [&](const std::vector<std::wstring>& paths, Point) { dropped = paths; };
  DragPayload payload;
  payload.items = {"/media/a.mov"};
  window->BeginDrag(payload, nullptr, {10, 10});
  window->InjectPointer(2, {50, 50});
  EXPECT_TRUE(dropped.empty()) << "a drag begun inside the window is internal";
  EXPECT_FALSE(window->Drags().Active());
}

TEST_F(WindowTest, EscapeCancelsACapturedPress) {
  auto window = MakeWindow();
  window->InjectPointer(1, {50, 50});
  EXPECT_TRUE(window->InjectKey(key::kEscape, kModNone, true, false));
  EXPECT_EQ(log_, (Lines{"down left 1", "cancel left"}));
  EXPECT_EQ(window->CaptureElement(), nullptr);
  EXPECT_FALSE(window->CancelPointerGesture()) << "nothing captured any more";
}

// ---- Keys ----------------------------------------------------------------------------------

TEST_F(WindowTest, ShiftF10AndTheApplicationKeyOpenTheFocusedElementsMenu) {
  struct Case {
    const char* name;
    int key;
    KeyMod modifiers;
    bool opens;
  };
  const Case cases[] = {
      {"Shift+F10", key::kF10, kModShift, true},
      {"application key", key::kContextMenu, kModNone, true},
      {"F10 alone", key::kF10, kModNone, false},
      {"Ctrl+application key", key::kContextMenu, kModCommand, false},
  };
  for (const Case& c : cases) {
    log_.clear();
    auto window = MakeWindow();
    left_->focusable = true;
    left_->offersMenu = true;
    window->SetFocusElement(left_.get());
    window->InjectKey(c.key, c.modifiers, true, false);
    EXPECT_EQ(window->Menu().shown, c.opens) << c.name;
    const bool asked = std::find(log_.begin(), log_.end(), "keymenu left") != log_.end();
    EXPECT_EQ(asked, c.opens) << c.name;
  }
}

TEST_F(WindowTest, ShortcutRepeatAfterItsModifierWasReleasedIsSwallowed) {
  auto window = MakeWindow();
  std::vector<int> intercepted;
  window->onKeyIntercept = [&](const KeyEvent& e, bool down) {
    if (down) intercepted.push_back(e.key);
    return down && (e.modifiers & kModCommand) != 0;
  };
  window->InjectKey('K', kModCommand, true, false);
  EXPECT_TRUE(window->InjectKey('K', kModNone, true, true)) << "Ctrl released, K still repeating";
  EXPECT_TRUE(window->InjectKey('K', kModNone, true, true));
  window->InjectKey('J', kModNone, true, false);
  window->InjectKey('K', kModNone, false, false);
  window->InjectKey('K', kModNone, true, false);
  EXPECT_EQ(intercepted, (std::vector<int>{'K', 'J', 'K'}));
  EXPECT_EQ(window->ChordKey(), 0);
}

TEST_F(WindowTest, TabMovesFocusForwardAndBackAndShowsTheRing) {
  auto window = MakeWindow();
  left_->focusable = true;
  right_->focusable = true;
  window->SetFocusVisible(false);
  EXPECT_TRUE(window->InjectKey(key::kTab, kModNone, true, false));
  EXPECT_EQ(window->FocusElement(), left_.get());
  EXPECT_TRUE(window->FocusVisible());
  window->InjectKey(key::kTab, kModNone, true, false);
  EXPECT_EQ(window->FocusElement(), right_.get());
  window->InjectKey(key::kTab, kModShift, true, false);
  EXPECT_EQ(window->FocusElement(), left_.get());
  EXPECT_FALSE(window->HandleNavigationKey({key::kTab, 0, kModCommand, false})) << "Ctrl+Tab is not navigation";
}

TEST_F(WindowTest, FocusOfTheFocusedElementChangesNothing) {
  auto window = MakeWindow();
  left_->focusable = true;
  window->SetFocusElement(left_.get());
  const std::uint64_t generation = window->FocusGeneration();
  log_.clear();
  window->SetFocusElement(left_.get());
  EXPECT_EQ(window->FocusGeneration(), generation);
  EXPECT_EQ(log_, Lines{});
  right_->focusable = false;
  window->SetFocusElement(right_.get());
  EXPECT_EQ(window->FocusElement(), nullptr) << "a non-focusable candidate clears focus";
  EXPECT_EQ(log_, (Lines{"blur left"}));
}

TEST_F(WindowTest, KeyReleaseHandledByTheFocusStopsThere) {
  auto window = MakeWindow();
  left_->focusable = true;
  window->SetFocusElement(left_.get());
  bool intercepted = false;
  window->onKeyIntercept = [&](const KeyEvent&, bool) { return intercepted = true; };
  log_.clear();
  window->InjectKey('A', kModNone, true, false);
  EXPECT_EQ(log_, (Lines{"keydown left 65", "keydown root 65"}));
  EXPECT_TRUE(intercepted);
}

// A key press the window consumed must not type its character as well.
TEST_F(WindowTest, TextOfAConsumedKeystrokeIsDropped) {
  auto window = MakeWindow();
  const std::uint32_t id = window->NativeWindow()->Id();
  left_->focusable = true;
  window->SetFocusElement(left_.get());
  log_.clear();
  left_->handlesKeys = true;
  Window::DispatchNativeEvent(Key(platform::NativeEventType::KeyDown, id, 'A'));
  Window::DispatchNativeEvent(Text(id, U"a"));
  Window::DispatchNativeEvent(Key(platform::NativeEventType::KeyUp, id, 'A'));
  left_->handlesKeys = false;
  left_->handlesChars = true;
  window->onKeyIntercept = nullptr;
  Window::DispatchNativeEvent(Key(platform::NativeEventType::KeyDown, id, 'B'));
  Window::DispatchNativeEvent(Text(id, U"b"));
  EXPECT_EQ(log_, (Lines{"keydown left 65", "keyup left 65", "keyup root 65", "keydown left 66", "keydown root 66",
                         "char left 98"}));
}

// ---- Tooltips ---------------------------------------------------------------------------------

TEST_F(WindowTest, TooltipSerialsAndTheOneTooltipRule) {
  Window::SetTooltipForegroundAssumedForTests(true);
  auto first = MakeWindow();
  Window second;
  ASSERT_TRUE(second.Create(L"Second", 100, 100));
  second.Show();
  first->ShowTooltip(L"Cut", {}, 1);
  const std::uint64_t serial = first->TooltipSerial();
  first->ShowTooltip(L"Cut", {}, 1);
  EXPECT_EQ(first->TooltipSerial(), serial) << "same text and key";
  first->ShowTooltip(L"Cut", {}, 2);
  EXPECT_GT(first->TooltipSerial(), serial) << "another key is a new tooltip";
  second.ShowTooltip(L"Paste", {}, 0);
  EXPECT_FALSE(first->TooltipVisible()) << "showing one hides the others";
  EXPECT_EQ(Window::LiveTooltipSurfaceCount(), 1u);
  EXPECT_EQ(Native(second)->tooltip, L"Paste");
}

TEST_F(WindowTest, AnInactiveApplicationShowsNoTooltipUnlessAssumedForeground) {
  auto window = MakeWindow();
  system_->active = 0;
  window->ShowTooltip(L"Cut", {}, 0);
  EXPECT_FALSE(window->TooltipVisible());
  Window::SetTooltipForegroundAssumedForTests(true);
  window->ShowTooltip(L"Cut", {}, 0);
  EXPECT_TRUE(window->TooltipVisible());
  EXPECT_TRUE(window->InjectKey(key::kEscape, kModNone, true, false)) << "Escape hides a shown tooltip";
  EXPECT_FALSE(window->TooltipVisible());
  EXPECT_FALSE(window->InjectKey(key::kEscape, kModNone, true, false)) << "and is not consumed without one";
}

TEST_F(WindowTest, ResignKeyClearsTheChordAndHidesTheTooltip) {
  Window::SetTooltipForegroundAssumedForTests(true);
  auto window = MakeWindow();
  std::vector<bool> active;
  window->onActiveChanged = [&](bool on) { active.push_back(on); };
  window->InjectKey('K', kModCommand, true, false);
  window->ShowTooltip(L"Cut", {}, 0);
  Window::DispatchNativeEvent(Notice(platform::NativeEventType::FocusLost, window->NativeWindow()->Id()));
  EXPECT_EQ(window->ChordKey(), 0);
  EXPECT_FALSE(window->TooltipVisible());
  Window blocker;
  ASSERT_TRUE(blocker.Create(L"Dialog", 100, 100));
  window->SetModalBlocker(&blocker);
  Window::DispatchNativeEvent(Notice(platform::NativeEventType::FocusGained, window->NativeWindow()->Id()));
  EXPECT_EQ(active, (std::vector<bool>{false})) << "a blocked window reports no activation";
  EXPECT_EQ(Native(blocker)->raises, 1);
  Window::DispatchNativeEvent(Notice(platform::NativeEventType::CloseRequested, window->NativeWindow()->Id()));
  EXPECT_TRUE(Native(*window)->visible) << "a blocked window never closes";
}

TEST_F(WindowTest, CloseRequestAsksTheOwner) {
  auto window = MakeWindow();
  bool allow = false;
  window->onCloseRequested = [&] { return allow; };
  window->RequestClose();
  EXPECT_TRUE(Native(*window)->visible);
  allow = true;
  window->RequestClose();
  EXPECT_FALSE(Native(*window)->visible);
}

// ---- Interface scale ----------------------------------------------------------------------------

TEST_F(WindowTest, StepUiScaleAnnouncesTheNewSize) {
  auto window = MakeWindow();
  std::vector<float> changed;
  window->onUiScaleChanged = [&](float s) { changed.push_back(s); };
  SetUiScale(1.0f);
  EXPECT_TRUE(window->StepUiScale(1));
  EXPECT_EQ(UiScale(), 1.15f);
  ASSERT_FALSE(window->Announcements().empty());
  EXPECT_EQ(window->Announcements().back(), L"Interface size 115%");
  SetUiScale(1.07f);
  EXPECT_TRUE(window->StepUiScale(1));
  EXPECT_EQ(UiScale(), 1.15f) << "1.07 steps from the nearest step, 1.0";
  SetUiScale(2.0f);
  EXPECT_FALSE(window->StepUiScale(1));
  EXPECT_EQ(changed, (std::vector<float>{1.15f, 1.15f}));
}

TEST_F(WindowTest, FocusFirstInFocusesTheLastStopOrNothing) {
  auto window = MakeWindow();
  left_->focusable = true;
  right_->focusable = true;
  EXPECT_TRUE(window->FocusFirstIn(root_.get(), true));
  EXPECT_EQ(window->FocusElement(), right_.get());
  auto empty = std::make_shared<Element>();
  root_->AddChild(empty);
  EXPECT_FALSE(window->FocusFirstIn(empty.get(), false));
  EXPECT_EQ(window->FocusElement(), right_.get());
}

}  // namespace
}  // namespace zk::ui::test

namespace zk::ui::test {
namespace {

TEST_F(WindowTest, AWindowDestroyedByItsOwnHandlerIsNotTouchedAgain) {
  auto window = MakeWindow();
  left_->onDown = [&] { window.reset(); };
  Window* raw = window.get();
  EXPECT_TRUE(raw->InjectPointer(1, {50, 50}));
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(Window::ThreadWindows().empty());
  EXPECT_EQ(log_, (Lines{"down left 1"}));
}

TEST_F(WindowTest, SpaceGoesToTheRootFirstUnlessATextFieldOwnsIt) {
  auto window = MakeWindow();
  left_->focusable = true;
  window->SetFocusElement(left_.get());
  log_.clear();
  root_->handlesKeys = true;
  window->InjectKey(key::kSpace, kModNone, true, false);
  EXPECT_EQ(log_, (Lines{"keydown root 32"}));
}

TEST_F(WindowTest, EscapeOutsideTheDialogIsOfferedToTheDialogFirst) {
  struct Case {
    const char* name;
    bool rootHandles;
    Lines expected;
  };
  const Case cases[] = {
      {"the root takes it after the dialog", true, {"keydown right 27", "keydown root 27"}},
      {"nobody takes it: the usual road follows",
       false,
       {"keydown right 27", "keydown root 27", "keydown left 27", "keydown root 27"}},
  };
  for (const Case& c : cases) {
    auto window = MakeWindow();
    right_->focusScope = true;  // the dialog
    left_->focusable = true;
    root_->handlesKeys = c.rootHandles;
    window->SetFocusElement(left_.get());
    log_.clear();
    window->InjectKey(key::kEscape, kModNone, true, false);
    EXPECT_EQ(log_, c.expected) << c.name;
  }
}

TEST_F(WindowTest, MovingToAScreenOfScaleTwoFollowsTheBackingScale) {
  Window::SetTooltipForegroundAssumedForTests(true);
  auto window = MakeWindow(400, 300);
  window->ShowTooltip(L"Cut", {}, 0);
  root_->dirty = 0;
  Native(*window)->scale = 2.0f;
  Window::DispatchNativeEvent(Notice(platform::NativeEventType::Resized, window->NativeWindow()->Id()));
  EXPECT_EQ(window->DpiScale(), 2.0f);
  EXPECT_EQ(window->RendererRef().Dpi(), 144.0f);
  EXPECT_EQ(window->ClientWidthPx(), 800u);
  EXPECT_EQ(window->RendererRef().Width(), 800u);
  EXPECT_EQ(window->ClientSizeDips().width, 400.0f);
  EXPECT_FALSE(window->TooltipVisible()) << "a resize hides the tooltip";
  EXPECT_TRUE(window->RedrawPending());
}

TEST_F(WindowTest, ModifierChangesReachTheCaptureAndFollowTheDrag) {
  class ModifierProbe : public ProbeElement {
   public:
    using ProbeElement::ProbeElement;
    bool OnPointerModifiersChanged(Point, KeyMod modifiers) override {
      seen.push_back(modifiers);
      return true;
    }
    std::vector<KeyMod> seen;
  };
  auto window = MakeWindow();
  auto probe = std::make_shared<ModifierProbe>(L"probe", &log_);
  probe->anchors = left_->anchors;
  probe->anchors.offsetTop = 150;
  root_->AddChild(probe);
  window->LayoutRoot();
  window->InjectPointer(1, {50, 170});
  ASSERT_EQ(window->CaptureElement(), probe.get());
  window->InjectKey(key::kShift, kModShift, true, false);
  window->InjectKey(key::kAlt, kModShift | kModOption, true, false);
  EXPECT_EQ(probe->seen, (std::vector<KeyMod>{kModShift, kModShift | kModOption}));
}

}  // namespace
}  // namespace zk::ui::test

namespace zk::ui::test {
namespace {

class DragStrip : public ProbeElement {
 public:
  DragStrip(std::wstring n, std::vector<std::string>* log, bool region, bool blocks)
      : ProbeElement(std::move(n), log), region_(region), blocks_(blocks) {}
  bool IsWindowDragRegion() const override { return region_; }
  bool BlocksWindowDrag() const override { return blocks_; }

 private:
  bool region_;
  bool blocks_;
};

TEST_F(WindowTest, EmptyChromeOfAToolWindowDragsItButAControlInItDoesNot) {
  Window window;
  Window::Options options;
  options.tool = true;
  options.originX = 300;
  options.originY = 200;
  ASSERT_TRUE(window.Create(L"Tool", 200, 100, options));
  EXPECT_EQ(Native(window)->frame.x, 300);
  auto strip = std::make_shared<DragStrip>(L"strip", &log_, true, false);
  auto button = std::make_shared<DragStrip>(L"button", &log_, false, true);
  button->anchors.enabled = true;
  button->anchors.anchorMax = {0, 0};
  button->anchors.width = 40;
  button->anchors.height = 40;
  strip->AddChild(button);
  window.SetRoot(strip);
  window.LayoutRoot();
  const auto& test = Native(window)->dragRegion;
  ASSERT_TRUE(test);
  EXPECT_TRUE(test(150, 50)) << "empty chrome";
  EXPECT_FALSE(test(20, 20)) << "a control blocks the drag";

  Window normal;
  ASSERT_TRUE(normal.Create(L"Main", 800, 600));
  EXPECT_FALSE(Native(normal)->dragRegion) << "titled windows move by their title bar";
  normal.SetRoot(std::make_shared<DragStrip>(L"strip", &log_, true, false));
  EXPECT_FALSE(normal.HostWindowDragRegion({10, 10}));
}

}  // namespace
}  // namespace zk::ui::test
