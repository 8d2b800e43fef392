#pragma once
// The interface shader: one program that draws every primitive of an
// interface frame (rectangles, rounded rectangles, circles, lines, triangles,
// glyph runs from the glyph atlas, images and 8 by 8 fill patterns), run on
// the processor.
//
// The records below are the contract between the primitive batcher, the
// render path and the shader; their layouts are fixed (all fields 32-bit, in
// this order). A frame is a list of draws; each draw is a run of primitives
// that share one image. The executor bins the primitives of all draws into
// 64 by 64 pixel tiles (drawing order kept per tile), and for every covered
// pixel runs a port of the vertex and fragment stages: the primitive's quad is
// mapped to pixels through its transform and the frame's scale, a pixel is
// covered when its centre lies inside the quad (left and top edges inside,
// right and bottom outside), the fragment stage computes the shape's coverage
// from its distance with exact analytic derivatives (no multisampling), and
// the result is blended straight source-over into the BGRA8 target:
//   rgb = src.rgb · src.a + dst.rgb · (1 − src.a),  a = src.a + dst.a · (1 − src.a),
// rounded to 8 bits after every primitive. Each tile has one writer, so the
// bytes do not depend on the number of threads.
//
// Fragment rules by shape (positions in pixels, at pixel centres):
// - every shape: discarded outside the clip box (x < left, x ≥ right, y < top, y ≥ bottom);
// - pattern: unit = max(1, floor(radius + 0.5)) pixels, cell = floor(position / unit) & 7,
//   ink by pattern number (0 checkerboard, 1 dots, 2 their complement, 3 horizontal lines,
//   4 and 5 one ink cell per row from the tables 0x0015F872 and 0x002F2F05, 6 one cell);
//   numbers above 6 draw nothing;
// - image: sampled (texel centre when nearest), un-premultiplied, graded in linear light
//   when asked, tinted by the primitive's colour; no coverage step;
// - triangle: anti-aliased only along the edges in its mask;
// - line: per-axis coverage saturate(0.5 − (|local| − half size) / fwidth), multiplied;
// - glyph: the atlas's coverage, with a contrast curve for text (radius > 0.25);
// - rounded rectangle and circle: signed distance to the rounded box (a ring when stroked),
//   coverage saturate(0.5 − d / |∇d|);
// - rectangle and any unknown shape: a fill covers fully, a stroke is an inside outline.
//
// Threads: RasterizeUiFrame may run on any thread and spreads its tiles over
// the pool it is given; the inputs must not change while it runs.

#include <cstdint>
#include <memory>
#include <span>

#include "framework/platform/WorkerPool.h"
#include "framework/ui/render/device/CommandQueue.h"
#include "framework/ui/render/device/Sampler.h"
#include "framework/ui/render/device/ShaderMath.h"
#include "framework/ui/render/device/Texture.h"

namespace zk::ui::render {

inline constexpr std::uint32_t SHAPE_RECT = 0;
inline constexpr std::uint32_t SHAPE_ROUNDED_RECT = 1;
inline constexpr std::uint32_t SHAPE_CIRCLE = 2;
inline constexpr std::uint32_t SHAPE_LINE = 3;
inline constexpr std::uint32_t SHAPE_GLYPH = 4;
inline constexpr std::uint32_t SHAPE_IMAGE = 5;
inline constexpr std::uint32_t SHAPE_TRIANGLE = 6;
inline constexpr std::uint32_t SHAPE_PATTERN = 7;

// Image state bits in `stroke` of SHAPE_IMAGE (read as the nearest integer).
inline constexpr std::uint32_t kImageLinearSource = 1;
inline constexpr std::uint32_t kImageNearest = 2;

// One instanced quad.
struct Primitive {
  shader::float4 bounds;    // box: (x, y, width, height) in points; line: (x0, y0, x1, y1); triangle: (x0, y0, x1, y1)
  shader::float4 clip;      // (left, top, right, bottom) in points
  shader::float4 uv;        // glyph and image: (left, top, right, bottom); triangle: (x2, y2, edge mask, 0)
  std::uint32_t color = 0;  // 0xAARRGGBB, straight
  std::uint32_t shape = SHAPE_RECT;
  float radius = 0.0f;  // corner radius; glyph: contrast switch; pattern: cell size
  float stroke = 0.0f;  // outline width (0 fills); image: state bits; pattern: pattern number
  std::uint32_t transformIndex = 0;
  std::uint32_t colorMatrixIndex = 0;  // 0: no grading
  std::uint32_t padding[2] = {0, 0};
};

// A point maps to (x·a + y·c + tx, x·b + y·d + ty): rows = (a, b, c, d), offset = (tx, ty).
struct Transform {
  shader::float4 rows{1.0f, 0.0f, 0.0f, 1.0f};
  shader::float2 offset;
  shader::float2 padding;
};

// graded = r·rows[0] + g·rows[1] + b·rows[2] + a·rows[3] + rows[4], in linear light.
struct ColorMatrix {
  shader::float4 rows[5] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
};

// Per frame: (2 / width, 2 / height, −1, −1), the draw's first primitive and the scale.
struct FrameConstants {
  shader::float4 viewportScaleOffset;
  std::uint32_t baseInstance = 0;
  float dpiScale = 1.0f;
  shader::float2 padding;
};

// Per draw: 1 when the draw's image holds premultiplied pixels.
struct RangeConstants {
  std::uint32_t imagePremultiplied = 0;
  std::uint32_t padding0 = 0;
  std::uint32_t padding1 = 0;
  std::uint32_t padding2 = 0;
};

static_assert(sizeof(Primitive) == 80);
static_assert(sizeof(Transform) == 32);
static_assert(sizeof(ColorMatrix) == 80);
static_assert(sizeof(FrameConstants) == 32);
static_assert(sizeof(RangeConstants) == 16);

// One draw: `count` primitives from `first`, with the image bound for them
// (null: the transparent placeholder).
struct UiDraw {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  const TextureImage* image = nullptr;
  RangeConstants constants;
};

struct UiFrame {
  std::span<const Primitive> primitives;
  std::span<const Transform> transforms;       // empty: every index is the identity
  std::span<const ColorMatrix> colorMatrices;  // empty: no grading anywhere
  std::span<const UiDraw> draws;
  const TextureImage* atlas = nullptr;  // single-channel coverage; null: the placeholder
  float dpiScale = 1.0f;
  // When set, every tile is first filled with these bytes (blue, green, red,
  // alpha), so the clear runs on the pool with the drawing.
  bool clear = false;
  std::uint8_t clearBgra[4] = {0, 0, 0, 0};
};

// Draws the frame into `target` (a BGRA8 image; its contents are the
// background the frame blends over).
void RasterizeUiFrame(const UiFrame& frame, TextureImage& target, platform::WorkerPool& pool);

// What every interface render path of the process shares: the device, one
// queue for all interface rendering, the sampler (linear, clamp to edge), a
// 1 by 1 transparent placeholder texture, the identity colour matrix and the
// pixel format of every target (BGRA8).
struct SharedMetal {
  std::shared_ptr<GpuDevice> device;
  std::shared_ptr<CommandQueue> commandQueue;
  SamplerState sampler;
  std::shared_ptr<Texture> placeholderTexture;
  ColorMatrix identityColorMatrix;
  PixelFormat pixelFormat = PixelFormat::Bgra8Unorm;
};

// The process's shared state, made on first use and kept while some render
// path holds it; a later call after the last holder let go makes it anew.
// Empty when the device cannot start. Any thread.
std::shared_ptr<SharedMetal> ProcessMetal();

}  // namespace zk::ui::render
