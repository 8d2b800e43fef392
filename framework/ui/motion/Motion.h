#pragma once
// Interface motion in its least form: animated float values, objects that
// animate on the interface thread's motion clock, and the shared highlight
// that marks where keyboard focus just arrived.
//
// Threads: the interface thread only. Each thread has its own motion clock;
// AdvanceThreadMotion advances the calling thread's registered targets.

#include <cstddef>
#include <functional>
#include <memory>

namespace zk::ui {

// An animated float. Moves from where it is toward its target over the set
// duration (seconds) with an ease-out curve. A duration of 0 or less, or
// interface motion switched off, makes SetTarget jump.
class MotionValue {
 public:
  explicit MotionValue(float value = 0.0f) : value_(value), from_(value), target_(value) {}

  void SetDuration(float seconds) { duration_ = seconds; }
  float Duration() const { return duration_; }
  // Jumps to the value without animation.
  void Snap(float value);
  // Animates from the current value toward `value`.
  void SetTarget(float value);
  // Advances by `seconds`; true while still moving afterwards.
  bool Advance(double seconds);

  float Value() const { return value_; }
  float Target() const { return target_; }
  bool Moving() const { return moving_; }

 private:
  float value_ = 0.0f;
  float from_ = 0.0f;
  float target_ = 0.0f;
  float duration_ = 0.0f;
  double elapsed_ = 0.0;
  bool moving_ = false;
};

// Base of animating objects. BeginMotion registers the object with the
// calling thread's motion clock; AdvanceMotion is then called every tick until
// it answers false (or EndMotion or the destructor unregisters it).
class MotionTarget {
 public:
  MotionTarget() = default;
  MotionTarget(const MotionTarget&) = delete;
  MotionTarget& operator=(const MotionTarget&) = delete;
  virtual ~MotionTarget();

  void BeginMotion();
  void EndMotion();
  bool InMotion() const { return registered_; }

  virtual bool AdvanceMotion(double seconds) = 0;

 private:
  bool registered_ = false;
};

// Advances every motion registered on the calling thread by the step. Targets
// registered during the step are advanced from the next step on.
void AdvanceThreadMotion(double seconds);
// Number of motions registered on the calling thread.
std::size_t ThreadMotionCount();

// The focus-arrival highlight: when an element takes keyboard focus its ring
// arrives by fading in while it shrinks from a small outset onto the element
// (both eased out over 140 ms). With interface motion off the ring is drawn
// complete at once. `repaint` runs on every step while the ring moves, so the
// owner can repaint; it is dropped when the arrival ends or a new one starts.
// The element is held weakly and never kept alive by the highlight.
struct FocusArrival {
  std::weak_ptr<void> element;
  float progress = 1.0f;  // the ring's opacity: 0 when it starts, 1 when done
  float outset = 0.0f;    // points the ring lies outside its rest place: 3 at the start, 0 when done
  bool active = false;
};
inline constexpr double kFocusArrivalSeconds = 0.14;
inline constexpr float kFocusArrivalOutset = 3.0f;
void StartFocusArrival(std::weak_ptr<void> element, std::function<void()> repaint);
// The calling thread's highlight; at rest (progress 1, outset 0, inactive) when
// no arrival runs or its element is gone. The chrome painter draws focus rings
// from it.
FocusArrival CurrentFocusArrival();

}  // namespace zk::ui
