#pragma once
// Video slots of a Graphic and the filter effects of its layers: which media parameters
// hold a usable picture for this render (slot states), whether a node's condition shows
// it, how a slot's box is fitted to its transform (PlaceSlot, refusing skew and mirroring,
// which a sampled picture cannot carry), the composite layer that shows a slot's picture,
// and the compositor effect of a drop shadow, glow or blur.
//
// Units: output pixels, degrees. Pure functions over per-render values; any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/compositor/CompositeLayer.h"
#include "gfx/raster/ShapeRaster.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::gfx {

// One picture for a media parameter of the Graphic.
struct GraphicMediaFrame {
  std::string name;  // the media parameter's id
  zk::ui::Texture* texture = nullptr;
  std::shared_ptr<void> owner;
  int32_t width = 0;
  int32_t height = 0;
  CompositeTransfer transfer = CompositeTransfer::Srgb;
  CompositePrimaries primaries = CompositePrimaries::Bt709;
  uint8_t sourceFlag = 0;  // 1: the texture holds premultiplied pixels
  bool offline = false;    // the media behind the slot is offline or could not be decoded
};

enum class SlotState : int32_t { Empty = 0, Filled = 1, Offline = 2 };

struct GraphicSlots {
  std::unordered_map<std::string, SlotState> states;
  std::unordered_map<std::string, GraphicMediaFrame> held;  // frames of Filled slots

  // Built once per render: every media parameter starts Empty (the first of an id
  // counts); each frame naming one, in order, makes it Filled (a texture, not offline; the
  // frame is held) or Offline. Frames of other names change nothing.
  static GraphicSlots Build(const mt::project::GraphicDefinition& definition,
                            const std::vector<GraphicMediaFrame>& frames);

  // Whether the node's condition shows it: "always"; "slot-empty" when the parameter has
  // no state or is Empty; "slot-filled" and "slot-offline" only on that state.
  bool Shows(const mt::project::GraphicNode& node) const;
};

struct SlotPlacement {
  double centreX = 0.0;
  double centreY = 0.0;
  double width = 0.0;
  double height = 0.0;
  double rotation = 0.0;  // degrees
  double scale = 0.0;     // output pixels per unit of box along its x axis
};

// Fits the slot's box (width(t) × height(t) about the origin) under `transform`. False
// without a message for a box or axis of zero size; false with a sentence for skew (the
// box axes more than 0.001 from perpendicular, as a cosine) or mirroring.
bool PlaceSlot(const mt::project::GraphicNode& node, int64_t t, const Affine& transform, SlotPlacement& placement,
               std::string& message);

// The compositor effect of one filter at t: drop shadow and glow become kind 6 (distance,
// angle in degrees, radius, amount), blur kind 1 (radius, 1), the rest kind 2 with no
// parameters. Mix stays whole.
CompositeEffect FilterEffect(const mt::project::GraphicFilter& filter, int64_t t);

// Turns `layer` (already started by the rasterizer) into the slot's picture: texture,
// size, encoding, centre placement, cover or contain scale, crop of what overflows the
// box and the rounded-corner mask of the corner radius. `placement` from PlaceSlot.
void PlaceSlotPicture(const mt::project::GraphicNode& node, int64_t t, const SlotPlacement& placement,
                      const GraphicMediaFrame& frame, CompositeLayer& layer);

}  // namespace mt::gfx
