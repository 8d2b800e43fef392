#include "framework/automation/AutomationClient.h"

#include "framework/automation/FrameworkTools.h"
#include "framework/core/AppInfo.h"
#include "framework/core/Base64.h"
#include "framework/core/Unicode.h"
#include "framework/link/Endpoint.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

namespace zk::automation {

using zk::platform::Json;

namespace {

using Clock = std::chrono::steady_clock;

std::string Label(std::wstring_view applicationName) {
  if (!applicationName.empty()) return zk::ToUtf8(applicationName);
  const std::string display = zk::ToUtf8(zk::GetAppInfo().displayName);
  return display.empty() ? "the application" : display;
}

// A live session of the application, or false with the reason in *error.
bool FindLiveSession(std::wstring_view applicationName, SessionInfo* session, std::filesystem::path* sessionPath,
                     std::string* error) {
  const std::string label = Label(applicationName);
  const std::optional<std::filesystem::path> path = AutomationSessionPathFor(applicationName);
  if (!path) {
    *error = label + ": the application data directory is unavailable";
    return false;
  }
  std::string readError;
  if (!ReadSessionInfo(*path, *session, &readError)) {
    *error = label + " is not running: " + readError;
    return false;
  }
  if (QueryProcessState(session->process_id) == ProcessState::Gone || session->process_id == 0) {
    *error = label + " is not running: its automation session belongs to a process that has exited";
    return false;
  }
  *sessionPath = *path;
  return true;
}

// A refusal while the editor shows a native modal dialog; an empty code means none.
ToolCallResult NativeDialogRefusal(const SessionInfo& session, const std::filesystem::path& sessionPath,
                                   const std::string& tool) {
  Json dialog;
  if (!Json::ReadFile(sessionPath.parent_path() / "native-dialog.json", &dialog, nullptr) || !dialog.IsObject() ||
      dialog["process_id"].AsUint(0) != session.process_id) {
    return ToolCallResult{};
  }
  const std::string title = dialog["title"].AsString();
  std::string message = zk::ToUtf8(zk::GetAppInfo().displayName) + " is waiting for ";
  message += title.empty() ? "a native dialog" : "the native \"" + title + "\" dialog";
  message += ". Finish or close that dialog, then retry " + tool + ".";
  return ToolCallResult::Error("native_dialog_active", message);
}

ToolCallResult ReadAnswer(const Json& payload) {
  if (!payload["ok"].AsBool(false)) {
    const Json& error = payload["error"];
    return ToolCallResult::Error(
        error["code"].IsString() ? error["code"].AsString() : "command_failed",
        error["message"].IsString() ? error["message"].AsString() : "the automation command failed");
  }
  if (!payload["result"].IsObject()) {
    return ToolCallResult::Error("invalid_response", "the application returned a non-object tool result");
  }
  ToolCallResult result = ToolCallResult::Success(payload["result"]);
  const Json& images = payload["images"];
  if (!images.IsNull() && !images.IsArray()) {
    return ToolCallResult::Error("invalid_response", "the application returned an invalid image list");
  }
  for (const Json& image : images.AsArray()) {
    if (!image.IsObject() || !image["mime_type"].IsString() || !image["data"].IsString()) {
      return ToolCallResult::Error("invalid_response", "the application returned an invalid image block");
    }
    std::vector<uint8_t> bytes;
    if (!zk::DecodeBase64(image["data"].AsStringView(), bytes)) {
      return ToolCallResult::Error("invalid_response", "the application returned invalid base64 image data");
    }
    result.images.push_back({image["mime_type"].AsString(), std::move(bytes)});
  }
  return result;
}

uint32_t ProcessRandom() {
  static const uint32_t value = [] {
    std::ifstream device("/dev/urandom", std::ios::binary);
    uint32_t drawn = 0;
    if (!device.read(reinterpret_cast<char*>(&drawn), sizeof(drawn))) drawn = std::random_device{}();
    return drawn;
  }();
  return value;
}

}  // namespace

std::string NextAutomationRequestId(const std::string& clientName) {
  static std::atomic<uint64_t> counter{0};
  char middle[9];
  std::snprintf(middle, sizeof(middle), "%08x", ProcessRandom());
  return clientName + "-" + middle + "-" + std::to_string(++counter);
}

AutomationClient::AutomationClient(AutomationClientOptions options) : options_(std::move(options)) {
  if (options_.client_name.empty()) options_.client_name = zk::GetAppInfo().lowerCaseId + "-client";
}

bool AutomationClient::ApplicationIsRunning() {
  return ApplicationIsRunning({});
}

bool AutomationClient::ApplicationIsRunning(std::wstring_view applicationName) {
  SessionInfo session;
  std::filesystem::path path;
  std::string error;
  return FindLiveSession(applicationName, &session, &path, &error);
}

ToolCallResult AutomationClient::Call(const std::string& tool, const Json& arguments) const {
  SessionInfo session;
  std::filesystem::path sessionPath;
  std::string error;
  if (!FindLiveSession(options_.application_name, &session, &sessionPath, &error)) {
    return ToolCallResult::Error("app_unavailable", error);
  }
  if (ToolCallResult refusal = NativeDialogRefusal(session, sessionPath, tool); !refusal.error_code.empty()) {
    return refusal;
  }
  zk::link::Config config;
  config.applicationId = options_.client_name;
  config.sessionNonce = session.nonce;
  config.capabilities = {"AutomationRequest", "AutomationResponse"};
  config.listen = false;
  config.queueLimit = 32;
  config.reconnectDelayMs = 50;
  config.heartbeatIntervalMs = 1000;
  zk::link::Endpoint endpoint;
  if (!endpoint.Start(config, &error)) {
    return ToolCallResult::Error("app_unavailable", "the automation connection could not start: " + error);
  }
  // The nonce decides the socket: a session file naming another path is never followed.
  if (endpoint.EndpointName() != session.endpoint) {
    endpoint.Stop();
    return ToolCallResult::Error("invalid_session", "the automation session endpoint does not match its nonce");
  }
  const auto connectStart = Clock::now();
  while (!endpoint.IsConnected() &&
         Clock::now() - connectStart < std::chrono::milliseconds(options_.connect_timeout_ms)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!endpoint.IsConnected()) {
    const std::string last = endpoint.LastError();
    endpoint.Stop();
    return ToolCallResult::Error("app_unavailable", "the application did not accept the local automation connection" +
                                                        (last.empty() ? std::string() : ": " + last));
  }
  const std::string requestId = NextAutomationRequestId(options_.client_name);
  Json payload = Json::MakeObject();
  payload.Set("request_id", Json(requestId));
  payload.Set("tool", Json(tool));
  payload.Set("arguments", arguments);
  if (!endpoint.Send(zk::link::MessageType::AutomationRequest, std::move(payload), requestId)) {
    endpoint.Stop();
    return ToolCallResult::Error("app_unavailable", "the automation request queue is unavailable");
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(options_.call_timeout_ms);
  auto nextDialogCheck = Clock::now() + std::chrono::milliseconds(100);
  while (options_.call_timeout_ms > 0 && Clock::now() < deadline) {
    for (zk::link::Message& message : endpoint.TakeReceived()) {
      if (message.type == zk::link::MessageType::AutomationResponse && message.payload.IsObject() &&
          message.payload["request_id"].IsString() && message.payload["request_id"].AsStringView() == requestId) {
        endpoint.Stop();
        return ReadAnswer(message.payload);
      }
    }
    if (!endpoint.IsConnected()) {
      const std::string last = endpoint.LastError();
      endpoint.Stop();
      if (last == "link message exceeds the size limit") {
        return ToolCallResult::Error(
            "response_too_large",
            "the application response exceeded the automation message limit; request a smaller page or fewer details");
      }
      return ToolCallResult::Error("connection_lost",
                                   "the automation connection closed before the application answered" +
                                       (last.empty() ? std::string() : ": " + last));
    }
    if (Clock::now() >= nextDialogCheck) {
      if (ToolCallResult refusal = NativeDialogRefusal(session, sessionPath, tool); !refusal.error_code.empty()) {
        endpoint.Stop();
        return refusal;
      }
      nextDialogCheck = Clock::now() + std::chrono::milliseconds(100);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string last = endpoint.LastError();
  endpoint.Stop();
  return ToolCallResult::Error("timeout", last.empty() ? "the application did not answer within the call timeout"
                                                       : "the automation call timed out: " + last);
}

}  // namespace zk::automation
