#include "framework/platform/linux/SdlWindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "framework/core/Unicode.h"
#include "framework/platform/linux/ShmPresenter.h"

namespace zk::platform {
namespace {

std::u32string Utf32FromUtf8(const char* text) {
  const std::wstring wide = ToWide(text != nullptr ? text : "");
  return std::u32string(wide.begin(), wide.end());
}

int ButtonFromSdl(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

SDL_SystemCursor SystemCursorFor(int style) {
  switch (style) {
    case 2:
      return SDL_SYSTEM_CURSOR_HAND;
    case 3:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case 4:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case 5:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case 25:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Whether `window`'s top-level ancestor is the topmost viewable child of the
// root window at the screen point. The root's children come bottom to top;
// under a reparenting window manager they are its frames, which hold our
// windows. Another client may destroy its windows while we look, so errors
// of this short walk are ignored rather than ending the process.
bool X11TopLevelAt(Display* display, ::Window window, int x, int y) {
  const ::Window root = DefaultRootWindow(display);
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  ::Window top = window;
  for (int depth = 0; depth < 64; ++depth) {
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, top, &rootReturn, &parent, &children, &count) == 0) {
      top = 0;
      break;
    }
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  bool ours = false;
  ::Window rootReturn = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (top != 0 && XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
    for (unsigned i = count; i-- > 0;) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) == 0) continue;
      if (a.map_state != IsViewable || a.c_class == InputOnly) continue;
      const int outer = 2 * a.border_width;
      if (x < a.x || y < a.y || x >= a.x + a.width + outer || y >= a.y + a.height + outer) continue;
      ours = children[i] == top;
      break;
    }
  }
  if (children != nullptr) XFree(children);
  XSync(display, False);
  XSetErrorHandler(previous);
  return ours;
}

class SdlWindowSystem;

class SdlNativeWindow final : public NativeWindow {
 public:
  SdlNativeWindow(SDL_Window* window, PresentRoad road) : window_(window) {
    id_ = SDL_GetWindowID(window);
    if (road == PresentRoad::Surface) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
      std::string why;
      presenter_ = ShmPresenter::Create(DisplayString(info.info.x11.display), info.info.x11.window, &why);
    }
  }
  ~SdlNativeWindow() override {
    SDL_SetWindowHitTest(window_, nullptr, nullptr);
    presenter_.reset();  // before the X window goes away
    for (auto& [style, cursor] : cursors_) SDL_FreeCursor(cursor);
    SDL_DestroyWindow(window_);
  }

