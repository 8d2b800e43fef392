#include "framework/ui/controls/ScrollViewer.h"

#include <algorithm>

namespace zk::ui {

ScrollViewer::ScrollViewer() {
  clipChildren = true;
}

float ScrollViewer::MaxOffset() const {
  return std::max(contentHeight_ - viewportHeight_, 0.0f);
}

void ScrollViewer::SetOffset(float offset) {
  const float clamped = std::clamp(offset, 0.0f, MaxOffset());
  if (clamped == offset_) return;
  offset_ = clamped;
  Invalidate(kDirtyArrange);
}

void ScrollViewer::ScrollIntoView(const Rect& rect) {
  const Rect view = ContentRect();
  float offset = offset_;
  if (rect.y < view.y) {
    offset -= view.y - rect.y;
  } else if (rect.y + rect.height > view.y + view.height) {
    offset += std::min(rect.y + rect.height - (view.y + view.height), rect.y - view.y);
  }
  SetOffset(offset);
  if (dirty & kDirtyArrange) ArrangeChildren(ContentRect());
}

Size ScrollViewer::OnMeasure(const Constraints& c) {
  Size s = Element::OnMeasure({c.minWidth, c.maxWidth, 0.0f, 1e9f});
  s.height = std::min(s.height, c.maxHeight);
  return s;
}

void ScrollViewer::ArrangeChildren(const Rect& content) {
  viewportHeight_ = content.height;
  float total = 0.0f;
  for (auto& child : children) {
    if (!child || !child->visible) continue;
    child->Measure({0.0f, content.width, 0.0f, 1e9f});
    total += child->desiredSize.height;
  }
  contentHeight_ = total;
  offset_ = std::clamp(offset_, 0.0f, MaxOffset());
  float cursor = content.y - offset_;
  for (auto& child : children) {
    if (!child || !child->visible) continue;
    child->Arrange({content.x, cursor, content.width, child->desiredSize.height});
    cursor += child->desiredSize.height;
  }
}

bool ScrollViewer::OnPointerWheel(const PointerEvent& event) {
  const float delta = event.precise ? event.preciseDelta.vertical : event.wheelDelta.vertical * kLineStep;
  if (delta == 0.0f || MaxOffset() <= 0.0f) return false;
  const float before = offset_;
  SetOffset(offset_ - delta);
  return offset_ != before;
}

void EnsureElementVisibleInScrollAncestors(Element* element) {
  if (element == nullptr) return;
  for (Element* e = element->parent; e != nullptr; e = e->parent)
    if (auto* viewer = dynamic_cast<ScrollViewer*>(e)) viewer->ScrollIntoView(element->bounds);
}

}  // namespace zk::ui
