#pragma once
// Hosts an element tree without a window: lays it out at a fixed pixel size
// and density, paints it into an offscreen renderer, writes frames as PNG,
// and stands in for the window in every service an element asks of its host.
// Menus and announcements are recorded instead of shown or spoken, so a caller
// can read and answer them. On top of that it simulates pointer and keyboard
// input (HeadlessInput.cpp) and inspects and audits the laid-out tree
// (HeadlessAudits.cpp).
//
// Coordinates: dips, origin top left; a density of 96 is one pixel per dip.
//
// Re-entry: any element callback may destroy the host, replace its root or
// start another operation. Every operation holds the alive token weakly and
// compares the generation counters after each callback; when one moved it
// stops without touching its state.
//
// Threads: the thread that owns the element tree; never shared.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/element/CursorStyle.h"
#include "framework/ui/element/DragSession.h"
#include "framework/ui/element/Element.h"
#include "framework/ui/element/ElementHost.h"
#include "framework/ui/render/Renderer.h"

namespace zk::ui {

class GraphicsDeviceProvider;

class HeadlessHost final : public ElementHost {
 public:
  struct ShownMenu {
    bool shown = false;
    Point point;
    std::vector<MenuItem> items;
    bool pressHeld = false;
    Rect anchor;

    const MenuItem* Find(std::int32_t id) const { return FindMenuItem(items, id); }
    const MenuItem* Find(std::wstring_view label) const { return FindMenuItem(items, label); }
  };

  struct NodeInfo {
    Element* element = nullptr;
    std::wstring name;
    Rect bounds;
    std::int32_t depth = 0;
    bool visible = true;
    bool visibleInTree = true;
  };

  struct TooltipAudit {
    std::uint64_t tooltipCount = 0;
    std::vector<std::wstring> redundantTooltips;
    std::uint64_t iconOnlyButtonCount = 0;
    std::vector<std::wstring> iconOnlyButtonsWithoutTooltip;
  };

  struct SpacingAudit {
    std::uint64_t pairsChecked = 0;
    std::vector<std::wstring> overlaps;
    std::vector<std::wstring> tightSpacing;
  };

  HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;
  ~HeadlessHost() override;

  // The host of an element's tree, or null.
  static HeadlessHost* Of(const Element& element);

  // ---- Creation, tree and frames ------------------------------------------
  // Sizes of 0 count as 1; a density below 96 becomes 96. The provider is
  // accepted for the window's signature; the processor device needs none.
  bool Create(unsigned width, unsigned height, float dpi, GraphicsDeviceProvider* provider = nullptr);
  static bool UseGpuBackend() { return false; }
  void SetRoot(std::shared_ptr<Element> root);
  const std::shared_ptr<Element>& Root() const { return root_; }
  bool Resize(unsigned width, unsigned height);
  // A density of 0 or less becomes 96; 72 stays 72.
  void SetDpi(float dpi);
  Size ClientSize() const;
  void Layout();
  static void AdvanceMotion(double seconds);
  bool Render();
  bool SavePng(const std::filesystem::path& path);

  unsigned PixelWidth() const { return pixelWidth_; }
  unsigned PixelHeight() const { return pixelHeight_; }
  float Dpi() const { return dpi_; }
  bool Created() const { return created_; }
  Renderer& HostRendererRef() { return renderer_; }

  // Timings of the last Render, milliseconds.
  double LayoutMs() const { return layoutMs_; }
  double BeginMs() const { return beginMs_; }
  double PaintMs() const { return paintMs_; }
  double EndMs() const { return endMs_; }

  // Painted after the tree in every Render (the topmost focus scope is
  // painted again above it).
  void SetPaintOverlay(std::function<void(Renderer&)> overlay) { paintOverlay_ = std::move(overlay); }
  // Paint a large pointer at the last pointer position in every Render.
  void SetLargePointer(bool on) { largePointer_ = on; }
  bool LargePointer() const { return largePointer_; }
  void SetPresentationTransform(const Matrix3x2& m) { presentationTransform_ = m; }
  const Matrix3x2& PresentationTransform() const { return presentationTransform_; }

