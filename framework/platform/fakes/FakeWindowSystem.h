#pragma once
// An in-memory window system for tests of the window host: windows that
// remember what was asked of them and the last frame presented, a queue of
// events the test fills, and a clock the test moves. Nothing touches a display.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform/WindowSystem.h"

namespace zk::platform {

class FakeWindowSystem;

class FakeNativeWindow final : public NativeWindow {
 public:
  struct State;
  // The desktop's stacking of every window made here and of the foreign
  // windows a test adds: a larger order is higher, always-on-top windows sit
  // above the others.
  struct Desk {
    std::uint64_t lastOrder = 0;
    std::vector<std::weak_ptr<State>> windows;

    void Raise(State& state) { state.stackOrder = ++lastOrder; }
    // The topmost visible window whose frame holds the point; null when none.
    std::shared_ptr<State> TopmostAt(int x, int y) const {
      std::shared_ptr<State> best;
      for (const std::weak_ptr<State>& weak : windows) {
        std::shared_ptr<State> s = weak.lock();
        if (!s || s->closed || !s->visible || s->minimized) continue;
        const NativeRect& f = s->frame;
        if (x < f.x || y < f.y || x >= f.x + f.width || y >= f.y + f.height) continue;
        if (!best || std::pair(s->alwaysOnTop, s->stackOrder) > std::pair(best->alwaysOnTop, best->stackOrder))
          best = s;
      }
      return best;
    }
  };

  struct State {
    std::uint32_t id = 0;
    NativeWindowSpec spec;
    std::string title;
    bool visible = false;
    bool focused = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    NativeRect frameBeforeFullscreen;
    int fullscreenRequests = 0;
    bool alwaysOnTop = false;
    std::uint64_t stackOrder = 0;
    NativeRect textInputArea;
    bool closed = false;
    NativeRect frame;
    NativeRect frameBeforeMaximize;
    float scale = 1.0f;
    std::wstring tooltip;
    int cursor = 1;
    int cursorImageOpaquePixels = 0;  // of the last image cursor
    bool cursorHidden = false;
    int cursorHideCalls = 0;
    int cursorShowCalls = 0;
    bool pointerKnown = false;
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    int attentionRequests = 0;
    std::function<bool(float, float)> dragRegion;
    int raises = 0;
    int presents = 0;
    bool refusePresent = false;
    std::vector<std::uint8_t> pixels;  // last frame, rows packed
    unsigned pixelWidth = 0;
    unsigned pixelHeight = 0;
    std::vector<NativeRect> lastDamage;
    int partialPresents = 0;  // presents that replaced only damaged rectangles
  };

  FakeNativeWindow(std::shared_ptr<State> state, NativeRect screen, std::shared_ptr<Desk> desk)
      : state_(std::move(state)), screen_(screen), desk_(std::move(desk)) {}
  ~FakeNativeWindow() override { state_->closed = true; }

