#pragma once
// The shape kernel: draws one GpuShapeDraw into a plate texture of the draw's pixel size
// on the graphics device. Every pixel is sampled on a 2 × 2 grid: fills of boxes, rounded
// boxes and ellipses come from their distance functions, fills of paths from an edge list
// binned into horizontal bands, and path and dashed strokes from the shared stroke parts
// binned into a square grid. All geometry of one shape is packed into one buffer of 32-bit
// words (PackShape); the kernel reads nothing else.
//
// Draws are recorded as passes on one open command buffer of the device's queue (their
// pixels spread over the device's worker pool, so one thread and many give the same
// bytes) and committed every 200 draws or at Flush; each plate's write is published
// to the device's write registry before the commit, so readers wait for it. Finished
// plates return to a pool of at most 64 for reuse by exact size when the last copy of
// their owner goes; a pool replaced by Configure with another device frees them instead.
//
// A refused shape comes back empty and the caller draws it with processor coverage.
//
// Threads: Configure, Rasterize and Flush on the owner's thread; plate owners may be
// released on any thread (the pool has its own lock).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/ShapeDrawList.h"

namespace mt::gfx {

inline constexpr int kShapeMaxStops = 16;
inline constexpr int kShapeMaxPlateSide = 16384;

enum ShapeKernelKind : uint32_t { kShapeRect = 0, kShapeRoundedRect = 1, kShapeEllipse = 2, kShapePath = 3 };
enum ShapePathFlags : uint32_t { kPathFillEdges = 1, kPathStrokeParts = 2, kPathDashed = 4 };

struct ShapeConstants {
  float plateSize[2] = {0, 0};
  float plateOrigin[2] = {0, 0};
  float inverseRow0[4] = {0, 0, 0, 0};  // shape x = row0.x·px + row0.y·py + row0.z
  float inverseRow1[4] = {0, 0, 0, 0};
  uint32_t shapeKind = kShapeRect;
  float halfWidth = 0;
  float halfHeight = 0;
  float cornerRadius = 0;
  float strokeWidth = 0;
  uint32_t fillKind = 0;  // 0 none, 1 solid, 2 linear, 3 radial
  uint32_t strokeKind = 0;
  uint32_t fillStopCount = 0;
  float fillColor[4] = {0, 0, 0, 0};  // straight alpha
  float strokeColor[4] = {0, 0, 0, 0};
  float fillGradient[4] = {0, 0, 0, 0};  // start x, start y, end x, end y
  float strokeGradient[4] = {0, 0, 0, 0};
  uint32_t strokeStopCount = 0;
  float fillRadialRadius = 0;
  float strokeRadialRadius = 0;
  uint32_t normalizedPaints = 0;  // bit 0 fill, bit 1 stroke: gradient points are box fractions
  float fillStops[kShapeMaxStops] = {};
  float fillStopColors[kShapeMaxStops][4] = {};
  float strokeStops[kShapeMaxStops] = {};
  float strokeStopColors[kShapeMaxStops][4] = {};
};

// Offsets count words from the start of the word buffer.
struct PathConstants {
  uint32_t edgeOffset = 0;
  uint32_t bandOffset = 0;
  uint32_t bandIndexOffset = 0;
  uint32_t bandCount = 0;  // 0: no path fill
  float bandTop = 0;
  float bandScale = 0;  // bands per shape unit
  uint32_t nonzeroFill = 0;
  uint32_t partOffset = 0;
  uint32_t globalPartCount = 0;  // the first parts, tested at every sample
  uint32_t cellOffset = 0;
  uint32_t cellIndexOffset = 0;
  uint32_t gridSide = 0;  // 0: no grid
  float gridOrigin[2] = {0, 0};
  float gridScale[2] = {0, 0};  // cells per shape unit
  uint32_t pathFlags = 0;
};

// Everything the kernel reads for one shape. Words, in order: edges (x0, y0 a contour
// point, x1, y1 its predecessor, float bits), the band table (first listing, count), the
// band listings (edge numbers), the parts (12 words: a, b, c, halfWidth, length, start and
// end extension as float bits, kind, 0; degenerate triangles first), the cell table and
// the cell listings (part numbers). Padded with zeros to a multiple of 1024 past 1024.
struct PackedShape {
  int32_t width = 0;
  int32_t height = 0;
  ShapeConstants shape;
  PathConstants path;
  std::vector<uint32_t> words;
};

// Packs a draw; false refuses it: a plate side outside 1..16384, a singular or undefined
// transform, a gradient with offsets but no colours or more than 16 stops, an undefined
// edge or part value, a band or grid scale that is not finite and positive, more than
// 4,194,304 band or cell listings, or more than 16,777,216 words. Band and cell indices
// are clamped in double before they become integers.
bool PackShape(const GpuShapeDraw& draw, PackedShape& packed);

// The kernel's premultiplied colour of plate pixel (x, y) (four floats 0..1, RGBA).
void ShadeShapePixel(const PackedShape& packed, int32_t x, int32_t y, float out[4]);

// A drawn plate: the texture (borrowed) and the owner that keeps it out of the pool.
struct GpuShapePlate {
  zk::ui::Texture* texture = nullptr;
  std::shared_ptr<void> owner;
  int32_t width = 0;
  int32_t height = 0;
};

class GraphicShapeGpu {
 public:
  GraphicShapeGpu();
  // Drops pending draws without committing them.
  ~GraphicShapeGpu();
  GraphicShapeGpu(const GraphicShapeGpu&) = delete;
  GraphicShapeGpu& operator=(const GraphicShapeGpu&) = delete;

  // Another device than the one held releases the queue and replaces the plate pool with
  // a new empty one (plates of the old device are freed when released, never reused).
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device);

  // Records the draw of one shape; empty when refused or no device is configured.
  std::optional<GpuShapePlate> Rasterize(const GpuShapeDraw& draw);

  // Commits the pending draws. True when nothing was pending or the commit succeeded;
  // false when draws were pending without a device or a publication failed.
  bool Flush();

  uint64_t Stats() const;
  void ResetStats();
  // Free plates held by the pool (diagnostics and tests).
  size_t PooledPlatesForTesting() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mt::gfx
