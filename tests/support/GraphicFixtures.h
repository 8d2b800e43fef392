#pragma once
// The smallest graphic definition that passes ValidateGraphicDefinition, for tests that
// need a stored definition and for validation tests that break it one rule at a time.

#include <string>

#include "framework/core/Time.h"
#include "project/graphics/GraphicDefinition.h"

namespace support {

inline mt::project::GraphicDefinition ValidGraphicDefinition(uint64_t id = 1, std::string presetId = "test.graphic") {
  mt::project::GraphicDefinition definition;
  definition.id = id;
  definition.presetId = std::move(presetId);
  definition.sourceHash = std::string(64, 'a');
  definition.name = L"Lower Third";
  definition.defaultDuration = 5 * zk::kTicksPerSecond;
  return definition;
}

}  // namespace support
