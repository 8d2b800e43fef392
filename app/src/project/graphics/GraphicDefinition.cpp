#include "project/graphics/GraphicDefinition.h"

#include <unordered_set>

namespace mt::project {

bool IsLottieDefinition(const GraphicDefinition& definition) noexcept {
  return definition.presetId.size() >= 7 && definition.presetId.compare(0, 7, "lottie.") == 0;
}

const GraphicParameter* FindGraphicParameter(const GraphicDefinition& definition,
                                             std::string_view parameterId) noexcept {
  for (const GraphicParameter& parameter : definition.parameters) {
    if (parameter.id == parameterId) return &parameter;
  }
  return nullptr;
}

bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* error) {
  std::unordered_set<std::string_view> seen;
  for (const GraphicParameter& parameter : definition.parameters) {
    if (parameter.id.empty()) {
      if (error) *error = "A graphic parameter has no id. Give every parameter of the graphic a name.";
      return false;
    }
    if (!seen.insert(parameter.id).second) {
      if (error) *error = "The graphic defines the parameter \"" + parameter.id + "\" twice. Remove the duplicate.";
      return false;
    }
  }
  return true;
}

}  // namespace mt::project
