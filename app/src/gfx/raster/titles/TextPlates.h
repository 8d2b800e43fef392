#pragma once
// Text of a motion graphic drawn as title plates: each visible text node becomes a
// title render request (TextRequest), drawn by the title rasterizer into a texture (a
// text plate) cropped to the pixels its text can reach (TextPixelBounds). When more than
// one unit of the text moves, every unit is drawn into a plate of its own, laid out with
// its box at (0, 0) so equal units share one plate, and the compositor moves, scales,
// turns and fades the plates; the text plate cache keeps those plates between frames
// (at most 64 plates and 48 MiB, oldest out first; interactive renders only).
//
// The graphic rasterizer connects through DrawTextPlates: it hands over the node's
// request and receives one TextPlateLayer per plate, ready to become composite layers
// (copies of the node's layer with the plate's texture, size, position, anchor, scale,
// rotation, opacity and per-unit mode).
//
// Threads: everything runs on the thread of the graphic rasterizer that owns the cache;
// the process-wide switches (GraphicTextBoundsEnabled, GraphicUnitPlatesEnabled) and
// the mapped-font generation are only read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "gfx/raster/GraphicTextPlates.h"
#include "gfx/raster/titles/TitleRasterizer.h"
#include "gfx/raster/titles/TitleRenderRequest.h"
#include "project/TitleUnitFrames.h"
#include "project/graphics/GraphicAffine.h"
#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::gfx {

// The font value a shipped face passes as fontMediaId: non-zero and naming no media
// item (-255 as a signed number), so the layout treats the family as the project's.
inline constexpr std::uint64_t kShippedGraphicFontMediaId = 18446744073709551361ull;

// One evaluated unit of a node's unit program: its range of the text and its frame
// (offsets are fractions of the canvas height).
struct TextUnitProgramFrame {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  project::TitleUnitFrame frame;
};

// The title request of a text node at time t. `world` is the node's world transform,
// `placement` the canvas placement in the output of `width` × `height` pixels, `shipped`
// whether the font asset ships with the application. `programFrames` (when not null and
// not empty) are the node's unit program evaluated at t; without them the request gets
// one unit over the whole text carrying the world transform's scale, rotation and shear.
TitleRenderRequest TextRequest(const project::GraphicDefinition& definition, const project::GraphicNode& node,
                               const project::GraphicFontAsset& asset, bool shipped, std::int64_t t,
                               const project::GraphicAffine& world, const project::GraphicCanvasPlacement& placement,
                               std::int32_t width, std::int32_t height,
                               const std::vector<TextUnitProgramFrame>* programFrames = nullptr);

// Point text: moves the box so that the first baseline lies on the node's origin
// (boxY becomes 2·boxY − the first baseline). False with "The Graphic point text
// baseline could not be measured." when the text has no measurable line.
bool PlacePointTextBaseline(TitleRasterizer& rasterizer, TitleRenderRequest& request, std::string& error);

// The same from the node's transform into output pixels (the world transform followed by
// a canvas placement of scale (canvasScaleX, canvasScaleY)), as the graphic rasterizer
// holds it: a = (sx·a, sy·b, sx·c, sy·d, sx·tx + ox, sy·ty + oy) of the world (a, b, c, d,
// tx, ty).
TitleRenderRequest TextRequestInOutput(const project::GraphicDefinition& definition, const project::GraphicNode& node,
                                       const project::GraphicFontAsset& asset, bool shipped, std::int64_t t,
                                       const project::GraphicAffine& toOutput, double canvasScaleX, double canvasScaleY,
                                       std::int32_t width, std::int32_t height,
                                       const std::vector<TextUnitProgramFrame>* programFrames = nullptr);

struct TextPixelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const TextPixelRect&, const TextPixelRect&) = default;
};

// The pixels of a `width` × `height` output that the request's text can touch (its
// units moved, scaled, sheared and turned, with margins for line height, outline and
// shadow); nothing when the switch is off or the text cannot be measured (the caller
// keeps the whole output); (0, 0, 1, 1) when nothing is visible.
std::optional<TextPixelRect> TextPixelBounds(TitleRasterizer& rasterizer, const TitleRenderRequest& request,
                                             std::int32_t width, std::int32_t height);

