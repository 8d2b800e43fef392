#include "framework/ui/render/PaintedCaption.h"

#include <algorithm>

#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

bool Inside(const zk::Rect& r, zk::Point p) {
  return r.width > 0.0f && p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

zk::Rect Intersect(const zk::Rect& a, const zk::Rect& b) {
  const float l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  const float r = std::min(a.x + a.width, b.x + b.width), btm = std::min(a.y + a.height, b.y + b.height);
  if (r <= l || btm <= t) return {};
  return {l, t, r - l, btm - t};
}

float CaptionHeight() {
  return kCaptionHeight * UiScale();
}
float CaptionButtonWidth() {
  return kCaptionButtonWidth * UiScale();
}

}  // namespace

CaptionGeometry ComputeCaptionGeometry(zk::Rect r, float h, float b, const CaptionLayout& L) {
  CaptionGeometry g;
  g.caption = {r.x, r.y, r.width, std::min(h, r.height)};
  const float right = g.caption.x + g.caption.width, bottom = g.caption.y + g.caption.height;
  const float x = std::min(r.x + std::max(L.insets.left, 0.0f), right);
  const float y = std::min(r.y + std::max(L.insets.top, 0.0f), bottom);
  g.content = {x, y, std::max(right - std::max(L.insets.right, 0.0f) - x, 0.0f),
               std::max(bottom - std::max(L.insets.bottom, 0.0f) - y, 0.0f)};
  float left = g.content.x, end = g.content.x + g.content.width;
  auto width = [&] { return std::min(std::max(end - left, 0.0f), std::max(b, 0.0f)); };
  auto leading = [&](zk::Rect& slot) {
    const float w = width();
    slot = {left, g.content.y, w, g.content.height};
    left += w;
  };
  auto trailing = [&](zk::Rect& slot) {
    const float w = width();
    slot = {end - w, g.content.y, w, g.content.height};
    end -= w;
  };
  if (L.windowMenu) leading(g.windowMenu);
  if (L.closeLeading) leading(g.close);
  if (L.closeTrailing) trailing(g.close);
  if (L.maximize) trailing(g.maximize);
  if (L.minimize) trailing(g.minimize);
  g.title = {left, g.content.y, std::max(end - left, 0.0f), g.content.height};
  return g;
}

zk::Rect ComputeCaptionTitleBounds(const CaptionGeometry& g, const CaptionLayout& L, std::wstring_view title) {
  const zk::Rect area = g.title;
  zk::Rect r = area;
  if (L.centerTitle) {
    const float m = MeasureUiText(title, GetTheme().fontSizeBody, true, 1000000.0f, FontFamily::Ui, true, false).width;
    const float w = std::min(std::max(m + 2.0f * GetTheme().spaceM, 0.0f), area.width);
    r = {area.x + (area.width - w) / 2.0f, area.y, w, area.height};
  } else if (L.titlePadding > 0.0f) {
    const float p = std::min(area.width * 0.5f, L.titlePadding);
    r = {area.x + p, area.y, std::max(area.width - 2.0f * p, 0.0f), area.height};
  }
  return Intersect(r, g.content);
}

CaptionGeometry PaintedCaptionLogic::Geometry() const {
  InitializeChromePainters();
  return ComputeCaptionGeometry(bounds_, CaptionHeight(), CaptionButtonWidth(), gChromePainter->GetCaptionLayout());
}

CaptionPart PaintedCaptionLogic::HitAt(zk::Point p) const {
  const CaptionGeometry g = Geometry();
  if (Inside(g.close, p)) return CaptionPart::Close;
  if (Inside(g.maximize, p)) return MaximizeSlotPart();
  if (Inside(g.minimize, p)) return CaptionPart::Minimize;
  if (Inside(g.windowMenu, p)) return CaptionPart::WindowMenu;
  return CaptionPart::None;
}

bool PaintedCaptionLogic::SetHot(CaptionPart part) {
  if (hot_ == part) return false;
  hot_ = part;
  return true;
}

bool PaintedCaptionLogic::BeginPress(CaptionPart part) {
  const bool changed = hot_ != part || pressed_ != part;
  hot_ = pressed_ = part;
  return changed;
}

CaptionPart PaintedCaptionLogic::EndPress(CaptionPart part) {
  const CaptionPart began = pressed_;
  pressed_ = CaptionPart::None;
  hot_ = part;
  return part == began ? part : CaptionPart::None;
}

