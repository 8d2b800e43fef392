#pragma once
// The scrolling container in its least form: one content element measured
// without a height limit and moved up by the vertical offset; the wheel and
// precise scrolling move the offset. Its content may extend beyond its bounds.
//
// Threads: the interface thread.

#include "framework/ui/element/Element.h"

namespace zk::ui {

class ScrollViewer : public Element {
 public:
  ScrollViewer();

  // Points scrolled per wheel line.
  static constexpr float kLineStep = 53.0f;

  float Offset() const { return offset_; }
  float ContentHeight() const { return contentHeight_; }
  float MaxOffset() const;
  // Clamps to 0..MaxOffset and re-arranges.
  void SetOffset(float offset);
  // Scrolls the least amount that brings the rectangle (host coordinates)
  // into view.
  void ScrollIntoView(const Rect& rect);

  Size OnMeasure(const Constraints& constraints) override;
  void ArrangeChildren(const Rect& content) override;
  bool OnPointerWheel(const PointerEvent& event) override;

 private:
  float offset_ = 0.0f;
  float contentHeight_ = 0.0f;
  float viewportHeight_ = 0.0f;
};

// Scrolls every scroll-viewer ancestor of the element so that it is in view.
void EnsureElementVisibleInScrollAncestors(Element* element);

}  // namespace zk::ui
