// montra: the editor's command line for automation. "montra mcp" is the MCP
// bridge an agent's host launches; "montra <tool> --flag value ..." runs one
// tool in the running editor and prints one JSON envelope; "montra tools"
// lists the tools it knows.
#include "automation/catalog/ToolCatalog.h"
#include "framework/automation/CommandLineCall.h"
#include "framework/automation/McpBridge.h"
#include "framework/automation/ToolFlags.h"
#include "framework/core/AppInfo.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void InstallEditorRecord() {
  zk::AppInfo info;
  info.displayName = L"Vedir Udedez";
  info.productCode = L"VedirUdedez";
  info.lowerCaseId = "vedirudedez";
  info.version = VU_VERSION;
  info.folderGrantKey = "DUDIRIVIVEDEDO";
  zk::InstallAppInfo(std::move(info));
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s mcp              serve MCP on standard input and output\n"
               "       %s tools [--json]   list the tools\n"
               "       %s TOOL [--flag value ...] [--save-images DIR]\n",
               program, program, program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  InstallEditorRecord();
  const auto& tools = mt::automation::ToolCatalog();
  if (argc < 2) return Usage(argv[0]);
  const std::string command = argv[1];
  if (command == "mcp") return zk::automation::RunMcpBridge(tools);
  if (command == "tools") return zk::automation::PrintToolList(tools, argc > 2 && std::string(argv[2]) == "--json");
  if (command == "-h" || command == "--help") return Usage(argv[0]);
  const std::vector<std::string> words(argv + 2, argv + argc);
  return zk::automation::CallRunningApplication(argv[0], command, words, zk::automation::FindTool(tools, command));
}
