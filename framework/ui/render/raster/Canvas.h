#pragma once
// The immediate drawing engine: draws each operation at once into a bitmap of
// premultiplied BGRA pixels (bytes B, G, R, A; rows top first), the way the
// interface's immediate path, offscreen renderers and popups draw. One
// coverage rasterizer serves every fill: a path's outline is accumulated as
// the exact signed area it covers in each pixel (no sampling), and the
// winding integral per pixel becomes coverage by the non-zero rule
// (min(|w|, 1)) or the even-odd rule (the distance of |w| to the nearest even
// number, folded to 0..1). Axis-aligned rectangles take a separable shortcut
// with the same exact areas.
//
// Paint is a colour (straight RGBA, premultiplied here), an image (sampled
// at the nearest texel or bilinearly, clamped or repeated) or an axial
// gradient. A pixel's source is the paint times the
// coverage times the clip's coverage times the global alpha, blended by the
// state's mode and rounded to bytes (a solid colour's source-over in
// integers: the covered source rounded to bytes, then
// d = s + (d·(255 − sa) + 127) / 255; everything else in floating point):
//   source-over      d = s + d·(1 − sa)
//   copy             d = s + d·(1 − coverage)   (replaces under the coverage)
//   destination-out  d = d·(1 − sa)
//
// State (transform, clip, global alpha, blend mode, interpolation) is saved
// and restored as a stack. The clip is an axis-aligned device rectangle with
// exact fractional edges plus an optional coverage mask for any other shape.
//
// Threads: one thread at a time per canvas.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"
#include "framework/ui/render/raster/Path.h"

namespace zk::ui::raster {

enum class BlendMode : std::uint8_t { SourceOver = 0, Copy = 1, DestinationOut = 2 };
enum class Interpolation : std::uint8_t { None = 0, Low = 1, High = 2 };

// Pixels a canvas samples: BGRA words (0xAARRGGBB), premultiplied, or opaque
// with the alpha byte ignored.
struct ImageView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::size_t stride = 0;  // words a row
  bool opaque = false;     // treat alpha as 255
};

struct GradientStop {
  float position = 0.0f;  // 0..1
  zk::Color color;        // straight
};

struct LinearGradient {
  std::vector<GradientStop> stops;  // ascending positions
  zk::Point start;                  // user space
  zk::Point end;
  bool extendStart = false;  // paint the first colour before the start
  bool extendEnd = false;    // and the last after the end
};

class Canvas {
 public:
  // Draws into `pixels` (width × height words, `stride` words a row), which
  // must outlive the canvas. The initial transform is the identity (user
  // units are device pixels) and the clip the whole bitmap.
  Canvas(std::uint32_t* pixels, int width, int height, std::size_t stride);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Pixels() const { return pixels_; }
  std::size_t Stride() const { return stride_; }

  void Save();
  void Restore();  // the base state is never popped
  std::size_t SaveDepth() const { return stack_.size() - 1; }

  void ConcatTransform(const zk::Matrix3x2& m);  // m applies first, then the current transform
  void SetTransform(const zk::Matrix3x2& m);
  const zk::Matrix3x2& Transform() const { return state().transform; }
  void SetAlpha(float alpha);
  float Alpha() const { return state().alpha; }
  void SetBlendMode(BlendMode mode) { state().blend = mode; }
  void SetInterpolation(Interpolation q) { state().interpolation = q; }
  Interpolation GetInterpolation() const { return state().interpolation; }

  // Narrows the clip to a rectangle or a path in user space.
  void ClipToRect(const zk::Rect& rect);
  void ClipToPath(const Path& path, FillRule rule);
  // The clip's device bounds (may be empty).
  zk::Rect ClipBounds() const;

  // Flattening tolerance in user units for paths built for this canvas: a
  // fiftieth of a device pixel under the current transform.
  float UserTolerance() const;

  void FillRect(const zk::Rect& rect, const zk::Color& color);
  void FillPath(const Path& path, FillRule rule, const zk::Color& color);
  void StrokePath(const Path& path, const StrokeStyle& style, const zk::Color& color);
  // Draws the image stretched over `dest` (user space), first row at the top.
  // `source` (image pixels) selects part of it; width or height 0 or less
  // means the whole image. `tint` multiplies the colour channels.
  void DrawImage(const ImageView& image, const zk::Rect& dest, const zk::Rect& source = {},
                 const zk::Color* tint = nullptr);
  // Fills `area` with the image repeated at `tileSize` (user units) from
  // `origin`.
  void FillTiled(const ImageView& image, const zk::Rect& area, zk::Point origin, zk::Point tileSize);
  // Fills the path with the gradient along its axis.
  void FillGradient(const Path& path, FillRule rule, const LinearGradient& gradient);
  // Fills the whole clip (the current transform does not matter).
  void FillClip(const zk::Color& color);
  // Fills the whole clip with the gradient (its axis in user space).
  void FillClipGradient(const LinearGradient& gradient);

 private:
  struct Mask {
    std::vector<std::uint8_t> coverage;  // width × height, 255 = inside
  };
  struct State {
    zk::Matrix3x2 transform;
    zk::Rect clipBox;  // device pixels
    std::shared_ptr<const Mask> mask;
    float alpha = 1.0f;
    BlendMode blend = BlendMode::SourceOver;
    Interpolation interpolation = Interpolation::Low;
  };
  class Shader;
  class SolidShader;
  class ImageShader;
  class GradientShader;

  State& state() { return stack_.back(); }
  const State& state() const { return stack_.back(); }
  // Rasterizes the transformed path over the clip and hands the coverage of
  // each row to `emit(y, x0, x1, coverage)`.
  template <typename Emit>
  void Rasterize(const Path& path, FillRule rule, const zk::Rect& limit, Emit&& emit);
  void Paint(const Path& path, FillRule rule, Shader& shader);
  void PaintRect(const zk::Rect& device, Shader& shader);
  void BlendRow(int y, int x0, int x1, const float* coverage, Shader& shader);
  bool AxisAligned() const;

  std::uint32_t* pixels_;
  int width_;
  int height_;
  std::size_t stride_;
  std::vector<State> stack_;
  std::vector<float> accumulation_;
  std::vector<float> rowCoverage_;
  std::vector<float> shaded_;
  std::vector<float> rectColumns_;
  std::vector<float> rectLine_;
};

// The same exact-area coverage for callers that hold the directed edges of closed
// outlines rather than a Path (glyph polygons sorted into bands): fills `coverage`
// (width × height floats, row-major) with the area of each pixel of the window
// [0, width) × [0, height) that the edges enclose under `rule`, 0..1. Edge coordinates
// are window pixels; parts outside the window count as running along its edges, so
// winding from the left is kept. `scratch` keeps its capacity between calls.
struct CoverageEdge {
  zk::Point p0;
  zk::Point p1;
};
void EdgeCoverage(const CoverageEdge* edges, std::size_t count, int width, int height, FillRule rule,
                  std::vector<float>& scratch, float* coverage);

// Colour of a gradient at t (0..1 along its axis), straight RGBA.
zk::Color GradientColorAt(const std::vector<GradientStop>& stops, float t);

}  // namespace zk::ui::raster
