#include "framework/ui/controls/HostedWindowRoot.h"

#include <utility>

#include "framework/ui/render/ChromePainter.h"
#include "framework/ui/render/PaintedCaption.h"

namespace zk::ui {
namespace {

Thickness FrameInsets() {
  InitializeChromePainters();
  return gChromePainter->WindowFrameInsets();
}

MeasureChild MeasureOf(const std::shared_ptr<Element>& child) {
  if (!child) return nullptr;
  return [child](float maxWidth, float maxHeight) { return child->Measure({0, maxWidth, 0, maxHeight}); };
}

}  // namespace

HostedWindowRoot::HostedWindowRoot(std::shared_ptr<Element> caption, std::shared_ptr<Element> menuBand,
                                   std::shared_ptr<Element> content)
    : caption_(std::move(caption)), menuBand_(std::move(menuBand)), content_(std::move(content)) {
  for (const auto& child : {caption_, menuBand_, content_}) AddChild(child);
}

Size HostedWindowRoot::OnMeasure(const Constraints& c) {
  return MeasureHostedWindowRoot(c.minWidth, c.maxWidth, c.minHeight, c.maxHeight, FrameInsets(), MeasureOf(caption_),
                                 MeasureOf(menuBand_), MeasureOf(content_));
}

void HostedWindowRoot::OnArrange(const Rect& content) {
  // The measured heights do not matter here: the caption and band have fixed heights.
  const HostedRootArrangement a =
      ArrangeHostedWindowRoot(content, FrameInsets(), caption_ != nullptr, menuBand_ != nullptr);
  if (caption_) caption_->Arrange(a.caption);
  if (menuBand_) menuBand_->Arrange(a.band);
  if (content_) content_->Arrange(a.content);
}

void HostedWindowRoot::OnPaint(Renderer& renderer) {
  PaintHostedWindowRoot(renderer, bounds);
}

}  // namespace zk::ui
