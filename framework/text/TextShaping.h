#pragma once
// Shaping of one line of text: the line is split into directional runs (ICU's
// bidirectional algorithm, so Arabic and Hebrew read right to left), each run into
// segments by face (the asked-for face where it has the character, else the face
// fontconfig offers for it: per-character fallback), and every segment is shaped by
// HarfBuzz (joining, ligatures, marks, kerning). Glyphs come out in visual order with
// pen positions from the line's start, in the unit of the size (points, or pixels when
// the caller passes a pixel size).
//
// Threads: any thread; nothing is cached here.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/text/FontFace.h"

namespace zk::text {

// The face to shape with and the style fallback faces should match.
struct FontRequest {
  std::shared_ptr<FontFace> face;  // required
  Synthesis synthesis = Synthesis::None;
  float size = 0.0f;
  bool bold = false;
  bool italic = false;
};

struct ShapedGlyph {
  std::uint32_t glyph = 0;
  std::uint16_t face = 0;  // index into ShapedLine::faces
  float x = 0.0f;          // pen position from the line's origin (baseline), y down
  float y = 0.0f;
  float advance = 0.0f;
  std::uint32_t cluster = 0;  // index of the first character of its cluster
};

struct ShapedFace {
  std::shared_ptr<FontFace> face;
  Synthesis synthesis = Synthesis::None;
};

struct ShapedLine {
  std::vector<ShapedFace> faces;    // faces[0] is the asked-for face
  std::vector<ShapedGlyph> glyphs;  // visual order
  std::vector<float> charAdvances;  // per character, logical order: the advance of its cluster
  float size = 0.0f;
  float width = 0.0f;   // typographic width
  LineMetrics metrics;  // the largest ascent, descent and leading of the faces used

  // Ink bounds from the glyph outlines (left, top, right, bottom; y down from the
  // baseline); false when no glyph has ink (spaces only, empty text).
  bool InkBounds(float box[4]) const;
  // The pen offset after each character (logical order, running sum of advances).
  std::vector<float> PenOffsets() const;
  // Outlines of every glyph with the line's origin at (x, y).
  void Outline(float x, float y, OutlineSink& sink) const;
};

// Shapes the text as one line. An empty text or a request without a face gives a line
// with no glyphs, width 0 and the face's metrics (zeros without a face).
ShapedLine ShapeLine(std::wstring_view text, const FontRequest& font);

}  // namespace zk::text
