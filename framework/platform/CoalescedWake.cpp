#include "framework/platform/CoalescedWake.h"

#include <utility>

namespace zk::platform {

CoalescedWake::CoalescedWake() : state_(std::make_shared<State>()) {}

void CoalescedWake::Connect(Poster poster) {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return;
  state_->poster = std::move(poster);
  if (state_->pending && state_->poster && !state_->poster()) state_->pending = false;
}

bool CoalescedWake::Raise() {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return false;
  if (state_->pending) return true;
  state_->pending = true;
  if (!state_->poster) return true;  // posted once a poster is connected
  if (state_->poster()) return true;
  state_->pending = false;
  return false;
}

std::function<void()> CoalescedWake::GuardUiCallback(std::function<void()> callback) const {
  std::weak_ptr<State> weak = state_;
  return [weak, callback = std::move(callback)] {
    std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    {
      std::lock_guard lock(state->mutex);
      if (state->closed) return;
    }
    if (callback) callback();
  };
}

bool CoalescedWake::TakePending() {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return false;
  const bool was = state_->pending;
  state_->pending = false;
  return was;
}

bool CoalescedWake::Pending() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending;
}

bool CoalescedWake::Closed() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

void CoalescedWake::Close() {
  Poster dropped;
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->pending = false;
  dropped = std::move(state_->poster);
  state_->poster = nullptr;
}

}  // namespace zk::platform
