#include "project/graphics/LottieLoop.h"

namespace mt::project {

bool LottieLoopEnabled(const GraphicDefinition& definition, const GraphicInstance& instance) noexcept {
  if (!IsLottieDefinition(definition)) return false;
  if (const GraphicParameterOverride* entry = FindGraphicOverride(instance, "loop")) {
    if (entry->value.type == GraphicParameterType::Toggle) return entry->value.toggle;
    return entry->value.number.Evaluate(0) != 0.0;
  }
  if (const GraphicParameter* parameter = FindGraphicParameter(definition, "loop")) {
    return parameter->defaultValue.type == GraphicParameterType::Toggle
               ? parameter->defaultValue.toggle
               : parameter->defaultValue.number.Evaluate(0) != 0.0;
  }
  return true;
}

}  // namespace mt::project