  std::uint32_t Id() const override { return id_; }
  void SetTitle(std::string_view utf8) override { SDL_SetWindowTitle(window_, std::string(utf8).c_str()); }
  void Show(bool activate) override {
    SDL_ShowWindow(window_);
    if (activate) SDL_RaiseWindow(window_);
  }
  void Hide() override { SDL_HideWindow(window_); }
  bool IsVisible() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
  bool IsFocused() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }
  bool IsMinimized() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
  bool IsMaximized() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }
  void Maximize() override { SDL_MaximizeWindow(window_); }
  void Restore() override { SDL_RestoreWindow(window_); }
  void Raise() override { SDL_RaiseWindow(window_); }
  NativeRect Frame() const override {
    NativeRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    return r;
  }
  void SetFrame(const NativeRect& frame) override {
    SDL_SetWindowSize(window_, std::max(frame.width, 1), std::max(frame.height, 1));
    SDL_SetWindowPosition(window_, frame.x, frame.y);
  }
  void SetClientSize(int width, int height) override {
    SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
  }
  void Center() override { SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED); }
  void SetFullscreen(bool on) override { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
  bool IsFullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
  bool IsTopmostAt(int screenX, int screenY) const override {
    if (!IsVisible()) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    return X11TopLevelAt(info.info.x11.display, info.info.x11.window, screenX, screenY);
  }
  void SetTextInputArea(const NativeRect& area) override {
    SDL_Rect r{area.x, area.y, std::max(area.width, 1), std::max(area.height, 1)};
    SDL_SetTextInputRect(&r);
  }
  void SetAlwaysOnTop(bool on) override { SDL_SetWindowAlwaysOnTop(window_, on ? SDL_TRUE : SDL_FALSE); }
  float BackingScale() const override {
    int w = 0;
    int h = 0;
    int pw = 0;
    int ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    return w > 0 && pw > w ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
  }
  void DrawableSize(unsigned& width, unsigned& height) const override {
    int pw = 0;
    int ph = 0;
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    width = static_cast<unsigned>(std::max(pw, 0));
    height = static_cast<unsigned>(std::max(ph, 0));
  }
  bool Present(const std::uint8_t* bgra, std::size_t rowPitch, unsigned width, unsigned height,
               const std::vector<NativeRect>& damage) override {
    if (presenter_) {
      if (presenter_->Present(bgra, rowPitch, width, height, damage)) return true;
      presenter_.reset();  // the server refused: the surface from now on
    }
    return PresentThroughSurface(bgra, rowPitch, width, height, damage);
  }
  std::string_view PresentPath() const override { return presenter_ ? "shm" : "surface"; }
  void SetTooltip(const std::wstring& text) override { tooltip_ = text; }
  const std::wstring& Tooltip() const override { return tooltip_; }
  void SetCursor(int style) override {
    auto it = cursors_.find(style);
    if (it == cursors_.end()) it = cursors_.emplace(style, SDL_CreateSystemCursor(SystemCursorFor(style))).first;
    if (it->second != nullptr) SDL_SetCursor(it->second);
  }
  void SetCursorImage(int style, const std::uint8_t* bgra, int width, int height, int hotX, int hotY) override {
    auto it = cursors_.find(style);
    if (it == cursors_.end()) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Cursor* cursor = nullptr;
      if (surface != nullptr) {
        // SDL wants straight alpha.
        for (int y = 0; y < height; ++y) {
          auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
          for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = bgra + (static_cast<std::size_t>(y) * width + x) * 4;
            const int a = p[3];
            for (int k = 0; k < 3; ++k)
              row[x * 4 + k] = static_cast<std::uint8_t>(a > 0 ? std::min(255, p[k] * 255 / a) : 0);
            row[x * 4 + 3] = static_cast<std::uint8_t>(a);
          }
        }
        cursor = SDL_CreateColorCursor(surface, hotX, hotY);
        SDL_FreeSurface(surface);
      }
      it = cursors_.emplace(style, cursor).first;
    }
    if (it->second != nullptr)
      SDL_SetCursor(it->second);
    else
      SetCursor(1);
  }
  void SetCursorHidden(bool hidden) override { SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE); }
  bool PointerLocation(float& x, float& y) const override {
    int gx = 0;
    int gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    x = static_cast<float>(gx - wx);
    y = static_cast<float>(gy - wy);
    return true;
  }
  void RequestAttention() override { SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED); }
  void SetDragRegionTest(std::function<bool(float, float)> draggable) override {
    dragRegion_ = std::move(draggable);
    SDL_SetWindowHitTest(window_, dragRegion_ ? &SdlNativeWindow::HitTest : nullptr, this);
  }

  // Waits until the last frame reached the X server (benchmarks, captures).
  void FlushPresent() {
    if (presenter_) presenter_->Flush();
  }

 private:
  bool PresentThroughSurface(const std::uint8_t* bgra, std::size_t rowPitch, unsigned width, unsigned height,
                             const std::vector<NativeRect>& damage) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || bgra == nullptr) return false;
    if (surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000 || surface->format->Bmask != 0xFF)
      return false;
    const int w = std::min(static_cast<int>(width), surface->w);
    const int h = std::min(static_cast<int>(height), surface->h);
    std::vector<SDL_Rect> rects;
    const NativeRect whole{0, 0, w, h};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const NativeRect& r : damage.empty() ? std::vector<NativeRect>{whole} : damage) {
      const int x0 = std::clamp(r.x, 0, w);
      const int y0 = std::clamp(r.y, 0, h);
      const int x1 = std::clamp(r.x + r.width, 0, w);
      const int y1 = std::clamp(r.y + r.height, 0, h);
      if (x1 <= x0 || y1 <= y0) continue;
      rects.push_back({x0, y0, x1 - x0, y1 - y0});
      auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
      for (int y = y0; y < y1; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * surface->pitch + static_cast<std::size_t>(x0) * 4,
                    bgra + static_cast<std::size_t>(y) * rowPitch + static_cast<std::size_t>(x0) * 4,
                    static_cast<std::size_t>(x1 - x0) * 4);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (rects.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) == 0;
  }

  static SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* point, void* data) {
    auto* self = static_cast<SdlNativeWindow*>(data);
    if (self->dragRegion_ && self->dragRegion_(static_cast<float>(point->x), static_cast<float>(point->y)))
      return SDL_HITTEST_DRAGGABLE;
    return SDL_HITTEST_NORMAL;
  }

  SDL_Window* window_;
  std::function<bool(float, float)> dragRegion_;
  std::uint32_t id_ = 0;
  std::unique_ptr<ShmPresenter> presenter_;
  std::wstring tooltip_;
  std::map<int, SDL_Cursor*> cursors_;
};

