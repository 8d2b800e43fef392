#include "framework/automation/AgentInstructions.h"

#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"
#include "framework/text/Localization.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zk::automation {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kPlatformName = L"Linux";

constexpr const wchar_t* kEditorText =
    L"Vedir Udedez is a native nonlinear video editor. It edits sequences of video, audio, titles, and graphics. It "
    L"does "
    L"not composite a live capture, and it does not mix sources into one file while recording.\n\nRead "
    L"montra://agent/guide before planning an editing workflow. That resource classifies every tool and includes "
    L"recipes for cuts, trailers, dialogue, music-driven edits, and custom Lottie graphics. montra://editor/sequence "
    L"is "
    L"the authored timeline after an edit. montra://editor/smart-clips and montra://help/creative-reference are the "
    L"catalogs for Graphics, looks, effects, transitions, and presets. Do not guess a parameter name that those "
    L"resources already list.\n\nCustom motion graphics, vectors, and vector typography belong in Lottie. Author "
    L"Bodymovin JSON, call inspect_lottie, correct any skipped feature that matters to the design, then pass the same "
    L"lottie_json body to add_lottie. That placement is one undo step and does no file I/O on the UI thread. Import "
    L"larger file-based .json, .lottie, and SVG sources through import_media. Do not rasterize frames to PNG unless "
    L"the "
    L"user asked for a still.\n\nAuthor a Bodymovin 5.x composition with v, fr, ip, op, w, h, and layers. Editable "
    L"conversion includes shape and text layers, groups, transforms, solid and gradient fills and strokes, rectangles, "
    L"ellipses, paths, and constant-topology path morphs. Use a bundled Graphic font family for text. Put each word or "
    L"glyph that needs independent motion on its own text layer and keyframe the layer transform. Precomps, image "
    L"layers, masks, mattes, trim paths, text animators, animated text documents, expressions, 3D, and "
    L"topology-changing path morphs remain outside editable conversion and are named by inspection. Use add_title for "
    L"ordinary editable titles and set_captions for the caption channel.\n\nUse stable IDs from project_state, "
    L"list_media, and sequence_state. Times are int64 ticks at 254016000000 per second. Seconds are convenient input, "
    L"but ticks are the round-trip identity. Edits in the open window are undoable and share the user's history. "
    L"Prefer one precise tool over a chain of guesses.\n";

constexpr const wchar_t* kGenericText =
    L"This application exposes its productivity commands through MCP. Prefer tools/list and the handshake "
    L"instructions over guessing names. Destructive work should go through the same commands the user can undo in the "
    L"window.\n";

// Inside a JSON string: backslash and double quote escaped, and control
// characters written as \u00XX so that the block stays valid JSON.
std::wstring EscapeForJson(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') {
      out += L'\\';
      out += c;
    } else if (c < 0x20) {
      wchar_t buffer[8];
      std::swprintf(buffer, 8, L"\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out += c;
    }
  }
  return out;
}

// A name used as one shell word: as it is when it holds only characters a
// shell leaves alone, else quoted.
std::wstring ShellWord(std::wstring_view text) {
  if (text.empty()) return QuoteForShell(text);
  for (wchar_t c : text) {
    const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
                       c == L'_' || c == L'.';
    if (!plain) return QuoteForShell(text);
  }
  return std::wstring(text);
}

std::string CliFileName(const AppInfo& info) {
  if (!info.cliFileName.empty()) return info.cliFileName;
  return (info.lowerCaseId.empty() ? std::string("zk") : info.lowerCaseId) + "-cli";
}

std::wstring ApplicationText(const AppInfo& info) {
  if (!info.agentDescription.empty()) return text::ApplyUiTextRewrite(info.agentDescription);
  if (info.lowerCaseId == "vedirudedez" ||
      text::ApplyUiTextRewrite(std::string_view(info.lowerCaseId)) == "vedirudedez")
    return text::ApplyUiTextRewrite(std::wstring(kEditorText));
  return kGenericText;
}

}  // namespace

std::wstring QuoteForShell(std::wstring_view text) {
  std::wstring out = L"'";
  for (wchar_t c : text) {
    if (c == L'\'')
      out += L"'\\''";
    else
      out += c;
  }
  out += L'\'';
  return out;
}

std::wstring AgentBridgePath(const AppInfo& info) {
  const fs::path cli = PathFromUtf8(CliFileName(info));
  std::error_code ec;
  fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec || executable.empty()) return ToWide(cli.native());
  std::error_code canonicalError;
  fs::path canonical = fs::canonical(executable, canonicalError);
  if (!canonicalError && !canonical.empty()) executable = std::move(canonical);
  return ToWide((executable.parent_path() / cli).native());
}

