#include "framework/ui/controls/CommandBar.h"

#include <algorithm>

#include "framework/ui/theme/Theme.h"

namespace zk::ui {

CommandBar::CommandBar() {
  minSize.height = GetTheme().*role::kBarHeight;
}

Size CommandBar::OnMeasure(const Constraints& c) {
  const Thickness pad = ResolvedPadding();
  const float gap = GetTheme().*role::kControlGap;
  float width = 0.0f;
  float height = 0.0f;
  int shown = 0;
  for (auto& child : children) {
    if (!child || !child->visible) continue;
    const Size s = child->Measure({0.0f, 1e9f, 0.0f, c.maxHeight});
    width += s.width + (shown > 0 ? gap : 0.0f);
    height = std::max(height, s.height);
    ++shown;
  }
  return {pad.left + pad.right + width, pad.top + pad.bottom + height};
}

void CommandBar::ArrangeChildren(const Rect& content) {
  unfitted_.clear();
  const float gap = GetTheme().*role::kControlGap;
  float x = content.x;
  const float right = content.x + content.width;
  bool full = false;
  for (auto& child : children) {
    if (!child || !child->visible) continue;
    if (child->dirty & kDirtyMeasure) child->Measure({0.0f, 1e9f, 0.0f, content.height});
    const float w = child->desiredSize.width;
    if (full || x + w > right + 0.5f) {
      // No room: the rest of the row is hidden, not squeezed.
      full = true;
      unfitted_.insert(child.get());
      child->Arrange({x, content.y, 0.0f, 0.0f});
      continue;
    }
    const float h = std::min(child->desiredSize.height, content.height);
    child->Arrange({x, content.y + (content.height - h) / 2.0f, w, h});
    x += w + gap;
  }
}

}  // namespace zk::ui
