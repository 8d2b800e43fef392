#pragma once
// One graphic definition in the form the project file stores it, for callers that keep
// a definition on its own (graphic packages, automation).
//
// A font asset's "assetPath" and "sourceUrl" are data only: reading stores them and
// never opens the path or fetches the address.
//
// Pure functions; any thread.

#include <string>

#include "framework/platform/Json.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

zk::platform::Json SerializeGraphicDefinition(const GraphicDefinition& definition);

// Replaces *out whole on success, after ValidateGraphicDefinition accepted the
// definition read; on failure leaves it and gives one sentence in `error` (when given).
bool DeserializeGraphicDefinition(const zk::platform::Json& value, GraphicDefinition* out, std::string* error);

}  // namespace mt::project
