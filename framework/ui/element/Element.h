#pragma once
// The base of every piece of user interface: a node in a tree of shared
// elements with its own style and layout fields, state flags, dirty flags that
// drive the measure, arrange and paint passes, an optional presentation motion
// for showing and hiding, and the virtual hooks through which a host delivers
// input, drag and drop, context menus, cursor and tooltip queries.
//
// Coordinates: points (dips) in host coordinates, origin at the top left of
// the host's client area; `bounds` is absolute, not relative to the parent.
//
// Ownership: a parent holds its children by shared pointer, a child its
// parent by plain pointer. Hosts never own elements through their focus,
// hover or capture references.
//
// Threads: the interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"
#include "framework/core/TextAlignment.h"
#include "framework/ui/element/CursorStyle.h"
#include "framework/ui/element/DragPayload.h"
#include "framework/ui/element/ElementHost.h"
#include "framework/ui/element/Input.h"
#include "framework/ui/element/MenuItem.h"
#include "framework/ui/motion/Motion.h"
#include "framework/ui/motion/SurfaceLight.h"
#include "framework/ui/theme/ThemeRoles.h"

namespace zk::ui {

class Element;
class Renderer;

// Bit set: 1 measure, 2 arrange, 4 paint.
using DirtyFlags = std::uint32_t;
inline constexpr DirtyFlags kDirtyMeasure = 1;
inline constexpr DirtyFlags kDirtyArrange = 2;
inline constexpr DirtyFlags kDirtyPaint = 4;
inline constexpr DirtyFlags kDirtyAll = 7;

// Minimum and maximum width and height; a maximum above 1e8 is unbounded.
struct Constraints {
  float minWidth = 0.0f;
  float maxWidth = 1e9f;
  float minHeight = 0.0f;
  float maxHeight = 1e9f;
};

// Anchored placement inside the parent's content rectangle. An axis stretches
// when its anchorMax is greater than its anchorMin; otherwise the element sits
// at the anchor point with its pivot there.
struct Anchors {
  Point anchorMin{0.0f, 0.0f};
  Point anchorMax{1.0f, 1.0f};
  float offsetLeft = 0.0f;
  float offsetTop = 0.0f;
  float offsetRight = 0.0f;
  float offsetBottom = 0.0f;
  Point pivot{0.0f, 0.0f};
  bool enabled = false;
  float width = -1.0f;  // fixed size on a point axis; negative: the desired size
  float height = -1.0f;

  Rect Resolve(const Rect& parent, Size size) const;
};

// Animated showing (fade in while rising into place) and hiding (fade out).
class PresentationMotion final : public MotionTarget {
 public:
  explicit PresentationMotion(Element* owner) : element(owner), opacity(1.0f), rise(0.0f) {}
  void Present();
  void Dismiss();
  bool AdvanceMotion(double seconds) override;

  Element* element;
  MotionValue opacity;
  MotionValue rise;
  bool dismissing = false;
};

class Element : public std::enable_shared_from_this<Element> {
 public:
  // Where an element was hosted, to tell later whether that still holds.
  struct HostOwnerCheckpoint {
    ElementHost* window = nullptr;
    ElementHost* headless = nullptr;
    std::shared_ptr<Element> root;
    std::weak_ptr<void> alive;
  };

  struct ContextMenuRequest {
    Point point;
    bool keyboard = false;
  };

  using ContextMenuProvider = std::function<void(Element&, const ContextMenuRequest&, ContextMenuBuilder&)>;

  Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  virtual ~Element();

