#pragma once
// How the Graphic rasterizer draws its text nodes: through a text plate provider that the
// title renderer implements (title request, layout and rasterizer, its text plate cache
// and the font coverage checks). The rasterizer hands over one visible text node with its
// placement and the layer it has started; the provider appends one layer for the text, or
// one per moving text unit, or fails with one sentence for the user.
//
// Threads: a provider belongs to its rasterizer and is called on its thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/compositor/CompositeLayer.h"
#include "gfx/raster/ShapeRaster.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::gfx {

// Whether text plates are cropped to their measured pixel bounds (else a plate covers the
// whole output), and whether text whose units move is drawn as one plate per unit.
// Process-wide switches, true at start-up.
void SetGraphicTextBoundsEnabledForTesting(bool enabled);
void SetGraphicUnitPlatesEnabledForTesting(bool enabled);
bool GraphicTextBoundsEnabled();
bool GraphicUnitPlatesEnabled();

struct GraphicTextPlateRequest {
  const mt::project::GraphicDefinition* definition = nullptr;
  const mt::project::GraphicNode* node = nullptr;
  int64_t time = 0;  // ticks of the Graphic's own time
  Affine transform;  // node units to output pixels: world transform, then canvas placement
  double canvasScaleX = 1.0;
  double canvasScaleY = 1.0;
  int32_t width = 0;  // output pixels
  int32_t height = 0;
  int32_t quality = 0;     // 0 interactive: text plates may be cached
  bool textBounds = true;  // GraphicTextBoundsEnabled() at the start of the render
  bool unitPlates = true;  // GraphicUnitPlatesEnabled()
  CompositeLayer layer;    // started: output-sized, node opacity and blend mode, plate flags
};

class GraphicTextPlates {
 public:
  virtual ~GraphicTextPlates() = default;
  // Binds the provider to the rasterizer's device; another device empties what it keeps.
  virtual void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) = 0;
  // Appends the node's text layers to `layers`; false with a sentence in `error`.
  virtual bool AppendTextLayers(const GraphicTextPlateRequest& request, std::vector<CompositeLayer>& layers,
                                std::string& error) = 0;
};

}  // namespace mt::gfx
