// Inspection of the hosted tree and the layout audits. Messages are plain
// English for a person or a log; they are not translated.

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "framework/core/CharClass.h"
#include "framework/ui/controls/Button.h"
#include "framework/ui/controls/CommandBar.h"
#include "framework/ui/controls/ScrollViewer.h"
#include "framework/ui/headless/HeadlessHost.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

std::wstring DescribeName(const Element& e, std::size_t index) {
  if (!e.name.empty()) return e.name;
  if (!e.accessibleName.empty()) return L"<" + e.accessibleName + L">";
  return L"node" + std::to_wstring(index);
}

// One decimal, always with a point: dumps read the same under every process locale.
std::wstring Measure(float v) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
  return ec == std::errc() ? std::wstring(buffer, end) : std::wstring(L"?");
}

std::wstring RectText(const Rect& r) {
  return L"(" + Measure(r.x) + L", " + Measure(r.y) + L"  " + Measure(r.width) + L" x " + Measure(r.height) + L")";
}

std::wstring Rounded(float v) {
  return std::to_wstring(static_cast<long long>(std::floor(v + 0.5f)));
}

std::wstring NormalizeTooltip(const std::wstring& text) {
  std::wstring t = text;
  while (!t.empty() && (t.back() == L' ' || t.back() == L'.')) t.pop_back();
  for (wchar_t& c : t) c = static_cast<wchar_t>(ToLower(static_cast<char32_t>(c)));
  return t;
}

bool HiddenByCommandBar(const Element& e) {
  const auto* bar = dynamic_cast<const CommandBar*>(e.parent);
  return bar != nullptr && !bar->ChildFitted(&e);
}

float Right(const Rect& r) {
  return r.x + r.width;
}
float Bottom(const Rect& r) {
  return r.y + r.height;
}

}  // namespace

void HeadlessHost::CollectNodes(const Element* element, int depth, bool parentVisible,
                                std::vector<NodeInfo>& out) const {
  if (element == nullptr) return;
  NodeInfo info;
  info.element = const_cast<Element*>(element);
  info.name = DescribeName(*element, out.size());
  info.bounds = element->bounds;
  info.depth = depth;
  info.visible = element->visible;
  info.visibleInTree = parentVisible && element->visible;
  const bool childrenVisible = info.visibleInTree;
  out.push_back(std::move(info));
  for (const auto& child : element->children) CollectNodes(child.get(), depth + 1, childrenVisible, out);
}

std::vector<HeadlessHost::NodeInfo> HeadlessHost::Nodes() const {
  std::vector<NodeInfo> out;
  CollectNodes(root_.get(), 0, true, out);
  return out;
}

Element* HeadlessHost::Find(std::wstring_view name) const {
  return root_ ? root_->FindByName(name).get() : nullptr;
}

Rect HeadlessHost::BoundsOf(std::wstring_view name) const {
  const Element* e = Find(name);
  return e != nullptr ? e->bounds : Rect{};
}

std::wstring HeadlessHost::DumpLayout() const {
  std::wstring out;
  for (const NodeInfo& node : Nodes()) {
    out.append(static_cast<std::size_t>(node.depth) * 2, L' ');
    out += node.name;
    out += L"  ";
    out += RectText(node.bounds);
    if (!node.visible) {
      out += L"  [hidden]";
    } else if (!node.visibleInTree) {
      out += L"  [parent hidden]";
    }
    out += L'\n';
  }
  return out;
}

HeadlessHost::TooltipAudit HeadlessHost::AuditTooltips() const {
  TooltipAudit audit;
  for (const NodeInfo& node : Nodes()) {
    const Element& e = *node.element;
    const auto* button = dynamic_cast<const Button*>(&e);
    if (node.visibleInTree && button != nullptr && button->IconOnly()) {
      ++audit.iconOnlyButtonCount;
      if (e.tooltip.empty())
        audit.iconOnlyButtonsWithoutTooltip.push_back(
            !e.accessibleName.empty() ? e.accessibleName : (!node.name.empty() ? node.name : L"(unnamed)"));
    }
    if (!e.tooltip.empty()) {
      ++audit.tooltipCount;
      if (!e.accessibleName.empty() && NormalizeTooltip(e.tooltip) == NormalizeTooltip(e.accessibleName))
        audit.redundantTooltips.push_back(e.accessibleName);
    }
  }
  return audit;
}

