#include "automation/catalog/ToolCatalog.h"

#include "framework/automation/FrameworkTools.h"

namespace mt::automation {

const std::vector<zk::automation::ToolDefinition>& ToolCatalog() {
  static const std::vector<zk::automation::ToolDefinition> tools = zk::automation::ChoreographyTools();
  return tools;
}

}  // namespace mt::automation
