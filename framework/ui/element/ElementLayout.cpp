// Measure, arrange, hit testing and painting of the element.

#include <algorithm>

#include "framework/ui/element/Element.h"
#include "framework/ui/element/Focus.h"
#include "framework/ui/render/ChromePainter.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

constexpr float kUnbounded = 1e8f;

bool AnyAncestorDisabled(const Element& e) {
  for (const Element* p = e.parent; p != nullptr; p = p->parent)
    if (!p->enabled) return true;
  return false;
}

}  // namespace

Rect Anchors::Resolve(const Rect& parent, Size size) const {
  Rect r;
  const float left = parent.x + parent.width * anchorMin.x + offsetLeft;
  if (anchorMax.x > anchorMin.x) {
    r.x = left;
    r.width = (parent.x + parent.width * anchorMax.x - offsetRight) - left;
  } else {
    r.width = width >= 0.0f ? width : size.width;
    r.x = left - offsetRight - r.width * pivot.x;
  }
  const float top = parent.y + parent.height * anchorMin.y + offsetTop;
  if (anchorMax.y > anchorMin.y) {
    r.y = top;
    r.height = (parent.y + parent.height * anchorMax.y - offsetBottom) - top;
  } else {
    r.height = height >= 0.0f ? height : size.height;
    r.y = top - offsetBottom - r.height * pivot.y;
  }
  r.width = std::max(r.width, 0.0f);
  r.height = std::max(r.height, 0.0f);
  return r;
}

Size Element::Measure(const Constraints& c) {
  if (!visible) {
    desiredSize = {};
    dirty &= ~kDirtyMeasure;
    return {};
  }
  Size s = OnMeasure(c);
  if (explicitSize.width > 0.0f) s.width = explicitSize.width;
  if (explicitSize.height > 0.0f) s.height = explicitSize.height;
  const Size minimum = OnMinimumSize();
  // The minimum wins over the maximum; the constraint's minimum wins over its maximum.
  s.width = std::max(std::min(s.width, maxSize.width), minimum.width);
  s.height = std::max(std::min(s.height, maxSize.height), minimum.height);
  s.width = std::max(std::min(s.width, c.maxWidth), c.minWidth);
  s.height = std::max(std::min(s.height, c.maxHeight), c.minHeight);
  desiredSize = {s.width + margin.left + margin.right, s.height + margin.top + margin.bottom};
  dirty &= ~kDirtyMeasure;
  return desiredSize;
}

Size Element::OnMeasure(const Constraints& c) {
  const Thickness pad = ResolvedPadding();
  const float b = ResolvedBorderWidth();
  const float chromeX = pad.left + pad.right + 2.0f * b;
  const float chromeY = pad.top + pad.bottom + 2.0f * b;
  const float availableX = c.maxWidth > kUnbounded ? kUnbounded : std::max(c.maxWidth - chromeX, 0.0f);
  const float availableY = c.maxHeight > kUnbounded ? kUnbounded : std::max(c.maxHeight - chromeY, 0.0f);
  float widest = 0.0f;
  float total = 0.0f;
  for (auto& child : children) {
    if (!child || !child->visible) continue;
    const Size s = child->Measure({0.0f, availableX, 0.0f, availableY});
    widest = std::max(widest, s.width);
    total += s.height;
  }
  return {chromeX + widest, chromeY + total};
}

Thickness Element::ResolvedPadding() const {
  const bool themed = paddingRoles[0] || paddingRoles[1] || paddingRoles[2] || paddingRoles[3];
  if (!themed) {
    const float s = UiScale();
    return {padding.left * s, padding.top * s, padding.right * s, padding.bottom * s};
  }
  const Theme& theme = GetTheme();
  const auto value = [&theme](MetricRole r) { return r ? theme.*r : 0.0f; };
  const float horizontal = value(paddingRoles[0]) + value(paddingRoles[1]);
  const float vertical = value(paddingRoles[2]) + value(paddingRoles[3]);
  return {horizontal, vertical, horizontal, vertical};
}

float Element::ResolvedBorderWidth() const {
  return borderWidthRole ? GetTheme().*borderWidthRole : borderWidth;
}

Color Element::ResolvedBackground() const {
  return backgroundRole ? GetTheme().*backgroundRole : background;
}

Color Element::ResolvedBorderColor() const {
  return borderColorRole ? GetTheme().*borderColorRole : borderColor;
}

float Element::ResolvedCornerRadius() const {
  return cornerRadiusRole ? GetTheme().*cornerRadiusRole : cornerRadius;
}

float Element::ResolvedFontSize() const {
  return fontSizeRole ? GetTheme().*fontSizeRole : fontSize;
}

Rect Element::ContentRect() const {
  const Thickness pad = ResolvedPadding();
  const float b = ResolvedBorderWidth();
  return {bounds.x + pad.left + b, bounds.y + pad.top + b,
          std::max(bounds.width - pad.left - pad.right - 2.0f * b, 0.0f),
          std::max(bounds.height - pad.top - pad.bottom - 2.0f * b, 0.0f)};
}

void Element::Arrange(const Rect& slot) {
  if (!visible) {
    // A dismissing element keeps its last bounds so its fade-out stays in place.
    if (!IsDismissing()) bounds = {};
    dirty &= ~kDirtyArrange;
    return;
  }
  bounds = {slot.x + margin.left, slot.y + margin.top, std::max(slot.width - margin.left - margin.right, 0.0f),
            std::max(slot.height - margin.top - margin.bottom, 0.0f)};
  Rect content = ContentRect();
  if (respectsSafeArea) {
    const Thickness inset = SafeAreaInset();
    content.x += inset.left;
    content.y += inset.top;
    content.width = std::max(content.width - inset.left - inset.right, 0.0f);
    content.height = std::max(content.height - inset.top - inset.bottom, 0.0f);
  }
  OnArrange(content);
  dirty &= ~kDirtyArrange;
  Invalidate(kDirtyPaint);
}