HeadlessHost::SpacingAudit HeadlessHost::AuditControlSpacing(const Element* start, float minimumGap) const {
  SpacingAudit audit;
  if (start == nullptr) start = root_.get();
  if (start == nullptr) return audit;
  if (minimumGap <= 0.0f) minimumGap = GetTheme().*role::kControlGap;
  std::vector<std::pair<const Element*, bool>> stack{{start, true}};
  while (!stack.empty()) {
    const auto [e, check] = stack.back();
    stack.pop_back();
    const bool checked = check && e->visible;
    if (checked) {
      const auto& kids = e->children;
      for (std::size_t i = 0; i < kids.size(); ++i) {
        for (std::size_t j = i + 1; j < kids.size(); ++j) {
          const Element* a = kids[i].get();
          const Element* b = kids[j].get();
          if (a == nullptr || b == nullptr || !a->visible || !b->visible) continue;
          const Rect& ra = a->bounds;
          const Rect& rb = b->bounds;
          if (ra.width <= 0.0f || ra.height <= 0.0f || rb.width <= 0.0f || rb.height <= 0.0f) continue;
          ++audit.pairsChecked;
          if (a->overlay || b->overlay) continue;
          float ox = std::min(Right(ra), Right(rb)) - std::max(ra.x, rb.x);
          float oy = std::min(Bottom(ra), Bottom(rb)) - std::max(ra.y, rb.y);
          if (ox <= 0.0f || oy <= 0.0f) ox = oy = 0.0f;
          const std::wstring nameA = DescribeName(*a, i);
          const std::wstring nameB = DescribeName(*b, j);
          if (ox > 0.5f && oy > 0.5f) {
            audit.overlaps.push_back(nameA + L" overlaps " + nameB + L" by " + Measure(ox) + L" x " + Measure(oy) +
                                     L" dip " + RectText(ra) + L" and " + RectText(rb));
            continue;
          }
          if (dynamic_cast<const Button*>(a) == nullptr || dynamic_cast<const Button*>(b) == nullptr) continue;
          const float rawY = std::min(Bottom(ra), Bottom(rb)) - std::max(ra.y, rb.y);
          if (rawY <= std::min(ra.height, rb.height) / 2.0f) continue;
          const float gap = ra.x < rb.x ? rb.x - Right(ra) : ra.x - Right(rb);
          if (gap + 0.5f < minimumGap)
            audit.tightSpacing.push_back(nameA + L" and " + nameB + L" are " + Measure(gap) +
                                         L" dip apart, under the " + Measure(minimumGap) + L" dip a row needs " +
                                         RectText(ra) + L" and " + RectText(rb));
        }
      }
    }
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
      if (*it) stack.push_back({it->get(), checked});
  }
  return audit;
}

std::vector<std::wstring> HeadlessHost::LayoutWarnings() const {
  std::vector<std::wstring> warnings;
  const std::vector<NodeInfo> nodes = Nodes();
  for (const NodeInfo& node : nodes) {
    if (!node.visibleInTree) continue;
    const Element& e = *node.element;
    const Rect& r = node.bounds;
    if (r.width <= 0.0f || r.height <= 0.0f) {
      if (HiddenByCommandBar(e)) continue;
      warnings.push_back(node.name + L": visible but has no area " + RectText(r));
      continue;
    }
    const Element* p = e.parent;
    if (p == nullptr || p->bounds.width <= 0.0f || p->bounds.height <= 0.0f) continue;
    if (dynamic_cast<const ScrollViewer*>(p) != nullptr || p->clipChildren) continue;
    const Rect& pr = p->bounds;
    if (r.x < pr.x - 0.5f || r.y < pr.y - 0.5f || Right(r) > Right(pr) + 0.5f || Bottom(r) > Bottom(pr) + 0.5f)
      warnings.push_back(node.name + L": overflows its parent " + RectText(r) + L" outside " + RectText(pr));
  }
  for (const NodeInfo& node : nodes) {
    if (!node.visibleInTree) continue;
    const Element& n = *node.element;
    if (n.parent == nullptr || n.overlay) continue;
    const auto& siblings = n.parent->children;
    // Each unordered pair once: only siblings after this node.
    bool after = false;
    for (const auto& s : siblings) {
      if (s.get() == &n) {
        after = true;
        continue;
      }
      if (!after || !s || !s->visible || s->overlay) continue;
      const Rect& a = n.bounds;
      const Rect& b = s->bounds;
      if (b.width <= 0.0f || b.height <= 0.0f) continue;
      const float left = std::max(a.x, b.x);
      const float top = std::max(a.y, b.y);
      const Rect inter{left, top, std::min(Right(a), Right(b)) - left, std::min(Bottom(a), Bottom(b)) - top};
      if (inter.width > 1.0f && inter.height > 1.0f)
        warnings.push_back(node.name + L" overlaps sibling " + DescribeName(*s, 0) + L" over " + RectText(inter));
    }
  }
  return warnings;
}

void HeadlessHost::SetHeightClipDiagnostics(bool on) {
  heightClipDiagnostics_ = on;
  if (!on) heightClips_.clear();
}

std::vector<std::wstring> HeadlessHost::TakeHeightClips() {
  std::vector<std::wstring> out = std::move(heightClips_);
  heightClips_.clear();
  return out;
}

void HeadlessHost::CollectHeightClips() {
  if (!heightClipDiagnostics_) return;
  for (const NodeInfo& node : Nodes()) {
    if (!node.visibleInTree || HiddenByCommandBar(*node.element)) continue;
    const float minimum = node.element->OnMinimumSize().height;
    if (minimum > 0.0f && node.bounds.height + 0.5f < minimum)
      heightClips_.push_back(node.name + L": arranged height " + Rounded(node.bounds.height) + L" dip below minimum " +
                             Rounded(minimum));
  }
}

void HeadlessHost::SetTextFitDiagnostics(bool on) {
  textFitDiagnostics_ = on;
  renderer_.textFitAudit = on;
  if (!on) {
    renderer_.textFitNotes.clear();
    textOverflows_.clear();
    renderer_.textFitRegion = {};
  }
}

void HeadlessHost::SetTextFitRegion(const Rect& region) {
  renderer_.textFitRegion = region;
}

std::vector<std::wstring> HeadlessHost::TakeTextOverflows() {
  std::vector<std::wstring> out = std::move(textOverflows_);
  textOverflows_.clear();
  return out;
}

}  // namespace zk::ui
