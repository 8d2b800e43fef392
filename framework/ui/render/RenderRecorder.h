#pragma once
// A thin recording front end over a display list for code that draws straight
// into a list without a renderer: it takes colours as zk::Color, packs them,
// skips drawing that cannot be seen and counts what it skipped.
//
// A rectangle is culled when it has no area, when the list's current opacity
// is 0 or less, or when it lies wholly outside the current clip rectangle
// (touching along an edge counts as outside). The test uses the rectangle in
// the caller's coordinates, without the list's current transform. A line is
// tested by its extent grown by the full width to the right and the bottom.
//
// Threads: the thread that records the list.

#include <cstdint>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"
#include "framework/ui/render/DisplayList.h"

namespace zk::ui::render {

class RenderRecorder {
 public:
  explicit RenderRecorder(DisplayList* target) : list(target) {}

  void FillRect(const zk::Rect& rect, const zk::Color& color);
  void DrawRect(const zk::Rect& rect, const zk::Color& color, float width);
  void FillRoundedRect(const zk::Rect& rect, float radius, const zk::Color& color);
  void DrawLine(zk::Point p0, zk::Point p1, const zk::Color& color, float width);
  void DrawTextRun(const zk::Rect& rect, const zk::Color& color, std::uint32_t run);
  void DrawImage(const zk::Rect& rect, std::uint32_t image, float opacity);
  void DrawIcon(const zk::Rect& rect, const zk::Color& color, std::uint32_t icon);
  void PushClip(const zk::Rect& rect) { list->PushClip(rect); }
  void PopClip() { list->PopClip(); }
  // Pushes opacity × the list's current opacity.
  void PushOpacity(float opacity) { list->PushOpacity(opacity * list->CurrentOpacity()); }
  void PopOpacity() { list->PopOpacity(); }
  bool IsCulled(const zk::Rect& rect) const;
  void Reset() { culledCount = 0; }

  DisplayList* list;              // not owned
  std::uint32_t culledCount = 0;  // drawing calls skipped since the last Reset

 private:
  bool Cull(const zk::Rect& rect);
};

}  // namespace zk::ui::render