  // ---- Recorded menus and announcements -----------------------------------
  void RecordMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand, bool pressHeld,
                  Rect anchor, std::function<void()> onDismiss);
  void ClearMenu();
  bool InvokeMenuCommand(int id);
  void InvokeMenuItem(std::wstring_view label);
  const ShownMenu& Menu() const { return menu_; }
  void RecordMenuChecked(int id, bool value) { menuChecked_[id] = value; }
  void RecordMenuEnabled(int id, bool value) { menuEnabled_[id] = value; }
  std::optional<bool> MenuChecked(int id) const;
  std::optional<bool> MenuEnabled(int id) const;
  void RecordAnnouncement(std::wstring text) { announcements_.push_back(std::move(text)); }
  const std::vector<std::wstring>& Announcements() const { return announcements_; }
  std::uint64_t RedrawRequestCount() const { return redrawRequestCount_; }

  // ---- Pointer input (HeadlessInput.cpp) -----------------------------------
  bool PointerMove(Point point, KeyMod modifiers = kModNone);
  bool PointerDown(Point point, PointerButton button, KeyMod modifiers = kModNone);
  bool PointerUp(Point point, PointerButton button, KeyMod modifiers = kModNone);
  bool CancelPointerGesture();
  bool DiscardDetachedInputTargets();
  bool Click(Point point, KeyMod modifiers = kModNone);
  bool ClickSequence(Point point, PointerButton button, KeyMod modifiers, bool& interrupted);
  bool DoubleClick(Point point, KeyMod modifiers = kModNone);
  bool DoubleClick(Point point, PointerButton button, KeyMod modifiers);
  bool DoubleClickSequence(Point point, PointerButton button, KeyMod modifiers, bool& interrupted);
  bool DoubleClickPress(Point point, KeyMod modifiers = kModNone);
  bool DoubleClickPress(Point point, PointerButton button, KeyMod modifiers);
  bool DoubleClickPressSequence(Point point, PointerButton button, KeyMod modifiers, bool& interrupted);
  bool TripleClick(Point point, KeyMod modifiers = kModNone);
  bool DispatchWheel(PointerEvent event);
  bool Wheel(Point point, float lines, KeyMod modifiers = kModNone);
  bool WheelPrecise(Point point, float delta, KeyMod modifiers = kModNone);
  bool WheelPrecise2D(Point point, float dx, float dy, KeyMod modifiers = kModNone);
  bool WheelHorizontal(Point point, float lines, KeyMod modifiers = kModNone);
  bool WheelHorizontalPrecise(Point point, float delta, KeyMod modifiers = kModNone);
  bool Pinch(Point point, float scale, KeyMod modifiers = kModNone);
  bool Drag(Point from, Point to, int steps, KeyMod modifiers = kModNone);
  bool ContextMenu(Point point);
  bool DispatchContextMenu(Point point, std::uint64_t serial);

  // ---- Keyboard and focus (HeadlessInput.cpp) ------------------------------
  bool KeyDown(int key, KeyMod modifiers = kModNone, bool repeat = false);
  bool KeyUp(int key, KeyMod modifiers = kModNone);
  bool Char(wchar_t character, KeyMod modifiers = kModNone);
  bool FocusNext(bool backward);
  void SetFocus(Element* element);
  Element* FocusElement() const;
  bool ContainsElement(const Element* element) const;
  Element* HoverElement() const { return hoverElement_; }
  Element* CaptureElement() const { return captureElement_; }
  PointerButton CaptureButton() const { return captureButton_; }
  int ChordKey() const { return chordKey_; }
  Point LastPointerPoint() const { return lastPointerPoint_; }

  // ---- Drag and drop (HeadlessInput.cpp) -----------------------------------
  void BeginDrag(DragPayload payload, GhostPainter painter);
  bool TryBeginDrag(DragPayload payload, GhostPainter painter);
  std::uint32_t DragTo(Point point, KeyMod modifiers = kModNone);
  bool DropAt(Point point, KeyMod modifiers = kModNone);
  void CancelDrag();
  bool DragAndDrop(DragPayload payload, Point from, Point to, KeyMod modifiers = kModNone);
  const DragSession& Drags() const { return drag_; }

  // ---- Queries --------------------------------------------------------------
  Element* HitTest(Point point) const;
  CursorStyle CursorAt(Point point, KeyMod modifiers = kModNone) const;
  std::wstring TooltipAt(Point point) const;
  std::uint32_t TooltipImageAt(Point point) const;

