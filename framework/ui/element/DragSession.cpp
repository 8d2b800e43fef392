#include "framework/ui/element/DragSession.h"

#include <chrono>
#include <cmath>

#include "framework/ui/element/Element.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

bool IsAncestorOrSelf(const Element* ancestor, const Element* e) {
  for (; e != nullptr; e = e->parent)
    if (e == ancestor) return true;
  return false;
}

bool InTree(Element* root, const Element* e) {
  return root != nullptr && root->TreeContains(e);
}

Color WithAlpha(Color c, float a) {
  c.a = a;
  return c;
}

}  // namespace

const DragPayload& DragSession::Payload() const {
  static const DragPayload empty;
  return Active() ? state_->payload : empty;
}

void DragSession::Begin(DragPayload payload, GhostPainter ghost, Point start) {
  auto next = std::make_shared<State>();
  next->session = this;
  next->payload = std::move(payload);
  next->ghost = std::move(ghost);
  next->lastPoint = start;
  if (state_) {
    lastPoint_ = state_->lastPoint;
    state_->session = nullptr;
    state_->target = nullptr;
    state_->targetRef.reset();
    state_->lastEffect = 0;
  }
  ++generation_;
  state_ = std::move(next);
}

void DragSession::ValidateState(const std::shared_ptr<State>& state, const Element* root) {
  if (!state || state->target == nullptr) return;
  std::shared_ptr<Element> target = state->targetRef.lock();
  if (!target || root == nullptr || !IsAncestorOrSelf(root, target.get())) {
    state->target = nullptr;
    state->targetRef.reset();
    state->lastEffect = 0;
  }
}

void DragSession::Validate(const Element* root) {
  ValidateState(state_, root);
}

DragSession::Found DragSession::FindTarget(Element* root, const DragEvent& event, const std::shared_ptr<State>& state) {
  if (root == nullptr) return {};
  Element* hit = root->HitTest(event.position);
  if (hit == nullptr) return {};
  std::shared_ptr<Element> candidate = hit->weak_from_this().lock();
  if (!candidate) return {};
  const auto ended = [&] { return state->session != this; };
  while (candidate) {
    if (!InTree(root, candidate.get())) return {};
    if (candidate.get() == state->target) {
      const std::uint32_t effect = candidate->OnDragOver(event);
      if (ended() || !InTree(root, candidate.get())) return {};
      return {candidate, effect};
    }
    const bool accepted = candidate->OnDragEnter(event);
    if (ended() || !InTree(root, candidate.get())) return {};
    const std::uint32_t effect = candidate->OnDragOver(event);
    if (ended() || !InTree(root, candidate.get())) return {};
    if (effect != 0 || accepted) return {candidate, effect};
    candidate->OnDragLeave();
    if (ended() || !InTree(root, candidate.get())) return {};
    Element* up = candidate->parent;
    candidate = up != nullptr ? up->weak_from_this().lock() : nullptr;
  }
  return {};
}

void DragSession::SetTarget(Element* root, const std::shared_ptr<State>& state,
                            const std::shared_ptr<Element>& target) {
  ValidateState(state, root);
  if (target.get() == state->target) return;
  if (std::shared_ptr<Element> old = state->targetRef.lock()) {
    state->target = nullptr;
    state->targetRef.reset();
    state->lastEffect = 0;
    old->OnDragLeave();
  } else {
    state->target = nullptr;
    state->targetRef.reset();
    state->lastEffect = 0;
  }
  if (state->session == this && root != nullptr && target && IsAncestorOrSelf(root, target.get())) {
    state->target = target.get();
    state->targetRef = target;
  }
}

std::uint32_t DragSession::Move(Element* root, Point point, KeyMod modifiers) {
  std::shared_ptr<State> state = state_;
  if (!state || state->session != this) return 0;
  ValidateState(state, root);
  state->lastPoint = point;
  const DragEvent event{point, &state->payload, modifiers};
  const Found found = FindTarget(root, event, state);
  if (state->session != this) return 0;
  SetTarget(root, state, found.element);
  if (state->session != this) return 0;
  state->lastEffect = (found.element && state->target == found.element.get()) ? found.effect : 0;
  return state->lastEffect;
}

bool DragSession::Drop(Element* root, Point point, KeyMod modifiers, bool* ended) {
  if (ended != nullptr) *ended = false;
  std::shared_ptr<State> state = state_;
  if (!state || state->session != this) return false;
  ValidateState(state, root);
  state->lastPoint = point;
  const DragEvent event{point, &state->payload, modifiers};
  const Found found = FindTarget(root, event, state);
  if (state->session != this) {
    if (ended != nullptr) *ended = true;
    return false;
  }
  SetTarget(root, state, found.element);
  if (state->session != this) {
    if (ended != nullptr) *ended = true;
    return false;
  }
  std::shared_ptr<Element> target = state->targetRef.lock();
  if (!target) {
    End();
    return false;
  }
  const bool accepted = target->OnDrop(event);
  if (state->session != this) {
    if (ended != nullptr) *ended = true;
    return accepted;
  }
  ValidateState(state, root);
  const bool stillTarget = state->target == target.get();
  state->target = nullptr;
  state->targetRef.reset();
  state->lastEffect = 0;
  if (stillTarget) target->OnDragLeave();
  if (state->session == this) End();
  return accepted;
}

