// The window among the desktop's windows, on the fake window system: full
// screen and the placement kept across it, the topmost window at a screen
// point, input-method compositions reaching a text field, and frames shown
// through their damaged rectangles only.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WindowTestSupport.h"

namespace zk::ui::test {
namespace {

using platform::NativeEventType;
using platform::NativeRect;

// ---- Full screen -------------------------------------------------------------------

TEST_F(WindowTest, FullScreenKeepsTheWindowedFrameOfAWindowNeverMoved) {
  auto window = MakeWindow();
  auto state = Native(*window);
  const NativeRect windowed = state->frame;
  window->SetFullscreen(true);
  EXPECT_TRUE(state->fullscreen);
  EXPECT_EQ(state->frame, system_->screen);
  Window::DispatchNativeEvent(Notice(NativeEventType::Resized, state->id));
  Window::DispatchNativeEvent(Notice(NativeEventType::FullscreenEntered, state->id));
  EXPECT_TRUE(window->Fullscreen());
  EXPECT_EQ(window->GetPlacement(), (Window::Placement{windowed.x, windowed.y, windowed.width, windowed.height, false}))
      << "a later session restores the windowed frame, not the screen";
  window->SetFullscreen(false);
  EXPECT_FALSE(state->fullscreen);
  EXPECT_EQ(state->frame, windowed);
  EXPECT_EQ(state->fullscreenRequests, 2) << "each change is asked once";
}

// The desktop may put the window in full screen itself; its resize can come
// before or after the notification, and neither order may take the screen for
// the windowed frame.
TEST_F(WindowTest, FullScreenByTheDesktopIsFollowedWhateverTheOrderOfItsEvents) {
  for (const bool resizeFirst : {true, false}) {
    auto window = MakeWindow();
    auto state = Native(*window);
    state->frame = {120, 90, 640, 480};
    Window::DispatchNativeEvent(Notice(NativeEventType::Moved, state->id));
    state->fullscreen = true;
    state->frame = system_->screen;
    const auto resized = Notice(NativeEventType::Resized, state->id);
    const auto entered = Notice(NativeEventType::FullscreenEntered, state->id);
    Window::DispatchNativeEvent(resizeFirst ? resized : entered);
    Window::DispatchNativeEvent(resizeFirst ? entered : resized);
    EXPECT_TRUE(window->Fullscreen()) << resizeFirst;
    EXPECT_EQ(window->GetPlacement(), (Window::Placement{120, 90, 640, 480, false})) << resizeFirst;
    EXPECT_FALSE(window->HostWindowDragRegion({5, 5}));
    window->ShowMaximized();
    EXPECT_EQ(window->GetPlacement(), (Window::Placement{120, 90, 640, 480, false}))
        << "maximizing from full screen keeps the windowed frame: " << resizeFirst;

    state->fullscreen = false;
    state->frame = {120, 90, 640, 480};
    Window::DispatchNativeEvent(Notice(NativeEventType::FullscreenExited, state->id));
    EXPECT_FALSE(window->Fullscreen()) << resizeFirst;
    EXPECT_EQ(state->fullscreenRequests, 0) << "the window does not toggle what the desktop already did";
    state->frame = {200, 150, 700, 500};
    Window::DispatchNativeEvent(Notice(NativeEventType::Moved, state->id));
    EXPECT_EQ(window->GetPlacement(), (Window::Placement{200, 150, 700, 500, false}))
        << "back in a window, moves are remembered again";
  }
}

// ---- The topmost window at a screen point ---------------------------------------------

TEST_F(WindowTest, TopmostWindowAtAScreenPointFollowsStackingAndVisibility) {
  Window lower;
  Window upper;
  ASSERT_TRUE(lower.Create(L"Lower", 300, 200));
  ASSERT_TRUE(upper.Create(L"Upper", 300, 200));
  lower.NativeWindow()->SetFrame({100, 100, 300, 200});
  upper.NativeWindow()->SetFrame({250, 150, 300, 200});
  lower.Show();
  upper.Show();
  struct Probe {
    Point point;
    bool lower;
    bool upper;
  };
  const auto check = [&](const char* when, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
      EXPECT_EQ(lower.IsTopLevelAtScreenPoint(p.point), p.lower) << when << " " << p.point.x << "," << p.point.y;
      EXPECT_EQ(upper.IsTopLevelAtScreenPoint(p.point), p.upper) << when << " " << p.point.x << "," << p.point.y;
    }
  };
  check("upper shown last", {{{150, 150}, true, false},
                             {{300, 200}, false, true},
                             {{549.5f, 349.5f}, false, true},
                             {{550, 350}, false, false},
                             {{50, 50}, false, false}});
  lower.Show();
  check("lower raised", {{{300, 200}, true, false}, {{500, 320}, false, true}});
  auto foreign = system_->AddForeignWindow({280, 180, 40, 40});
  check("another program's window on top", {{{300, 200}, false, false}, {{150, 150}, true, false}});
  foreign->visible = false;
  lower.Hide();
  check("lower hidden", {{{300, 200}, false, true}, {{150, 150}, false, false}});
}

TEST_F(WindowTest, TopmostQueryWithoutANativeWindowOrWithABadPointIsFalse) {
  Window never;
  EXPECT_FALSE(never.IsTopLevelAtScreenPoint({10, 10}));
  auto window = MakeWindow();
  const NativeRect frame = Native(*window)->frame;
  const Point inside{static_cast<float>(frame.x + 5), static_cast<float>(frame.y + 5)};
  EXPECT_TRUE(window->IsTopLevelAtScreenPoint(inside));
  for (const Point bad : {Point{std::nanf(""), 10}, Point{1e30f, 1e30f}, Point{-1e30f, 40}})
    EXPECT_FALSE(window->IsTopLevelAtScreenPoint(bad)) << bad.x << "," << bad.y;
}

// ---- Input-method composition ---------------------------------------------------------------

platform::NativeEvent Editing(std::uint32_t window, std::u32string text, int start, int length) {
  platform::NativeEvent e = Notice(NativeEventType::TextEditing, window);
  e.text = std::move(text);
  e.editStart = start;
  e.editLength = length;
  return e;
}

platform::NativeEvent Typed(std::uint32_t window, std::u32string text) {
  platform::NativeEvent e = Notice(NativeEventType::TextInput, window);
  e.text = std::move(text);
  return e;
}

platform::NativeEvent Key(std::uint32_t window, int key) {
  platform::NativeEvent e = Notice(NativeEventType::KeyDown, window);
  e.key = key;
  return e;
}

TEST_F(WindowTest, InputMethodCompositionsReachTheFocusedTextField) {
  struct Case {
    const char* name;
    std::vector<platform::NativeEvent> (*events)(std::uint32_t);
    std::vector<std::string> log;
    std::wstring model;
    bool composing;
  };
  const Case cases[] = {
      {"composed then committed",
       [](std::uint32_t w) {
         return std::vector{Editing(w, U"ni", 2, 0), Editing(w, U"\u4F60", 0, 1), Typed(w, U"\u4F60")};
       },
       {"compose ni 2 0 at-caret 0", "compose \xE4\xBD\xA0 0 1 at-caret 0", "commit \xE4\xBD\xA0"},
       L"\u4F60",
       false},
      {"cleared by an empty composition",
       [](std::uint32_t w) {
         return std::vector{Editing(w, U"ka", 1, 1), Editing(w, U"", 0, 0)};
       },
       {"compose ka 1 1 at-caret 0", "clear"},
       L"",
       false},
      {"an empty composition without one pending changes nothing",
       [](std::uint32_t w) { return std::vector{Editing(w, U"", 0, 0)}; },
       {},
       L"",
       false},
      {"a highlight past the end is kept inside the composition",
       [](std::uint32_t w) {
         return std::vector{Editing(w, U"ab", 5, 9), Editing(w, U"abc", -3, 1)};
       },
       {"compose ab 2 0 at-caret 0", "compose abc 0 1 at-caret 0"},
       L"",
       true},
      {"keys while composing belong to the input method",
       [](std::uint32_t w) {
         return std::vector{Editing(w, U"k", 1, 0), Key(w, 13), Key(w, 37)};
       },
       {"compose k 1 0 at-caret 0"},
       L"",
       true},
      {"keys without a composition reach the field",
       [](std::uint32_t w) {
         return std::vector{Key(w, 37), Typed(w, U"x")};
       },
       {"keydown field 37", "keydown root 37", "commit x"},
       L"x",
       false},
  };
  for (const Case& c : cases) {
    auto window = MakeWindow();
    auto field = std::make_shared<FieldProbe>(&log_);
    root_->AddChild(field);
    window->LayoutRoot();
    window->SetFocusElement(field.get());
    ASSERT_EQ(window->FocusedTextInputClient(), field.get()) << c.name;
    log_.clear();
    for (const auto& e : c.events(Native(*window)->id)) Window::DispatchNativeEvent(e);
    std::vector<std::string> seen;
    for (const std::string& line : log_)
      if (line.rfind("focus", 0) != 0 && line.rfind("keyup", 0) != 0) seen.push_back(line);
    EXPECT_EQ(seen, c.log) << c.name;
    EXPECT_EQ(field->model, c.model) << c.name;
    EXPECT_EQ(field->composing, c.composing) << c.name;
    log_.clear();
  }
}

TEST_F(WindowTest, TheCandidateListIsPlacedAtTheCaretOfTheComposition) {
  auto window = MakeWindow();
  auto field = std::make_shared<FieldProbe>(&log_);
  field->anchors.enabled = true;
  field->anchors.anchorMin = {0, 0};
  field->anchors.anchorMax = {0, 0};
  field->anchors.offsetLeft = 40;
  field->anchors.offsetTop = 200;
  field->anchors.width = 120;
  field->anchors.height = 24;
  root_->AddChild(field);
  window->LayoutRoot();
  window->SetFocusElement(field.get());
  Window::DispatchNativeEvent(Editing(Native(*window)->id, U"a", 1, 0));
  EXPECT_EQ(Native(*window)->textInputArea, (NativeRect{52, 203, 1, 18}));
}

TEST_F(WindowTest, WithoutATextFieldFocusedTypedTextIsCharactersAndCompositionsAreIgnored) {
  auto window = MakeWindow();
  left_->focusable = true;
  window->SetFocusElement(left_.get());
  log_.clear();
  const std::uint32_t id = Native(*window)->id;
  Window::DispatchNativeEvent(Editing(id, U"zh", 2, 0));
  Window::DispatchNativeEvent(Typed(id, U"ab"));
  EXPECT_EQ(log_, (std::vector<std::string>{"char left 97", "char root 97", "char left 98", "char root 98"}))
      << "one character at a time, offered to the focus and then the root";
}

// ---- Frames shown through their damage ------------------------------------------------------

// A frame is shown; then what the screen holds must equal the whole frame the
// renderer drew, whatever part of it was sent.
void ExpectScreenHoldsTheFrame(Window& window, const platform::FakeNativeWindow::State& state, const char* when) {
  Renderer& r = window.RendererRef();
  ASSERT_EQ(state.pixelWidth, r.Width()) << when;
  std::vector<std::uint8_t> frame;
  for (unsigned row = 0; row < r.Height(); ++row)
    frame.insert(frame.end(), r.BitmapPixels() + row * r.RowPitch(),
                 r.BitmapPixels() + row * r.RowPitch() + r.Width() * 4);
  EXPECT_TRUE(state.pixels == frame) << when << ": the screen shows stale pixels";
}

TEST_F(WindowTest, APaintOfOneElementSendsOnlyItsAreaAndTheScreenMatchesTheFrame) {
  auto window = MakeWindow(400, 300);
  auto state = Native(*window);
  left_->background = Color{1, 0, 0, 1};
  window->RequestRedraw(nullptr);
  Window::AdvanceThreadFrame(0.016);
  EXPECT_TRUE(window->LastPresentDamage().empty()) << "the first frame goes whole";

  left_->background = Color{0, 1, 0, 1};
  left_->Invalidate(kDirtyPaint);
  Window::AdvanceThreadFrame(0.016);
  EXPECT_EQ(window->LastPresentDamage(), (std::vector<NativeRect>{{0, 0, 108, 108}}))
      << "the element's bounds and a margin for its ring, clipped to the client area";
  EXPECT_EQ(state->partialPresents, 1);
  ExpectScreenHoldsTheFrame(*window, *state, "after a paint of one element");

  // A child drawn outside its parent is part of the parent's damage.
  auto stray = std::make_shared<Element>();
  stray->anchors.enabled = true;
  stray->anchors.anchorMin = {0, 0};
  stray->anchors.anchorMax = {0, 0};
  stray->anchors.offsetLeft = 150;
  stray->anchors.offsetTop = 120;
  stray->anchors.width = 20;
  stray->anchors.height = 20;
  stray->background = Color{0, 0, 1, 1};
  left_->AddChild(stray);
  window->RequestRedraw(nullptr);
  Window::AdvanceThreadFrame(0.016);
  stray->background = Color{1, 1, 0, 1};
  left_->Invalidate(kDirtyPaint);
  Window::AdvanceThreadFrame(0.016);
  ASSERT_EQ(window->LastPresentDamage().size(), 1u);
  EXPECT_EQ(window->LastPresentDamage()[0], (NativeRect{0, 0, 178, 148}));
  ExpectScreenHoldsTheFrame(*window, *state, "after a change of a child outside its parent");
}

TEST_F(WindowTest, WhatTheWindowCannotBoundIsShownWhole) {
  struct Case {
    const char* name;
    void (*change)(Window&, Element& left);
  };
  const Case cases[] = {
      {"a request without an element", [](Window& w, Element&) { w.RequestRedraw(nullptr); }},
      {"a change of layout",
       [](Window&, Element& left) {
         left.anchors.width = 140;
         left.Invalidate(kDirtyMeasure);
       }},
      {"a presentation transform",
       [](Window& w, Element& left) {
         Matrix3x2 shift;
         shift.m31 = 4;
         w.SetPresentationTransform(shift);
         left.Invalidate(kDirtyPaint);
       }},
      {"a shown tooltip",
       [](Window& w, Element& left) {
         Window::SetTooltipForegroundAssumedForTests(true);
         w.ShowTooltip(L"Tip", {20, 20}, 1);
         left.Invalidate(kDirtyPaint);
       }},
      {"an overlay",
       [](Window& w, Element& left) {
         w.paintOverlay = [](Renderer&) {};
         left.Invalidate(kDirtyPaint);
       }},
      {"a new size",
       [](Window& w, Element& left) {
         w.NativeWindow()->SetClientSize(420, 300);
         Window::DispatchNativeEvent(Notice(NativeEventType::Resized, w.NativeWindow()->Id()));
         left.Invalidate(kDirtyPaint);
       }},
      {"many elements at once",
       [](Window& w, Element&) {
         for (int i = 0; i < 40; ++i) {
           auto e = std::make_shared<Element>();
           w.Root()->AddChild(e);
         }
         w.LayoutRoot();
         Window::AdvanceThreadFrame(0.016);
         for (const auto& child : w.Root()->children) child->Invalidate(kDirtyPaint);
       }},
  };
  for (const Case& c : cases) {
    auto window = MakeWindow(400, 300);
    Window::AdvanceThreadFrame(0.016);
    left_->Invalidate(kDirtyPaint);
    Window::AdvanceThreadFrame(0.016);
    ASSERT_FALSE(window->LastPresentDamage().empty()) << c.name << ": a paint alone is bounded";
    c.change(*window, *left_);
    Window::AdvanceThreadFrame(0.016);
    EXPECT_TRUE(window->LastPresentDamage().empty()) << c.name;
    ExpectScreenHoldsTheFrame(*window, *Native(*window), c.name);
    Window::SetTooltipForegroundAssumedForTests(false);
  }
}

TEST_F(WindowTest, AFailedPresentSendsTheNextFrameWhole) {
  auto window = MakeWindow();
  auto state = Native(*window);
  Window::AdvanceThreadFrame(0.016);
  state->refusePresent = true;
  left_->Invalidate(kDirtyPaint);
  Window::AdvanceThreadFrame(0.016);
  state->refusePresent = false;
  right_->Invalidate(kDirtyPaint);
  Window::AdvanceThreadFrame(0.016);
  EXPECT_TRUE(window->LastPresentDamage().empty());
}

TEST_F(WindowTest, DamageIsInDevicePixelsOnADenseScreen) {
  system_->scale = 2.0f;
  auto window = MakeWindow(400, 300);
  Window::DispatchNativeEvent(Notice(NativeEventType::Resized, window->NativeWindow()->Id()));
  Window::AdvanceThreadFrame(0.016);
  right_->background = Color{0.5f, 0.5f, 0.5f, 1};
  right_->Invalidate(kDirtyPaint);
  Window::AdvanceThreadFrame(0.016);
  EXPECT_EQ(window->LastPresentDamage(), (std::vector<NativeRect>{{184, 0, 232, 216}}));
  ExpectScreenHoldsTheFrame(*window, *Native(*window), "dense screen");
}

TEST_F(WindowTest, FramesFromThePlaybackStillSendOnlyTheLiveElements) {
  auto window = MakeWindow(400, 300);
  right_->background = Color{0, 0, 1, 1};
  window->BeginPlaybackPresent({right_});
  Window::AdvanceThreadFrame(0.016);
  EXPECT_TRUE(window->LastPresentDamage().empty()) << "the tree frame goes whole";
  window->RequestRedraw(right_.get());
  Window::AdvanceThreadFrame(0.016);
  ASSERT_EQ(window->PlaybackStillFrames(), 1u);
  EXPECT_EQ(window->LastPresentDamage(), (std::vector<NativeRect>{{92, 0, 116, 108}}));
  ExpectScreenHoldsTheFrame(*window, *Native(*window), "still frame");
}

}  // namespace
}  // namespace zk::ui::test