  // ---- Fields -------------------------------------------------------------
  std::function<std::function<bool()>()> contextMenuGuard;
  Color background{0, 0, 0, 0};
  ColorRole backgroundRole = nullptr;
  Color borderColor{0, 0, 0, 1};
  ColorRole borderColorRole = nullptr;
  float borderWidth = 0.0f;  // also insets the content on every side
  MetricRole borderWidthRole = nullptr;
  float cornerRadius = 0.0f;
  MetricRole cornerRadiusRole = nullptr;
  Thickness padding;                                                  // points, times the interface scale when resolved
  MetricRole paddingRoles[4] = {nullptr, nullptr, nullptr, nullptr};  // two horizontal, two vertical
  Thickness margin;
  SurfaceElevation elevation = SurfaceElevation::Flat;
  float opacity = 1.0f;
  float fontSize = 0.0f;
  MetricRole fontSizeRole = nullptr;
  bool bold = false;
  TextAlignment textAlignment = TextAlignment::Leading;
  ParagraphAlignment paragraphAlignment = ParagraphAlignment::Center;
  Anchors anchors;
  Thickness windowSafeAreaInsets;  // root only
  bool respectsSafeArea = false;
  Size explicitSize;  // 0 on an axis: measured
  Size minSize;
  Size maxSize{1e9f, 1e9f};
  float flexGrow = 0.0f;
  float flexShrink = 1.0f;
  bool measureBoundary = false;
  Rect bounds;       // host coordinates, margin removed
  Size desiredSize;  // margins included
  DirtyFlags dirty = kDirtyAll;
  bool visible = true;
  bool followsPresentationRise = false;
  std::unique_ptr<PresentationMotion> presentationMotion;
  bool enabled = true;
  bool focusable = false;
  bool hitTestVisible = true;
  bool hitSelf = true;
  bool focused = false;
  bool tabStop = true;
  bool focusScope = false;
  bool hovered = false;
  bool pressed = false;
  bool clipChildren = false;
  bool paintSuppressed = false;
  bool overlay = false;
  std::wstring name;
  std::wstring accessibleName;
  bool accessibleNameTranslated = false;
  std::wstring tooltip;
  std::uint32_t tooltipImage = 0;
  std::wstring disabledReason;
  Element* parent = nullptr;
  ContextMenuProvider contextMenuProvider;
  std::uint64_t detachCount = 0;
  ElementHost* hostWindow = nullptr;
  ElementHost* headlessHost = nullptr;
  std::vector<std::shared_ptr<Element>> children;

  // ---- Virtual hooks (base behaviour in the comments) ---------------------
  virtual unsigned AccessibleVirtualCount() const { return 0; }
  virtual std::wstring AccessibleVirtualName(unsigned) const { return {}; }
  virtual bool AccessibleVirtualNameAlreadyTranslated(unsigned) const { return false; }
  virtual Rect AccessibleVirtualRect(unsigned) const { return {}; }
  virtual bool AccessibleVirtualRectClipped(unsigned) const { return false; }
  virtual bool AccessibleVirtualSelected(unsigned) const { return false; }
  virtual bool AccessibleVirtualEnabled(unsigned) const { return true; }
  virtual int AccessibleVirtualRole(unsigned) const { return 0; }
  virtual void AccessibleActivateVirtual(unsigned) {}
  // Centre of the first selected virtual item inside bounds, else of bounds.
  virtual Point KeyboardContextMenuPoint() const;
  virtual bool IsWindowDragRegion() const { return false; }
  virtual bool BlocksWindowDrag() const { return false; }
  virtual Element* HitTest(Point point);
  virtual bool OnPointerEnter(const PointerEvent&) { return false; }
  virtual bool OnPointerLeave(const PointerEvent&) { return false; }
  virtual bool OnPointerMove(const PointerEvent&) { return false; }
  virtual bool OnPointerDown(const PointerEvent&) { return false; }
  virtual bool OnPointerUp(const PointerEvent&) { return false; }
  virtual bool OnPointerWheel(const PointerEvent&) { return false; }
  virtual bool OnPointerCancel(const PointerEvent&) { return false; }
  virtual bool WantsTouchDrag(Point) const { return false; }
  virtual bool HasContextMenu() const { return false; }
  virtual bool OnPointerModifiersChanged(Point, KeyMod) { return false; }
  virtual bool OnDoubleClick(const PointerEvent&) { return false; }
  virtual bool OnKeyDown(const KeyEvent&) { return false; }
  virtual bool OnKeyUp(const KeyEvent&) { return false; }
  virtual bool OnChar(const KeyEvent&) { return false; }
  virtual bool WantsTextInput() const { return false; }
  virtual bool WantsTypeAheadKeys() const { return false; }
  virtual void OnFocusGained() {}
  virtual void OnFocusLost() {}
  virtual void OnEnabledChanged() {}
  virtual void OnHoverChanged(bool) {}
  virtual bool OnDragEnter(const DragEvent&) { return false; }
  virtual void OnDragLeave() {}
  virtual std::uint32_t OnDragOver(const DragEvent&) { return 0; }
  virtual bool OnDrop(const DragEvent&) { return false; }
  virtual bool OnContextMenu(Point) { return false; }
  virtual bool OnKeyboardContextMenu(Point point) { return OnContextMenu(point); }
  virtual CursorStyle OnQueryCursor(Point) { return CursorStyle::Inherit; }
  virtual CursorStyle OnQueryCursor(Point point, KeyMod) { return OnQueryCursor(point); }
  virtual std::wstring_view OnQueryTooltip(Point) const { return tooltip; }
  virtual std::uint32_t OnQueryTooltipImage(Point) const { return tooltipImage; }
  virtual Size OnMinimumSize() const { return minSize; }
  virtual Size OnAnchoredMinimumSize() const { return {}; }
  virtual void OnHostWindowChanged(ElementHost*) {}
  virtual Size OnMeasure(const Constraints& constraints);
  virtual void OnArrange(const Rect& content) { ArrangeChildren(content); }
  virtual void OnPaint(Renderer&) {}
  // The style's background and border as the current chrome painter's Surface.
  virtual void OnPaintBackground(Renderer& renderer);
  virtual void OnPaintForeground(Renderer&) {}
  virtual void OnPaintChildren(Renderer& renderer);
  virtual void ArrangeChildren(const Rect& content);

