#include "framework/ui/render/RenderRecorder.h"

#include <algorithm>
#include <cmath>

namespace zk::ui::render {

bool RenderRecorder::IsCulled(const zk::Rect& r) const {
  if (!(r.width > 0.0f) || !(r.height > 0.0f)) return true;
  if (!(list->CurrentOpacity() > 0.0f)) return true;
  const zk::Rect c = list->CurrentClip();
  return r.x >= c.x + c.width || c.x >= r.x + r.width || r.y >= c.y + c.height || c.y >= r.y + r.height;
}

bool RenderRecorder::Cull(const zk::Rect& rect) {
  if (!IsCulled(rect)) return false;
  ++culledCount;
  return true;
}

void RenderRecorder::FillRect(const zk::Rect& rect, const zk::Color& color) {
  if (!Cull(rect)) list->AddRect(rect, PackColor(color));
}

void RenderRecorder::DrawRect(const zk::Rect& rect, const zk::Color& color, float width) {
  if (!Cull(rect)) list->AddRectOutline(rect, PackColor(color), width);
}

void RenderRecorder::FillRoundedRect(const zk::Rect& rect, float radius, const zk::Color& color) {
  if (!Cull(rect)) list->AddRoundedRect(rect, radius, PackColor(color));
}

void RenderRecorder::DrawLine(zk::Point p0, zk::Point p1, const zk::Color& color, float width) {
  const zk::Rect box{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x) + width,
                     std::fabs(p1.y - p0.y) + width};
  if (!Cull(box)) list->AddLine(p0, p1, PackColor(color), width);
}

void RenderRecorder::DrawTextRun(const zk::Rect& rect, const zk::Color& color, std::uint32_t run) {
  if (!Cull(rect)) list->AddTextRun(rect, PackColor(color), run);
}

void RenderRecorder::DrawImage(const zk::Rect& rect, std::uint32_t image, float opacity) {
  if (!Cull(rect)) list->AddImage(rect, image, opacity);
}

void RenderRecorder::DrawIcon(const zk::Rect& rect, const zk::Color& color, std::uint32_t icon) {
  if (!Cull(rect)) list->AddIcon(rect, PackColor(color), icon);
}

}  // namespace zk::ui::render
