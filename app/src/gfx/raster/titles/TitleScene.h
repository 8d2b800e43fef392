#pragma once
// The title scene: one title frame described for the scene drawer as background
// plates, shadow and outline settings, inks (text of one colour and opacity, as
// flattened glyph polygons and colour bitmaps) and images; with the 2-D affine
// transform of the scene, the shape builder that flattens quadratic and cubic curves
// into straight segments (Wang's formula, at most 64 segments a curve), and the
// small-text contrast value.
//
// Coordinates are output pixels, y down; colours straight sRGB with alpha.
// Plain values; any thread.

#include <cstdint>
#include <vector>

#include "framework/core/Color.h"

namespace mt::gfx::titlescene {

// (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct Affine {
  float a = 1.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 1.0f;
  float tx = 0.0f;
  float ty = 0.0f;

  // This transform first, then `other`.
  Affine Then(const Affine& other) const;
  // False (nothing written) without an output or for a determinant (in double) that is
  // not finite or below 1e-12 in magnitude.
  bool Invert(Affine* out) const;
  void Apply(float x, float y, float& ox, float& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
  }
  static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine Scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }

  friend bool operator==(const Affine&, const Affine&) = default;
};

struct Segment {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// Closed contours as directed edges relative to `origin`; `bounds` absolute
// (smallest x and y, largest x and y).
struct Shape {
  std::vector<Segment> segments;
  float bounds[4] = {0, 0, 0, 0};
  float origin[2] = {0, 0};
};

struct Plate {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// A part drawn in its own colour: a filled shape (image < 0) or a colour-glyph bitmap.
struct ColorPart {
  Shape shape;
  zk::Color color;
  std::int32_t image = -1;
};

struct Ink {
  std::vector<Shape> shapes;
  std::vector<ColorPart> colorParts;
  zk::Color color;
  float opacity = 1.0f;
  float largestPixelSize = 0.0f;  // the largest rendered font size, for text contrast
};

// Premultiplied BGRA, rows top first, width × 4 bytes a row; `transform` maps image
// pixels to output pixels.
struct Image {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
  Affine transform;
};

struct Scene {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Plate> plates;
  zk::Color plateColor;
  float plateRadius = 0.0f;
  bool shadowEnabled = false;
  zk::Color shadowColor;
  float shadowOpacity = 0.0f;  // 0..1
  float shadowBlur = 0.0f;     // pixels
  float shadowOffset[2] = {0, 0};
  bool strokeEnabled = false;
  zk::Color strokeColor;
  float strokeWidth = 0.0f;
  std::vector<Ink> inks;  // drawing order
  std::vector<Image> images;
};

// Flattens contours into a Shape; every point given is transformed first. Curves stay
// within `tolerance` (at least 0.01, transformed units) of the true curve unless they
// reach the cap of 64 segments.
class ShapeBuilder {
 public:
  ShapeBuilder(const Affine& transform, float tolerance);
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void QuadTo(float cx, float cy, float x, float y);
  void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void Close();
  // Closes an open contour and hands over the shape, leaving the builder empty.
  Shape Take();

 private:
  void Add(float x, float y);  // a transformed point
  Affine transform_;
  float tolerance_;
  Shape shape_;
  bool open_ = false;
  bool any_ = false;
  float start_[2] = {0, 0};
  float current_[2] = {0, 0};
};

// 0 for a size not above 0, else (128 − s) / 32 clamped to 0..1: full contrast for text
// of 96 pixels or less, none from 128.
float TextContrast(float pixelSize);

}  // namespace mt::gfx::titlescene
