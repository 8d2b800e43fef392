#pragma once
// The application's tool table: what the automation host serves and what the
// command line and its MCP bridge carry. The framework's choreography tools
// are in it; the editor's own tool families join it as they are built.

#include "framework/automation/ToolDefinitions.h"

#include <vector>

namespace mt::automation {

// Built once; the same object on every call. Any thread.
const std::vector<zk::automation::ToolDefinition>& ToolCatalog();

}  // namespace mt::automation
