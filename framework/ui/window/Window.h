#pragma once
// A top-level window showing an element tree: one native window of the
// platform's window system (WindowSystem.h), the embedded renderer that paints
// the tree on the processor graphics device, and the dispatch of native input
// into the elements.
//
// Frames: every window of a thread registers in the thread's list; the first
// created one owns the frame clock and advances all windows of the thread once
// per tick (motion, the one-tooltip rule, every onTick, then the drawing of
// every visible window with a redraw pending). The clock is a timer driven by
// the thread's event loop (RunMessageLoop, PumpMessages, or RunDueTimers in
// tests); a step is never below 0 or above 0.1 s unless a frame driver of the
// automation test mode dictates it.
//
// Coordinates: points (dips), origin at the top left of the client area;
// pixel sizes are device pixels (points × dpiScale). Placements are screen
// points of the client area with a top-left origin.
//
// Re-entry: element handlers and callbacks may destroy the window, replace its
// root or start another dispatch. Every operation that calls out holds the
// alive token weakly and compares the generation counters afterwards; when one
// moved it stops without touching its state.
//
// Threads: the thread that constructed the window only.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/platform/CoalescedWake.h"
#include "framework/platform/WindowSystem.h"
#include "framework/ui/element/DragSession.h"
#include "framework/ui/element/Element.h"
#include "framework/ui/element/ElementHost.h"
#include "framework/ui/element/TextInputClient.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/window/AutomationMetrics.h"

namespace zk::ui {

// The process-wide automation test mode: named metrics, redraw-requester
// counting, frame drivers, held canvases, native input injection and centred
// start-up placement. Off until the application turns it on at start-up.
bool AutomationTestMode();
void SetAutomationTestMode(bool on);
// The environment variable that asks for the test mode ("1" turns it on).
inline constexpr const char* kAutomationTestModeVariable = "VEDIRUDEDEZ_UI_TEST_MODE";
// Reads the variable, sets the mode from it and, when it is on, notes a
// diagnostic line saying that input injection is enabled and why. Returns the
// mode.
bool ApplyAutomationTestModeFromEnvironment();

class Window final : public ElementHost {
 public:
  enum class NativePointerAction : std::int32_t { Move = 0, Down = 1, Up = 2, DoubleClick = 3, Wheel = 4, Leave = 5 };
  // 1 primary press, 2 primary release, 3 primary double-click, 4 secondary
  // press, 5 secondary release, 6 middle press, 7 middle release; other: a move.
  using InjectedPointer = int;
  enum class TaskbarProgress : std::int32_t { None = 0, Normal = 1, Paused = 2, Error = 3, Indeterminate = 4 };

  struct Options {
    bool popup = false;
    bool tool = false;
    bool alwaysOnTop = false;
    Window* owner = nullptr;
    float originX = 0.0f;  // screen points of the client area's top left
    float originY = 0.0f;
  };

  struct Placement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool maximized = false;

    friend bool operator==(const Placement&, const Placement&) = default;
  };

  // Takes over the time step of the frame loop (automation test mode only).
  class FrameDriver {
   public:
    virtual ~FrameDriver() = default;
    virtual double StepSeconds() = 0;
    // Whether the driver stays in charge after this frame.
    virtual bool AfterStep() = 0;
  };

  // A context menu shown by an element (the framework-drawn menu comes later;
  // the window keeps the request so a caller can answer it).
  struct ShownMenu {
    bool shown = false;
    Point point;
    std::vector<MenuItem> items;
    bool pressHeld = false;
    Rect anchor;
  };

  Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() override;

  // The window system every window of the process uses; must be set before
  // the first Create. Null: Create fails.
  static void SetWindowSystem(std::shared_ptr<platform::WindowSystem> system);
  static platform::WindowSystem* System();

