#include "framework/automation/AgentInstructions.h"

#include "framework/core/Unicode.h"
#include "framework/text/Localization.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using zk::test::ScopedEnv;

// Puts a record in place for one test and the previous one back afterwards.
class ScopedAppInfo {
 public:
  explicit ScopedAppInfo(zk::AppInfo info) : saved_(zk::GetAppInfo()) { zk::InstallAppInfo(std::move(info)); }
  ~ScopedAppInfo() { zk::InstallAppInfo(saved_); }

 private:
  zk::AppInfo saved_;
};

zk::AppInfo EditorRecord() {
  zk::AppInfo info;
  info.displayName = L"Vedir Udedez";
  info.productCode = L"VedirUdedez";
  info.lowerCaseId = "vedirudedez";
  info.cliFileName = "vedirudedez-cli";
  return info;
}

std::wstring Between(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
  const std::size_t start = text.find(from);
  if (start == std::wstring::npos) return L"<missing start>";
  const std::size_t end = text.find(to, start + from.size());
  if (end == std::wstring::npos) return L"<missing end>";
  return text.substr(start + from.size(), end - start - from.size());
}

const wchar_t* const kEditorDocument =
    LR"doc(# Agent skill: Vedir Udedez (vedirudedez)

Copy and paste these instructions into your favorite agent to connect to this application.

You are helping a person who has Vedir Udedez open. Drive the running window through MCP. Do not invent a second copy of the project, the library, or the take. If a tool fails with app_unavailable, the application is not running; ask them to open it and retry.

## Connect on this Linux computer

The MCP server runs inside the open application. An MCP client never talks to that process on a port. It launches the CLI bridge, which speaks MCP on stdin and stdout and forwards each tools/call over a local authenticated channel.

CLI bridge on this machine:
/opt/Vedir Udedez/bin/vedirudedez-cli

Claude Code:

```
claude mcp add vedirudedez -- '/opt/Vedir Udedez/bin/vedirudedez-cli' mcp
```

Grok:

```
grok mcp add vedirudedez -- '/opt/Vedir Udedez/bin/vedirudedez-cli' mcp
```

Cursor, Claude Desktop, Codex, and other MCP hosts:

```json
{
  "mcpServers": {
    "vedirudedez": {
      "command": "/opt/Vedir Udedez/bin/vedirudedez-cli",
      "args": ["mcp"]
    }
  }
}
```

tools/list works even before the window is open, because the bridge answers it from the tool table it links. The first tools/call reads the session file and connects to the running application.

Session file:
/home/u/.local/share/VedirUdedez/automation-session.json

There is no URL, no TCP port, and no token to paste. A client that cannot read that file cannot speak to the endpoint. Keep the application running while you work.

## What this application is

Vedir Udedez is a native nonlinear video editor. It edits sequences of video, audio, titles, and graphics. It does not composite a live capture, and it does not mix sources into one file while recording.

Read montra://agent/guide before planning an editing workflow. That resource classifies every tool and includes recipes for cuts, trailers, dialogue, music-driven edits, and custom Lottie graphics. montra://editor/sequence is the authored timeline after an edit. montra://editor/smart-clips and montra://help/creative-reference are the catalogs for Graphics, looks, effects, transitions, and presets. Do not guess a parameter name that those resources already list.

Custom motion graphics, vectors, and vector typography belong in Lottie. Author Bodymovin JSON, call inspect_lottie, correct any skipped feature that matters to the design, then pass the same lottie_json body to add_lottie. That placement is one undo step and does no file I/O on the UI thread. Import larger file-based .json, .lottie, and SVG sources through import_media. Do not rasterize frames to PNG unless the user asked for a still.

Author a Bodymovin 5.x composition with v, fr, ip, op, w, h, and layers. Editable conversion includes shape and text layers, groups, transforms, solid and gradient fills and strokes, rectangles, ellipses, paths, and constant-topology path morphs. Use a bundled Graphic font family for text. Put each word or glyph that needs independent motion on its own text layer and keyframe the layer transform. Precomps, image layers, masks, mattes, trim paths, text animators, animated text documents, expressions, 3D, and topology-changing path morphs remain outside editable conversion and are named by inspection. Use add_title for ordinary editable titles and set_captions for the caption channel.

Use stable IDs from project_state, list_media, and sequence_state. Times are int64 ticks at 254016000000 per second. Seconds are convenient input, but ticks are the round-trip identity. Edits in the open window are undoable and share the user's history. Prefer one precise tool over a chain of guesses.

## How to work

1. Confirm the window is open. Call a cheap read such as status, get_status, project_state, or list_sources.
2. Prefer tools/list and any agent guide or resource the handshake names before planning a long workflow.
3. Use the IDs the application returned. Do not reuse IDs from an earlier session or from another application.
4. Match the user's language. Report what changed in the open window, not a transcript of tool names.
5. If a tool is refused, read the error. native_dialog_active means a system dialog is up. app_unavailable means the window closed.

## Limits

- Local IPC only. Never expose an unauthenticated network listener.
- Typical connect timeout is 5 seconds. Call timeout is 30 seconds.
- Rate limits refuse extra calls rather than dropping them.
- UI, CLI, and MCP share one implementation. If the window cannot do it, the agent cannot either.
)doc";

