#include "gfx/raster/titles/TitleSceneInks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mt::gfx {

namespace {

using titlescene::Affine;

class OutlineRecorder final : public zk::text::OutlineSink {
 public:
  explicit OutlineRecorder(GlyphOutline& out) : out_(out) {}
  void MoveTo(float x, float y) override { Verb(0, {x, y}); }
  void LineTo(float x, float y) override { Verb(1, {x, y}); }
  void QuadTo(float cx, float cy, float x, float y) override { Verb(2, {cx, cy, x, y}); }
  void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
    Verb(3, {c1x, c1y, c2x, c2y, x, y});
  }
  void Close() override { out_.verbs.push_back(4); }

 private:
  void Verb(std::uint8_t verb, std::initializer_list<float> points) {
    out_.verbs.push_back(verb);
    out_.points.insert(out_.points.end(), points.begin(), points.end());
  }
  GlyphOutline& out_;
};

float RoundTo256th(double v) {
  const double scaled = v * 256.0;
  const double r = scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5);
  return static_cast<float>(r / 256.0);
}

// The larger singular value of the 2×2 part.
double Stretch(const Affine& m) {
  const double n = static_cast<double>(m.a) * m.a + static_cast<double>(m.b) * m.b + static_cast<double>(m.c) * m.c +
                   static_cast<double>(m.d) * m.d;
  const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
  return std::sqrt((n + std::sqrt(std::max(n * n - 4.0 * det * det, 0.0))) / 2.0);
}

bool Unscaled(const Affine& m) {
  return std::fabs(m.a - 1.0f) < 1e-6f && std::fabs(m.d - 1.0f) < 1e-6f && std::fabs(m.b) < 1e-6f &&
         std::fabs(m.c) < 1e-6f;
}