// A unit moves when it is offset, scaled, turned, skewed or faded beyond small limits.
bool UnitMotionActive(const TitleUnitDraw& unit);

// The identity of a unit plate: everything that changes its pixels (offset, scale,
// rotation and opacity do not: the compositor applies them).
struct TextSpriteKey {
  std::wstring text;
  std::wstring fontFamily;
  std::wstring language;
  std::uint64_t fontMediaId = 0;
  std::uint64_t mappedFontGeneration = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  float fontSize = 0, tracking = 0, lineHeight = 0;
  bool bold = false, italic = false, wordWrap = false;
  float boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
  std::int32_t align = 0, verticalAlign = 0;
  float paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
  zk::Color fill;
  bool strokeEnabled = false;
  float strokeWidth = 0;
  zk::Color strokeColor;
  bool shadowEnabled = false;
  float shadowOffsetX = 0, shadowOffsetY = 0, shadowBlur = 0, shadowOpacity = 0;
  zk::Color shadowColor;
  bool backgroundEnabled = false;
  zk::Color backgroundColor;
  float backgroundRadius = 0;
  std::uint32_t unitBegin = 0, unitEnd = 0;
  float skewX = 0, skewY = 0, tintWeight = 0;
  zk::Color tint;
  std::vector<std::uint32_t> begins, ends;
  std::vector<float> tintWeights;
  std::vector<zk::Color> tints;

  friend bool operator==(const TextSpriteKey&, const TextSpriteKey&) = default;
};
TextSpriteKey MakeTextSpriteKey(const TitleRenderRequest& request, std::uint64_t mappedFontGeneration);

// One plate: its texture, size, top-left corner within the request's pixel space, and
// the point (from that corner) its unit's motion turns and scales about.
struct CachedText {
  TextSpriteKey key;
  void* texture = nullptr;
  std::shared_ptr<void> owner;
  std::int32_t width = 0;
  std::int32_t height = 0;
  float origin[2] = {0, 0};
  float anchor[2] = {0, 0};
  std::int64_t bytes = 0;
};

inline constexpr std::size_t kTextPlateCacheEntries = 64;
inline constexpr std::int64_t kTextPlateCacheBytes = 50331648;  // 48 MiB

class TextPlateCache {
 public:
  // The entry of an equal key, made the newest; null when none.
  const CachedText* Find(const TextSpriteKey& key);
  // Keeps an entry with a texture and at most 48 MiB, dropping the oldest while the
  // cache holds 64 entries or would pass 48 MiB.
  void Keep(const CachedText& entry);
  void Clear();
  std::size_t Size() const { return entries_.size(); }
  std::int64_t Bytes() const { return bytes_; }

 private:
  std::vector<CachedText> entries_;  // oldest first
  std::int64_t bytes_ = 0;
};

// Draws one plate of `request` (quality 0: interactive, reads and fills the cache);
// false with the rasterizer's LastError naming the cause.
bool RasterizeTextPlate(TitleRasterizer& rasterizer, TextPlateCache& cache, TitleRenderRequest request,
                        std::int32_t quality, CachedText& out);

// A plate placed for the compositor, in output pixels.
struct TextPlateLayer {
  void* texture = nullptr;
  std::shared_ptr<void> owner;
  std::int32_t width = 0;
  std::int32_t height = 0;
  float position[2] = {0, 0};  // where the anchor lands
  float anchor[2] = {0, 0};    // layer pixels
  float scale[2] = {1, 1};
  float rotation = 0;         // degrees about the anchor
  float opacity = 1;          // the node's opacity times the unit's
  std::int32_t unitMode = 0;  // 1 for unit plates
};

// The plates of one text node whose request is `request`: one plate cropped to its text,
// or (more than one unit, at least one moving, unit plates switched on) one plate per
// unit. On failure returns false with the sentence in `error` and no layers.
bool DrawTextPlates(TitleRasterizer& rasterizer, TextPlateCache& cache, TitleRenderRequest request,
                    std::int32_t quality, float nodeOpacity, std::vector<TextPlateLayer>& layers, std::string& error);

}  // namespace mt::gfx
