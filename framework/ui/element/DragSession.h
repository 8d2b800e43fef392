#pragma once
// The in-window drag session a host owns, and the small utilities drag
// gestures share: the threshold, the rectangle between two corners, the
// rubber-band marquee, edge auto-scroll and the standard drag chip ghost.
//
// The session finds the innermost element under the pointer that accepts the
// payload and sends it enter, over, leave and drop. Every callback may end the
// drag; the state's cleared `session` pointer tells the running step to stop.
//
// Threads: the interface thread.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/ui/element/DragPayload.h"

namespace zk::ui {

class Element;

class DragSession {
 public:
  struct State {
    DragSession* session = nullptr;  // cleared when the drag ends
    DragPayload payload;
    GhostPainter ghost;
    Element* target = nullptr;
    std::weak_ptr<Element> targetRef;
    Point lastPoint;
    std::uint32_t lastEffect = 0;
  };

  void Begin(DragPayload payload, GhostPainter ghost, Point start);
  bool Active() const { return state_ && state_->session == this; }
  const DragPayload& Payload() const;
  Point LastPoint() const { return state_ ? state_->lastPoint : lastPoint_; }
  std::uint32_t LastEffect() const { return Active() ? state_->lastEffect : 0; }
  Element* Target() const { return state_ ? state_->target : nullptr; }
  std::uint64_t Generation() const { return generation_; }

  // Moves the drag; answers the drop effect (0 none).
  std::uint32_t Move(Element* root, Point point, KeyMod modifiers);
  // Drops; `ended` (when given) tells whether a handler ended the session.
  bool Drop(Element* root, Point point, KeyMod modifiers, bool* ended);
  void Cancel(Element* root);
  // Ends without notifying anyone.
  void End();
  // Drops a target that died or left the root's tree, without notification.
  void Validate(const Element* root);
  void PaintGhost(Renderer& renderer) const;

 private:
  struct Found {
    std::shared_ptr<Element> element;
    std::uint32_t effect = 0;
  };
  Found FindTarget(Element* root, const DragEvent& event, const std::shared_ptr<State>& state);
  void SetTarget(Element* root, const std::shared_ptr<State>& state, const std::shared_ptr<Element>& target);
  void ValidateState(const std::shared_ptr<State>& state, const Element* root);

  std::shared_ptr<State> state_;
  Point lastPoint_;
  std::uint64_t generation_ = 0;
};

// The squared distance is strictly greater than the threshold squared.
bool DragThresholdPassed(Point press, Point now, float threshold);
Rect RectFromCorners(Point a, Point b);
// A translucent accent fill with a solid and a marching dashed outline.
void PaintSelectionMarquee(Renderer& renderer, const Rect& rect);

enum class EdgeScrollAxes : int { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
// Points to scroll this frame, (x, y): within 24 points of an edge the speed
// ramps quadratically up to 1200 points per second; `dt` is capped at 0.05 s.
std::pair<float, float> ComputeEdgeScroll(const Rect& view, Point pointer, double dt, EdgeScrollAxes axes);
// The standard drag chip: a rounded label (the text as it is: a name, never
// translated) with an optional icon beside the pointer. The icon is static SVG text
// (null: none); the chip keeps its address.
GhostPainter MakeDragChip(std::wstring text, const char* svgIcon);

}  // namespace zk::ui
