#include "framework/automation/DeferredCalls.h"

namespace zk::automation {

void DeferredReply::Complete(ToolCallResult result) const {
  if (!state_ || state_->canceled.load(std::memory_order_acquire)) return;
  bool expected = false;
  if (!state_->claimed.compare_exchange_strong(expected, true)) return;
  std::function<void(ToolCallResult)> callback;
  {
    std::lock_guard lock(state_->mutex);
    callback = state_->callback;
    if (!callback) state_->result = std::move(result);
  }
  state_->completed.store(true, std::memory_order_release);
  if (callback) callback(std::move(result));
}

bool DeferredReply::Canceled() const {
  if (!state_ || state_->canceled.load(std::memory_order_acquire)) return true;
  return state_->cancel_flag && state_->cancel_flag->load(std::memory_order_acquire);
}

DeferredReply DeferredReply::InProcess(std::shared_ptr<std::atomic<bool>> cancel_flag,
                                       std::function<void(ToolCallResult)> callback) {
  auto state = std::make_shared<State>();
  state->cancel_flag = std::move(cancel_flag);
  state->callback = std::move(callback);
  return DeferredReply(std::move(state));
}

}  // namespace zk::automation
