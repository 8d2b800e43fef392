#pragma once
// A window stand-in for element tests: records what elements ask of their
// host and keeps a focus element.

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/element/Element.h"

namespace zk::ui::testing {

class RecordingHost : public ElementHost {
 public:
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  Element* root = nullptr;
  Element* focus = nullptr;
  Element* hover = nullptr;
  Element* capture = nullptr;
  bool focusVisible = false;
  std::vector<const Element*> redraws;
  std::vector<std::wstring> announcements;
  struct Shown {
    Point point;
    std::vector<MenuItem> items;
    std::function<void(int)> onCommand;
    std::function<void()> onDismiss;
  };
  std::vector<Shown> menus;
  std::vector<DragPayload> drags;

  std::weak_ptr<void> HostAliveToken() const override { return alive; }
  Element* HostRootElement() const override { return root; }
  Element* HostFocusElement() const override { return focus; }
  void HostSetFocus(Element* e) override {
    if (focus == e) return;
    Element* old = focus;
    focus = e;
    if (old) old->SetFocused(false);
    if (e) e->SetFocused(true);
  }
  bool HostFocusVisible() const override { return focusVisible; }
  void HostRequestRedraw(const Element* origin) override { redraws.push_back(origin); }
  void HostAnnounce(const std::wstring& text) override { announcements.push_back(text); }
  void HostSetMenuChecked(int, bool) override {}
  void HostSetMenuEnabled(int, bool) override {}
  Renderer* HostRenderer() override { return nullptr; }
  void HostForgetElement(Element* e) override {
    if (focus == e) focus = nullptr;
    if (hover == e) hover = nullptr;
    if (capture == e) capture = nullptr;
  }
  void HostBeginDrag(DragPayload payload, GhostPainter) override { drags.push_back(std::move(payload)); }
  void HostShowContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand, bool, Rect,
                           std::function<void()> onDismiss) override {
    menus.push_back({point, std::move(items), std::move(onCommand), std::move(onDismiss)});
  }

  // Makes `e` the hosted root.
  void Host(const std::shared_ptr<Element>& e) {
    root = e.get();
    hosted = e;
    e->SetHostWindow(this);
  }
  // Like a window, a destroyed host leaves its tree unhosted.
  ~RecordingHost() override {
    if (auto e = hosted.lock()) e->SetHostWindow(nullptr);
  }
  std::weak_ptr<Element> hosted;
};

inline std::shared_ptr<Element> Make(std::wstring name = {}) {
  auto e = std::make_shared<Element>();
  e->name = std::move(name);
  return e;
}

}  // namespace zk::ui::testing
