#pragma once
// The desktop's windows as the window host sees them: native windows that
// show BGRA pixels, and one queue of native events (pointer, keys, text,
// window changes, wakes). The Linux implementation (SDL2 on X11, presenting
// through MIT-SHM) sits in linux/, an in-memory one for tests in fakes/.
//
// Units: window positions and sizes are points with the origin at the top
// left of the screen (client area, not the outer frame); pixel sizes and
// pixel rectangles are device pixels of the client area.
//
// Key codes in events are Windows-style virtual-key numbers (9 Tab, 13
// Return, 27 Escape, 33 to 40 the page, end, home and arrow keys, 46 Delete,
// 93 the application key, 112 to 123 F1 to F12, letters and digits as their
// upper-case ASCII); modifier bits are 1 Control, 2 Shift, 4 Alt.
//
// Threads: everything on the thread that created the system, except PostWake,
// which any thread may call.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

enum class NativeWindowKind : std::uint8_t {
  Normal = 0,  // titled, closable, resizable
  Tool = 1,    // borderless, placed by its owner
  Popup = 2,   // borderless menu-level window
};

struct NativeWindowSpec {
  std::string title;  // UTF-8
  int width = 0;      // client size in points
  int height = 0;
  NativeWindowKind kind = NativeWindowKind::Normal;
  bool alwaysOnTop = false;
  int minWidth = 0;  // points; 0: no minimum
  int minHeight = 0;
};

// A rectangle in screen points (windows) or client pixels (damage).
struct NativeRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const NativeRect&, const NativeRect&) = default;
};

enum class NativeEventType : std::uint8_t {
  PointerMove = 0,
  PointerDown = 1,
  PointerUp = 2,
  Wheel = 3,
  PointerLeave = 4,
  KeyDown = 5,
  KeyUp = 6,
  TextInput = 7,  // composed text (typing or an input method)
  Resized = 8,    // the client size or the backing scale changed
  Moved = 9,
  Minimized = 10,
  Maximized = 11,
  Restored = 12,
  FocusGained = 13,
  FocusLost = 14,
  CloseRequested = 15,
  Exposed = 16,
  DisplayChanged = 17,
  Wake = 18,  // posted by PostWake
  Quit = 19,  // the session asks the application to end
  // The input method's text being composed (pre-edit): `text` is the whole
  // composition, empty when it was cleared; `editStart` and `editLength`
  // select characters inside it (the input method's cursor or highlight).
  TextEditing = 20,
  FullscreenEntered = 21,  // the window went full screen (asked by us or by the desktop)
  FullscreenExited = 22,
};

struct NativeEvent {
  NativeEventType type = NativeEventType::PointerMove;
  std::uint32_t window = 0;  // NativeWindow::Id; 0 for Quit
  float x = 0.0f;            // pointer position in client points
  float y = 0.0f;
  int button = 0;  // 1 left, 2 right, 3 middle
  int clicks = 1;  // the native click count of a press
  float wheelX = 0.0f;
  float wheelY = 0.0f;  // lines, positive away from the user
  bool precise = false;
  int key = 0;  // virtual key code
  std::uint32_t modifiers = 0;
  bool repeat = false;
  std::u32string text;
  int editStart = 0;  // TextEditing: characters into `text`
  int editLength = 0;
};

// One native window. Destroying the object closes the window.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual std::uint32_t Id() const = 0;
  virtual void SetTitle(std::string_view utf8) = 0;
  // Shows the window; `activate` also raises it and gives it keyboard focus.
  virtual void Show(bool activate) = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsFocused() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual bool IsMaximized() const = 0;
  virtual void Maximize() = 0;
  virtual void Restore() = 0;
  virtual void Raise() = 0;
  // The client area on the screen.
  virtual NativeRect Frame() const = 0;
  virtual void SetFrame(const NativeRect& frame) = 0;
  // Keeps the position unless Center follows.
  virtual void SetClientSize(int width, int height) = 0;
  virtual void Center() = 0;
  virtual void SetFullscreen(bool on) = 0;
  // The window covers its screen in the desktop's full-screen state, whoever
  // put it there.
  virtual bool IsFullscreen() const = 0;
  // Whether this window is the topmost top-level window of the whole desktop
  // (other programs' windows included) at a screen point; false when hidden
  // or when the desktop cannot tell.
  virtual bool IsTopmostAt(int screenX, int screenY) const = 0;
  // Where text is being entered (client points), so that an input method can
  // place its candidate list beside it.
  virtual void SetTextInputArea(const NativeRect& area) = 0;
  virtual void SetAlwaysOnTop(bool on) = 0;
  // Device pixels per point, at least 1.
  virtual float BackingScale() const = 0;
  // The client area in device pixels.
  virtual void DrawableSize(unsigned& width, unsigned& height) const = 0;
  // Shows a frame: BGRA8 pixels, `rowPitch` bytes a row, of the drawable size.
  // Only the damaged rectangles need to reach the screen; none means all.
  // False when the frame could not be shown (wrong size, lost surface).
  virtual bool Present(const std::uint8_t* bgra, std::size_t rowPitch, unsigned width, unsigned height,
                       const std::vector<NativeRect>& damage) = 0;
  // Which road Present takes: "shm" or "surface" (and "fake" in tests).
  virtual std::string_view PresentPath() const = 0;
  // The tooltip the window shows (already translated); empty: none.
  virtual void SetTooltip(const std::wstring& text) = 0;
  virtual const std::wstring& Tooltip() const = 0;
  // A system cursor: 1 arrow, 2 hand, 3 I-beam, 4 and 5 the resize cursors,
  // 25 crosshair; other numbers show the arrow.
  virtual void SetCursor(int style) = 0;
  // An image cursor for a style the system has none for: BGRA8 premultiplied,
  // rows packed, with its hot spot in pixels. The window may keep it by style.
  virtual void SetCursorImage(int style, const std::uint8_t* bgra, int width, int height, int hotX, int hotY) = 0;
  virtual void SetCursorHidden(bool hidden) = 0;
  // The pointer in client points; false when it is unknown.
  virtual bool PointerLocation(float& x, float& y) const = 0;
  // For a borderless window: a press where `draggable` answers true (client
  // points) moves the window. An empty function removes the test.
  virtual void SetDragRegionTest(std::function<bool(float x, float y)> draggable) = 0;
  // Asks the desktop to draw the user's attention to the window.
  virtual void RequestAttention() = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Null when the window cannot be made.
  virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowSpec& spec) = 0;
  // The next waiting event without waiting; false when there is none.
  virtual bool PollEvent(NativeEvent& event) = 0;
  // Waits at most `timeoutMs` for an event; false when none came.
  virtual bool WaitEvent(NativeEvent& event, int timeoutMs) = 0;
  // Queues a Wake event for the window; any thread. False when it could not
  // be queued.
  virtual bool PostWake(std::uint32_t window) = 0;
  // Seconds of a steady clock.
  virtual double UptimeSeconds() const = 0;
  // The modifier keys held now (bits as in events).
  virtual std::uint32_t ModifierState() const = 0;
  // The refresh rate of the window's display in Hz; 0 when unknown.
  virtual double DisplayRefreshHz(const NativeWindow* window) const = 0;
  // The desktop's work area, for centring.
  virtual NativeRect ScreenBounds() const = 0;
  // One of the application's windows has keyboard focus.
  virtual bool ApplicationActive() const = 0;
  // The desktop's high-contrast and reduced-motion preferences.
  virtual bool PrefersHighContrast() const { return false; }
  virtual bool PrefersReducedMotion() const { return false; }
};

}  // namespace zk::platform