  // ---- Tree ---------------------------------------------------------------
  void AddChild(std::shared_ptr<Element> child);
  void InsertChild(std::size_t index, std::shared_ptr<Element> child);
  void RemoveChild(Element* child);
  void ClearChildren();
  std::shared_ptr<Element> FindByName(std::wstring_view name);
  bool TreeContains(const Element* element) const;
  Element* RootElement();
  const Element* RootElement() const;

  // ---- Host binding -------------------------------------------------------
  void SetHostWindow(ElementHost* window);
  void ForgetSubtreeFromHost(ElementHost* window);
  ElementHost* HostHeadlessHost() const;
  HostOwnerCheckpoint CaptureHostOwner() const;
  bool IsHostOwnerCurrent(const HostOwnerCheckpoint& checkpoint) const;

  // ---- Invalidation, visibility, enabled state ----------------------------
  void Invalidate(DirtyFlags flags) { InvalidateFrom(flags, this); }
  void InvalidateFrom(DirtyFlags flags, const Element* origin);
  void SetVisible(bool value);
  bool IsVisibleInTree() const;
  void SetEnabled(bool value);
  void SetEnabled(bool value, std::wstring reason);
  // This element and every ancestor are enabled.
  bool IsEnabledInTree() const;
  void SetTooltip(std::wstring text);

  // ---- Presentation motion ------------------------------------------------
  void SetPresentationMotion(bool on);
  bool IsDismissing() const;
  float PresentationOpacity() const;
  float PresentationRise() const;

  // ---- Host services ------------------------------------------------------
  bool RequestHostRedraw();
  bool RequestHostBackdropRedraw();
  bool AnnounceToHost(const std::wstring& text);
  bool SetHostMenuChecked(int id, bool checked);
  bool SetHostMenuEnabled(int id, bool value);
  Renderer* HostRenderer() const;
  bool HasHostFocus() const;
  Element* HostFocusElement() const;
  bool BeginHostDrag(DragPayload payload, GhostPainter ghost);

  // ---- Focus (Focus.cpp) --------------------------------------------------
  bool RequestFocus();
  bool ReleaseFocus();
  void SetFocused(bool value);
  void SetHovered(bool value);
  bool IsFocusVisible() const;

  // ---- Context menus (ContextMenu.cpp) ------------------------------------
  bool ShowHostContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand, bool pressHeld,
                           Rect anchor, std::function<void()> onDismiss);
  bool ShowHostContextMenu(Point point, const std::vector<std::pair<int, std::wstring>>& items,
                           std::function<void(int)> onCommand, std::function<void()> onDismiss);
  bool DispatchContextMenu(const ContextMenuRequest& request);

  // ---- Layout and painting (ElementLayout.cpp) ----------------------------
  Size Measure(const Constraints& constraints);
  void Arrange(const Rect& slot);
  Thickness ResolvedPadding() const;
  float ResolvedBorderWidth() const;
  Color ResolvedBackground() const;
  Color ResolvedBorderColor() const;
  float ResolvedCornerRadius() const;
  float ResolvedFontSize() const;
  Rect ContentRect() const;
  void SetWindowSafeAreaInsets(const Thickness& insets);
  Thickness WindowSafeAreaInsets() const;
  Thickness SafeAreaInset() const;
  void SetRespectsSafeArea(bool value);
  Point ToLocal(Point point) const { return {point.x - bounds.x, point.y - bounds.y}; }
  Point ToWindow(Point point) const { return {point.x + bounds.x, point.y + bounds.y}; }
  void Paint(Renderer& renderer);
};

// The part of the window's unsafe margins that the rectangle overlaps.
Thickness SafeAreaInsetFor(const Rect& rect, Size windowSize, const Thickness& insets);

// Scope tests shared by the hosts' dispatch: the path from `element` up to
// `root` is visible, passes the root's topmost focus scope (or the root) and
// reaches the root; CanInteractAccessibly also needs every element on it
// enabled.
Element* AccessibleInputScope(Element* root);
bool IsInAccessibleInputScope(Element* root, Element* element);
bool CanInteractAccessibly(Element* root, Element* element);

}  // namespace zk::ui
