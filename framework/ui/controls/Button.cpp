#include "framework/ui/controls/Button.h"

#include <algorithm>

#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {

Button::Button() {
  focusable = true;
  backgroundRole = &Theme::controlBackground;
  cornerRadiusRole = role::kControlCornerRadius;
  fontSizeRole = role::kLabelFontSize;
  padding = {10.0f, 4.0f, 10.0f, 4.0f};
}

Button::Button(std::wstring text) : Button() {
  caption = std::move(text);
}

bool Button::OnPointerDown(const PointerEvent& event) {
  if (event.button != kButtonPrimary) return false;
  pressed = true;
  Invalidate(kDirtyPaint);
  return true;
}

bool Button::OnPointerUp(const PointerEvent& event) {
  if (event.button != kButtonPrimary || !pressed) return false;
  pressed = false;
  Invalidate(kDirtyPaint);
  const bool inside = event.position.x >= bounds.x && event.position.y >= bounds.y &&
                      event.position.x < bounds.x + bounds.width && event.position.y < bounds.y + bounds.height;
  if (inside) Activate();
  return true;
}

bool Button::OnPointerCancel(const PointerEvent&) {
  if (!pressed) return false;
  pressed = false;
  Invalidate(kDirtyPaint);
  return true;
}

bool Button::OnKeyDown(const KeyEvent& event) {
  if ((event.key != key::kSpace && event.key != key::kReturn) || event.modifiers != kModNone) return false;
  Activate();
  return true;
}

void Button::Activate() {
  if (isToggle) toggled = !toggled;
  // Copy: the callback may replace or destroy this button.
  std::function<void()> callback = onClick;
  if (callback) callback();
}

Size Button::OnMeasure(const Constraints&) {
  const Thickness pad = ResolvedPadding();
  const float b = ResolvedBorderWidth();
  const float size = ResolvedFontSize();
  // One line, measured as it is drawn: interface text, translated.
  const Size text = MeasureUiText(caption, size, bold, 1000000.0f, FontFamily::Ui, true, false);
  const float icon = HasIcon() ? size * 1.25f : 0.0f;
  const float gap = (!caption.empty() && HasIcon()) ? 4.0f : 0.0f;
  return {pad.left + pad.right + 2.0f * b + icon + gap + text.width,
          pad.top + pad.bottom + 2.0f * b + std::max(text.height, icon)};
}

void Button::OnPaint(Renderer& renderer) {
  const Theme& theme = GetTheme();
  const Rect content = ContentRect();
  const float size = ResolvedFontSize();
  float x = content.x;
  if (HasIcon()) {
    const float icon = size * 1.25f;
    renderer.DrawSvgIcon(svgIcon, {x, content.y + (content.height - icon) / 2.0f, icon, icon},
                         theme.*role::kPrimaryText);
    x += icon + 4.0f;
  }
  if (!caption.empty())
    renderer.DrawText(caption, {x, content.y, std::max(content.x + content.width - x, 0.0f), content.height},
                      theme.*role::kPrimaryText, size, bold, HasIcon() ? TextAlignment::Leading : TextAlignment::Center,
                      ParagraphAlignment::Center, true, FontFamily::Ui, false, TextKind::Ui);
}

}  // namespace zk::ui
