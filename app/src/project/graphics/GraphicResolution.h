#pragma once
// A placed graphic at one time, as the nodes a renderer draws: the definition and the
// clip's instance are validated, the definition's nodes copied, every binding writes its
// parameter's value (the clip's override, else the default) into its node property,
// visibility windows and guide layers hide nodes, text nodes get their typewriter reveal,
// suffix, layout box and size-driven box, and finally repeaters expand and outlines
// resolve. On request the binding trace tells which value reached which property.
//
// A pure function: any number of threads may resolve at once with their own outputs.

#include <cstdint>
#include <string>
#include <vector>

#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::project {

// One applied binding, in binding order.
struct GraphicBindingTraceEntry {
  std::string parameter_id;
  std::string node;
  std::string property;
  GraphicParameterValue value;  // as written; a copy of the source value where the write is not numeric
  std::string source;           // "override" or "default"
  std::string note;             // "emphasis matched" / "emphasis did not match" for "text.emphasis"

  friend bool operator==(const GraphicBindingTraceEntry&, const GraphicBindingTraceEntry&) = default;
};

// Resolves at `time` (ticks of graphic time). On success replaces *nodes (and *trace when
// given) and returns true. On any failure returns false with the sentence in *message
// (when given) and leaves *nodes and *trace exactly as the caller had them: a frame is
// published whole or not at all.
bool ResolveGraphicNodes(const GraphicDefinition& definition, const GraphicInstance& instance, int64_t time,
                         std::vector<GraphicNode>* nodes, std::string* message = nullptr,
                         std::vector<GraphicBindingTraceEntry>* trace = nullptr);

}  // namespace mt::project