TEST(AgentInstructions, EditorRecordGivesTheWholeDocument) {
  zk::automation::AgentInstructionsContext context{EditorRecord(), L"/opt/Vedir Udedez/bin/vedirudedez-cli",
                                                   L"/home/u/.local/share/VedirUdedez/automation-session.json"};
  EXPECT_EQ(zk::automation::BuildAgentInstructions(context), kEditorDocument);

  // The handshake section sits between the application text and the working rules.
  context.info.agentHandshakeInstructions = L"Call hello first.";
  const std::wstring withHandshake = zk::automation::BuildAgentInstructions(context);
  EXPECT_NE(withHandshake.find(L"over a chain of guesses.\n\nHandshake instructions the server already publishes:\n\n"
                               L"Call hello first.\n\n## How to work\n\n"),
            std::wstring::npos);
}

TEST(AgentInstructions, BridgePathIsQuotedForTheShellAndEscapedForJson) {
  zk::automation::AgentInstructionsContext context{EditorRecord(), L"/opt/it's \"odd\"\\dir/vedirudedez-cli",
                                                   L"/s.json"};
  const std::wstring doc = zk::automation::BuildAgentInstructions(context);
  EXPECT_EQ(Between(doc, L"CLI bridge on this machine:\n", L"\n\n"), L"/opt/it's \"odd\"\\dir/vedirudedez-cli");
  EXPECT_EQ(Between(doc, L"claude mcp add vedirudedez -- ", L" mcp\n"),
            L"'/opt/it'\\''s \"odd\"\\dir/vedirudedez-cli'");
  EXPECT_EQ(Between(doc, L"grok mcp add vedirudedez -- ", L" mcp\n"), L"'/opt/it'\\''s \"odd\"\\dir/vedirudedez-cli'");
  EXPECT_EQ(Between(doc, L"\"command\": ", L",\n"), L"\"/opt/it's \\\"odd\\\"\\\\dir/vedirudedez-cli\"");

  // A control character would break the JSON block; it is escaped there.
  context.bridgePath = L"/opt/a\nb";
  EXPECT_EQ(Between(zk::automation::BuildAgentInstructions(context), L"\"command\": ", L",\n"), L"\"/opt/a\\u000ab\"");

  struct Case {
    std::wstring in;
    std::wstring out;
  };
  const Case cases[] = {{L"", L"''"}, {L"plain", L"'plain'"}, {L"'", L"''\\'''"}, {L"$(rm -rf ~)", L"'$(rm -rf ~)'"}};
  for (const Case& c : cases) EXPECT_EQ(zk::automation::QuoteForShell(c.in), c.out);
}

TEST(AgentInstructions, MissingNamesFallBack) {
  zk::AppInfo info;
  info.displayName.clear();
  info.lowerCaseId.clear();
  info.cliFileName.clear();
  ScopedAppInfo scoped(info);
  const std::wstring doc = zk::automation::BuildAgentInstructions();
  EXPECT_EQ(doc.rfind(L"# Agent skill: this application (zk)\n\n", 0), 0u);
  EXPECT_NE(doc.find(L"who has this application open."), std::wstring::npos);

  std::error_code ec;
  const fs::path exe = fs::canonical(fs::read_symlink("/proc/self/exe"), ec);
  ASSERT_FALSE(ec);
  const std::wstring bridge = zk::ToWide((exe.parent_path() / "zk-cli").native());
  EXPECT_EQ(Between(doc, L"CLI bridge on this machine:\n", L"\n\n"), bridge);
  EXPECT_EQ(Between(doc, L"## What this application is\n\n", L"\n## How to work"),
            L"This application exposes its productivity commands through MCP. Prefer tools/list and the handshake "
            L"instructions over guessing names. Destructive work should go through the same commands the user can "
            L"undo in the window.\n");
}

TEST(AgentInstructions, SessionFileFollowsTheDataFolderOverride) {
  const zk::test::TempDir temp("zk-agent");
  const fs::path data = temp / "data";
  ScopedAppInfo scoped(EditorRecord());
  ScopedEnv env("VEDIRUDEDEZ_DATA_DIR", data.native());
  const std::wstring doc = zk::automation::BuildAgentInstructions();
  EXPECT_EQ(Between(doc, L"Session file:\n", L"\n\n"), zk::ToWide((data / "automation-session.json").native()));
}

void Brand(std::wstring& text) {
  for (std::size_t at = text.find(L"Vedir Udedez"); at != std::wstring::npos; at = text.find(L"Vedir Udedez", at))
    text.replace(at, 12, L"VU Pro");
}

TEST(AgentInstructions, ApplicationTextChoice) {
  zk::automation::AgentInstructionsContext context{EditorRecord(), L"/b", L"/s"};
  zk::text::SetUiTextRewrite(&Brand);
  const std::wstring editor = zk::automation::BuildAgentInstructions(context);
  context.info.agentDescription = L"Vedir Udedez companion tool.";
  const std::wstring described = zk::automation::BuildAgentInstructions(context);
  zk::text::SetUiTextRewrite(nullptr);

  // The editor's own text, through the rewrite; the display name is not rewritten.
  EXPECT_EQ(Between(editor, L"## What this application is\n\n", L" is a native"), L"VU Pro");
  EXPECT_EQ(editor.rfind(L"# Agent skill: Vedir Udedez (vedirudedez)", 0), 0u);
  // An agent description wins even for the editor's identifier, and is rewritten too.
  EXPECT_EQ(Between(described, L"## What this application is\n\n", L"\n## How to work"), L"VU Pro companion tool.");
}

}  // namespace
