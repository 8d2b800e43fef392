#pragma once
// A motion-graphic definition stored in a project: the preset it was made from, its
// length and its parameters. Graphic clips refer to it by id and override parameters
// through their GraphicInstance. A plain value; copies are deep.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"

namespace mt::project {

// The type of a graphic parameter and of a value given for it.
enum class GraphicParameterType : int32_t {
  Text = 0,
  Number = 1,
  Color = 2,
  Toggle = 3,
  Choice = 4,
  Point = 5,
  Sound = 6,
  Media = 7,
};

// A parameter a definition offers. Its default is a curve: numbers directly, toggles
// as 0 or 1, choices as the index.
struct GraphicParameter {
  std::string id;  // UTF-8, unique within the definition
  GraphicParameterType type = GraphicParameterType::Number;
  zk::Curve defaultValue;

  friend bool operator==(const GraphicParameter&, const GraphicParameter&) = default;
};

struct GraphicDefinition {
  uint64_t id = 0;       // from the project's id counter
  std::string presetId;  // the preset it was made from; Lottie scenes start with "lottie."
  uint32_t presetVersion = 0;
  std::string sourceHash;
  int64_t duration = 0;  // ticks
  std::vector<GraphicParameter> parameters;

  friend bool operator==(const GraphicDefinition&, const GraphicDefinition&) = default;
};

// True when `definition.presetId` names a Lottie scene (at least 7 bytes, starting with
// "lottie.").
bool IsLottieDefinition(const GraphicDefinition& definition) noexcept;

// The parameter with that id, or null.
const GraphicParameter* FindGraphicParameter(const GraphicDefinition& definition,
                                             std::string_view parameterId) noexcept;

// True when the definition is well formed: every parameter has a non-empty id not used
// by another parameter. Otherwise false, with a message in *error when given.
bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* error = nullptr);

}  // namespace mt::project