  // ---- Inspection and audits (HeadlessAudits.cpp) ---------------------------
  void CollectNodes(const Element* element, int depth, bool parentVisible, std::vector<NodeInfo>& out) const;
  std::vector<NodeInfo> Nodes() const;
  Element* Find(std::wstring_view name) const;
  Rect BoundsOf(std::wstring_view name) const;
  std::wstring DumpLayout() const;
  TooltipAudit AuditTooltips() const;
  // `start` null: the root; `minimumGap` 0 or less: the theme's control gap.
  SpacingAudit AuditControlSpacing(const Element* start = nullptr, float minimumGap = 0.0f) const;
  std::vector<std::wstring> LayoutWarnings() const;
  void SetHeightClipDiagnostics(bool on);
  std::vector<std::wstring> TakeHeightClips();
  void CollectHeightClips();
  void SetTextFitDiagnostics(bool on);
  void SetTextFitRegion(const Rect& region);
  std::vector<std::wstring> TakeTextOverflows();

  // ---- ElementHost ----------------------------------------------------------
  std::weak_ptr<void> HostAliveToken() const override { return alive_; }
  Element* HostRootElement() const override { return root_.get(); }
  Element* HostFocusElement() const override { return FocusElement(); }
  void HostSetFocus(Element* element) override { SetFocus(element); }
  void HostRequestRedraw(const Element*) override { ++redrawRequestCount_; }
  void HostAnnounce(const std::wstring& text) override { RecordAnnouncement(text); }
  void HostSetMenuChecked(int id, bool checked) override { RecordMenuChecked(id, checked); }
  void HostSetMenuEnabled(int id, bool value) override { RecordMenuEnabled(id, value); }
  Renderer* HostRenderer() override { return &renderer_; }
  void HostForgetElement(Element* element) override;
  void HostBeginDrag(DragPayload payload, GhostPainter ghost) override {
    BeginDrag(std::move(payload), std::move(ghost));
  }
  void HostShowContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand, bool pressHeld,
                           Rect anchor, std::function<void()> onDismiss) override {
    RecordMenu(point, std::move(items), std::move(onCommand), pressHeld, anchor, std::move(onDismiss));
  }

 private:
  struct PointerOp;
  bool Stale(const PointerOp& op) const;
  bool ValidFocusCandidate(Element* element) const;
  void DetachRoot(const std::shared_ptr<Element>& old);

  std::shared_ptr<int> aliveToken_;
  std::weak_ptr<void> alive_;
  std::uint64_t pointerSerial_ = 0;
  std::uint64_t focusGeneration_ = 0;
  std::uint64_t rootGeneration_ = 0;
  std::uint64_t rootChangeGeneration_ = 0;
  bool rootChangeInProgress_ = false;
  std::uint64_t menuGeneration_ = 0;
  Renderer renderer_;
  bool textFitDiagnostics_ = false;
  bool heightClipDiagnostics_ = false;
  std::vector<std::wstring> textOverflows_;
  std::vector<std::wstring> heightClips_;
  std::shared_ptr<Element> root_;
  ShownMenu menu_;
  std::vector<std::wstring> announcements_;
  std::uint64_t redrawRequestCount_ = 0;
  std::map<int, bool> menuChecked_;
  std::map<int, bool> menuEnabled_;
  std::function<void(int)> menuCommand_;
  std::shared_ptr<detail::MenuDismissal> menuDismissal_;
  DragSession drag_;
  std::function<void(Renderer&)> paintOverlay_;
  bool largePointer_ = false;
  KeyMod lastModifiers_ = kModNone;
  int chordKey_ = 0;
  bool pointerKnown_ = false;
  Matrix3x2 presentationTransform_;
  Element* hoverElement_ = nullptr;
  Element* captureElement_ = nullptr;
  PointerButton captureButton_ = 0;
  Element* focusElement_ = nullptr;
  Point lastPointerPoint_;
  unsigned pixelWidth_ = 1;
  unsigned pixelHeight_ = 1;
  float dpi_ = 96.0f;
  bool created_ = false;
  double layoutMs_ = 0.0;
  double beginMs_ = 0.0;
  double paintMs_ = 0.0;
  double endMs_ = 0.0;
};

}  // namespace zk::ui
