#include "framework/ui/element/MenuItem.h"

namespace zk::ui {
namespace {

MenuItem Convert(const MenuItem& item, const std::function<void(int)>& onCommand,
                 std::vector<std::function<void()>>& actions) {
  MenuItem copy = item;
  copy.children.clear();
  copy.children.reserve(item.children.size());
  for (const MenuItem& child : item.children) copy.children.push_back(Convert(child, onCommand, actions));
  if (copy.id != 0 && copy.children.empty()) {
    if (item.enabled && onCommand) {
      const int original = item.id;
      actions.push_back([onCommand, original] { onCommand(original); });
    } else {
      actions.emplace_back();
    }
    copy.id = static_cast<std::int32_t>(actions.size());
  }
  return copy;
}

}  // namespace

MenuItem MakeMenuItem(std::int32_t id, std::wstring text) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  return item;
}

void ContextMenuBuilder::Append(const std::vector<MenuItem>& add, const std::function<void(int)>& onCommand) {
  for (const MenuItem& item : add) items.push_back(Convert(item, onCommand, actions));
}

const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, std::int32_t id) {
  for (const MenuItem& item : items) {
    if (item.id == id) return &item;
    if (const MenuItem* found = FindMenuItem(item.children, id)) return found;
  }
  return nullptr;
}

const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, std::wstring_view label) {
  for (const MenuItem& item : items) {
    const std::wstring_view text = item.text;
    const std::size_t tab = text.find(L'\t');
    if (text == label || (tab != std::wstring_view::npos && text.substr(0, tab) == label)) return &item;
    if (const MenuItem* found = FindMenuItem(item.children, label)) return found;
  }
  return nullptr;
}

}  // namespace zk::ui
