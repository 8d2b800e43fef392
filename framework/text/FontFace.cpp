#include "framework/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <fstream>

namespace zk::text {
namespace {

// One FreeType library for the process; opening and closing faces goes through its lock.
struct Library {
  std::mutex mutex;
  FT_Library library = nullptr;
  Library() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
};

Library& TheLibrary() {
  static Library* library = new Library();  // faces may be released during exit
  return *library;
}

// Slant of synthetic italics and the emboldening strength as a share of the em.
constexpr float kObliqueSlant = 0.2f;
constexpr float kEmboldenShare = 1.0f / 24.0f;

// Loads the glyph's outline in font units and applies the synthesis; false without one.
bool LoadOutline(FT_Face face, std::uint32_t glyph, Synthesis synthesis) {
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) return false;
  FT_Outline* outline = &face->glyph->outline;
  if (HasBold(synthesis)) {
    const FT_Pos strength = static_cast<FT_Pos>(std::lround(face->units_per_EM * kEmboldenShare));
    FT_Outline_EmboldenXY(outline, strength, strength);
  }
  if (HasItalic(synthesis)) {
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(kObliqueSlant * 0x10000)), 0, 0x10000};
    FT_Outline_Transform(outline, &shear);
  }
  return true;
}

struct DecomposeState {
  OutlineSink* sink;
  float scale;
  float x;
  float y;
  bool open;
  float X(FT_Pos v) const { return x + static_cast<float>(v) * scale; }
  float Y(FT_Pos v) const { return y - static_cast<float>(v) * scale; }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  if (s->open) s->sink->Close();
  s->sink->MoveTo(s->X(to->x), s->Y(to->y));
  s->open = true;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->sink->LineTo(s->X(to->x), s->Y(to->y));
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->sink->QuadTo(s->X(c->x), s->Y(c->y), s->X(to->x), s->Y(to->y));
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->sink->CubicTo(s->X(c1->x), s->Y(c1->y), s->X(c2->x), s->Y(c2->y), s->X(to->x), s->Y(to->y));
  return 0;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::FromMemory(std::span<const std::uint8_t> bytes, int index) {
  std::shared_ptr<FontFace> face(new FontFace());
  if (!face->Open(bytes, index)) return nullptr;
  return face;
}

std::shared_ptr<FontFace> FontFace::FromFile(const std::filesystem::path& path, int index) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::shared_ptr<FontFace> face(new FontFace());
  face->owned_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (face->owned_.empty()) return nullptr;
  const std::span<const std::uint8_t> bytes(face->owned_.data(), face->owned_.size());
  if (!face->Open(bytes, index)) return nullptr;
  return face;
}

bool FontFace::Open(std::span<const std::uint8_t> bytes, int index) {
  Library& lib = TheLibrary();
  {
    std::lock_guard lock(lib.mutex);
    if (lib.library == nullptr) return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib.library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face) != 0) {
      return false;
    }
    face_ = face;
  }
  if (!FT_IS_SCALABLE(face_)) return false;
  unitsPerEm_ = face_->units_per_EM > 0 ? static_cast<float>(face_->units_per_EM) : 1000.0f;
  if (const char* ps = FT_Get_Postscript_Name(face_)) postScriptName_ = ps;
  if (face_->family_name != nullptr) familyName_ = face_->family_name;
  bold_ = (face_->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  italic_ = (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  fixedPitch_ = FT_IS_FIXED_WIDTH(face_);
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF) {
    weight_ = os2->usWeightClass;
    if (os2->version >= 2) {
      xHeightUnits_ = static_cast<float>(os2->sxHeight);
      capHeightUnits_ = static_cast<float>(os2->sCapHeight);
    }
  }
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
  hb_blob_destroy(blob);
  hbFont_ = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  // Shaping works in font units; callers scale by size / units per em.
  hb_font_set_scale(hbFont_, static_cast<int>(unitsPerEm_), static_cast<int>(unitsPerEm_));
  hb_ot_font_set_funcs(hbFont_);
  // A variable face reports the weight of its default instance.
  float wght = 0.0f;
  hb_ot_var_axis_info_t axis;
  if (hb_ot_var_find_axis_info(hb_font_get_face(hbFont_), HB_TAG('w', 'g', 'h', 't'), &axis)) {
    wght = axis.default_value;
  }
  if (wght > 0.0f) weight_ = static_cast<std::uint16_t>(std::lround(wght));
  hb_font_make_immutable(hbFont_);
  return true;
}

FontFace::~FontFace() {
  if (hbFont_ != nullptr) hb_font_destroy(hbFont_);
  if (face_ != nullptr) {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.mutex);
    FT_Done_Face(face_);
  }
}

std::uint32_t FontFace::GlyphOf(char32_t c) const {
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(hbFont_, static_cast<hb_codepoint_t>(c), &glyph)) return 0;
  return glyph;
}

LineMetrics FontFace::Metrics(float size) const {
  const float s = size / unitsPerEm_;
  LineMetrics m;
  std::lock_guard lock(mutex_);
  m.ascent = static_cast<float>(face_->ascender) * s;
  m.descent = static_cast<float>(-face_->descender) * s;
  const float height = static_cast<float>(face_->height) * s;
  m.leading = std::max(0.0f, height - m.ascent - m.descent);
  return m;
}

bool FontFace::Outline(std::uint32_t glyph, float size, Synthesis synthesis, float x, float y,
                       OutlineSink& sink) const {
  std::lock_guard lock(mutex_);
  if (!LoadOutline(face_, glyph, synthesis)) return false;
  DecomposeState state{&sink, size / unitsPerEm_, x, y, false};
  FT_Outline_Funcs funcs{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
  if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &state) != 0) return false;
  if (state.open) sink.Close();
  return true;
}

bool FontFace::OutlineBounds(std::uint32_t glyph, float size, Synthesis synthesis, float box[4]) const {
  std::lock_guard lock(mutex_);
  if (!LoadOutline(face_, glyph, synthesis)) return false;
  FT_BBox bbox;
  FT_Outline_Get_CBox(&face_->glyph->outline, &bbox);
  const float s = size / unitsPerEm_;
  box[0] = static_cast<float>(bbox.xMin) * s;
  box[1] = static_cast<float>(-bbox.yMax) * s;
  box[2] = static_cast<float>(bbox.xMax) * s;
  box[3] = static_cast<float>(-bbox.yMin) * s;
  return true;
}

std::vector<std::uint8_t> FontFace::Table(const char tag[4]) const {
  hb_blob_t* blob = hb_face_reference_table(hb_font_get_face(hbFont_), HB_TAG(tag[0], tag[1], tag[2], tag[3]));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  std::vector<std::uint8_t> out(data, data + length);
  hb_blob_destroy(blob);
  return out;
}

}  // namespace zk::text
