#pragma once
// Where the primitive batcher gets coverage bitmaps for text runs and icons:
// the glyph atlas implements this interface. A provider either places a whole
// run or icon as one rectangle of coverage in its atlas, or, when it lays text
// out itself, hands back laid-out glyphs that the batcher places one by one.
//
// Threads: the thread that batches (the interface thread).

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/core/Color.h"
#include "framework/ui/render/DisplayList.h"

namespace zk::ui::render {

// A run or icon placed in the atlas. Sizes and offsets in points.
struct GlyphRunPlacement {
  bool valid = false;
  float uv[4] = {0, 0, 0, 0};  // left, top, right, bottom in the atlas
  float width = 0.0f;          // coverage rectangle
  float height = 0.0f;
  float originX = 0.0f;  // offset of the rectangle from the run's aligned origin
  float inkTop = 0.0f;
  float advance = 0.0f;     // typographic width, for alignment
  float lineHeight = 0.0f;  // typographic height, for alignment
};

// A run the provider laid out into glyphs.
struct LaidRunText {
  struct Run {
    const void* font = nullptr;
    float size = 0.0f;  // points
    std::uint32_t firstGlyph = 0;
    std::uint32_t glyphCount = 0;
  };
  struct Glyph {
    float x = 0.0f;  // pen position in points from the run's origin
    float y = 0.0f;
    std::uint16_t glyph = 0;
  };
  std::vector<Run> runs;
  std::vector<Glyph> glyphs;
  std::vector<zk::Rect> decorations;  // solid rectangles from the run's origin (underlines)
  float width = 0.0f;
  float height = 0.0f;
};

// One glyph's coverage, in pixels from its pixel-aligned pen position.
struct CoverageGlyph {
  std::uint32_t handle = 0;
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::uint16_t width = 0;  // 0: a blank glyph
  std::uint16_t height = 0;
};

class CoverageProvider {
 public:
  virtual ~CoverageProvider() = default;
  // The run laid out into glyphs, when the provider lays text out itself.
  virtual const LaidRunText* LayOut(const DisplayList&, const TextRunRef&) { return nullptr; }
  // Coverage of one glyph at a pixel size and quarter-pixel phase.
  virtual bool AcquireGlyph(const void* /*font*/, std::uint16_t /*glyph*/, float /*pixelSize*/, int /*phase*/,
                            std::uint32_t /*flags*/, CoverageGlyph& /*out*/) {
    return false;
  }
  // The atlas coordinates (left, top, right, bottom) of an acquired glyph.
  virtual bool GlyphUv(std::uint32_t /*handle*/, float* /*uv*/) const { return false; }
  virtual GlyphRunPlacement AcquireRun(const DisplayList& list, const TextRunRef& run, float scale) = 0;
  virtual GlyphRunPlacement AcquireIcon(std::string_view markup, float size, float scale) = 0;
  // No room left for new coverage this frame.
  virtual bool Full() const { return false; }
  // Forget placed coverage so that a new pass can start over.
  virtual void Reset() {}
};

// The glyph atlas as the render path sees it: a coverage provider whose
// coverage lives in a 2048 by 2048 single-channel image that the path uploads
// row range by row range.
class GlyphAtlasSource : public CoverageProvider {
 public:
  static constexpr std::uint32_t kSize = 2048;
  // Called at the start of every encoded frame; may clear the atlas.
  virtual void BeginFrame() = 0;
  // Changes whenever the pixels change.
  virtual std::uint64_t Generation() const = 0;
  // Rows changed since the last MarkUploaded, half-open.
  virtual std::uint32_t DirtyRowBegin() const = 0;
  virtual std::uint32_t DirtyRowEnd() const = 0;
  // kSize × kSize coverage bytes, rows of kSize bytes.
  virtual const std::uint8_t* Pixels() const = 0;
  virtual void MarkUploaded() = 0;
  virtual void Clear() = 0;
  virtual std::size_t EntryCount() const = 0;
};

}  // namespace zk::ui::render
