#include "framework/automation/AutomationHost.h"

#include "framework/automation/SessionFile.h"
#include "framework/automation/ToolValidation.h"
#include "framework/core/AppInfo.h"
#include "framework/core/Base64.h"
#include "framework/platform/WorkQueue.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

namespace zk::automation {

using zk::platform::Json;

namespace {

constexpr std::size_t kResponseBudget = 6'291'456;

int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// 64 lower-case hexadecimal digits from the system's random source.
std::string MakeNonce() {
  std::ifstream device("/dev/urandom", std::ios::binary);
  std::random_device fallback;
  std::string nonce;
  for (int i = 0; i < 8; ++i) {
    uint32_t value = 0;
    if (!device.read(reinterpret_cast<char*>(&value), sizeof(value))) value = fallback();
    char digits[9];
    std::snprintf(digits, sizeof(digits), "%08x", value);
    nonce += digits;
  }
  return nonce;
}

}  // namespace

Json ResponsePayload(std::string request_id, const ToolCallResult& result) {
  Json payload = Json::MakeObject();
  payload.Set("ok", Json(result.ok));
  payload.Set("request_id", Json(std::move(request_id)));
  if (result.ok) {
    payload.Set("result", result.json);
    if (!result.images.empty()) {
      Json images = Json::MakeArray();
      for (const ToolImage& image : result.images) {
        Json entry = Json::MakeObject();
        entry.Set("data", Json(zk::EncodeBase64(image.data.data(), image.data.size())));
        entry.Set("mime_type", Json(image.mime_type));
        images.Push(std::move(entry));
      }
      payload.Set("images", std::move(images));
    }
  } else {
    Json error = Json::MakeObject();
    error.Set("code", Json(result.error_code));
    error.Set("message", Json(result.message));
    payload.Set("error", std::move(error));
  }
  return payload;
}

AutomationHost::AutomationHost(AutomationHostConfig config) : config_(std::move(config)), clock_(SteadyNow) {
  zk::platform::WorkQueueOptions options;
  options.threads = std::max<uint64_t>(config_.read_threads, 1);
  options.maxPending = std::max<uint64_t>(config_.read_queue_limit, 1);
  options.latestOnly = false;
  options.runPendingOnShutdown = false;
  options.smallJob = std::chrono::nanoseconds(0);
  queue_ = std::make_unique<zk::platform::WorkQueue<ReadJob, ReadResult>>(
      options, [this](ReadJob job, uint64_t) -> std::optional<ReadResult> { return RunJob(std::move(job)); });
}

AutomationHost::~AutomationHost() {
  Stop();
}

bool AutomationHost::Start(std::string* error) {
  if (endpoint_.IsRunning()) return true;
  stopping_.store(false);
  const std::optional<std::filesystem::path> path = AutomationSessionPath();
  if (!path) {
    if (error) *error = "the application data directory is unavailable";
    return false;
  }
  sessionPath_ = *path;
  nonce_ = MakeNonce();
  zk::link::Config link;
  link.applicationId = config_.application_name.empty() ? zk::GetAppInfo().lowerCaseId : config_.application_name;
  link.sessionNonce = nonce_;
  link.capabilities = {"AutomationRequest", "AutomationResponse"};
  link.listen = true;
  link.queueLimit = 256;
  link.reconnectDelayMs = 100;
  link.heartbeatIntervalMs = 1000;
  if (!endpoint_.Start(std::move(link), error)) {
    nonce_.clear();
    return false;
  }
  SessionInfo info;
  info.schema_version = 1;
  info.process_id = static_cast<uint64_t>(::getpid());
  info.nonce = nonce_;
  info.endpoint = endpoint_.EndpointName();
  if (!WriteSessionInfo(sessionPath_, info)) {
    endpoint_.Stop();
    nonce_.clear();
    if (error) *error = "the automation session file could not be written";
    return false;
  }
  windowStart_ = clock_();
  windowCount_ = 0;
  return true;
}

void AutomationHost::CancelPending() {
  for (PendingDeferred& call : pending_) call.state->canceled.store(true, std::memory_order_release);
  pending_.clear();
}

void AutomationHost::Stop() {
  stopping_.store(true, std::memory_order_release);
  CancelPending();
  if (queue_) queue_->Shutdown();
  endpoint_.Stop();
  if (!sessionPath_.empty() && !nonce_.empty()) RemoveOwnedSessionInfo(sessionPath_, nonce_);
  nonce_.clear();
}

ToolCallResult AutomationHost::Dispatch(std::string_view tool, const Json& arguments) {
  if (!config_.call) return ToolCallResult::Error("app_unavailable", "this application's automation is unavailable");
  return config_.call(tool, arguments);
}

void AutomationHost::SendResponse(std::string request_id, ToolCallResult result, uint64_t connection) {
  Json payload = ResponsePayload(request_id, result);
  if (payload.Write().size() > kResponseBudget) {
    payload =
        ResponsePayload(request_id, ToolCallResult::Error("response_too_large",
                                                          "the encoded reply exceeds the 6 MiB automation budget; "
                                                          "request a smaller max_width or fewer image details"));
  }
  endpoint_.Send(zk::link::MessageType::AutomationResponse, std::move(payload), "automation-response-" + request_id,
                 connection);
}

AutomationHost::ReadResult AutomationHost::RunJob(ReadJob job) {
  ReadResult out;
  out.request_id = std::move(job.request_id);
  out.tool = job.tool;
  out.connection = job.connection;
  if (!job.prepared) {
    out.result =
        config_.call_off_thread
            ? config_.call_off_thread(job.tool, job.arguments, stopping_)
            : ToolCallResult::Error("app_unavailable", "this application's off-thread automation is unavailable");
    return out;
  }
  const ToolDefinition* tool = FindTool(config_.tools, job.tool);
  if (tool == nullptr) {
    out.result = ToolCallResult::Error("invalid_argument", "the prepared tool is unavailable");
    return out;
  }
  std::string refusal;
  if (!ValidateToolArguments(tool->input_schema, job.arguments, &refusal)) {
    out.result =
        ToolCallResult::Error("invalid_argument", refusal.empty() ? "the prepared tool is unavailable" : refusal);
    return out;
  }
  if (!config_.prepare || !config_.commit) {
    out.result = ToolCallResult::Error("app_unavailable", "this application's prepared automation is unavailable");
    return out;
  }
  PreparedToolCall prepared = config_.prepare(job.tool, job.arguments, stopping_);
  if (prepared.result) {
    out.result = std::move(*prepared.result);
  } else if (prepared.state) {
    out.prepared = true;
    out.prepared_state = std::move(prepared.state);
  } else {
    out.result = ToolCallResult::Error("failed", "the automation call produced no prepared state");
  }
  return out;
}

void AutomationHost::Tick() {
  if (!endpoint_.IsRunning()) return;
  const int64_t now = clock_();
  if (!endpoint_.IsConnected()) CancelPending();

  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->state->completed.load(std::memory_order_acquire)) {
      std::optional<ToolCallResult> result;
      {
        std::lock_guard lock(it->state->mutex);
        result = std::move(it->state->result);
        it->state->result.reset();
      }
      if (result) {
        SendResponse(it->request_id, std::move(*result), it->connection);
        it = pending_.erase(it);
        continue;
      }
    }
    if (now >= it->deadline) {
      it->state->canceled.store(true, std::memory_order_release);
      SendResponse(it->request_id,
                   ToolCallResult::Error("timeout", it->tool + " did not finish inside the automation deadline"),
                   it->connection);
      it = pending_.erase(it);
      continue;
    }
    ++it;
  }

  if (now - windowStart_ > 999'999'999) {
    windowStart_ = now;
    windowCount_ = 0;
  }

  for (ReadResult& done : queue_->TakeCompleted()) {
    if (done.prepared) {
      SendResponse(done.request_id, config_.commit(done.tool, std::move(done.prepared_state)), done.connection);
    } else {
      SendResponse(done.request_id, std::move(done.result), done.connection);
    }
  }

  for (const zk::link::Message& message : endpoint_.TakeReceived()) {
    if (message.type == zk::link::MessageType::AutomationRequest) HandleRequest(message, now);
  }
}