std::uint32_t FloatBits(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

SceneInks::Face* SceneInks::FaceOf(const zk::text::ShapedFace& shaped, float size) {
  for (const std::unique_ptr<Face>& face : faces_) {
    if (face->font == shaped.face && face->synthesis == shaped.synthesis && face->size == size) return face.get();
  }
  if (count_ > 8191) {
    faces_.clear();
    count_ = 0;
  }
  auto face = std::make_unique<Face>();
  face->font = shaped.face;
  face->synthesis = shaped.synthesis;
  face->size = size;
  faces_.push_back(std::move(face));
  return faces_.back().get();
}

const GlyphOutline& SceneInks::OutlineOf(Face& face, std::uint32_t glyph) {
  auto it = face.outlines.find(glyph);
  if (it != face.outlines.end()) return it->second;
  GlyphOutline outline;
  if (face.font != nullptr) {
    OutlineRecorder recorder(outline);
    if (!face.font->Outline(glyph, 1.0f, face.synthesis, 0.0f, 0.0f, recorder)) outline = GlyphOutline{};
  }
  ++count_;
  return face.outlines.emplace(glyph, std::move(outline)).first->second;
}

SceneInks::Flat SceneInks::Flatten(const GlyphOutline& outline, float scale) const {
  Flat flat;
  flat.scale = scale;
  if (outline.verbs.empty()) return flat;
  titlescene::ShapeBuilder builder(Affine::Scale(scale, scale), 0.1f);
  std::size_t p = 0;
  const std::vector<float>& pts = outline.points;
  for (const std::uint8_t verb : outline.verbs) {
    switch (verb) {
      case 0:
        builder.MoveTo(pts[p], pts[p + 1]);
        p += 2;
        break;
      case 1:
        builder.LineTo(pts[p], pts[p + 1]);
        p += 2;
        break;
      case 2:
        builder.QuadTo(pts[p], pts[p + 1], pts[p + 2], pts[p + 3]);
        p += 4;
        break;
      case 3:
        builder.CubicTo(pts[p], pts[p + 1], pts[p + 2], pts[p + 3], pts[p + 4], pts[p + 5]);
        p += 6;
        break;
      default:
        builder.Close();
        break;
    }
  }
  flat.segments = builder.Take().segments;
  return flat;
}

void SceneInks::AddLine(titlescene::Ink& ink, const TitleFrameLine& line, std::int64_t begin, std::int64_t end,
                        const Affine& unit, ScenePoint origin) {
  const zk::text::ShapedLine& shaped = line.shaped;
  if (shaped.glyphs.empty() || shaped.faces.empty()) return;
  const float lineX = RoundTo256th(line.x - origin.x);
  const float lineY = RoundTo256th(line.baseline - origin.y);
  const double stretch = Stretch(unit);
  const bool unscaled = Unscaled(unit);
  const float size = shaped.size;
  if (!(size > 0.0f)) return;
  for (const zk::text::ShapedGlyph& glyph : shaped.glyphs) {
    const std::int64_t at = static_cast<std::int64_t>(line.begin) + glyph.cluster;
    if (begin >= 0 && (at < begin || at >= end)) continue;
    if (glyph.face >= shaped.faces.size()) continue;
    Face* face = FaceOf(shaped.faces[glyph.face], size);
    ink.largestPixelSize = std::max(ink.largestPixelSize, static_cast<float>(stretch) * size);
    float gx = lineX + glyph.x;
    float gy = lineY + glyph.y;
    const Flat* flat = nullptr;
    bool hinted = false;
    if (unscaled && size <= 48.0f) {
      if (!face->zonesMeasured) {
        zk::ui::ResolvedFont resolved;
        resolved.face = face->font;
        resolved.synthesis = face->synthesis;
        resolved.size = size;
        face->zones = zk::ui::render::MeasureVerticalZones(resolved);
        face->zonesMeasured = true;
      }
      if (face->zones.snap) {
        const std::uint64_t key = (static_cast<std::uint64_t>(FloatBits(size)) << 16) | glyph.glyph;
        auto it = face->hinted.find(key);
        if (it == face->hinted.end()) {
          const zk::ui::render::VerticalMap map = zk::ui::render::BuildVerticalMap(face->zones, size);
          if (map.count > 0) {
            GlyphOutline snapped = OutlineOf(*face, glyph.glyph);
            for (std::size_t i = 1; i < snapped.points.size(); i += 2) {
              snapped.points[i] = -map.Apply(-snapped.points[i] * size) / size;
            }
            ++count_;
            it = face->hinted.emplace(key, Flatten(snapped, size)).first;
          }
        }
        if (it != face->hinted.end()) {
          flat = &it->second;
          hinted = true;
        }
      }
    }
    if (hinted) gy = std::round(gy + unit.ty) - unit.ty;
    const Affine full = Affine::Scale(size, size).Then(Affine::Translate(gx, gy)).Then(unit);
    if (flat == nullptr) {
      const double sigma = Stretch(full);
      if (!(sigma > 0.0) || !std::isfinite(sigma)) continue;
      const int level = std::clamp(static_cast<int>(std::ceil(4.0 * std::log2(std::max(sigma, 0.0625)))), -16, 63);
      const std::uint64_t key =
          ((static_cast<std::uint64_t>(static_cast<std::int64_t>(level)) << 16) | glyph.glyph) + 0x100000u;
      auto it = face->general.find(key);
      if (it == face->general.end()) {
        const GlyphOutline& outline = OutlineOf(*face, glyph.glyph);
        ++count_;
        it = face->general.emplace(key, Flatten(outline, static_cast<float>(std::exp2(level / 4.0)))).first;
      }
      flat = &it->second;
    }
    if (flat->segments.empty()) continue;
    const Affine toScene = Affine::Scale(1.0f / flat->scale, 1.0f / flat->scale).Then(full);
    titlescene::Shape shape;
    shape.segments.reserve(flat->segments.size());
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const titlescene::Segment& s : flat->segments) {
      titlescene::Segment t;
      toScene.Apply(s.x0, s.y0, t.x0, t.y0);
      toScene.Apply(s.x1, s.y1, t.x1, t.y1);
      if (first) {
        minX = maxX = t.x0;
        minY = maxY = t.y0;
        first = false;
      }
      minX = std::min(minX, t.x0);
      maxX = std::max(maxX, t.x0);
      minY = std::min(minY, t.y0);
      maxY = std::max(maxY, t.y0);
      shape.segments.push_back(t);
    }
    shape.bounds[0] = minX + origin.x;
    shape.bounds[1] = minY + origin.y;
    shape.bounds[2] = maxX + origin.x;
    shape.bounds[3] = maxY + origin.y;
    shape.origin[0] = origin.x;
    shape.origin[1] = origin.y;
    ink.shapes.push_back(std::move(shape));
  }
}

}  // namespace mt::gfx
