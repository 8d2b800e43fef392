#pragma once
// Graphic geometry that needs no pixels: every node's world transform (its transform
// composed with its transform parent's, surviving missing parents and cycles), and where
// every node of a Graphic lies in output pixels at a time, whether it shows and how opaque
// it is, so that the tools that describe a Graphic see the placement the renderer draws.
//
// Units: transforms map node-local canvas units; boxes are output pixels (origin top
// left, y down). Pure functions; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/raster/ShapeRaster.h"
#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::gfx {

// Every node's world transform, by id; one entry per node whatever the input. A node's
// parent is its transformParentId, else its parentId. The first problem found goes into
// `message` (only while it is empty): "A Graphic transform parent is missing." or
// "A Graphic transform hierarchy contains a cycle."; such a node is placed as if its
// parent were the identity.
std::unordered_map<std::string, Affine> WorldTransforms(const std::vector<mt::project::GraphicNode>& nodes, int64_t t,
                                                        std::string& message);

struct GraphicNodeBox {
  std::string id;
  std::string parentId;
  std::string transformParentId;
  std::string kind;  // "group", "text", "rectangle", "ellipse", "path", "video" or "polystar"
  std::wstring name;
  std::wstring text;        // text nodes only
  std::string parameterId;  // video nodes only
  bool visible = true;      // the node's own flag
  bool effectiveVisible = true;
  double opacity = 1.0;            // product over the node and its ancestor groups, 0..1
  std::array<double, 4> bounds{};  // min x, min y, max x, max y
  std::array<double, 8> quad{};    // four x then four y: top-left, top-right, bottom-right, bottom-left
  friend bool operator==(const GraphicNodeBox&, const GraphicNodeBox&) = default;
};

// The boxes of every resolved node, in node order, for an output of width × height. An
// empty result with a sentence in *error (when given) is a failure: the resolver's
// message, "The output size must be positive." or a transform hierarchy fault.
std::vector<GraphicNodeBox> GraphicNodeBoxes(const mt::project::GraphicDefinition& definition,
                                             const mt::project::GraphicInstance& instance, int64_t time, int32_t width,
                                             int32_t height, std::string* error);

}  // namespace mt::gfx
