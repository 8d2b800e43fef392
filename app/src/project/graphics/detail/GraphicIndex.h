#pragma once
// Internal to the graphics folder: the parameters and nodes of one definition by id, the
// first record of an id winning as in the linear lookups, built once for a pass that
// looks ids up per binding. The definition must outlive the index and stay unchanged.

#include <string_view>
#include <unordered_map>

#include "project/graphics/GraphicDefinition.h"

namespace mt::project::detail {

struct GraphicIndex {
  explicit GraphicIndex(const GraphicDefinition& definition) {
    parameters.reserve(definition.parameters.size());
    for (const GraphicParameterDefinition& parameter : definition.parameters) {
      parameters.emplace(parameter.id, &parameter);
    }
    nodes.reserve(definition.nodes.size());
    for (const GraphicNode& node : definition.nodes) nodes.emplace(node.id, &node);
  }

  const GraphicParameterDefinition* Parameter(std::string_view id) const {
    const auto found = parameters.find(id);
    return found == parameters.end() ? nullptr : found->second;
  }
  const GraphicNode* Node(std::string_view id) const {
    const auto found = nodes.find(id);
    return found == nodes.end() ? nullptr : found->second;
  }

  std::unordered_map<std::string_view, const GraphicParameterDefinition*> parameters;
  std::unordered_map<std::string_view, const GraphicNode*> nodes;
};

// The checks of ValidateGraphicBinding on records already looked up (null: missing).
bool CheckGraphicBinding(const GraphicParameterDefinition* parameter, const GraphicNode* node,
                         const GraphicParameterBinding& binding, std::string* message);

}  // namespace mt::project::detail
