#pragma once
// The automation server inside the running application. It listens on a
// private peer-link endpoint, publishes how to reach it in the automation
// session file, and once per application tick, on the interface thread, takes
// the requests that arrived, refuses what it must (rate, unknown tool, bad
// arguments, full queues), runs each accepted call in its tool's execution
// mode and sends one response per request it takes (except calls still queued
// or pending when it stops, or deferred calls whose peer left).
//
// The host knows nothing of the editor: the tool table and the call routes
// come in its configuration. Start, Stop, Tick and the destructor run on the
// interface thread; `call_off_thread` and `prepare` run on the host's worker
// thread and get the stopping flag as their cancel flag.

#include "framework/automation/DeferredCalls.h"
#include "framework/automation/ToolDefinitions.h"
#include "framework/link/Endpoint.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {
template <class Request, class Result>
class WorkQueue;
}

namespace zk::automation {

struct AutomationHostConfig {
  std::vector<ToolDefinition> tools;
  std::function<ToolCallResult(std::string_view tool, const zk::platform::Json& arguments)> call;
  std::function<ToolCallResult(std::string_view tool, const zk::platform::Json& arguments,
                               const std::atomic<bool>& cancel)>
      call_off_thread;
  std::function<PreparedToolCall(std::string_view tool, const zk::platform::Json& arguments,
                                 const std::atomic<bool>& cancel)>
      prepare;
  std::function<ToolCallResult(std::string_view tool, std::shared_ptr<void> state)> commit;
  std::function<void(std::string_view tool, const zk::platform::Json& arguments, DeferredReply reply)> call_deferred;
  std::string application_name;  // empty: the application record's lower-case identifier
  uint64_t max_calls_per_second = 128;
  uint64_t read_queue_limit = 16;
  uint64_t read_threads = 1;
  uint64_t max_deferred = 16;
  uint64_t deferred_timeout_ms = 25'000;
};

// The response payload of one call: {"ok", "request_id", "result" and
// "images"} or {"ok", "request_id", "error": {"code", "message"}}.
zk::platform::Json ResponsePayload(std::string request_id, const ToolCallResult& result);

class AutomationHost {
 public:
  // `connection` is the link connection the request came on: its answer goes
  // to that peer or to none, never to a later one.
  struct ReadJob {
    bool prepared = false;
    std::string request_id;
    std::string tool;
    zk::platform::Json arguments;
    uint64_t connection = 0;
  };
  struct ReadResult {
    bool prepared = false;
    std::string request_id;
    std::string tool;
    std::shared_ptr<void> prepared_state;
    ToolCallResult result;
    uint64_t connection = 0;
  };
  struct PendingDeferred {
    std::string request_id;
    std::string tool;
    int64_t deadline = 0;  // steady clock, nanoseconds
    std::shared_ptr<DeferredReply::State> state;
    uint64_t connection = 0;
  };

  explicit AutomationHost(AutomationHostConfig config);
  ~AutomationHost();
  AutomationHost(const AutomationHost&) = delete;
  AutomationHost& operator=(const AutomationHost&) = delete;

  // True when serving; false with *error ("the application data directory is
  // unavailable", the endpoint's text, or "the automation session file could
  // not be written").
  bool Start(std::string* error);
  void Stop();
  void Tick();
  ToolCallResult Dispatch(std::string_view tool, const zk::platform::Json& arguments);

  bool IsRunning() const { return endpoint_.IsRunning(); }
  bool IsConnected() const { return endpoint_.IsConnected(); }
  const std::string& Nonce() const { return nonce_; }

  // Tests drive time through this clock (steady nanoseconds).
  void SetClockForTesting(std::function<int64_t()> clock) { clock_ = std::move(clock); }

 private:
  void SendResponse(std::string request_id, ToolCallResult result, uint64_t connection);
  void HandleRequest(const zk::link::Message& message, int64_t now);
  void CancelPending();
  ReadResult RunJob(ReadJob job);

  AutomationHostConfig config_;
  std::unique_ptr<zk::platform::WorkQueue<ReadJob, ReadResult>> queue_;
  zk::link::Endpoint endpoint_;
  std::filesystem::path sessionPath_;
  std::string nonce_;
  int64_t windowStart_ = 0;
  uint64_t windowCount_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<PendingDeferred> pending_;
  std::function<int64_t()> clock_;
  uint64_t nextSerial_ = 0;
};

}  // namespace zk::automation
