#pragma once
// The push button, in the least form the element core's audits and tests
// need: a caption, an optional SVG icon, the menu and toggle flags, and a
// click callback run when a primary press is released over it.
//
// Threads: the interface thread.

#include <functional>
#include <string>

#include "framework/ui/element/Element.h"

namespace zk::ui {

class Button : public Element {
 public:
  Button();
  explicit Button(std::wstring caption);

  std::wstring caption;
  // Static SVG text (the immediate path caches tinted icons by its address); null or
  // empty: no icon.
  const char* svgIcon = nullptr;
  bool opensMenu = false;
  bool menuOpen = false;
  bool isToggle = false;
  bool toggled = false;
  std::function<void()> onClick;

  bool HasIcon() const { return svgIcon != nullptr && svgIcon[0] != 0; }
  bool IconOnly() const { return HasIcon() && caption.empty(); }

  bool BlocksWindowDrag() const override { return true; }
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  CursorStyle OnQueryCursor(Point) override { return CursorStyle::PointingHand; }
  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;

 private:
  void Activate();
};

}  // namespace zk::ui
