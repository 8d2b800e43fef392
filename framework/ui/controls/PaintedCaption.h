#pragma once
// The caption a window draws itself: title, window-menu, minimize, maximize (or
// restore) and close buttons. It hit-tests its buttons (close first), follows hover and
// press, exposes the buttons to assistive technology and reports activations through
// its callbacks; the geometry, hit order and painting are PaintedCaptionLogic's, from
// the current chrome painter's caption layout. Its name is "Window caption".
//
// Threads: the interface thread.

#include <string>
#include <vector>

#include "framework/ui/element/Element.h"
#include "framework/ui/render/PaintedCaption.h"

namespace zk::ui {

class PaintedCaption : public Element {
 public:
  using Callbacks = PaintedCaptionLogic::Callbacks;
  using Part = PaintedCaptionLogic::Part;

  explicit PaintedCaption(Callbacks callbacks);

  CaptionGeometry Geometry() const;
  CaptionPart HitAt(Point p) const;  // host coordinates
  void SetHot(CaptionPart part);
  void BeginPress(CaptionPart part);
  CaptionPart EndPress(CaptionPart part);
  CaptionPart Hot() const { return logic_.Hot(); }
  CaptionPart Pressed() const { return logic_.Pressed(); }
  std::vector<Part> Parts() const;

  unsigned AccessibleVirtualCount() const override;
  std::wstring AccessibleVirtualName(unsigned index) const override;
  Rect AccessibleVirtualRect(unsigned index) const override;
  int AccessibleVirtualRole(unsigned index) const override;
  void AccessibleActivateVirtual(unsigned index) override;

  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerLeave(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;

 private:
  // The logic with the element's current bounds.
  PaintedCaptionLogic& Logic() const;
  bool Apply(const PaintedCaptionLogic::Outcome& outcome);

  mutable PaintedCaptionLogic logic_;
};

}  // namespace zk::ui
