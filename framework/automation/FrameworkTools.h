#pragma once
// The tools the framework adds to every application's tool table: the
// choreography tools (load, play, seek, step, record and inspect a scripted
// choreography of the interface, and find interface elements by the names a
// choreography uses) and the desktop tools, of which this platform offers
// none. Also the process probes the application uses for owners of staging
// records. Pure apart from the probes' signal 0; any thread.

#include "framework/automation/ToolDefinitions.h"
#include "framework/platform/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::automation {

struct DesktopApplication {
  std::string display_name;  // "Vedir Udedez"
  std::string uri_scheme;    // "montra"
};

// The eleven choreography tools, read-only and idempotent, run inline.
std::vector<ToolDefinition> ChoreographyTools();
bool IsChoreographyTool(std::string_view name);

// None on this platform.
std::vector<ToolDefinition> DesktopTools(const DesktopApplication& application);
bool IsDesktopTool(std::string_view name);
// The answer of the desktop inspection tool: unavailable on this platform.
zk::platform::Json InspectDesktopEnvironment(const DesktopApplication& application);
std::string DesktopResourceUri(const DesktopApplication& application);
void AppendDesktopResource(std::vector<ResourceDefinition>& resources, const DesktopApplication& application);
bool IsDesktopResourceUri(std::string_view uri, const DesktopApplication& application);

enum class ProcessState : int { Unknown = 0, Running = 1, Gone = 2 };
ProcessState QueryProcessState(uint64_t processId);
// False only for id 0 and for a process known to be gone.
bool ProcessIsRunning(uint64_t processId);
// The title of a native dialog the process shows; none on this platform.
std::optional<std::string> VisibleNativeDialogTitle(uint64_t processId);

}  // namespace zk::automation
