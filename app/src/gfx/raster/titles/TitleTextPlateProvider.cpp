#include "gfx/raster/titles/TitleTextPlateProvider.h"

#include <algorithm>

#include "framework/core/Unicode.h"
#include "gfx/raster/GraphicSlots.h"
#include "project/TitleUnitProgramEval.h"
#include "project/graphics/GraphicInstance.h"
#include "project/graphics/assets/GraphicFonts.h"

namespace mt::gfx {

namespace {

using mt::project::GraphicFilterKind;
using mt::project::GraphicPaintKind;

bool ShadowLike(const mt::project::GraphicFilter& filter) {
  return filter.kind == GraphicFilterKind::DropShadow || filter.kind == GraphicFilterKind::Glow;
}

}  // namespace

std::vector<TextUnitProgramFrame> NodeUnitProgramFrames(const mt::project::GraphicDefinition& definition,
                                                        const mt::project::GraphicNode& node, std::int64_t time) {
  std::vector<TextUnitProgramFrame> frames;
  if (!node.text.program || !mt::project::TitleUnitProgramActs(*node.text.program)) return frames;
  const std::int64_t end = std::max<std::int64_t>(definition.defaultDuration, 1);
  const std::vector<mt::project::TitleProgramUnit> units =
      mt::project::EvaluateTitleUnitFrames(node.text.text, *node.text.program, {0, end}, time);
  frames.reserve(units.size());
  for (const mt::project::TitleProgramUnit& unit : units) {
    frames.push_back({static_cast<std::uint32_t>(unit.begin), static_cast<std::uint32_t>(unit.end), unit.frame});
  }
  return frames;
}

void TitleTextPlateProvider::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  // Plates of another device cannot be drawn on this one.
  if (device != device_) cache_.Clear();
  device_ = device;
  rasterizer_.Configure(std::move(device));
}

bool TitleTextPlateProvider::AppendTextLayers(const GraphicTextPlateRequest& request,
                                              std::vector<CompositeLayer>& layers, std::string& error) {
  error.clear();
  if (request.definition == nullptr || request.node == nullptr) {
    error = "The Graphic text request is incomplete.";
    return false;
  }
  const mt::project::GraphicDefinition& definition = *request.definition;
  const mt::project::GraphicNode& node = *request.node;
  const std::wstring& text = node.text.text;

  if (static_cast<int32_t>(node.fill.kind) > static_cast<int32_t>(GraphicPaintKind::Solid)) {
    error = "Gradient text is not supported by this Graphic renderer.";
    return false;
  }
  const mt::project::GraphicFontAsset* asset = mt::project::FindGraphicFont(definition, node.text.fontAssetId);
  if (asset == nullptr) {
    error = zk::ToUtf8(definition.name) + " has a text node whose font asset " + node.text.fontAssetId +
            " is not in the package.";
    return false;
  }
  const mt::project::GraphicFontResolution font = mt::project::ResolveGraphicFont(definition, *asset);
  if (!font.usable) {
    error = font.message;
    return false;
  }
  if (!mt::project::GraphicFontSupportsText(*asset, text, &error)) return false;
  // The glyph check reads the font's character map; a font and text pair passes once.
  const std::string coverageKey = asset->assetPath + "\n" + asset->sha256 + "\n" + zk::ToUtf8(text);
  if (coverage_.find(coverageKey) == coverage_.end()) {
    if (!mt::project::GraphicFontRendersText(definition, *asset, text, &error)) return false;
    if (coverage_.size() >= kTextCoverageKeys) coverage_.clear();
    coverage_.insert(coverageKey);
  }

  std::vector<TextUnitProgramFrame> frames;
  if (node.text.program && unitFrames_) frames = unitFrames_(definition, node, request.time);
  TitleRenderRequest title =
      TextRequestInOutput(definition, node, *asset, font.shipped, request.time, request.transform, request.canvasScaleX,
                          request.canvasScaleY, request.width, request.height, &frames);
  if (node.text.pointText && !text.empty() && !PlacePointTextBaseline(rasterizer_, title, error)) return false;

  // The first drop shadow or glow is drawn by the title itself as its shadow.
  CompositeLayer base = request.layer;
  bool shadowTaken = false;
  for (const mt::project::GraphicFilter& filter : node.filters) {
    if (!filter.enabled) continue;
    if (!shadowTaken && ShadowLike(filter)) {
      shadowTaken = true;
      continue;
    }
    base.effects.push_back(FilterEffect(filter, request.time));
  }

  std::vector<TextPlateLayer> plates;
  if (!DrawTextPlates(rasterizer_, cache_, std::move(title), request.quality, request.layer.opacity, plates, error)) {
    return false;
  }
  for (const TextPlateLayer& plate : plates) {
    CompositeLayer layer = base;
    layer.source = {static_cast<zk::ui::Texture*>(plate.texture), plate.owner};
    layer.sourceWidth = plate.width;
    layer.sourceHeight = plate.height;
    layer.position = {plate.position[0], plate.position[1]};
    layer.anchor = {plate.anchor[0], plate.anchor[1]};
    layer.scale = {plate.scale[0], plate.scale[1]};
    layer.rotationDegrees = plate.rotation;
    layer.opacity = plate.opacity;
    layer.unitMode = plate.unitMode;
    layers.push_back(std::move(layer));
  }
  return true;
}

std::unique_ptr<GraphicTextPlates> MakeTitleTextPlates(TextUnitFrameSource unitFrames) {
  return std::make_unique<TitleTextPlateProvider>(std::move(unitFrames));
}

}  // namespace mt::gfx