std::vector<PaintedCaptionLogic::Part> PaintedCaptionLogic::Parts() const {
  const CaptionGeometry g = Geometry();
  std::vector<Part> parts;
  auto add = [&](CaptionPart part, const zk::Rect& r, const wchar_t* name) {
    if (r.width > 0.0f) parts.push_back({part, r, name});
  };
  add(CaptionPart::WindowMenu, g.windowMenu, L"Window menu");
  add(CaptionPart::Minimize, g.minimize, L"Minimize");
  add(MaximizeSlotPart(), g.maximize, Maximized() ? L"Restore" : L"Maximize");
  add(CaptionPart::Close, g.close, L"Close");
  return parts;
}

std::wstring PaintedCaptionLogic::AccessibleVirtualName(int index) const {
  const std::vector<Part> parts = Parts();
  return index >= 0 && index < static_cast<int>(parts.size()) ? parts[index].accessibleName : std::wstring();
}

zk::Rect PaintedCaptionLogic::AccessibleVirtualRect(int index) const {
  const std::vector<Part> parts = Parts();
  return index >= 0 && index < static_cast<int>(parts.size()) ? parts[index].rect : zk::Rect{};
}

bool PaintedCaptionLogic::AccessibleActivateVirtual(int index) {
  const std::vector<Part> parts = Parts();
  if (index < 0 || index >= static_cast<int>(parts.size()) || !callbacks_.onActivate) return false;
  callbacks_.onActivate(parts[index].part);
  return true;
}

zk::Size PaintedCaptionLogic::Measure(float minWidth, float maxWidth, float minHeight, float maxHeight) const {
  return {std::max(minWidth, maxWidth), std::max(minHeight, std::min(CaptionHeight(), maxHeight))};
}

void PaintedCaptionLogic::Paint(Renderer& renderer) const {
  InitializeChromePainters();
  const Theme& t = GetTheme();
  const bool active = Active();
  const bool maximized = Maximized();
  const CaptionLayout L = gChromePainter->GetCaptionLayout();
  const CaptionGeometry g = Geometry();
  zk::Color background, foreground;
  if (SelectedChromePainterId() == "default") {
    background = active ? t.surfaceRaised : t.surfaceSunken;
    foreground = active ? t.textPrimary : t.textSecondary;
  } else {
    background = active ? t.accent : t.surfaceDeep;
    foreground = L.neutralColors ? t.textPrimary : (active ? t.textOnAccent : t.textDisabled);
  }
  const std::uint16_t activeBit = active ? ChromeState::Active : 0;
  ChromeOptions bar;
  bar.rect = g.caption;
  bar.state = activeBit;
  bar.fill = background;
  bar.border = t.border;
  bar.borderWidth = t.hairline;
  gChromePainter->DrawPrimitive(renderer, ChromePrimitive::CaptionBar, bar);
  struct Button {
    const zk::Rect& slot;
    CaptionPart part;
    ChromePrimitive primitive;
  };
  const Button buttons[] = {
      {g.windowMenu, CaptionPart::WindowMenu, ChromePrimitive::CaptionMenu},
      {g.minimize, CaptionPart::Minimize, ChromePrimitive::CaptionMinimize},
      {g.maximize, maximized ? CaptionPart::Restore : CaptionPart::Maximize,
       maximized ? ChromePrimitive::CaptionRestore : ChromePrimitive::CaptionMaximize},
      {g.close, CaptionPart::Close, ChromePrimitive::CaptionClose},
  };
  for (const Button& b : buttons) {
    if (!(b.slot.width > 0.0f) || !(b.slot.height > 0.0f)) continue;
    ChromeOptions o;
    o.rect = b.slot;
    o.state = static_cast<std::uint16_t>(activeBit | (hot_ == b.part ? ChromeState::Hovered : 0) |
                                         (pressed_ == b.part ? ChromeState::Pressed : 0));
    o.fill = background;
    o.border = foreground;
    o.borderWidth = t.hairline;
    gChromePainter->DrawPrimitive(renderer, b.primitive, o);
  }
  const std::wstring title = callbacks_.title ? callbacks_.title() : std::wstring();
  const zk::Rect bounds = ComputeCaptionTitleBounds(g, L, title);
  ChromeOptions titleOptions;
  titleOptions.rect = bounds;
  titleOptions.state = activeBit;
  titleOptions.fill = L.neutralColors ? t.surfaceRaised : background;
  gChromePainter->DrawPrimitive(renderer, ChromePrimitive::CaptionTitle, titleOptions);
  renderer.DrawText(title, bounds, foreground, t.fontSizeBody, true,
                    L.centerTitle ? zk::TextAlignment::Center : zk::TextAlignment::Leading,
                    zk::ParagraphAlignment::Center, true, FontFamily::Ui, false, TextKind::Ui);
}

