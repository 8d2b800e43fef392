#pragma once
// Plain-English explanations of a graphic definition for automation clients: its timed
// events (entrance, hold, outro, typing, per-unit animation, media-slot conditions,
// sounds) with tick ranges, sorted by time, and for each parameter what each of its
// bindings writes into which node. Fixed English sentences, built from the definition
// alone; a definition that does not validate is explained all the same. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

struct GraphicTimelineEvent {
  int64_t from_ticks = 0;
  int64_t to_ticks = 0;  // equal to from_ticks for instants
  std::wstring text;

  friend bool operator==(const GraphicTimelineEvent&, const GraphicTimelineEvent&) = default;
};

struct GraphicBindingWriteExplanation {
  std::string node;
  std::string property;
  std::wstring text;

  friend bool operator==(const GraphicBindingWriteExplanation&, const GraphicBindingWriteExplanation&) = default;
};

struct GraphicParameterExplanation {
  std::string id;
  std::wstring label;
  GraphicParameterType type = GraphicParameterType::Text;
  std::wstring detail;
  std::vector<GraphicBindingWriteExplanation> writes;  // in binding order; empty when unbound

  friend bool operator==(const GraphicParameterExplanation&, const GraphicParameterExplanation&) = default;
};

std::vector<GraphicTimelineEvent> ExplainGraphicTimeline(const GraphicDefinition& definition);
std::vector<GraphicParameterExplanation> ExplainGraphicBindings(const GraphicDefinition& definition);

// "text", "number", "color", "toggle", "choice", "point", "sound", "media"; "value" for
// any other number.
std::wstring GraphicParameterTypeLabel(GraphicParameterType type);

}  // namespace mt::project
