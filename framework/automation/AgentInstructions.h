#pragma once

// The agent instructions: a Markdown document that tells a user's AI agent how
// to connect to the running application on this computer (through the
// command-line bridge, which speaks MCP and forwards tool calls to the open
// window) and how to work with it. The agent instructions dialog shows it for
// the user to copy.
//
// The document names the bridge's path on this machine, the automation session
// file, ready-made set-ups for three kinds of agent host, what the application
// is (its agent description, or the editor's own text), the handshake
// instructions, working rules and limits. Paths that land in shell commands
// are single-quoted for a POSIX shell; those inside JSON are escaped for JSON.
//
// Reads the application information record and the application paths; no
// other effect. Never fails: every missing input has a fallback. Any thread.

#include "framework/core/AppInfo.h"

#include <string>

namespace zk::automation {

// What the document is made of besides the application record.
struct AgentInstructionsContext {
  AppInfo info;
  std::wstring bridgePath;   // the CLI bridge on this machine
  std::wstring sessionFile;  // the automation session file
};

// The document for this process: the record of GetAppInfo(), the bridge
// beside the running executable, the session file in the data folder.
std::wstring BuildAgentInstructions();

// The document for the given inputs.
std::wstring BuildAgentInstructions(const AgentInstructionsContext& context);

// The running executable's folder (made canonical) joined with the CLI file
// name of `info` (lowerCaseId, or "zk", + "-cli" when it has none); the file
// name alone when the executable's path is unknown.
std::wstring AgentBridgePath(const AppInfo& info);

// "automation-session.json" in the data folder; when the application paths do
// not resolve, the same file in the platform's default data folder, written
// with "~".
std::wstring AgentSessionFilePath(const AppInfo& info);

// `text` as one word for a POSIX shell: in single quotes, each single quote
// written as '\'' ("it's" -> 'it'\''s').
std::wstring QuoteForShell(std::wstring_view text);

}  // namespace zk::automation