void AutomationHost::HandleRequest(const zk::link::Message& message, int64_t now) {
  const Json& payload = message.payload;
  const std::string requestId = payload["request_id"].IsString() ? payload["request_id"].AsString() : message.id;
  const uint64_t connection = message.connection;
  if (windowCount_ >= config_.max_calls_per_second) {
    SendResponse(requestId,
                 ToolCallResult::Error("rate_limited", "this application accepts at most " +
                                                           std::to_string(config_.max_calls_per_second) +
                                                           " automation calls per second"),
                 connection);
    return;
  }
  ++windowCount_;
  const std::string tool = payload["tool"].AsString();
  const Json arguments = payload.Has("arguments") ? payload["arguments"] : Json::MakeObject();
  if (tool.empty()) {
    SendResponse(requestId, ToolCallResult::Error("invalid_argument", "automation request is missing a tool name"),
                 connection);
    return;
  }
  const ToolDefinition* definition = FindTool(config_.tools, tool);
  if (definition == nullptr) {
    SendResponse(requestId, ToolCallResult::Error("unknown_tool", "unknown tool: " + tool), connection);
    return;
  }
  if (!definition->prepared) {
    std::string refusal;
    if (!ValidateToolArguments(definition->input_schema, arguments, &refusal)) {
      SendResponse(requestId, ToolCallResult::Error("invalid_argument", refusal), connection);
      return;
    }
  }
  const auto busy = [&] {
    SendResponse(requestId, ToolCallResult::Error("busy", "the bounded automation work queue is full"), connection);
  };
  if (definition->off_thread) {
    if (!config_.call_off_thread) {
      SendResponse(requestId, Dispatch(tool, arguments), connection);
    } else if (!queue_->Enqueue(ReadJob{false, requestId, tool, arguments, connection}, ++nextSerial_)) {
      busy();
    }
    return;
  }
  if (definition->prepared) {
    if (!queue_->Enqueue(ReadJob{true, requestId, tool, arguments, connection}, ++nextSerial_)) busy();
    return;
  }
  if (definition->deferred) {
    if (!config_.call_deferred) {
      SendResponse(requestId,
                   ToolCallResult::Error("app_unavailable", "this application's deferred automation is unavailable"),
                   connection);
      return;
    }
    if (pending_.size() >= std::max<uint64_t>(config_.max_deferred, 1)) {
      SendResponse(requestId, ToolCallResult::Error("busy", "the bounded deferred automation queue is full"),
                   connection);
      return;
    }
    auto state = std::make_shared<DeferredReply::State>();
    const int64_t deadline = now + static_cast<int64_t>(config_.deferred_timeout_ms) * 1'000'000;
    pending_.push_back({requestId, tool, deadline, state, connection});
    config_.call_deferred(tool, arguments, DeferredReply(state));
    return;
  }
  SendResponse(requestId, Dispatch(tool, arguments), connection);
}

}  // namespace zk::automation