  std::uint32_t Id() const override { return state_->id; }
  void SetTitle(std::string_view utf8) override { state_->title = std::string(utf8); }
  void Show(bool activate) override {
    state_->visible = true;
    state_->minimized = false;
    if (activate) {
      state_->focused = true;
      desk_->Raise(*state_);
    }
  }
  void Hide() override {
    state_->visible = false;
    state_->focused = false;
  }
  bool IsVisible() const override { return state_->visible; }
  bool IsFocused() const override { return state_->focused; }
  bool IsMinimized() const override { return state_->minimized; }
  bool IsMaximized() const override { return state_->maximized; }
  void Maximize() override {
    if (state_->maximized) return;
    state_->frameBeforeMaximize = state_->frame;
    state_->maximized = true;
    state_->frame = screen_;
  }
  void Restore() override {
    if (state_->maximized) state_->frame = state_->frameBeforeMaximize;
    state_->maximized = false;
    state_->minimized = false;
  }
  void Raise() override {
    ++state_->raises;
    desk_->Raise(*state_);
  }
  NativeRect Frame() const override { return state_->frame; }
  void SetFrame(const NativeRect& frame) override { state_->frame = frame; }
  void SetClientSize(int width, int height) override {
    state_->frame.width = width;
    state_->frame.height = height;
  }
  void Center() override {
    state_->frame.x = screen_.x + (screen_.width - state_->frame.width) / 2;
    state_->frame.y = screen_.y + (screen_.height - state_->frame.height) / 2;
  }
  // Like the desktop: full screen covers the screen, leaving it puts the
  // window back where it was.
  void SetFullscreen(bool on) override {
    ++state_->fullscreenRequests;
    if (on == state_->fullscreen) return;
    state_->fullscreen = on;
    if (on) {
      state_->frameBeforeFullscreen = state_->frame;
      state_->frame = screen_;
    } else {
      state_->frame = state_->frameBeforeFullscreen;
    }
  }
  bool IsFullscreen() const override { return state_->fullscreen; }
  bool IsTopmostAt(int screenX, int screenY) const override { return desk_->TopmostAt(screenX, screenY) == state_; }
  void SetTextInputArea(const NativeRect& area) override { state_->textInputArea = area; }
  void SetAlwaysOnTop(bool on) override { state_->alwaysOnTop = on; }
  float BackingScale() const override { return state_->scale; }
  void DrawableSize(unsigned& width, unsigned& height) const override {
    width = static_cast<unsigned>(std::max(0.0f, static_cast<float>(state_->frame.width) * state_->scale));
    height = static_cast<unsigned>(std::max(0.0f, static_cast<float>(state_->frame.height) * state_->scale));
  }
  bool Present(const std::uint8_t* bgra, std::size_t rowPitch, unsigned width, unsigned height,
               const std::vector<NativeRect>& damage) override {
    if (state_->refusePresent || bgra == nullptr || width == 0 || height == 0) return false;
    // Like a screen: damage replaces only its rectangles of what is shown,
    // so a frame that left a change out of its damage shows stale pixels.
    const bool partial = !damage.empty() && state_->pixelWidth == width && state_->pixelHeight == height;
    std::vector<NativeRect> areas = damage;
    if (!partial) {
      state_->pixels.resize(static_cast<std::size_t>(width) * height * 4);
      areas = {NativeRect{0, 0, static_cast<int>(width), static_cast<int>(height)}};
    }
    for (const NativeRect& r : areas) {
      const int x0 = std::clamp(r.x, 0, static_cast<int>(width));
      const int x1 = std::clamp(r.x + r.width, x0, static_cast<int>(width));
      const int y0 = std::clamp(r.y, 0, static_cast<int>(height));
      const int y1 = std::clamp(r.y + r.height, y0, static_cast<int>(height));
      for (int row = y0; row < y1; ++row)
        std::copy_n(bgra + static_cast<std::size_t>(row) * rowPitch + static_cast<std::size_t>(x0) * 4,
                    static_cast<std::size_t>(x1 - x0) * 4,
                    state_->pixels.data() + (static_cast<std::size_t>(row) * width + x0) * 4);
    }
    if (partial) ++state_->partialPresents;
    state_->pixelWidth = width;
    state_->pixelHeight = height;
    state_->lastDamage = damage;
    ++state_->presents;
    return true;
  }
  std::string_view PresentPath() const override { return "fake"; }
  void SetTooltip(const std::wstring& text) override { state_->tooltip = text; }
  const std::wstring& Tooltip() const override { return state_->tooltip; }
  void SetCursor(int style) override { state_->cursor = style; }
  void SetCursorImage(int style, const std::uint8_t* bgra, int width, int height, int, int) override {
    state_->cursor = style;
    state_->cursorImageOpaquePixels = 0;
    for (int i = 0; bgra != nullptr && i < width * height; ++i)
      state_->cursorImageOpaquePixels += bgra[i * 4 + 3] == 255;
  }
  void SetCursorHidden(bool hidden) override {
    if (hidden == state_->cursorHidden) return;
    state_->cursorHidden = hidden;
    ++(hidden ? state_->cursorHideCalls : state_->cursorShowCalls);
  }
  bool PointerLocation(float& x, float& y) const override {
    x = state_->pointerX;
    y = state_->pointerY;
    return state_->pointerKnown;
  }
  void RequestAttention() override { ++state_->attentionRequests; }
  void SetDragRegionTest(std::function<bool(float, float)> draggable) override {
    state_->dragRegion = std::move(draggable);
  }