class SdlWindowSystem final : public WindowSystem {
 public:
  SdlWindowSystem(PresentRoad road, std::uint32_t wakeEvent) : road_(road), wakeEvent_(wakeEvent) {}
  // SDL's video stays up for the rest of the process: quitting it unloads the
  // X libraries SDL opened, and a later system would load them again.
  ~SdlWindowSystem() override = default;

  std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowSpec& spec) override {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    switch (spec.kind) {
      case NativeWindowKind::Normal:
        flags |= SDL_WINDOW_RESIZABLE;
        break;
      case NativeWindowKind::Tool:
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_UTILITY;
        break;
      case NativeWindowKind::Popup:
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        break;
    }
    if (spec.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* window = SDL_CreateWindow(spec.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          std::max(spec.width, 1), std::max(spec.height, 1), flags);
    if (window == nullptr) return nullptr;
    if (spec.minWidth > 0 && spec.minHeight > 0) SDL_SetWindowMinimumSize(window, spec.minWidth, spec.minHeight);
    return std::make_unique<SdlNativeWindow>(window, road_);
  }

  bool PollEvent(NativeEvent& event) override {
    if (TakePending(event)) return true;
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (Translate(e, event)) return true;
    return false;
  }

  bool WaitEvent(NativeEvent& event, int timeoutMs) override {
    if (TakePending(event)) return true;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, std::max(timeoutMs, 0))) return false;
    if (Translate(e, event)) return true;
    return PollEvent(event);
  }

  bool PostWake(std::uint32_t window) override {
    SDL_Event e;
    SDL_zero(e);
    e.type = wakeEvent_;
    e.user.windowID = window;
    return SDL_PushEvent(&e) == 1;
  }

  double UptimeSeconds() const override {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  }
  std::uint32_t ModifierState() const override { return ModifiersFromSdl(SDL_GetModState()); }
  double DisplayRefreshHz(const NativeWindow* window) const override {
    int index = 0;
    if (const auto* sdl = dynamic_cast<const SdlNativeWindow*>(window)) {
      SDL_Window* w = SDL_GetWindowFromID(sdl->Id());
      if (w != nullptr) index = std::max(SDL_GetWindowDisplayIndex(w), 0);
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0.0;
    return mode.refresh_rate;
  }
  NativeRect ScreenBounds() const override {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
    return {r.x, r.y, r.w, r.h};
  }
  bool ApplicationActive() const override { return SDL_GetKeyboardFocus() != nullptr; }
  bool PrefersHighContrast() const override { return Preferences().highContrast; }
  bool PrefersReducedMotion() const override { return Preferences().reducedMotion; }

 private:
  bool TakePending(NativeEvent& event) {
    if (pending_.empty()) return false;
    event = std::move(pending_.front());
    pending_.pop_front();
    return true;
  }

  // SDL reports no event when a window enters or leaves full screen (by our
  // request or the window manager's): its flags change alongside the window
  // events of the new size. The change is reported before the event that
  // revealed it, so that the new frame is not taken for a windowed one.
  bool Translate(const SDL_Event& e, NativeEvent& out) {
    if (!TranslateOne(e, out)) return false;
    if (e.type != SDL_WINDOWEVENT) return true;
    SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
    if (window == nullptr || e.window.event == SDL_WINDOWEVENT_CLOSE) {
      fullscreen_.erase(e.window.windowID);
      return true;
    }
    const bool now = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    bool& known = fullscreen_[e.window.windowID];
    if (now == known) return true;
    known = now;
    pending_.push_back(std::move(out));
    out = NativeEvent{};
    out.type = now ? NativeEventType::FullscreenEntered : NativeEventType::FullscreenExited;
    out.window = e.window.windowID;
    return true;
  }

  bool TranslateOne(const SDL_Event& e, NativeEvent& out) {
    out = NativeEvent{};
    if (e.type == wakeEvent_) {
      out.type = NativeEventType::Wake;
      out.window = e.user.windowID;
      return true;
    }
    switch (e.type) {
      case SDL_QUIT:
        out.type = NativeEventType::Quit;
        return true;
      case SDL_MOUSEMOTION:
        out.type = NativeEventType::PointerMove;
        out.window = e.motion.windowID;
        out.x = static_cast<float>(e.motion.x);
        out.y = static_cast<float>(e.motion.y);
        out.modifiers = ModifiersFromSdl(SDL_GetModState());
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? NativeEventType::PointerDown : NativeEventType::PointerUp;
        out.window = e.button.windowID;
        out.x = static_cast<float>(e.button.x);
        out.y = static_cast<float>(e.button.y);
        out.button = ButtonFromSdl(e.button.button);
        out.clicks = std::max<int>(e.button.clicks, 1);
        out.modifiers = ModifiersFromSdl(SDL_GetModState());
        return out.button != 0;
      case SDL_MOUSEWHEEL: {
        out.type = NativeEventType::Wheel;
        out.window = e.wheel.windowID;
        out.x = static_cast<float>(e.wheel.mouseX);
        out.y = static_cast<float>(e.wheel.mouseY);
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.wheelY = e.wheel.preciseY * flip;
        out.wheelX = e.wheel.preciseX * flip;
        out.precise = e.wheel.preciseY != static_cast<float>(e.wheel.y);
        out.modifiers = ModifiersFromSdl(SDL_GetModState());
        return true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out.type = e.type == SDL_KEYDOWN ? NativeEventType::KeyDown : NativeEventType::KeyUp;
        out.window = e.key.windowID;
        out.key = VirtualKeyFromSdlKey(e.key.keysym.sym);
        out.modifiers = ModifiersFromSdl(e.key.keysym.mod);
        out.repeat = e.key.repeat != 0;
        return out.key != 0;
      case SDL_TEXTINPUT:
        out.type = NativeEventType::TextInput;
        out.window = e.text.windowID;
        out.text = Utf32FromUtf8(e.text.text);
        out.modifiers = ModifiersFromSdl(SDL_GetModState());
        return !out.text.empty();
      case SDL_TEXTEDITING:
        out.type = NativeEventType::TextEditing;
        out.window = e.edit.windowID;
        out.text = Utf32FromUtf8(e.edit.text);
        out.editStart = e.edit.start;
        out.editLength = e.edit.length;
        return true;
      case SDL_TEXTEDITING_EXT:
        // A composition too long for the fixed event; SDL hands over the text.
        out.type = NativeEventType::TextEditing;
        out.window = e.editExt.windowID;
        out.text = Utf32FromUtf8(e.editExt.text);
        out.editStart = e.editExt.start;
        out.editLength = e.editExt.length;
        SDL_free(e.editExt.text);
        return true;
      case SDL_WINDOWEVENT:
        out.window = e.window.windowID;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.type = NativeEventType::Resized;
            return true;
          case SDL_WINDOWEVENT_MOVED:
            out.type = NativeEventType::Moved;
            return true;
          case SDL_WINDOWEVENT_MINIMIZED:
            out.type = NativeEventType::Minimized;
            return true;
          case SDL_WINDOWEVENT_MAXIMIZED:
            out.type = NativeEventType::Maximized;
            return true;
          case SDL_WINDOWEVENT_RESTORED:
            out.type = NativeEventType::Restored;
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.type = NativeEventType::FocusGained;
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out.type = NativeEventType::FocusLost;
            return true;
          case SDL_WINDOWEVENT_CLOSE:
            out.type = NativeEventType::CloseRequested;
            return true;
          case SDL_WINDOWEVENT_EXPOSED:
            out.type = NativeEventType::Exposed;
            return true;
          case SDL_WINDOWEVENT_LEAVE:
            out.type = NativeEventType::PointerLeave;
            return true;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            out.type = NativeEventType::DisplayChanged;
            return true;
          default:
            return false;
        }
      default:
        return false;
    }
  }

  // Read once, on first use: the portal is asked when the first window is made.
  const DesktopAccessibilityPreferences& Preferences() const {
    std::call_once(preferencesRead_, [this] { preferences_ = ReadDesktopAccessibilityPreferences(); });
    return preferences_;
  }

  PresentRoad road_;
  std::uint32_t wakeEvent_;
  std::deque<NativeEvent> pending_;
  std::map<std::uint32_t, bool> fullscreen_;  // by window id, as last reported
  mutable std::once_flag preferencesRead_;
  mutable DesktopAccessibilityPreferences preferences_;
};

}  // namespace

