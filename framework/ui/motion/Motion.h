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

// The focus-arrival highlight: a short pulse around the element that just
// took keyboard focus. `repaint` runs on every step while the pulse moves, so
// the owner can repaint; it is dropped when the pulse ends or a new one starts.
// The element is held weakly and never kept alive by the highlight.
struct FocusArrival {
  std::weak_ptr<void> element;
  float progress = 1.0f;  // 0 when it starts, 1 when done
  bool active = false;
};
void StartFocusArrival(std::weak_ptr<void> element, std::function<void()> repaint);
// The calling thread's highlight.
FocusArrival CurrentFocusArrival();

}  // namespace zk::ui