void Element::ArrangeChildren(const Rect& content) {
  float cursor = content.y;
  for (auto& child : children) {
    if (!child || !child->visible) continue;
    if ((child->dirty & kDirtyMeasure) || child->desiredSize.width <= 0.0f)
      child->Measure({0.0f, content.width, 0.0f, content.height});
    if (!child->anchors.enabled) {
      child->Arrange({content.x, cursor, content.width, child->desiredSize.height});
      cursor += child->desiredSize.height;
      continue;
    }
    const Anchors& a = child->anchors;
    const Size floor = child->OnAnchoredMinimumSize();
    const Size size{a.width < 0.0f ? child->desiredSize.width : std::max(a.width, floor.width),
                    a.height < 0.0f ? child->desiredSize.height : std::max(a.height, floor.height)};
    Anchors sized = a;
    sized.width = size.width;
    sized.height = size.height;
    const Rect r = sized.Resolve(content, size);
    child->Measure({r.width, r.width, r.height, r.height});
    child->Arrange(r);
  }
}

Thickness SafeAreaInsetFor(const Rect& rect, Size windowSize, const Thickness& insets) {
  const float safeWidth = std::max(windowSize.width - insets.left - insets.right, 0.0f);
  const float safeHeight = std::max(windowSize.height - insets.top - insets.bottom, 0.0f);
  Thickness t;
  t.left = std::max(insets.left - rect.x, 0.0f);
  t.top = std::max(insets.top - rect.y, 0.0f);
  t.right = std::max(rect.x + rect.width - (insets.left + safeWidth), 0.0f);
  t.bottom = std::max(rect.y + rect.height - (insets.top + safeHeight), 0.0f);
  if (t.left + t.right > 0.0f && t.left + t.right > std::max(rect.width, 0.0f)) {
    const float k = rect.width / (t.left + t.right);
    t.left *= k;
    t.right *= k;
  }
  if (t.top + t.bottom > 0.0f && t.top + t.bottom > std::max(rect.height, 0.0f)) {
    const float k = rect.height / (t.top + t.bottom);
    t.top *= k;
    t.bottom *= k;
  }
  return t;
}

void Element::SetWindowSafeAreaInsets(const Thickness& insets) {
  Element* root = RootElement();
  if (root->windowSafeAreaInsets == insets) return;
  root->windowSafeAreaInsets = insets;
  root->Invalidate(kDirtyMeasure | kDirtyArrange);
}

Thickness Element::WindowSafeAreaInsets() const {
  return RootElement()->windowSafeAreaInsets;
}

Thickness Element::SafeAreaInset() const {
  const Element* root = RootElement();
  if (root == this) return windowSafeAreaInsets;
  return SafeAreaInsetFor(bounds, {root->bounds.width, root->bounds.height}, root->windowSafeAreaInsets);
}

void Element::SetRespectsSafeArea(bool value) {
  if (respectsSafeArea == value) return;
  respectsSafeArea = value;
  Invalidate(kDirtyArrange);
}

Element* Element::HitTest(Point p) {
  if (!visible || !enabled || !hitTestVisible) return nullptr;
  if (p.x < bounds.x || p.y < bounds.y || p.x >= bounds.x + bounds.width || p.y >= bounds.y + bounds.height)
    return nullptr;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!*it) continue;
    if (Element* hit = (*it)->HitTest(p)) return hit;
  }
  return hitSelf ? this : nullptr;
}

void Element::Paint(Renderer& r) {
  if (!visible && !IsDismissing()) return;
  if (paintSuppressed || bounds.width <= 0.0f || bounds.height <= 0.0f) return;
  const Theme& theme = GetTheme();
  // Only the topmost disabled element of a chain is dimmed: opacity multiplies
  // down the tree.
  const bool dimmed = !enabled && !AnyAncestorDisabled(*this);
  r.PushOpacity(opacity * PresentationOpacity() * (dimmed ? theme.*role::kDisabledOpacity : 1.0f));
  bool translated = false;
  if (followsPresentationRise) {
    const float rise = PresentationRise();
    if (rise != 0.0f) {
      r.PushTransform(0.0f, rise);
      translated = true;
    }
  }
  OnPaintBackground(r);
  if (clipChildren) r.PushClip(bounds);
  OnPaint(r);
  OnPaintChildren(r);
  OnPaintForeground(r);
  if (clipChildren) r.PopClip();
  if (translated) r.PopTransform();
  r.PopOpacity();
  dirty &= ~kDirtyPaint;
}

void Element::OnPaintChildren(Renderer& r) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Indexing, not iterators: a child's paint may not change the list, but a
    // defensive copy of the pointer keeps the child alive through its paint.
    std::shared_ptr<Element> child = children[i];
    if (child && (child->visible || child->IsDismissing())) child->Paint(r);
  }
}

void Element::OnPaintBackground(Renderer& r) {
  ChromeOptions o;
  o.fill = ResolvedBackground();
  o.border = ResolvedBorderColor();
  o.borderWidth = ResolvedBorderWidth();
  if (o.fill.a <= 0.001f && (o.borderWidth <= 0.0f || o.border.a <= 0.001f)) return;
  o.rect = bounds;
  o.state = IsEnabledInTree() ? 0 : ChromeState::Disabled;
  o.radius = ResolvedCornerRadius();
  o.elevation = elevation;
  // The current painter gives the background its look (flat, lit or shadowed).
  InitializeChromePainters();
  gChromePainter->DrawPrimitive(r, ChromePrimitive::Surface, o);
}

}  // namespace zk::ui