std::wstring AgentSessionFilePath(const AppInfo& info) {
  if (const auto paths = platform::ResolveAppPaths())
    return ToWide((paths->dataDirectory / "automation-session.json").native());
  return L"~/.local/share/" + info.productCode + L"/automation-session.json";
}

std::wstring BuildAgentInstructions() {
  AgentInstructionsContext context;
  context.info = GetAppInfo();
  context.bridgePath = AgentBridgePath(context.info);
  context.sessionFile = AgentSessionFilePath(context.info);
  return BuildAgentInstructions(context);
}

std::wstring BuildAgentInstructions(const AgentInstructionsContext& context) {
  const AppInfo& info = context.info;
  const std::wstring name = info.displayName.empty() ? std::wstring(L"this application") : info.displayName;
  const std::wstring server = info.lowerCaseId.empty() ? std::wstring(L"zk") : ToWide(info.lowerCaseId);
  const std::wstring& bridge = context.bridgePath;
  const std::wstring shellBridge = QuoteForShell(bridge);

  std::wstring doc;
  doc += L"# Agent skill: " + name + L" (" + server + L")\n\n";
  doc += L"Copy and paste these instructions into your favorite agent to connect to this application.\n\n";
  doc += L"You are helping a person who has " + name +
         L" open. Drive the running window through MCP. Do not invent a second copy of the project, the library, or "
         L"the take. If a tool fails with app_unavailable, the application is not running; ask them to open it and "
         L"retry.\n\n";
  doc += L"## Connect on this " + std::wstring(kPlatformName) + L" computer\n\n";
  doc +=
      L"The MCP server runs inside the open application. An MCP client never talks to that process on a port. It "
      L"launches the CLI bridge, which speaks MCP on stdin and stdout and forwards each tools/call over a local "
      L"authenticated channel.\n\n";
  doc += L"CLI bridge on this machine:\n" + bridge + L"\n\n";
  doc += L"Claude Code:\n\n```\nclaude mcp add " + ShellWord(server) + L" -- " + shellBridge + L" mcp\n```\n\n";
  doc += L"Grok:\n\n```\ngrok mcp add " + ShellWord(server) + L" -- " + shellBridge + L" mcp\n```\n\n";
  doc += L"Cursor, Claude Desktop, Codex, and other MCP hosts:\n\n```json\n";
  doc += L"{\n";
  doc += L"  \"mcpServers\": {\n";
  doc += L"    \"" + EscapeForJson(server) + L"\": {\n";
  doc += L"      \"command\": \"" + EscapeForJson(bridge) + L"\",\n";
  doc += L"      \"args\": [\"mcp\"]\n";
  doc += L"    }\n";
  doc += L"  }\n";
  doc += L"}\n";
  doc += L"```\n\n";
  doc +=
      L"tools/list works even before the window is open, because the bridge answers it from the tool table it "
      L"links. The first tools/call reads the session file and connects to the running application.\n\n";
  doc += L"Session file:\n" + context.sessionFile + L"\n\n";
  doc +=
      L"There is no URL, no TCP port, and no token to paste. A client that cannot read that file cannot speak to "
      L"the endpoint. Keep the application running while you work.\n\n";
  doc += L"## What this application is\n\n" + ApplicationText(info) + L"\n";
  if (!info.agentHandshakeInstructions.empty())
    doc += L"Handshake instructions the server already publishes:\n\n" + info.agentHandshakeInstructions + L"\n\n";
  doc += L"## How to work\n\n";
  doc +=
      L"1. Confirm the window is open. Call a cheap read such as status, get_status, project_state, or "
      L"list_sources.\n";
  doc +=
      L"2. Prefer tools/list and any agent guide or resource the handshake names before planning a long "
      L"workflow.\n";
  doc +=
      L"3. Use the IDs the application returned. Do not reuse IDs from an earlier session or from another "
      L"application.\n";
  doc += L"4. Match the user's language. Report what changed in the open window, not a transcript of tool names.\n";
  doc +=
      L"5. If a tool is refused, read the error. native_dialog_active means a system dialog is up. app_unavailable "
      L"means the window closed.\n\n";
  doc += L"## Limits\n\n";
  doc += L"- Local IPC only. Never expose an unauthenticated network listener.\n";
  doc += L"- Typical connect timeout is 5 seconds. Call timeout is 30 seconds.\n";
  doc += L"- Rate limits refuse extra calls rather than dropping them.\n";
  doc += L"- UI, CLI, and MCP share one implementation. If the window cannot do it, the agent cannot either.\n";
  return doc;
}

}  // namespace zk::automation
