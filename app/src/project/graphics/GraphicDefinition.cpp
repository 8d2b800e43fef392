#include "project/graphics/GraphicDefinition.h"

#include <algorithm>
#include <unordered_set>

namespace mt::project {

bool GraphicAuthoring::Empty() const {
  return *this == GraphicAuthoring{};
}

bool IsLottieDefinition(const GraphicDefinition& definition) noexcept {
  return definition.presetId.size() >= 7 && definition.presetId.compare(0, 7, "lottie.") == 0;
}

namespace {

template <typename T>
const T* FirstWithId(const std::vector<T>& items, std::string_view id) noexcept {
  for (const T& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

const GraphicParameterDefinition* FindGraphicParameter(const GraphicDefinition& definition,
                                                       std::string_view id) noexcept {
  return FirstWithId(definition.parameters, id);
}

const GraphicNode* FindGraphicNode(const GraphicDefinition& definition, std::string_view id) noexcept {
  return FirstWithId(definition.nodes, id);
}

const GraphicFontAsset* FindGraphicFont(const GraphicDefinition& definition, std::string_view id) noexcept {
  return FirstWithId(definition.fonts, id);
}

bool RemoveGraphicAudio(GraphicDefinition& definition) {
  std::unordered_set<std::string> soundParameters;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type == GraphicParameterType::Sound) soundParameters.insert(parameter.id);
  }
  const bool had = !definition.sounds.empty() || !soundParameters.empty();
  definition.sounds.clear();
  std::erase_if(definition.parameters, [](const GraphicParameterDefinition& parameter) {
    return parameter.type == GraphicParameterType::Sound;
  });
  std::erase_if(definition.bindings,
                [&](const GraphicParameterBinding& binding) { return soundParameters.contains(binding.parameterId); });
  return had;
}

}  // namespace mt::project
