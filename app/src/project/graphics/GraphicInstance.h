#pragma once
// A graphic clip's instance of a graphic definition: which definition, the values it
// overrides and its time offset into the scene. A plain value held by the clip.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

struct GraphicColor {
  zk::Curve red;
  zk::Curve green;
  zk::Curve blue;
  zk::Curve alpha;

  friend bool operator==(const GraphicColor&, const GraphicColor&) = default;
};

struct GraphicPoint {
  zk::Curve x;
  zk::Curve y;

  friend bool operator==(const GraphicPoint&, const GraphicPoint&) = default;
};

// A value of one of the parameter types; only the member of `type` is meaningful.
struct GraphicParameterValue {
  GraphicParameterType type = GraphicParameterType::Number;
  std::wstring text;
  zk::Curve number;
  GraphicColor color;
  bool toggle = false;
  int32_t choice = 0;
  GraphicPoint point;
  std::string sound;   // the sound's id
  uint64_t media = 0;  // a media item id, 0 = none

  friend bool operator==(const GraphicParameterValue&, const GraphicParameterValue&) = default;
};

struct GraphicParameterOverride {
  std::string parameterId;  // UTF-8
  GraphicParameterValue value;

  friend bool operator==(const GraphicParameterOverride&, const GraphicParameterOverride&) = default;
};

struct GraphicInstance {
  uint64_t definitionId = 0;
  std::vector<GraphicParameterOverride> overrides;
  int64_t syncOffset = 0;  // ticks added to the scene time

  friend bool operator==(const GraphicInstance&, const GraphicInstance&) = default;
};

// The instance's first override of that parameter id, or null.
const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance,
                                                    std::string_view parameterId) noexcept;

// True when the instance fits the definition: it names the definition's id, and every
// override names a parameter of the definition once, with a value of that parameter's
// type. Otherwise false, with a message in *error when given.
bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* error = nullptr);

}  // namespace mt::project
