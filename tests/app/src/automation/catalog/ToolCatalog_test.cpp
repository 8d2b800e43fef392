#include "automation/catalog/ToolCatalog.h"

#include "framework/automation/ToolFlags.h"
#include "framework/automation/ToolValidation.h"

#include <gtest/gtest.h>

namespace mt::automation {
namespace {

// Every client reads the whole list: one bad entry would make real clients reject all of it.
TEST(ToolCatalog, EveryToolIsCallableAndTypable) {
  const auto& tools = ToolCatalog();
  ASSERT_FALSE(tools.empty());
  std::string error;
  EXPECT_TRUE(zk::automation::ValidateToolTable(tools, &error)) << error;
  EXPECT_TRUE(zk::automation::ToolFlagsAreUnambiguous(tools, &error)) << error;
  for (const auto& tool : tools) {
    EXPECT_EQ(tool.input_schema["type"].AsString(), "object") << tool.name;
  }
}

}  // namespace
}  // namespace mt::automation
