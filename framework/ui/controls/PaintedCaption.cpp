#include "framework/ui/controls/PaintedCaption.h"

#include <utility>

namespace zk::ui {

PaintedCaption::PaintedCaption(Callbacks callbacks) : logic_(std::move(callbacks)) {
  accessibleName = std::wstring(PaintedCaptionLogic::kName);
}

PaintedCaptionLogic& PaintedCaption::Logic() const {
  logic_.SetBounds(bounds);
  return logic_;
}

CaptionGeometry PaintedCaption::Geometry() const {
  return Logic().Geometry();
}

CaptionPart PaintedCaption::HitAt(Point p) const {
  return Logic().HitAt(p);
}

void PaintedCaption::SetHot(CaptionPart part) {
  if (Logic().SetHot(part)) Invalidate(kDirtyPaint);
}

void PaintedCaption::BeginPress(CaptionPart part) {
  if (Logic().BeginPress(part)) Invalidate(kDirtyPaint);
}

CaptionPart PaintedCaption::EndPress(CaptionPart part) {
  const CaptionPart activated = Logic().EndPress(part);
  Invalidate(kDirtyPaint);
  return activated;
}

std::vector<PaintedCaption::Part> PaintedCaption::Parts() const {
  return Logic().Parts();
}

unsigned PaintedCaption::AccessibleVirtualCount() const {
  return static_cast<unsigned>(Logic().AccessibleVirtualCount());
}

std::wstring PaintedCaption::AccessibleVirtualName(unsigned index) const {
  return Logic().AccessibleVirtualName(static_cast<int>(index));
}

Rect PaintedCaption::AccessibleVirtualRect(unsigned index) const {
  return Logic().AccessibleVirtualRect(static_cast<int>(index));
}

int PaintedCaption::AccessibleVirtualRole(unsigned index) const {
  return PaintedCaptionLogic::AccessibleVirtualRole(static_cast<int>(index));
}

void PaintedCaption::AccessibleActivateVirtual(unsigned index) {
  Logic().AccessibleActivateVirtual(static_cast<int>(index));
}

Size PaintedCaption::OnMeasure(const Constraints& c) {
  return Logic().Measure(c.minWidth, c.maxWidth, c.minHeight, c.maxHeight);
}

void PaintedCaption::OnPaint(Renderer& renderer) {
  Logic().Paint(renderer);
}

// Pointer capture is the host's: it keeps sending to the element that handled the press.
bool PaintedCaption::Apply(const PaintedCaptionLogic::Outcome& outcome) {
  if (outcome.repaint) Invalidate(kDirtyPaint);
  return outcome.handled;
}

bool PaintedCaption::OnPointerDown(const PointerEvent& event) {
  return Apply(Logic().PointerDown(event.position, event.button == kButtonPrimary));
}

bool PaintedCaption::OnPointerMove(const PointerEvent& event) {
  return Apply(Logic().PointerMove(event.position));
}

bool PaintedCaption::OnPointerUp(const PointerEvent& event) {
  return Apply(Logic().PointerUp(event.position, event.button == kButtonPrimary));
}

bool PaintedCaption::OnPointerLeave(const PointerEvent&) {
  return Apply(Logic().PointerLeave());
}

bool PaintedCaption::OnPointerCancel(const PointerEvent&) {
  // Only a press of ours holds the pointer.
  return Apply(Logic().PointerCancel(logic_.Pressed() != CaptionPart::None));
}

}  // namespace zk::ui
