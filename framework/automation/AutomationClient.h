#pragma once
// The caller's side of automation, for processes other than the editor (the
// command line and its MCP bridge): finds the running editor through its
// automation session file, connects to it over the private peer link, sends
// one request per tool call and waits for the matching response. Every way
// this can go wrong comes back as an ordinary failed ToolCallResult with a
// snake_case code and a lower-case message.
//
// Each call is self-contained: it reads the session file again, opens its own
// endpoint, sends, waits and closes. The client object is read-only after
// construction, so several threads may call at once.

#include "framework/automation/SessionFile.h"
#include "framework/automation/ToolDefinitions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zk::automation {

struct AutomationClientOptions {
  std::string client_name;        // empty: the application's lower-case identifier + "-client"
  std::wstring application_name;  // empty: the current application's own session
  int64_t connect_timeout_ms = 5000;
  int64_t call_timeout_ms = 30000;
};

class AutomationClient {
 public:
  explicit AutomationClient(AutomationClientOptions options);

  static bool ApplicationIsRunning();
  static bool ApplicationIsRunning(std::wstring_view applicationName);

  // Blocks until the answer, a refusal or a time-out.
  ToolCallResult Call(const std::string& tool, const zk::platform::Json& arguments) const;

  const AutomationClientOptions& options() const { return options_; }

 private:
  AutomationClientOptions options_;
};

// The client's request ids: name-<8 hex digits drawn once per process>-<counter from 1>.
std::string NextAutomationRequestId(const std::string& clientName);

}  // namespace zk::automation
