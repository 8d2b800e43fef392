#include "project/graphics/GraphicInstance.h"

#include <unordered_set>

namespace mt::project {

const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance,
                                                    std::string_view parameterId) noexcept {
  for (const GraphicParameterOverride& entry : instance.overrides) {
    if (entry.parameterId == parameterId) return &entry;
  }
  return nullptr;
}

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance, std::string* error) {
  if (instance.definitionId != definition.id) {
    if (error) *error = "The graphic clip names another graphic definition. Choose the graphic again.";
    return false;
  }
  std::unordered_set<std::string_view> seen;
  for (const GraphicParameterOverride& entry : instance.overrides) {
    const GraphicParameter* parameter = FindGraphicParameter(definition, entry.parameterId);
    if (parameter == nullptr) {
      if (error)
        *error = "The graphic has no parameter \"" + entry.parameterId + "\". Remove that setting from the clip.";
      return false;
    }
    if (!seen.insert(entry.parameterId).second) {
      if (error) *error = "The graphic clip sets \"" + entry.parameterId + "\" twice. Remove the duplicate setting.";
      return false;
    }
    if (entry.value.type != parameter->type) {
      if (error) *error = "The value given for \"" + entry.parameterId + "\" is of the wrong type. Set it again.";
      return false;
    }
  }
  return true;
}

}  // namespace mt::project
