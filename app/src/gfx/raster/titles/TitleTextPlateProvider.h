#pragma once
// The text plate provider of the Graphic rasterizer, drawn by the title renderer. For
// each visible text node it checks the node's font (the asset is in the package, can be
// resolved, its scripts cover the text and it has a glyph for every character), builds
// the node's title request, puts point text on its baseline, draws the plates and turns
// each plate into a copy of the node's composite layer.
//
// It owns one title rasterizer, one text plate cache and the set of font and text pairs
// whose glyphs were already checked (emptied past 256 pairs). Binding to another device
// empties the plate cache; binding to the same device keeps it.
//
// A node's unit program reaches the request through the unit frame source, by default
// NodeUnitProgramFrames; when it gives no frames the text is one unit carrying the node's
// transform.
//
// Threads: belongs to one Graphic rasterizer and is called on its thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gfx/raster/GraphicTextPlates.h"
#include "gfx/raster/titles/TextPlates.h"
#include "gfx/raster/titles/TitleRasterizer.h"

namespace mt::gfx {

// The glyph checks remembered before the set is emptied.
inline constexpr std::size_t kTextCoverageKeys = 256;

// The units of a text node with a unit program at a time of the Graphic: one frame per
// unit, empty when the program moves nothing.
using TextUnitFrameSource = std::function<std::vector<TextUnitProgramFrame>(
    const mt::project::GraphicDefinition&, const mt::project::GraphicNode&, std::int64_t)>;

// The node's own unit program at `time` over the definition's timeline [0, max(default
// duration, 1)): one frame per piece of the text, empty without a program that acts or when
// nothing moves.
std::vector<TextUnitProgramFrame> NodeUnitProgramFrames(const mt::project::GraphicDefinition& definition,
                                                        const mt::project::GraphicNode& node, std::int64_t time);

class TitleTextPlateProvider final : public GraphicTextPlates {
 public:
  // An empty source stands for NodeUnitProgramFrames.
  explicit TitleTextPlateProvider(TextUnitFrameSource unitFrames = {})
      : unitFrames_(unitFrames ? std::move(unitFrames) : TextUnitFrameSource(NodeUnitProgramFrames)) {}
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) override;
  bool AppendTextLayers(const GraphicTextPlateRequest& request, std::vector<CompositeLayer>& layers,
                        std::string& error) override;

  const TextPlateCache& Cache() const { return cache_; }
  std::size_t CoverageKeys() const { return coverage_.size(); }

 private:
  TextUnitFrameSource unitFrames_;
  std::shared_ptr<zk::ui::GraphicsDevice> device_;
  TitleRasterizer rasterizer_;
  TextPlateCache cache_;
  std::unordered_set<std::string> coverage_;
};

// A provider to install with GraphicRasterizer::SetTextPlates.
std::unique_ptr<GraphicTextPlates> MakeTitleTextPlates(TextUnitFrameSource unitFrames = {});

}  // namespace mt::gfx
