// Showing context menus through the host, and the dispatch that merges the
// menus of an element and its ancestors.

#include "framework/ui/element/ContextMenu.h"

#include "framework/ui/element/Element.h"

namespace zk::ui {

thread_local ContextMenuBuilder* ScopedContextMenuCapture::current_ = nullptr;

namespace {

// The state of one element on the path to the root when the menu opened.
struct Stamp {
  std::weak_ptr<Element> element;
  Element* parent = nullptr;
  std::uint64_t detachCount = 0;
  bool enabledInTree = true;
  ElementHost* window = nullptr;
  ElementHost* headless = nullptr;
};

bool StampsValid(const std::vector<Stamp>& stamps) {
  for (const Stamp& s : stamps) {
    std::shared_ptr<Element> e = s.element.lock();
    if (!e || e->parent != s.parent || e->detachCount != s.detachCount) return false;
    if (e->IsEnabledInTree() != s.enabledInTree || !e->IsVisibleInTree()) return false;
    if (e->hostWindow != s.window || e->HostHeadlessHost() != s.headless) return false;
  }
  return true;
}

void ClearDisabledActions(const std::vector<MenuItem>& items, bool underDisabled,
                          std::vector<std::function<void()>>& actions) {
  for (const MenuItem& item : items) {
    const bool disabled = underDisabled || !item.enabled;
    if (disabled && item.id >= 1 && static_cast<std::size_t>(item.id) <= actions.size())
      actions[static_cast<std::size_t>(item.id) - 1] = nullptr;
    ClearDisabledActions(item.children, disabled, actions);
  }
}

}  // namespace

bool Element::ShowHostContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand,
                                  bool pressHeld, Rect anchor, std::function<void()> onDismiss) {
  if (ContextMenuBuilder* capture = ScopedContextMenuCapture::Current()) {
    capture->Append(items, onCommand);
    if (onDismiss) capture->dismissals.push_back(std::move(onDismiss));
    return true;
  }
  // Callbacks that outlive this element do nothing.
  std::weak_ptr<Element> weak = weak_from_this();
  if (!weak.expired()) {
    if (onCommand) {
      onCommand = [weak, inner = std::move(onCommand)](int id) {
        if (weak.lock()) inner(id);
      };
    }
    if (onDismiss) {
      onDismiss = [weak, inner = std::move(onDismiss)] {
        if (weak.lock()) inner();
      };
    }
  }
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  if (host == nullptr) {
    if (onDismiss) onDismiss();
    return false;
  }
  host->HostShowContextMenu(point, std::move(items), std::move(onCommand), pressHeld, anchor, std::move(onDismiss));
  return true;
}

bool Element::ShowHostContextMenu(Point point, const std::vector<std::pair<int, std::wstring>>& entries,
                                  std::function<void(int)> onCommand, std::function<void()> onDismiss) {
  std::vector<MenuItem> items;
  items.reserve(entries.size());
  for (const auto& [id, text] : entries) items.push_back(MakeMenuItem(id, text));
  return ShowHostContextMenu(point, std::move(items), std::move(onCommand), false, {}, std::move(onDismiss));
}

bool Element::DispatchContextMenu(const ContextMenuRequest& request) {
  Element* provider = nullptr;
  for (Element* e = this; e != nullptr; e = e->parent) {
    if (e->contextMenuProvider) {
      provider = e;
      break;
    }
  }
  if (provider == nullptr)
    return request.keyboard ? OnKeyboardContextMenu(request.point) : OnContextMenu(request.point);

  std::shared_ptr<Element> self = shared_from_this();
  ElementHost* window = hostWindow;
  ElementHost* headless = HostHeadlessHost();
  const std::uint64_t detached = detachCount;
  Element* parentBefore = parent;

  auto builder = std::make_shared<ContextMenuBuilder>();
  {
    ScopedContextMenuCapture capture(builder.get());
    if (request.keyboard) {
      OnKeyboardContextMenu(request.point);
    } else {
      OnContextMenu(request.point);
    }
  }
  if (detachCount != detached || parent != parentBefore || hostWindow != window || HostHeadlessHost() != headless)
    return true;

  // The provider may be gone if the handler rebuilt the ancestors; look again.
  for (Element* e = this; e != nullptr; e = e->parent) {
    if (e->contextMenuProvider) {
      ContextMenuProvider call = e->contextMenuProvider;
      call(*this, request, *builder);
      break;
    }
  }
  for (Element* e = this; e != nullptr; e = e->parent) {
    if (e->contextMenuGuard) {
      if (std::function<bool()> guard = e->contextMenuGuard()) builder->guards.push_back(std::move(guard));
    }
  }
  while (!builder->items.empty() && builder->items.back().IsSeparator()) builder->items.pop_back();
  if (builder->items.empty()) return false;

  auto stamps = std::make_shared<std::vector<Stamp>>();
  for (Element* e = this; e != nullptr; e = e->parent)
    stamps->push_back(
        {e->weak_from_this(), e->parent, e->detachCount, e->IsEnabledInTree(), e->hostWindow, e->HostHeadlessHost()});
  ClearDisabledActions(builder->items, false, builder->actions);

  std::vector<MenuItem> items = std::move(builder->items);
  auto dismissals = std::make_shared<std::vector<std::function<void()>>>(std::move(builder->dismissals));
  builder->items.clear();
  builder->dismissals.clear();
  std::shared_ptr<const ContextMenuBuilder> shared = builder;
  std::weak_ptr<Element> weak = self;

  auto onCommand = [shared, stamps, weak](int id) {
    if (!StampsValid(*stamps)) {
      if (auto e = weak.lock()) e->AnnounceToHost(kStaleContextMenuText);
      return;
    }
    for (const auto& guard : shared->guards)
      if (guard && !guard()) return;
    if (id >= 1 && static_cast<std::size_t>(id) <= shared->actions.size()) {
      const auto& action = shared->actions[static_cast<std::size_t>(id) - 1];
      if (action) action();
    }
  };
  auto onDismiss = [stamps, dismissals] {
    if (!StampsValid(*stamps)) return;
    for (const auto& d : *dismissals)
      if (d) d();
  };
  return ShowHostContextMenu(request.point, std::move(items), onCommand, false, {}, onDismiss);
}

bool DispatchKeyboardContextMenu(Element* focus) {
  if (focus == nullptr) return false;
  std::shared_ptr<Element> current = focus->weak_from_this().lock();
  if (!current) return false;
  const Point point = current->KeyboardContextMenuPoint();
  while (current) {
    Element* up = current->parent;
    std::shared_ptr<Element> parent = up != nullptr ? up->weak_from_this().lock() : nullptr;
    if (current->DispatchContextMenu({point, true})) return true;
    // A handler that re-parented the element ends the walk.
    if (current->parent != up) return false;
    current = std::move(parent);
  }
  return false;
}

}  // namespace zk::ui