int VirtualKeyFromSdlKey(std::int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return k;
  if (k >= SDLK_F1 && k <= SDLK_F12) return 112 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_LSHIFT:
      return 160;
    case SDLK_RSHIFT:
      return 161;
    case SDLK_LCTRL:
      return 162;
    case SDLK_RCTRL:
      return 163;
    case SDLK_LALT:
      return 18;
    case SDLK_RALT:
      return 18;
    case SDLK_LGUI:
      return 91;
    case SDLK_RGUI:
      return 92;
    case SDLK_PAUSE:
      return 19;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;  // forward delete
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return 93;
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_SEMICOLON:
      return 186;
    case SDLK_EQUALS:
      return 187;
    case SDLK_COMMA:
      return 188;
    case SDLK_MINUS:
      return 189;
    case SDLK_PERIOD:
      return 190;
    case SDLK_SLASH:
      return 191;
    case SDLK_BACKQUOTE:
      return 192;
    case SDLK_LEFTBRACKET:
      return 219;
    case SDLK_BACKSLASH:
      return 220;
    case SDLK_RIGHTBRACKET:
      return 221;
    case SDLK_QUOTE:
      return 222;
    default:
      return 0;
  }
}

std::uint32_t ModifiersFromSdl(std::uint32_t sdlMod) {
  std::uint32_t bits = 0;
  if ((sdlMod & KMOD_CTRL) != 0) bits |= 1;
  if ((sdlMod & KMOD_SHIFT) != 0) bits |= 2;
  if ((sdlMod & KMOD_ALT) != 0) bits |= 4;
  return bits;
}

std::shared_ptr<WindowSystem> MakeSdlWindowSystem(PresentRoad road, std::string* error) {
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Windows live on X11; without a display SDL would otherwise settle for its
  // off-screen driver and pretend to show them. SDL_VIDEODRIVER still wins.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Compositions of any length arrive whole (SDL_TEXTEDITING_EXT) instead of
  // cut at the fixed event's 32 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error != nullptr)
      *error = std::string("The window system could not start (") + SDL_GetError() +
               "); check that DISPLAY names a running X server.";
    return nullptr;
  }
  static const Uint32 wake = SDL_RegisterEvents(1);
  if (wake == static_cast<Uint32>(-1)) {
    if (error != nullptr) *error = "The window system has no room for the wake event; restart the program.";
    return nullptr;
  }
  SDL_StartTextInput();
  return std::make_shared<SdlWindowSystem>(road, wake);
}

}  // namespace zk::platform
