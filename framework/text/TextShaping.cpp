#include "framework/text/TextShaping.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "framework/text/FontMatcher.h"
#include "framework/text/detail/Utf16Text.h"

namespace zk::text {
namespace {

// Characters that belong to the face of the character before them: joiners, variation
// selectors, combining marks and controls.
bool Attaches(char32_t c) {
  if (c < 0x20 || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) {
    return true;
  }
  const int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

struct Run {
  std::size_t first = 0;  // characters
  std::size_t length = 0;
  bool rtl = false;
};

// Directional runs in visual order; one left-to-right run when ICU refuses the text.
std::vector<Run> VisualRuns(std::wstring_view text) {
  const detail::Utf16Text utf16 = detail::ToUtf16Indexed(text);
  const std::vector<UChar>& u16 = utf16.units;
  const std::vector<std::size_t>& charOf = utf16.charOf;
  std::vector<Run> runs;
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(u16.size()), 0, &status);
  if (U_SUCCESS(status)) {
    ubidi_setPara(bidi, u16.data(), static_cast<int32_t>(u16.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
  }
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    int32_t start = 0, length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(bidi, i, &start, &length);
    const std::size_t a = charOf[static_cast<std::size_t>(start)];
    const std::size_t b = charOf[static_cast<std::size_t>(start + length)];
    if (b > a) runs.push_back({a, b - a, dir == UBIDI_RTL});
  }
  if (bidi != nullptr) ubidi_close(bidi);
  if (runs.empty() && !text.empty()) runs.push_back({0, text.size(), false});
  return runs;
}

}  // namespace

ShapedLine ShapeLine(std::wstring_view text, const FontRequest& font) {
  ShapedLine line;
  line.size = font.size;
  if (!font.face) return line;
  line.faces.push_back({font.face, font.synthesis});
  line.metrics = font.face->Metrics(font.size);
  line.charAdvances.assign(text.size(), 0.0f);
  if (text.empty()) return line;

  // The face index of every character.
  std::vector<std::uint16_t> faceOf(text.size(), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<char32_t>(text[i]);
    if (Attaches(c) && i > 0) {
      faceOf[i] = faceOf[i - 1];
      continue;
    }
    if (font.face->HasGlyph(c) || Attaches(c)) continue;
    std::shared_ptr<FontFace> other = FallbackFace(c, font.bold, font.italic);
    if (!other) continue;
    std::size_t k = 0;
    while (k < line.faces.size() && line.faces[k].face != other) ++k;
    if (k == line.faces.size()) {
      line.faces.push_back({other, MissingStyles(*other, font.bold, font.italic)});
      const LineMetrics m = other->Metrics(font.size);
      line.metrics.ascent = std::max(line.metrics.ascent, m.ascent);
      line.metrics.descent = std::max(line.metrics.descent, m.descent);
      line.metrics.leading = std::max(line.metrics.leading, m.leading);
    }
    faceOf[i] = static_cast<std::uint16_t>(k);
  }

  std::vector<std::uint32_t> codepoints(text.begin(), text.end());
  hb_buffer_t* buffer = hb_buffer_create();
  float pen = 0.0f;
  for (const Run& run : VisualRuns(text)) {
    // Segments of one face, logical order; a right-to-left run shows them reversed.
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    for (std::size_t i = run.first; i < run.first + run.length;) {
      std::size_t j = i + 1;
      while (j < run.first + run.length && faceOf[j] == faceOf[i]) ++j;
      segments.emplace_back(i, j - i);
      i = j;
    }
    if (run.rtl) std::reverse(segments.begin(), segments.end());
    for (const auto& [first, length] : segments) {
      const ShapedFace& sf = line.faces[faceOf[first]];
      const float scale = font.size / sf.face->UnitsPerEm();
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_codepoints(buffer, codepoints.data(), static_cast<int>(codepoints.size()),
                               static_cast<unsigned>(first), static_cast<int>(length));
      hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(sf.face->Shaper(), buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph glyph;
        glyph.glyph = info[g].codepoint;
        glyph.face = faceOf[first];
        glyph.x = pen + static_cast<float>(pos[g].x_offset) * scale;
        glyph.y = -static_cast<float>(pos[g].y_offset) * scale;
        glyph.advance = static_cast<float>(pos[g].x_advance) * scale;
        glyph.cluster = info[g].cluster;
        pen += glyph.advance;
        if (glyph.cluster < line.charAdvances.size()) line.charAdvances[glyph.cluster] += glyph.advance;
        line.glyphs.push_back(glyph);
      }
    }
  }
  hb_buffer_destroy(buffer);
  line.width = pen;
  return line;
}

bool ShapedLine::InkBounds(float box[4]) const {
  bool any = false;
  for (const ShapedGlyph& g : glyphs) {
    float b[4];
    if (!faces[g.face].face->OutlineBounds(g.glyph, size, faces[g.face].synthesis, b)) continue;
    if (b[2] <= b[0] && b[3] <= b[1]) continue;
    b[0] += g.x, b[2] += g.x, b[1] += g.y, b[3] += g.y;
    if (!any) {
      std::copy(b, b + 4, box);
      any = true;
    } else {
      box[0] = std::min(box[0], b[0]);
      box[1] = std::min(box[1], b[1]);
      box[2] = std::max(box[2], b[2]);
      box[3] = std::max(box[3], b[3]);
    }
  }
  return any;
}

std::vector<float> ShapedLine::PenOffsets() const {
  std::vector<float> offsets(charAdvances.size());
  float sum = 0.0f;
  for (std::size_t i = 0; i < charAdvances.size(); ++i) offsets[i] = sum += charAdvances[i];
  return offsets;
}

void ShapedLine::Outline(float x, float y, OutlineSink& sink) const {
  for (const ShapedGlyph& g : glyphs) {
    faces[g.face].face->Outline(g.glyph, size, faces[g.face].synthesis, x + g.x, y + g.y, sink);
  }
}

}  // namespace zk::text
