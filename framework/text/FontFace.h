#pragma once
// One font face of the text engine: the bytes of a font file (a face that ships with the
// application, served from memory, or an installed file read once), opened by FreeType
// for outlines, metrics and style facts, and by HarfBuzz for shaping. A face has no
// size: metrics and outlines are asked for at a size in points (or pixels: the engine
// treats both as the same unit; callers multiply by their scale first).
//
// Synthetic styles: a face asked for a bold or italic it does not have is drawn with its
// outlines emboldened (by 1/24 of the size) or slanted (x += 0.2 · y). Both change the
// outline only; advances stay those of the plain face, as the other platforms do.
//
// Threads: any thread. FreeType work on one face is serialised by the face's own lock;
// shaping uses HarfBuzz objects that are safe to share.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace zk::text {

// Typographic line metrics, in the unit of the size asked for; descent is positive.
struct LineMetrics {
  float ascent = 0.0f;
  float descent = 0.0f;
  float leading = 0.0f;
  float Height() const { return ascent + descent + leading; }
};

// Receives a glyph outline: y grows downward from the baseline, in the size's unit.
class OutlineSink {
 public:
  virtual ~OutlineSink() = default;
  virtual void MoveTo(float x, float y) = 0;
  virtual void LineTo(float x, float y) = 0;
  virtual void QuadTo(float cx, float cy, float x, float y) = 0;
  virtual void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
  virtual void Close() = 0;
};

enum class Synthesis : std::uint8_t { None = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
inline Synthesis operator|(Synthesis a, Synthesis b) {
  return static_cast<Synthesis>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
inline bool HasBold(Synthesis s) {
  return (static_cast<std::uint8_t>(s) & 1) != 0;
}
inline bool HasItalic(Synthesis s) {
  return (static_cast<std::uint8_t>(s) & 2) != 0;
}

class FontFace {
 public:
  // Null when FreeType or HarfBuzz refuses the bytes. `bytes` must outlive the face
  // (shipped faces live as long as the process).
  static std::shared_ptr<FontFace> FromMemory(std::span<const std::uint8_t> bytes, int index);
  // Reads the file into memory owned by the face; null when unreadable or refused.
  static std::shared_ptr<FontFace> FromFile(const std::filesystem::path& path, int index);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& PostScriptName() const { return postScriptName_; }
  const std::string& FamilyName() const { return familyName_; }
  bool IsBold() const { return bold_; }
  bool IsItalic() const { return italic_; }
  bool IsFixedPitch() const { return fixedPitch_; }
  // The OS/2 weight class (400 when the table is missing or short), or the default of
  // the weight axis (wght) of a variable face when that is above 0.
  std::uint16_t Weight() const { return weight_; }
  float UnitsPerEm() const { return unitsPerEm_; }
  // Typographic x-height and cap height in font units (OS/2), 0 when not given.
  float XHeightUnits() const { return xHeightUnits_; }
  float CapHeightUnits() const { return capHeightUnits_; }

  // The glyph for a character, 0 when the face has none.
  std::uint32_t GlyphOf(char32_t c) const;
  bool HasGlyph(char32_t c) const { return GlyphOf(c) != 0; }
  LineMetrics Metrics(float size) const;
  // Writes the outline of the glyph at `size` (same unit as metrics) with the pen at
  // (x, y); false when the glyph has no outline (a bitmap-only or empty glyph).
  bool Outline(std::uint32_t glyph, float size, Synthesis synthesis, float x, float y, OutlineSink& sink) const;
  // The outline's bounds at `size` from the pen (left, top, right, bottom, y down);
  // false for a glyph without outline points.
  bool OutlineBounds(std::uint32_t glyph, float size, Synthesis synthesis, float box[4]) const;
  // The raw bytes of a table ("OS/2"), empty when the face has none.
  std::vector<std::uint8_t> Table(const char tag[4]) const;

  hb_font_t* Shaper() const { return hbFont_; }

 private:
  FontFace() = default;
  bool Open(std::span<const std::uint8_t> bytes, int index);

  std::vector<std::uint8_t> owned_;
  mutable std::mutex mutex_;
  FT_FaceRec_* face_ = nullptr;
  hb_font_t* hbFont_ = nullptr;
  std::string postScriptName_;
  std::string familyName_;
  bool bold_ = false;
  bool italic_ = false;
  bool fixedPitch_ = false;
  std::uint16_t weight_ = 400;
  float unitsPerEm_ = 1000.0f;
  float xHeightUnits_ = 0.0f;
  float capHeightUnits_ = 0.0f;
};

}  // namespace zk::text
