#pragma once
// Windows that draw their own title bar: the caption geometry computed from a painter's
// CaptionLayout (shared with dialog chrome), and the behaviour of a painted caption (its
// buttons' hit order, hover and press, the parts exposed to assistive technology and
// its painting) and of the hosted window root (caption strip, menu band and content
// inside the painter's window-frame insets). The element classes forward their
// measure, arrange, paint and pointer events here.
//
//   +--------------------------------------------------------------+
//   | [menu] |             title area             | [-] [□] [x]   |
//   +--------------------------------------------------------------+
//
// Threads: the interface thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"
#include "framework/ui/render/ChromePainter.h"

namespace zk::ui {

class Renderer;

enum class CaptionPart : std::uint8_t { None = 0, WindowMenu = 1, Minimize = 2, Maximize = 3, Restore = 4, Close = 5 };

// A button the layout leaves out keeps a zero rectangle.
struct CaptionGeometry {
  zk::Rect caption;
  zk::Rect content;  // inside the layout's insets
  zk::Rect windowMenu;
  zk::Rect minimize;
  zk::Rect maximize;  // or restore
  zk::Rect close;
  zk::Rect title;
};

// The caption is the top `captionHeight` of r; buttons are `buttonWidth` wide (less
// when the room runs out: the last placed get nothing), menu and leading close from
// the left, trailing close, maximize and minimize from the right.
CaptionGeometry ComputeCaptionGeometry(zk::Rect r, float captionHeight, float buttonWidth, const CaptionLayout& layout);

// Centred titles: the measured bold title plus padding, centred and cut to the title
// area; otherwise the title area inset by the padding (at most half its width); always
// within the content rectangle (a zero rectangle when outside it).
zk::Rect ComputeCaptionTitleBounds(const CaptionGeometry& geometry, const CaptionLayout& layout,
                                   std::wstring_view title);

// Caption metrics of the default look, in points at scale 1.
inline constexpr float kCaptionHeight = 32.0f;
inline constexpr float kCaptionButtonWidth = 46.0f;
inline constexpr float kMenuBarHeight = 0.0f;

class PaintedCaptionLogic {
 public:
  struct Callbacks {
    std::function<bool()> isActive;       // empty: active
    std::function<bool()> isMaximized;    // empty: not maximized
    std::function<std::wstring()> title;  // empty: no title
    std::function<void(CaptionPart)> onActivate;
  };
  struct Part {
    CaptionPart part = CaptionPart::None;
    zk::Rect rect;
    std::wstring accessibleName;
  };

  explicit PaintedCaptionLogic(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

  // The element's name for assistive technology.
  static constexpr std::wstring_view kName = L"Window caption";

  void SetBounds(const zk::Rect& rect) { bounds_ = rect; }
  CaptionGeometry Geometry() const;
  // Close, maximize (or restore), minimize, window menu; edges: left and top inside.
  CaptionPart HitAt(zk::Point p) const;
  // Each answers whether a repaint is needed.
  bool SetHot(CaptionPart part);
  bool BeginPress(CaptionPart part);
  // Pressed cleared, hot set; answers the part when it is the one pressed, else None.
  CaptionPart EndPress(CaptionPart part);
  CaptionPart Hot() const { return hot_; }
  CaptionPart Pressed() const { return pressed_; }

  // Window menu, minimize, maximize or restore, close: those with a width.
  std::vector<Part> Parts() const;
  int AccessibleVirtualCount() const { return static_cast<int>(Parts().size()); }
  std::wstring AccessibleVirtualName(int index) const;
  zk::Rect AccessibleVirtualRect(int index) const;
  static int AccessibleVirtualRole(int) { return 1; }  // a button
  bool AccessibleActivateVirtual(int index);

  // Width: the larger of the constraint's minimum and maximum; height the caption
  // height within the constraint.
  zk::Size Measure(float minWidth, float maxWidth, float minHeight, float maxHeight) const;
  void Paint(Renderer& renderer) const;

  // Pointer events; `capture` tells the element to take (true) or release (false)
  // the pointer. Each answers whether the event was handled; `repaint` is set when
  // something shown changed.
  struct Outcome {
    bool handled = false;
    bool repaint = false;
    int capture = 0;  // 1 take, -1 release, 0 leave as it is
  };
  Outcome PointerDown(zk::Point p, bool primaryButton);
  Outcome PointerMove(zk::Point p);
  Outcome PointerUp(zk::Point p, bool primaryButton);
  Outcome PointerLeave();
  Outcome PointerCancel(bool captureHeld);

 private:
  bool Active() const { return !callbacks_.isActive || callbacks_.isActive(); }
  bool Maximized() const { return callbacks_.isMaximized && callbacks_.isMaximized(); }
  CaptionPart MaximizeSlotPart() const { return Maximized() ? CaptionPart::Restore : CaptionPart::Maximize; }

  Callbacks callbacks_;
  zk::Rect bounds_;
  CaptionPart hot_ = CaptionPart::None;
  CaptionPart pressed_ = CaptionPart::None;
};

// The hosted window root's layout: the caption on top, the band under it, the content
// in the rest, all inside the painter's window-frame insets.
struct HostedRootArrangement {
  zk::Rect caption;
  zk::Rect band;
  zk::Rect content;
};
// Measures a child within (0..maxWidth, 0..maxHeight); an empty function is an absent
// child, which measures (0, 0).
using MeasureChild = std::function<zk::Size(float maxWidth, float maxHeight)>;
// The caption gets the room inside the insets, the band what the caption leaves, the
// content what both leave; the root is as wide as the widest and as tall as all three
// plus the insets, within the constraint.
zk::Size MeasureHostedWindowRoot(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                 const zk::Thickness& insets, const MeasureChild& caption, const MeasureChild& band,
                                 const MeasureChild& content);
HostedRootArrangement ArrangeHostedWindowRoot(const zk::Rect& rect, const zk::Thickness& insets, bool hasCaption,
                                              bool hasBand);
// Fills the root with the surface colour and, with insets, draws the window frame.
void PaintHostedWindowRoot(Renderer& renderer, const zk::Rect& rect);

}  // namespace zk::ui
