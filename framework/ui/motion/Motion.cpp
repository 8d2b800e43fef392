#include "framework/ui/motion/Motion.h"

#include <algorithm>
#include <vector>

#include "framework/ui/motion/SurfaceLight.h"

namespace zk::ui {
namespace {

struct ThreadClock {
  std::vector<MotionTarget*> targets;
};

ThreadClock& Clock() {
  thread_local ThreadClock clock;
  return clock;
}

// Eases out with a cubic curve: fast start, soft landing.
float EaseOut(float t) {
  const float u = 1.0f - t;
  return 1.0f - u * u * u;
}

class FocusArrivalMotion final : public MotionTarget {
 public:
  bool AdvanceMotion(double seconds) override {
    if (state.element.expired()) {
      Rest();
      return false;
    }
    elapsed = std::min(kFocusArrivalSeconds, elapsed + std::max(0.0, seconds));
    const bool more = elapsed < kFocusArrivalSeconds;
    if (!more) state.active = false;
    // Copy: the callback may start a new arrival that replaces it.
    std::function<void()> cb = repaint;
    if (cb) cb();
    if (!more) repaint = nullptr;
    return more;
  }
  void Rest() {
    state.active = false;
    elapsed = kFocusArrivalSeconds;
    repaint = nullptr;
  }
  FocusArrival state;
  double elapsed = kFocusArrivalSeconds;  // seconds since the arrival started
  std::function<void()> repaint;
};

FocusArrivalMotion& Arrival() {
  // The clock first: thread-local objects are destroyed in reverse order of
  // construction, and the arrival leaves the clock when it is destroyed.
  Clock();
  thread_local FocusArrivalMotion arrival;
  return arrival;
}

}  // namespace

void MotionValue::Snap(float value) {
  value_ = value;
  from_ = value;
  target_ = value;
  elapsed_ = 0.0;
  moving_ = false;
}

void MotionValue::SetTarget(float value) {
  if (duration_ <= 0.0f || !MotionEnabled()) {
    Snap(value);
    return;
  }
  if (value == value_) {
    target_ = value;
    from_ = value;
    moving_ = false;
    return;
  }
  from_ = value_;
  target_ = value;
  elapsed_ = 0.0;
  moving_ = true;
}

bool MotionValue::Advance(double seconds) {
  if (!moving_) return false;
  elapsed_ += std::max(0.0, seconds);
  const double t = duration_ > 0.0f ? elapsed_ / duration_ : 1.0;
  if (t >= 1.0) {
    value_ = target_;
    moving_ = false;
    return false;
  }
  value_ = from_ + (target_ - from_) * EaseOut(static_cast<float>(t));
  return true;
}

MotionTarget::~MotionTarget() {
  EndMotion();
}

void MotionTarget::BeginMotion() {
  if (registered_) return;
  Clock().targets.push_back(this);
  registered_ = true;
}

void MotionTarget::EndMotion() {
  if (!registered_) return;
  auto& targets = Clock().targets;
  // Cleared in place, so a step that is iterating keeps its positions.
  auto it = std::find(targets.begin(), targets.end(), this);
  if (it != targets.end()) *it = nullptr;
  registered_ = false;
}

void AdvanceThreadMotion(double seconds) {
  auto& targets = Clock().targets;
  const std::size_t count = targets.size();
  for (std::size_t i = 0; i < count && i < targets.size(); ++i) {
    MotionTarget* target = targets[i];
    if (target == nullptr) continue;
    if (!target->AdvanceMotion(seconds)) target->EndMotion();
  }
  targets.erase(std::remove(targets.begin(), targets.end(), nullptr), targets.end());
}

std::size_t ThreadMotionCount() {
  const auto& targets = Clock().targets;
  return static_cast<std::size_t>(std::count_if(targets.begin(), targets.end(), [](auto* t) { return t != nullptr; }));
}

void StartFocusArrival(std::weak_ptr<void> element, std::function<void()> repaint) {
  FocusArrivalMotion& arrival = Arrival();
  arrival.state.element = std::move(element);
  if (!MotionEnabled()) {
    arrival.Rest();
    arrival.EndMotion();
    return;
  }
  arrival.state.active = true;
  arrival.elapsed = 0.0;
  arrival.repaint = std::move(repaint);
  arrival.BeginMotion();
}

FocusArrival CurrentFocusArrival() {
  const FocusArrivalMotion& arrival = Arrival();
  FocusArrival out = arrival.state;
  if (!out.active || out.element.expired()) {
    out.active = false;
    return out;
  }
  const float eased = EaseOut(static_cast<float>(arrival.elapsed / kFocusArrivalSeconds));
  out.progress = eased;
  out.outset = (1.0f - eased) * kFocusArrivalOutset;
  return out;
}

}  // namespace zk::ui
