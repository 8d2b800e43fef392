#pragma once
// Following an agent's work: after each successful automation tool call the
// editor shows where the change happened (panel, sequence, clips, playhead,
// media, parameter) and says "Agent: <Tool Name>" in the status bar.
//
// InterpretAgentFollow decides, from one call alone, what to reveal. The
// controller keeps the latest pending intent, merges the intents of quick
// successive calls and releases one once the calls have paused for 0.2 s. The
// main view ticks it and applies what it releases. Interface thread only.

#include "framework/automation/ToolDefinitions.h"
#include "framework/platform/Json.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/effects/Effect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mt::app {

struct FollowIntent {
  std::vector<std::wstring> panels;  // dock panel ids, in order
  std::vector<uint64_t> clipIds;     // ascending, no duplicates
  uint64_t primaryClipId = 0;
  uint64_t sequenceId = 0;
  bool revealPlayhead = false;
  uint64_t projectItemId = 0;
  std::optional<project::ParamId> parameter;
  std::optional<project::EffectType> effectType;
  std::wstring effectParameter;
  std::wstring status;

  bool Empty() const;
  friend bool operator==(const FollowIntent&, const FollowIntent&) = default;
};

FollowIntent InterpretAgentFollow(std::string_view tool, const zk::platform::Json& arguments,
                                  const zk::automation::ToolCallResult& result);

class AgentFollowController {
 public:
  // Switching off drops what is pending.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  void Observe(std::string_view tool, const zk::platform::Json& arguments,
               const zk::automation::ToolCallResult& result);
  void Tick(double seconds);
  // The pending intent once the calls paused for 0.2 s; nothing otherwise.
  std::optional<FollowIntent> TakeReady();
  void NoteUserViewChange();
  const std::optional<FollowIntent>& Pending() const { return pending_; }

 private:
  bool enabled_ = false;
  bool suppressed_ = false;
  std::optional<FollowIntent> pending_;
  double elapsed_ = 0.0;
};

}  // namespace mt::app