void DragSession::Cancel(Element* root) {
  std::shared_ptr<State> state = state_;
  ValidateState(state, root);
  std::shared_ptr<Element> target = state ? state->targetRef.lock() : nullptr;
  End();
  if (target) target->OnDragLeave();
}

void DragSession::End() {
  std::shared_ptr<State> state = std::move(state_);
  state_.reset();
  if (!state) return;
  lastPoint_ = state->lastPoint;
  state->session = nullptr;
  state->target = nullptr;
  state->targetRef.reset();
  state->lastEffect = 0;
}

void DragSession::PaintGhost(Renderer& renderer) const {
  if (Active() && state_->ghost) state_->ghost(renderer, state_->lastPoint);
}

bool DragThresholdPassed(Point press, Point now, float threshold) {
  const float dx = now.x - press.x;
  const float dy = now.y - press.y;
  return dx * dx + dy * dy > threshold * threshold;
}

Rect RectFromCorners(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void PaintSelectionMarquee(Renderer& renderer, const Rect& rect) {
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  const Theme& theme = GetTheme();
  renderer.FillRect(rect, WithAlpha(theme.*role::kAccent, 0.12f));
  renderer.DrawRect(rect, theme.*role::kMarqueeOutline, 1.0f);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  renderer.DrawRectDashed(rect, theme.*role::kMarqueeDash, 1.0f, 4.0f, static_cast<float>(ms % 16));
}

std::pair<float, float> ComputeEdgeScroll(const Rect& view, Point pointer, double dt, EdgeScrollAxes axes) {
  if (axes == EdgeScrollAxes::None || view.width <= 0.0f || view.height <= 0.0f || dt <= 0.0) return {0.0f, 0.0f};
  dt = std::min(dt, 0.05);
  constexpr float kBand = 24.0f;
  constexpr float kSpeed = 1200.0f;
  const auto speed = [&](float p, float start, float length) {
    float f = 0.0f;
    if (p < start + kBand) {
      f = -std::min((start + kBand - p) / kBand, 1.0f);
    } else if (p > start + length - kBand) {
      f = std::min((p - (start + length - kBand)) / kBand, 1.0f);
    }
    return static_cast<float>(f * std::fabs(f) * kSpeed * dt);
  };
  const int a = static_cast<int>(axes);
  const float x = (a & 1) ? speed(pointer.x, view.x, view.width) : 0.0f;
  const float y = (a & 2) ? speed(pointer.y, view.y, view.height) : 0.0f;
  return {x, y};
}

GhostPainter MakeDragChip(std::wstring text, const char* svgIcon) {
  const bool hasIcon = svgIcon != nullptr;
  return [text = std::move(text), icon = svgIcon, hasIcon](Renderer& r, Point p) {
    const Theme& theme = GetTheme();
    const float s = UiScale();
    const float fontSize = theme.*role::kLabelFontSize;
    const float textWidth = MeasureUiText(text, fontSize, false, 1000000.0f, FontFamily::Ui, false, false).width;
    const float iconWidth = hasIcon ? 22.0f * s : 0.0f;
    const Rect chip{p.x + 12.0f * s, p.y + 10.0f * s, std::max(72.0f * s, iconWidth + 2.0f * 10.0f * s + textWidth),
                    28.0f * s};
    const float radius = theme.*role::kControlCornerRadius;
    r.FillRoundedRect(chip, radius, WithAlpha(theme.*role::kSurface, 0.96f));
    r.DrawRoundedRect(chip, radius, theme.*role::kAccent, 1.0f * s);
    if (hasIcon)
      r.DrawSvgIcon(icon, {chip.x + 7.0f * s, chip.y + 5.0f * s, 18.0f * s, 18.0f * s}, theme.*role::kSecondaryIcon);
    const float left = chip.x + 10.0f * s + iconWidth;
    const float right = chip.x + chip.width - 10.0f * s;
    r.DrawText(text, {left, chip.y, std::max(right - left, 0.0f), chip.height}, theme.*role::kPrimaryText, fontSize,
               false, TextAlignment::Leading, ParagraphAlignment::Center, true, FontFamily::Ui, false,
               TextKind::Verbatim);
  };
}

}  // namespace zk::ui
