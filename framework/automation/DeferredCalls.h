#pragma once
// The hand-over objects of tools that cannot answer inside the tick that takes
// their request: a deferred reply, completed later from any thread, at most
// once; and what the first, off-thread phase of a prepared tool returns.

#include "framework/automation/ToolDefinitions.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zk::automation {

class DeferredReply {
 public:
  struct State {
    std::atomic<bool> canceled{false};   // given up: completions are ignored
    std::atomic<bool> claimed{false};    // the first completion is storing its result
    std::atomic<bool> completed{false};  // ... and has finished
    std::mutex mutex;                    // guards result and callback
    std::optional<ToolCallResult> result;
    std::shared_ptr<std::atomic<bool>> cancel_flag;  // an in-process caller's own flag
    std::function<void(ToolCallResult)> callback;    // an in-process caller's receiver
  };

  DeferredReply() = default;
  explicit DeferredReply(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Answers the call, at most once; ignored once canceled. Any thread.
  void Complete(ToolCallResult result) const;
  // True without a state, once canceled, or when the caller's own flag is set.
  bool Canceled() const;

  // A reply for an in-process caller: `callback` receives the result on the completing thread.
  static DeferredReply InProcess(std::shared_ptr<std::atomic<bool>> cancel_flag,
                                 std::function<void(ToolCallResult)> callback);

  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// What the first phase of a prepared tool returns: a state for the commit on
// the interface thread, or a result that makes the commit unnecessary.
struct PreparedToolCall {
  std::shared_ptr<void> state;
  std::optional<ToolCallResult> result;
};

}  // namespace zk::automation