  // ---- Creation and placement ------------------------------------------------
  // False when the window exists already, no window system is set, the native
  // window cannot be made or the renderer cannot start.
  bool Create(const wchar_t* title, int width, int height);
  bool Create(const wchar_t* title, int width, int height, const Options& options);
  bool Created() const { return native_ != nullptr; }
  void Show();
  void ShowNoActivate();
  void SetAlwaysOnTop(bool on);
  void ShowMaximized();
  void ActivateAndCenter(int width, int height);
  void ResizeClient(int width, int height) { ActivateAndCenter(width, height); }
  void ShowPrimaryAtStartup(int width, int height, const Placement* placement = nullptr);
  Placement GetPlacement() const;
  void ApplyPlacement(const Placement& placement);
  static std::optional<Placement> RestorablePlacement(std::int32_t x, std::int32_t y, std::int32_t width,
                                                      std::int32_t height, bool maximized);
  void Hide();
  bool IsHidden() const;
  bool IsActive() const;
  void SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen_; }
  void SetTitle(std::wstring_view title);
  // The progress state; the desktop shows no progress over the icon here.
  void SetTaskbarProgress(TaskbarProgress state, float value);
  TaskbarProgress TaskbarState() const { return taskbarState_; }
  float TaskbarValue() const { return taskbarValue_; }
  void RequestClose();
  static void RequestApplicationExit();
  static bool ApplicationExitRequested();
  // Runs the event loop until the application is asked to end or no window
  // of the thread is left.
  void RunMessageLoop();
  // Handles up to `count` waiting native events, then runs due timers.
  static void PumpMessages(int count);
  // Fires the frame timers of the thread's windows that are due now.
  static void RunDueTimers();
  // Delivers one native event to the window it belongs to.
  static void DispatchNativeEvent(const platform::NativeEvent& event);
  platform::NativeWindow* NativeWindow() const { return native_.get(); }
  // Whether the framework draws the menu bar: no native one on this platform.
  static bool UsingNativeMenuBar() { return false; }

  // ---- Element root ------------------------------------------------------------
  void SetRoot(std::shared_ptr<Element> root);
  void RebuildHostedRoot();
  const std::shared_ptr<Element>& Root() const { return root_; }
  void OnUiLanguageChanged();
  void OnThemeChanged();
  void HostSystemPreferencesChanged(bool increaseContrast, bool reduceMotion);
  void OnSize(unsigned widthPx, unsigned heightPx);
  void SetNativeCursorHidden(bool hidden);

  // ---- Queries -------------------------------------------------------------------
  Point ToDips(Point pixels) const;
  Size ClientSizeDips() const;
  Size OuterSizeDips() const;
  Point ScreenToClient(Point screen) const;
  // Whether this window is the topmost window of the desktop (other
  // programs' windows included) at a screen point.
  bool IsTopLevelAtScreenPoint(Point screen) const;
  bool ContainsElement(const Element* element) const;
  float DpiScale() const { return dpiScale_; }
  unsigned ClientWidthPx() const { return clientWidthPx_; }
  unsigned ClientHeightPx() const { return clientHeightPx_; }
  Renderer& RendererRef() { return renderer_; }
  Window* ModalBlocker() const { return modalBlocker_; }
  void SetModalBlocker(Window* blocker) { modalBlocker_ = blocker; }
  Element* FocusElement() const { return focusElement_; }
  Element* HoverElement() const { return hoverElement_; }
  Element* CaptureElement() const { return captureElement_; }
  std::int32_t CaptureButton() const { return captureButton_; }
  std::uint64_t FocusGeneration() const { return focusGeneration_; }
  int ChordKey() const { return chordKey_; }
  const ShownMenu& Menu() const { return menu_; }
  // Answers the shown context menu with `id`; false when none is shown.
  bool InvokeMenuCommand(int id);
  const std::vector<std::wstring>& Announcements() const { return announcements_; }

  // ---- Registry --------------------------------------------------------------------
  static std::vector<Window*> ThreadWindows();
  static void InvalidateAllOnThread();
  static Window* FromNativeId(std::uint32_t id);

  // ---- Frame clock and tick ---------------------------------------------------------
  void InstallFrameClock();
  void RemoveFrameClock();
  bool OwnsThreadFrameClock() const;
  void SetTickRateHz(double hz);
  double TickRateHz() const { return tickRateHz_; }
  double DisplayRefreshHz() const { return displayRefreshHz_; }
  void RefreshDisplayRate();
  // The timer's callback: the step since the last tick, clamped to 0..0.1 s.
  void TimerFired();
  void HostTick(double seconds);
  static void AdvanceThreadFrame(double seconds);
  static void SetThreadFrameDriver(FrameDriver* driver);
  static FrameDriver* ThreadFrameDriver();
  void NoteUserInput();
  std::uint64_t UserInputCount() const { return userInputCount_; }
  void PresentPendingFrame();
  bool HostHasOpenPopup() const;
  void DispatchWorkerWake();
  // Raises the worker wake; any thread may call it through the copy.
  platform::CoalescedWake WorkerWake() const { return wake_; }
  double NextTimerDue() const { return nextTimerAt_; }

  // ---- Painting and capture -------------------------------------------------------------
  void RequestRedraw(const Element* origin = nullptr);
  void RequestBackdropRedraw();
  bool RedrawPending() const { return redrawPending_; }
  bool TreeDirty() const { return dirty_; }
  void LayoutRoot();
  void OnPaint();
  void HostDraw() { OnPaint(); }
  bool RenderFrame(const wchar_t* captureName = nullptr, FrameCapture* capture = nullptr);
  std::uint64_t PresentedFrames() const { return presentedFrames_; }
  // The device-pixel rectangles the last frame was shown with; empty when the
  // whole frame went to the screen.
  const std::vector<platform::NativeRect>& LastPresentDamage() const { return lastPresentDamage_; }
  void SetPresentationTransform(const Matrix3x2& m);
  const Matrix3x2& PresentationTransform() const { return presentationTransform_; }
  Point MapPresentationPoint(Point p) const;
  void SetLargePointer(bool on);
  bool LargePointer() const { return largePointer_; }
  void PaintLargePointerOverlay(Renderer& renderer);
  // Paints a frame and writes the client area as PNG. Refused (false) for an
  // empty path, without a native window, and when the path names a link.
  bool CaptureClientPng(const std::filesystem::path& path);
  bool CaptureFrame(FrameCapture& capture);
  bool CaptureSnapshotFrame(FrameCapture& capture);
  bool HoldCanvas(int widthPx, int heightPx, float scale);
  void RestoreCanvas();
  static void SetSnapshotDirectory(const std::filesystem::path& path);
  static std::filesystem::path SnapshotDirectory();
  bool HostPaintedCaptionDragRegion(Point) const { return false; }

  // ---- Playback present ---------------------------------------------------------------------------------
  // While video plays only the live elements (the playing monitor) are
  // painted, over a still of the rest of the frame; a redraw request from any
  // other element makes the still stale and costs one full tree frame.
  void BeginPlaybackPresent(std::vector<std::weak_ptr<Element>> live);
  void EndPlaybackPresent();
  bool PlaybackPresentActive() const { return playbackPresent_; }
  void NotePlaybackRedrawSource(const Element* element);
  // True when the frame was served from the still.
  bool BeginPlaybackFrame();
  void FinishPlaybackTreeFrame();
  void PaintPlaybackLive();
  void SuppressPlaybackLive();
  // The i-th live element when it still exists, is visible in the tree and
  // lies under this window's root; else null.
  std::shared_ptr<Element> LiveElement(std::size_t i) const;
  std::uint64_t PlaybackStillFrames() const { return playbackStillFrames_; }
  std::uint64_t PlaybackTreeFrames() const { return playbackTreeFrames_; }
  bool InitializeRenderer() const { return renderer_.IsInitialized(); }

  // ---- Focus navigation, tooltips, announcements, interface scale -----------------------------
  void SetFocusVisible(bool on);
  bool FocusVisible() const { return focusVisible_; }
  bool FocusNext(bool backward);
  void ShowFocusTooltip();
  bool FocusFirstIn(Element* element, bool last);
  static bool IsNavigationKey(int key);
  bool HandleNavigationKey(const KeyEvent& event);
  void ShowTooltip(const std::wstring& text, Point point, int key);
  void HideTooltip();
  bool TooltipAllowed() const;
  void EnforceTooltipInvariant();
  static void HideThreadTooltipsExcept(Window* keep);
  static void EnforceThreadTooltipInvariant();
  void DismissTooltipForHostChange() { HideTooltip(); }
  bool TooltipVisible() const { return tooltipShown_; }
  const std::wstring& TooltipText() const { return tooltipText_; }
  std::uint64_t TooltipSerial() const { return tooltipSerial_; }
  static unsigned LiveTooltipSurfaceCount();
  static void SetTooltipForegroundAssumedForTests(bool on);
  static bool TooltipForegroundAssumedForTests();
  void RaiseAccessibilityFocus(Element* element);
  void Announce(const std::wstring& text);
  void ApplyUiScale(float scale);
  bool StepUiScale(int steps);

  // ---- Drag and pointer cancel ----------------------------------------------------------------
  void BeginDrag(DragPayload payload, GhostPainter ghost, Point start);
  void BeginDrag(DragPayload payload, GhostPainter ghost) { BeginDrag(std::move(payload), std::move(ghost), {}); }
  void CancelDrag();
  // Native drags of files out of the window are not offered on this platform.
  bool BeginFileDrag(const std::vector<std::filesystem::path>& paths);
  bool ProbeFileDrop(const std::vector<std::wstring>& paths, Point point) const;
  bool CancelPointerGesture();
  bool DeliverPointerCancel(Element* element);
  const DragSession& Drags() const { return drag_; }

  // ---- Automation metrics -----------------------------------------------------------------------
  void SetAutomationMetric(std::string_view name, double value);
  void RecordAutomationMetricMax(std::string_view name, double value);
  void ResetAutomationMetrics();
  AutomationMetrics& Metrics() { return metrics_; }
  static std::string AutomationSourceLabel(const Element* element);
  // Writes the metrics report. Refused for an empty path and when the path
  // names a link; the file is replaced whole through the durable write.
  bool WriteAutomationMetrics(const std::filesystem::path& path);

  // ---- Pointer dispatch ---------------------------------------------------------------------------
  void HostPointer(NativePointerAction action, PointerEvent event);
  void DispatchPointerModifiers(Point position, KeyMod modifiers);
  void RefreshPointerModifiers(KeyMod modifiers);
  void RefreshCursor();
  bool HostWindowDragRegion(Point point) const;
  void ValidateInputTargets();
  Element* ElementFromPoint(Point point) const;
  // How many image cursors were composed in this process (each style once).
  static std::uint64_t ComposedCursorBuilds();
  bool InjectPointer(InjectedPointer kind, Point point);
  bool InjectWheel(Point point, float delta, KeyMod modifiers);
  Point LastPointerPoint() const { return lastPointerPoint_; }
  bool PointerInside() const { return pointerInside_; }

  // ---- Keyboard dispatch and focus ----------------------------------------------------------------
  bool HostKey(KeyEvent event, bool down);
  bool HostCharacter(char32_t character, KeyMod modifiers);
  void SetFocusElement(Element* element);
  bool RootFallbackKeyDown(const KeyEvent& event);
  bool RootFallbackKeyUp(const KeyEvent& event);
  bool RootFallbackChar(const KeyEvent& event);
  // The focus element when it edits text; else null.
  TextInputClient* FocusedTextInputClient() const;
  bool InjectKey(int key, KeyMod modifiers, bool down, bool repeat);
  bool InjectCharacter(char32_t character, KeyMod modifiers);

  // ---- The view: native key and text events -------------------------------------------------------
  // A key press the host consumes drops the text event of the same keystroke.
  // Text for a focused text input client is committed into it (ending its
  // composition); other text reaches HostCharacter one character at a time.
  // The input method's composition (TextEditing) becomes the client's
  // composition; while one is pending, key presses belong to the input method.
  void HostNativeKeyEvent(const platform::NativeEvent& event);

  // ---- Native notifications (the delegate) ----------------------------------------------------------
  void HostTooltipDismiss();
  void HostWindowedPlacementChanged();
  void HostDisplayChanged() { RefreshDisplayRate(); }
  void HostResized();
  void HostActivated();
  void HostDeactivated();
  void RaiseWithinApplication();
  void HostFullscreenChanged(bool on);
  bool HostCloseRequested() const;
  // Closes the native window when the close request is granted.
  void HostCloseRequest();

  // ---- ElementHost ---------------------------------------------------------------------------------
  std::weak_ptr<void> HostAliveToken() const override { return alive_; }
  Element* HostRootElement() const override { return root_.get(); }
  Element* HostFocusElement() const override { return focusElement_; }
  void HostSetFocus(Element* element) override { SetFocusElement(element); }
  bool HostFocusVisible() const override { return focusVisible_; }
  void HostRequestRedraw(const Element* origin) override { RequestRedraw(origin); }
  void HostRequestBackdropRedraw() override { RequestBackdropRedraw(); }
  void HostAnnounce(const std::wstring& text) override { Announce(text); }
  void HostSetMenuChecked(int id, bool checked) override { menuChecked_[id] = checked; }
  void HostSetMenuEnabled(int id, bool enabled) override { menuEnabled_[id] = enabled; }
  Renderer* HostRenderer() override { return &renderer_; }
  void HostForgetElement(Element* element) override;
  void HostBeginDrag(DragPayload payload, GhostPainter ghost) override {
    BeginDrag(std::move(payload), std::move(ghost));
  }
  void HostShowContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand, bool pressHeld,
                           Rect anchor, std::function<void()> onDismiss) override;

  // ---- Callbacks the owner assigns -----------------------------------------------------------------
  std::function<void(double)> onTick;
  std::function<void(bool)> onActiveChanged;
  std::function<bool()> onCloseRequested;
  std::function<void()> onSystemPreferencesChanged;
  std::function<void(float)> onUiScaleChanged;
  std::function<bool(Renderer&)> paintBackdrop;
  std::function<void(Renderer&)> paintOverlay;
  std::function<void(Point&)> mapPresentationPoint;
  std::function<bool(const KeyEvent&, bool)> onKeyIntercept;
  std::function<bool(const std::vector<std::wstring>&, Point)> onFileDragTrack;
  std::function<void(const std::vector<std::wstring>&, Point)> onFileDrop;

 private:
  struct HeldCanvas {
    bool held = false;
    std::int32_t widthPt = 0;
    std::int32_t heightPt = 0;
    float dpiScale = 1.0f;
  };

  void DetachElementTreeForDestruction();
  void DrawNow();
  void FocusRingRule(const std::weak_ptr<void>& alive, const std::shared_ptr<Element>& root, const KeyEvent& event,
                     bool down);
  void FocusFeedback();
  void ClearContextMenu();
  void PaintTooltip(Renderer& renderer);
  Point FocusTooltipAnchor() const;
  bool ValidFocusCandidate(Element* element) const;
  void RecordFrame(double frameMs, double paintMs, double endMs);
  void NoteDamage(const Element* origin);
  std::vector<platform::NativeRect> TakeFrameDamage(bool fromStill);

  std::shared_ptr<int> aliveToken_;
  std::weak_ptr<void> alive_;
  std::unique_ptr<platform::NativeWindow> native_;
  std::atomic<std::uint32_t> nativeId_{0};  // read by the wake's poster on any thread
  bool popup_ = false;
  bool tool_ = false;
  bool alwaysOnTop_ = false;
  bool fullscreen_ = false;
  Window* owner_ = nullptr;
  Renderer renderer_;
  std::shared_ptr<Element> root_;
  std::shared_ptr<Element> contentRoot_;
  Element* focusElement_ = nullptr;
  Element* hoverElement_ = nullptr;
  Element* captureElement_ = nullptr;
  std::int32_t captureButton_ = 0;
  DragSession drag_;
  Window* modalBlocker_ = nullptr;
  std::uint64_t focusGeneration_ = 0;
  std::uint64_t pointerSerial_ = 0;
  std::uint64_t menuOpenCount_ = 0;
  Point lastPointerPoint_;
  KeyMod lastModifiers_ = kModNone;
  bool pointerInside_ = false;
  bool nativeCursorHidden_ = false;
  bool largePointer_ = false;
  int chordKey_ = 0;
  bool dropNextText_ = false;
  float dpiScale_ = 1.0f;
  unsigned clientWidthPx_ = 0;
  unsigned clientHeightPx_ = 0;
  TaskbarProgress taskbarState_ = TaskbarProgress::None;
  float taskbarValue_ = 0.0f;
  int languageObserver_ = 0;
  std::uint32_t themeObserver_ = 0;
  platform::NativeRect savedFrame_;
  bool hasSavedFrame_ = false;

  // Frame clock.
  double tickRateHz_ = 60.0;
  double displayRefreshHz_ = 0.0;
  double timerInterval_ = 0.0;
  double nextTimerAt_ = 0.0;
  double lastTickTime_ = 0.0;
  double lastFrameTime_ = 0.0;
  std::uint64_t userInputCount_ = 0;
  double lastUserInputMs_ = 0.0;
  platform::CoalescedWake wake_;

  // Painting.
  bool redrawPending_ = false;
  bool dirty_ = true;
  bool inLayout_ = false;
  std::uint64_t presentedFrames_ = 0;
  // What changed since the last shown frame, in client points: the bounds of
  // the elements that asked for a paint. Anything the window cannot bound
  // (layout, a request without an element, overlays) damages everything.
  bool fullDamage_ = true;
  const Element* lastDamageOrigin_ = nullptr;
  std::vector<Rect> damage_;
  unsigned presentedWidthPx_ = 0;
  unsigned presentedHeightPx_ = 0;
  std::vector<platform::NativeRect> lastPresentDamage_;
  Matrix3x2 presentationTransform_;
  HeldCanvas heldCanvas_;
  bool playbackPresent_ = false;
  bool playbackTreeDirty_ = false;
  bool playbackBypass_ = false;
  std::vector<std::weak_ptr<Element>> liveElements_;
  std::vector<std::shared_ptr<Element>> suppressedLiveElements_;
  std::uint64_t playbackStillFrames_ = 0;
  std::uint64_t playbackTreeFrames_ = 0;

  // Focus ring and tooltips.
  bool focusVisible_ = true;
  std::wstring tooltipText_;
  int tooltipKey_ = 0;
  bool tooltipShown_ = false;
  std::uint64_t tooltipSerial_ = 0;
  Point tooltipAnchor_;
  bool focusTooltip_ = false;

  // Menus and announcements kept for later readers.
  ShownMenu menu_;
  std::function<void(int)> menuCommand_;
  std::function<void()> menuDismiss_;
  std::map<int, bool> menuChecked_;
  std::map<int, bool> menuEnabled_;
  std::vector<std::wstring> announcements_;

  AutomationMetrics metrics_;
};

// Remembers a shortcut key: a press of a non-modifier key with Command or
// Option stores its code in `chordKey`; other presses leave it.
void ArmChordRestart(int& chordKey, const KeyEvent& event);
// Escape without modifiers while a modal focus scope (not the root) is up and
// focus is outside it (or nowhere).
bool OfferEscapeToTopmostFocusScope(Element* root, Element* focus, const KeyEvent& event);
// Offers the key to the topmost focus scope and its ancestors below the root.
bool DispatchEscapeToTopmostFocusScope(Element* root, const KeyEvent& event);

}  // namespace zk::ui
