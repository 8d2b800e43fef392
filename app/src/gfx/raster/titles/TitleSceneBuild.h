#pragma once
// A title scene packed for the scene drawer: a flat list of jobs grouped into steps by
// pass, glyph segments sorted into horizontal bands of 4 pixels (a segment is stored once
// for each band it touches), and the shadow's sampling taps. The drawer walks the steps
// in order; the order of the steps is the order of composition.
//
// Inks whose boxes do not overlap share a batch of at most 64 and each pass of a batch is
// one step, so a typical title is a handful of steps; an ink that overlaps a member of
// the current batch (a bouncing letter over its neighbour) starts a new batch after it.
//
// Threads: pure; `built` belongs to the caller and keeps its capacity between calls.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/raster/titles/TitleScene.h"

namespace mt::gfx::titlescene {

enum class Pass : std::uint8_t {
  ClearCoverage = 0,    // clear the coverage of the box
  FillCoverage = 1,     // accumulate the fill coverage of one shape
  StrokeCoverage = 2,   // accumulate the outline coverage: the shape grown by the outline width
  ShadowComposite = 3,  // the shadow colour through the taps of the fill coverage
  StrokeComposite = 4,  // the outline colour through the outline coverage
  FillComposite = 5,    // the ink colour through the fill coverage
  ColorCoverage = 6,    // a colour part's shape in its own colour
  ColorImage = 7,       // a colour-glyph bitmap through its inverse transform
  ClearLayer = 8,       // clear the offscreen layer in the box
  LayerComposite = 9,   // the layer with the ink's opacity
  PlateFill = 10,       // a rounded background plate
};

// Five groups of four words, read as they are by the drawer.
struct Job {
  float rect[4] = {0, 0, 0, 0};          // left, top, right, bottom (whole pixels)
  float color[4] = {0, 0, 0, 0};         // premultiplied r, g, b, a
  float params[4] = {0, 0, 0, 0};        // outline width | opacity | radius; contrast; (bitmaps: inverse 2×2)
  float extra[4] = {0, 0, 0, 0};         // shape origin; (bitmaps: inverse translation, size); (plates: edges)
  std::uint32_t band[4] = {0, 0, 0, 0};  // first band pair, band count, top row as float bits, 0
};

struct Step {
  Pass pass = Pass::ClearCoverage;
  bool toLayer = false;
  std::int32_t first = 0;
  std::int32_t count = 0;
  std::int32_t image = -1;
};

struct ShadowTap {
  float dx = 0.0f;
  float dy = 0.0f;
  float weight = 0.0f;
  float reserved = 0.0f;
};

inline constexpr int kBandRows = 4;
inline constexpr std::size_t kMaxJobs = 0x100000;
inline constexpr std::size_t kMaxBandSegments = 0x800000;

struct Built {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t pad = 2;  // margin around the frame in which coverage is computed
  bool usesCoverage = false;
  bool usesLayer = false;
  std::vector<Job> jobs;
  std::vector<std::uint32_t> bands;  // pairs: first segment index, segment count
  std::vector<Segment> segments;
  std::vector<Step> steps;
  ShadowTap shadowTaps[9];
  std::uint32_t shadowTapCount = 0;
};

// Packs the scene; false with a sentence in `error` (when given):
// "The title scene has nowhere to go." without `built`, "The title raster request is
// empty or invalid." for a size not above 0, "The title treatment values are not
// finite." and "The title is too large for the GPU title renderer." (past 1,048,576 jobs
// or 8,388,608 band segment references). On failure `built` must not be drawn.
bool Build(const Scene& scene, Built* built, std::string* error);

// The pixel box of an image's four corners under its transform (left, top, right,
// bottom); false when its size is not above 0 or the box has no area.
bool BoundsOf(const Image& image, float box[4]);

}  // namespace mt::gfx::titlescene
