#pragma once
// Glyphs of laid-out title lines turned into the shapes of a title scene ink, with the
// caches that make it cheap from frame to frame: per face (a text-engine face with its
// synthesized styles), glyph outlines in em units, flattenings of the general route by
// quarter-octave level, and hinted flattenings (vertical zones snapped to the pixel grid,
// for text up to 48 pixels under an unscaled unit transform) by exact pixel size.
// Curves are flattened for the rendered size rounded up to the next quarter octave, to
// within 0.1 pixel. Every cache is dropped together when more than 8191 outlines and
// flattenings have accumulated and a new face is met.
//
// Threads: one SceneInks belongs to one title rasterizer, used by one thread at a time.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/text/FontFace.h"
#include "framework/ui/render/FontTuning.h"
#include "gfx/raster/titles/TitleLayout.h"
#include "gfx/raster/titles/TitleScene.h"

namespace mt::gfx {

// A glyph outline in em units, y down: verbs 0 move, 1 line, 2 quadratic, 3 cubic,
// 4 close, with their points.
struct GlyphOutline {
  std::vector<std::uint8_t> verbs;
  std::vector<float> points;  // x, y pairs
};

// The scene origin: whole pixels every shape is relative to.
struct ScenePoint {
  float x = 0.0f;
  float y = 0.0f;
};

class SceneInks {
 public:
  // Appends to `ink` the shapes for the glyphs of `line` whose text index lies in
  // [begin, end); a negative `begin` takes the whole line. `unitTransform` moves the
  // glyphs about the scene origin (a unit's animation); `origin` is that origin.
  void AddLine(titlescene::Ink& ink, const TitleFrameLine& line, std::int64_t begin, std::int64_t end,
               const titlescene::Affine& unitTransform, ScenePoint origin);

  // Outlines made and glyphs flattened since the caches were last dropped.
  std::uint64_t Count() const { return count_; }
  std::size_t FaceCount() const { return faces_.size(); }

 private:
  struct Flat {
    float scale = 1.0f;
    std::vector<titlescene::Segment> segments;
  };
  struct Face {
    std::shared_ptr<zk::text::FontFace> font;
    zk::text::Synthesis synthesis = zk::text::Synthesis::None;
    float size = 0.0f;
    bool zonesMeasured = false;
    zk::ui::render::VerticalZones zones;
    std::unordered_map<std::uint32_t, GlyphOutline> outlines;
    std::unordered_map<std::uint64_t, Flat> general;
    std::unordered_map<std::uint64_t, Flat> hinted;
  };
  Face* FaceOf(const zk::text::ShapedFace& shaped, float size);
  const GlyphOutline& OutlineOf(Face& face, std::uint32_t glyph);
  Flat Flatten(const GlyphOutline& outline, float scale) const;

  std::vector<std::unique_ptr<Face>> faces_;
  std::uint64_t count_ = 0;
};

}  // namespace mt::gfx
