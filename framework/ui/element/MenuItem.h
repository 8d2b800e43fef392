#pragma once
// Menu entries and the record that merges the context-menu contributions of
// several elements into one menu.
//
// Threads: the interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Color.h"

namespace zk::ui {

// One menu entry. An entry with empty `text` and no `children` is a
// separator. Choosing swatch i of an entry reports `id` + i.
struct MenuItem {
  std::int32_t id = 0;  // command id; 0 for separators, headers and submenu holders
  std::wstring text;    // label ('&' marks the mnemonic, "&&" an ampersand), then
                        // optionally a tab and the shortcut text
  std::vector<MenuItem> children;
  bool checkMark = false;
  std::vector<Color> swatches;
  std::int32_t swatchIndex = -1;
  bool enabled = true;
  bool translate = false;  // text and tooltip are English UI text
  std::wstring tooltip;

  bool IsSeparator() const { return text.empty() && children.empty(); }

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// An enabled command entry without children.
MenuItem MakeMenuItem(std::int32_t id, std::wstring text);

// Collects the contributions of several elements to one context menu. Every
// command entry is renumbered 1, 2, 3 ... in the order appended (depth first
// within a contribution); entry k runs `actions[k - 1]`.
struct ContextMenuBuilder {
  std::vector<MenuItem> items;
  std::vector<std::function<void()>> actions;
  std::vector<std::function<void()>> dismissals;
  std::vector<std::function<bool()>> guards;

  // Appends copies of `items`. A disabled command, or one without
  // `onCommand`, gets its number with an empty action.
  void Append(const std::vector<MenuItem>& items, const std::function<void(int)>& onCommand);
};

namespace detail {

// One dismissal callback that runs exactly once: on Dismiss, or when the last
// owner releases the object without having dismissed it.
class MenuDismissal {
 public:
  explicit MenuDismissal(std::function<void()> onDismiss) : onDismiss_(std::move(onDismiss)) {}
  MenuDismissal(const MenuDismissal&) = delete;
  MenuDismissal& operator=(const MenuDismissal&) = delete;
  ~MenuDismissal() { Dismiss(); }

  void Dismiss() {
    std::function<void()> callback = std::move(onDismiss_);
    onDismiss_ = nullptr;
    if (callback) callback();
  }

 private:
  std::function<void()> onDismiss_;
};

}  // namespace detail

// Depth first, an entry before its children: the first entry with that id,
// else null.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, std::int32_t id);
// Depth first: the first entry whose text is the label, or whose text holds a
// tab and the part before the first tab is the label. Mnemonic marks are not
// stripped.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, std::wstring_view label);

}  // namespace zk::ui
