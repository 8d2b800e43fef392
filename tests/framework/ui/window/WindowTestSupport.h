#pragma once
// Shared fixture of the window tests: a fake window system installed for the
// test, the automation test mode switched as the test asks, and an element
// that records what reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/Unicode.h"
#include "framework/platform/fakes/FakeWindowSystem.h"
#include "framework/ui/element/TextInputClient.h"
#include "framework/ui/theme/Theme.h"
#include "framework/ui/window/Window.h"

namespace zk::ui::test {

// Records every handler call as one line ("down Name 1", "enter Name", ...).
class ProbeElement : public Element {
 public:
  ProbeElement(std::wstring n, std::vector<std::string>* log) : log_(log) { name = std::move(n); }

  bool OnPointerEnter(const PointerEvent&) override { return Note("enter"); }
  bool OnPointerLeave(const PointerEvent&) override { return Note("leave"); }
  bool OnPointerMove(const PointerEvent&) override { return Note("move"); }
  bool OnPointerDown(const PointerEvent& e) override {
    Note("down", std::to_string(e.button));
    if (onDown) onDown();
    return true;
  }
  bool OnPointerUp(const PointerEvent& e) override { return Note("up", std::to_string(e.button)); }
  bool OnDoubleClick(const PointerEvent& e) override { return Note("double", std::to_string(e.clickCount)); }
  bool OnPointerWheel(const PointerEvent&) override {
    Note("wheel");
    return handlesWheel;
  }
  bool OnPointerCancel(const PointerEvent&) override {
    Note("cancel");
    return true;
  }
  bool OnKeyDown(const KeyEvent& e) override {
    Note("keydown", std::to_string(e.key));
    return handlesKeys;
  }
  bool OnKeyUp(const KeyEvent& e) override {
    Note("keyup", std::to_string(e.key));
    return false;
  }
  bool OnChar(const KeyEvent& e) override {
    Note("char", std::to_string(static_cast<int>(e.character)));
    return handlesChars;
  }
  bool OnContextMenu(Point) override { return Menu("menu"); }
  bool OnKeyboardContextMenu(Point) override { return Menu("keymenu"); }
  void OnFocusGained() override { Note("focus"); }
  void OnFocusLost() override { Note("blur"); }

  bool handlesWheel = false;
  bool handlesKeys = false;
  bool handlesChars = false;
  bool offersMenu = false;
  std::function<void()> onDown;

 private:
  bool Note(const char* what, const std::string& detail = {}) {
    if (log_ != nullptr) {
      std::string line = std::string(what) + " " + std::string(name.begin(), name.end());
      if (!detail.empty()) line += " " + detail;
      log_->push_back(line);
    }
    return true;
  }
  bool Menu(const char* what) {
    Note(what);
    if (!offersMenu) return false;
    return ShowHostContextMenu({}, std::vector<std::pair<int, std::wstring>>{{1, L"Rename"}}, nullptr, nullptr);
  }
  std::vector<std::string>* log_;
};

// A text field that keeps its model text and one composition, and notes every
// call of the text input contract.
class FieldProbe : public ProbeElement, public TextInputClient {
 public:
  FieldProbe(std::vector<std::string>* log) : ProbeElement(L"field", log), log_(log) { focusable = true; }

  void SetComposition(const std::wstring& text, std::size_t selectedStart, std::size_t selectedLength,
                      std::size_t replaceStart, std::size_t replaceLength) override {
    composition = text;
    composing = true;
    log_->push_back("compose " + ToUtf8(text) + " " + std::to_string(selectedStart) + " " +
                    std::to_string(selectedLength) + (replaceStart == static_cast<std::size_t>(-1) ? " at-caret" : "") +
                    " " + std::to_string(replaceLength));
  }
  void CommitText(const std::wstring& text) override {
    model += text;
    composing = false;
    composition.clear();
    log_->push_back("commit " + ToUtf8(text));
  }
  void ClearComposition() override {
    composing = false;
    composition.clear();
    log_->push_back("clear");
  }
  bool HasComposition() const override { return composing; }
  void ReplaceTextInputRange(std::size_t, std::size_t, const std::wstring&) override {}
  std::wstring TextForTextInput() const override { return model + composition; }
  Range TextInputSelectionRange() const override { return {model.size(), model.size()}; }
  void SetTextInputSelectionRange(std::size_t, std::size_t) override {}
  Range CompositionRange() const override {
    return composing ? Range{model.size(), composition.size()} : Range{static_cast<std::size_t>(-1), 0};
  }
  Range CompositionReplacementRange() const override { return {model.size(), 0}; }
  Rect TextInputCaretRect() const override { return {bounds.x + 12, bounds.y + 3, 1, 18}; }
  std::size_t TextInputIndexFromX(float) const override { return 0; }
  Rect TextInputRectForIndex(std::size_t) const override { return {}; }
  std::size_t TextInputIndexFromPoint(Point) const override { return 0; }
  std::vector<Rect> TextInputRectsForRange(std::size_t, std::size_t) const override { return {}; }

  std::wstring model;
  std::wstring composition;
  bool composing = false;

 private:
  std::vector<std::string>* log_;
};

// A native event of `type` for the window without further fields.
inline platform::NativeEvent Notice(platform::NativeEventType type, std::uint32_t window) {
  platform::NativeEvent e;
  e.type = type;
  e.window = window;
  return e;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = std::make_shared<platform::FakeWindowSystem>();
    Window::SetWindowSystem(system_);
    SetAutomationTestMode(true);
  }
  void TearDown() override {
    SetAutomationTestMode(false);
    Window::SetThreadFrameDriver(nullptr);
    Window::SetTooltipForegroundAssumedForTests(false);
    Window::SetWindowSystem(nullptr);
    SetUiScale(1.0f);
  }

  // A created, shown window with a root of `width` × `height` points holding
  // two children side by side: "left" (x 0..100) and "right" (x 100..200).
  std::unique_ptr<Window> MakeWindow(int width = 400, int height = 300) {
    auto window = std::make_unique<Window>();
    EXPECT_TRUE(window->Create(L"Test", width, height));
    root_ = std::make_shared<ProbeElement>(L"root", &log_);
    left_ = std::make_shared<ProbeElement>(L"left", &log_);
    right_ = std::make_shared<ProbeElement>(L"right", &log_);
    left_->anchors.enabled = true;
    left_->anchors.anchorMin = {0, 0};
    left_->anchors.anchorMax = {0, 0};
    left_->anchors.width = 100;
    left_->anchors.height = 100;
    right_->anchors = left_->anchors;
    right_->anchors.offsetLeft = 100;
    root_->AddChild(left_);
    root_->AddChild(right_);
    window->SetRoot(root_);
    window->Show();
    window->LayoutRoot();
    return window;
  }

  std::shared_ptr<platform::FakeNativeWindow::State> Native(const Window& w) const {
    return system_->Window(w.NativeWindow()->Id());
  }

  std::shared_ptr<platform::FakeWindowSystem> system_;
  std::vector<std::string> log_;
  std::shared_ptr<ProbeElement> root_;
  std::shared_ptr<ProbeElement> left_;
  std::shared_ptr<ProbeElement> right_;
};

}  // namespace zk::ui::test