PaintedCaptionLogic::Outcome PaintedCaptionLogic::PointerDown(zk::Point p, bool primaryButton) {
  if (!primaryButton) return {};
  const CaptionPart part = HitAt(p);
  if (part == CaptionPart::None) return {};
  return {true, BeginPress(part), 1};
}

PaintedCaptionLogic::Outcome PaintedCaptionLogic::PointerMove(zk::Point p) {
  const bool repaint = SetHot(HitAt(p));
  return {pressed_ != CaptionPart::None, repaint, 0};
}

PaintedCaptionLogic::Outcome PaintedCaptionLogic::PointerUp(zk::Point p, bool primaryButton) {
  if (!primaryButton || pressed_ == CaptionPart::None) return {};
  const CaptionPart activated = EndPress(HitAt(p));
  if (activated != CaptionPart::None && callbacks_.onActivate) callbacks_.onActivate(activated);
  return {true, true, -1};
}

PaintedCaptionLogic::Outcome PaintedCaptionLogic::PointerLeave() {
  const bool repaint = hot_ != CaptionPart::None;
  hot_ = CaptionPart::None;
  return {false, repaint, 0};
}

PaintedCaptionLogic::Outcome PaintedCaptionLogic::PointerCancel(bool captureHeld) {
  if (hot_ == CaptionPart::None && pressed_ == CaptionPart::None) return {captureHeld, false, -1};
  hot_ = pressed_ = CaptionPart::None;
  return {true, true, -1};
}

zk::Size MeasureHostedWindowRoot(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                 const zk::Thickness& i, const MeasureChild& caption, const MeasureChild& band,
                                 const MeasureChild& content) {
  const float availW = std::max(maxWidth - (i.left + i.right), 0.0f);
  const float availH = std::max(maxHeight - (i.top + i.bottom), 0.0f);
  auto measure = [](const MeasureChild& child, float w, float h) { return child ? child(w, h) : zk::Size{}; };
  const zk::Size c = measure(caption, availW, availH);
  const float rest = std::max(availH - c.height, 0.0f);
  const zk::Size b = measure(band, availW, rest);
  const zk::Size m = measure(content, availW, std::max(rest - b.height, 0.0f));
  const float width = i.left + i.right + std::max({c.width, b.width, m.width});
  const float height = i.top + i.bottom + c.height + b.height + m.height;
  return {std::max(minWidth, std::min(width, maxWidth)), std::max(minHeight, std::min(height, maxHeight))};
}

HostedRootArrangement ArrangeHostedWindowRoot(const zk::Rect& r, const zk::Thickness& i, bool hasCaption,
                                              bool hasBand) {
  HostedRootArrangement a;
  const float x = r.x + i.left, y = r.y + i.top;
  const float width = std::max(r.width - i.left - i.right, 0.0f);
  const float height = std::max(r.height - i.top - i.bottom, 0.0f);
  const float bottom = y + height;
  float next = y;
  if (hasCaption) {
    a.caption = {x, y, width, std::min(CaptionHeight(), height)};
    next = a.caption.y + a.caption.height;
  }
  if (hasBand) {
    const float menuBar = kMenuBarHeight * UiScale();
    const float bandHeight = menuBar > 0.0f ? menuBar : GetTheme().toolbarHeight;
    a.band = {x, next, width, std::max(std::min(bandHeight, bottom - next), 0.0f)};
    next = a.band.y + a.band.height;
  }
  a.content = {x, next, width, std::max(bottom - next, 0.0f)};
  return a;
}

void PaintHostedWindowRoot(Renderer& renderer, const zk::Rect& rect) {
  InitializeChromePainters();
  const Theme& t = GetTheme();
  renderer.FillRect(rect, t.surface);
  const zk::Thickness i = gChromePainter->WindowFrameInsets();
  if (i.left + i.right > 0.0f || i.top + i.bottom > 0.0f) {
    ChromeOptions o;
    o.rect = rect;
    o.state = ChromeState::Active;
    o.fill = t.surface;
    o.border = t.border;
    o.borderWidth = t.hairline;
    gChromePainter->DrawPrimitive(renderer, ChromePrimitive::WindowFrame, o);
  }
}

}  // namespace zk::ui