 private:
  std::shared_ptr<State> state_;
  NativeRect screen_;
  std::shared_ptr<Desk> desk_;
};

class FakeWindowSystem final : public WindowSystem {
 public:
  std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowSpec& spec) override {
    if (refuseWindows) return nullptr;
    auto state = std::make_shared<FakeNativeWindow::State>();
    state->id = ++lastId_;
    state->spec = spec;
    state->title = spec.title;
    state->frame = {screen.x + 40, screen.y + 30, spec.width, spec.height};
    state->scale = scale;
    desk_->Raise(*state);  // a new window is made above its siblings
    desk_->windows.push_back(state);
    windows_[state->id] = state;
    return std::make_unique<FakeNativeWindow>(state, screen, desk_);
  }
  // A visible window of another program, above every window made so far;
  // the test moves or hides it through the state.
  std::shared_ptr<FakeNativeWindow::State> AddForeignWindow(NativeRect frame) {
    auto state = std::make_shared<FakeNativeWindow::State>();
    state->frame = frame;
    state->visible = true;
    desk_->Raise(*state);
    desk_->windows.push_back(state);
    foreign_.push_back(state);
    return state;
  }
  bool PollEvent(NativeEvent& event) override {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
  }
  bool WaitEvent(NativeEvent& event, int timeoutMs) override {
    if (PollEvent(event)) return true;
    now += std::max(timeoutMs, 0) / 1000.0;  // waiting moves the clock
    return false;
  }
  bool PostWake(std::uint32_t window) override {
    std::lock_guard lock(mutex_);
    NativeEvent e;
    e.type = NativeEventType::Wake;
    e.window = window;
    events_.push_back(e);
    ++wakesPosted;
    return true;
  }
  double UptimeSeconds() const override { return now; }
  std::uint32_t ModifierState() const override { return modifiers; }
  double DisplayRefreshHz(const NativeWindow*) const override { return refreshHz; }
  NativeRect ScreenBounds() const override { return screen; }
  bool ApplicationActive() const override {
    if (active >= 0) return active != 0;
    for (const auto& [id, state] : windows_)
      if (!state->closed && state->focused) return true;
    return false;
  }
  bool PrefersHighContrast() const override { return highContrast; }
  bool PrefersReducedMotion() const override { return reducedMotion; }

  void Push(NativeEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::size_t Waiting() const {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  // The state of a window made here (also after it closed); null for an unknown id.
  std::shared_ptr<FakeNativeWindow::State> Window(std::uint32_t id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second;
  }

  double now = 100.0;
  std::uint32_t modifiers = 0;
  double refreshHz = 60.0;
  NativeRect screen{0, 0, 1920, 1080};
  float scale = 1.0f;
  int active = -1;  // -1: any focused window makes the application active
  bool highContrast = false;
  bool reducedMotion = false;
  bool refuseWindows = false;
  int wakesPosted = 0;

 private:
  mutable std::mutex mutex_;
  std::deque<NativeEvent> events_;
  std::map<std::uint32_t, std::shared_ptr<FakeNativeWindow::State>> windows_;
  std::vector<std::shared_ptr<FakeNativeWindow::State>> foreign_;
  std::shared_ptr<FakeNativeWindow::Desk> desk_ = std::make_shared<FakeNativeWindow::Desk>();
  std::uint32_t lastId_ = 0;
};

}  // namespace zk::platform
