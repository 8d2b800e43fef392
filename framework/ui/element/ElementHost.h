#pragma once
// What an element asks of the host that shows its tree: the window, or the
// headless host that runs the tree off screen. Both implement this interface;
// elements reach it through `Element::hostWindow` (set on every element of a
// windowed tree) or `Element::headlessHost` (set on the headless root only).
//
// Threads: the interface thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"
#include "framework/ui/element/DragPayload.h"
#include "framework/ui/element/MenuItem.h"

namespace zk::ui {

class Element;
class Renderer;

class ElementHost {
 public:
  virtual ~ElementHost() = default;

  // Expires when the host is destroyed.
  virtual std::weak_ptr<void> HostAliveToken() const = 0;
  virtual Element* HostRootElement() const = 0;

  virtual Element* HostFocusElement() const = 0;
  virtual void HostSetFocus(Element* element) = 0;
  // Keyboard focus is being shown (the user navigates by keyboard).
  virtual bool HostFocusVisible() const { return false; }

  virtual void HostRequestRedraw(const Element* origin) = 0;
  virtual void HostRequestBackdropRedraw() {}
  virtual void HostAnnounce(const std::wstring& text) = 0;
  virtual void HostSetMenuChecked(int id, bool checked) = 0;
  virtual void HostSetMenuEnabled(int id, bool enabled) = 0;
  virtual Renderer* HostRenderer() = 0;

  // Drops the host's focus, hover and capture references to the element.
  virtual void HostForgetElement(Element* element) = 0;
  virtual void HostBeginDrag(DragPayload payload, GhostPainter ghost) = 0;
  virtual void HostShowContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand,
                                   bool pressHeld, Rect anchor, std::function<void()> onDismiss) = 0;
};

}  // namespace zk::ui
