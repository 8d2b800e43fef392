#include "framework/ui/render/FontTuning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/CharClass.h"
#include "framework/core/Unicode.h"

namespace zk::ui::render {
namespace {

constexpr FontTuning kTunings[] = {
    {L"Inter-Regular", L"Inter", 400, true},
    {L"Inter-Bold", L"Inter", 700, true},
    {L"JetBrainsMono-Regular", L"JetBrains Mono", 400, true},
    {L"JetBrainsMono-ExtraBold", L"JetBrains Mono", 800, true},
    {L"Silkscreen-Regular", L"Silkscreen", 400, false},
    {L"Silkscreen-Bold", L"Silkscreen", 700, false},
    {L"Urbanist-Regular", L"Urbanist", 400, true},
    {L"Urbanist-Bold", L"Urbanist", 700, true},
    {L"unscii-16", L"unscii", 0, false},
};

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (zk::ToLower(static_cast<char32_t>(a[i])) != zk::ToLower(static_cast<char32_t>(b[i]))) return false;
  }
  return true;
}

float Nearest(float v) {
  return std::round(v);
}  // halves away from zero

}  // namespace

const FontTuning* FindFontTuning(std::wstring_view postScriptName, std::wstring_view familyName, std::uint16_t weight) {
  if (!postScriptName.empty()) {
    for (const FontTuning& t : kTunings) {
      if (t.weight == weight && SameIgnoringCase(t.postScriptName, postScriptName)) return &t;
    }
  }
  const FontTuning* best = nullptr;
  int bestDistance = 0;
  for (const FontTuning& t : kTunings) {
    if (!SameIgnoringCase(t.familyName, familyName)) continue;
    const int d = std::abs(static_cast<int>(t.weight) - static_cast<int>(weight));
    if (best == nullptr || d < bestDistance) {
      best = &t;
      bestDistance = d;
    }
  }
  return best;
}

void VerticalMap::Add(float f, float t) {
  if (count >= 8) return;
  if (count > 0) {
    if (f <= from[count - 1] + 0.001f) return;
    t = std::max(t, to[count - 1]);
  }
  from[count] = f;
  to[count] = t;
  ++count;
}

float VerticalMap::Apply(float y) const {
  if (count == 0) return y;
  if (y <= from[0]) return y - from[0] + to[0];
  const int last = count - 1;
  if (y >= from[last]) return y - from[last] + to[last];
  int i = 0;
  while (i + 1 < count && y >= from[i + 1]) ++i;
  return to[i] + (y - from[i]) * (to[i + 1] - to[i]) / (from[i + 1] - from[i]);
}

VerticalZones MeasureVerticalZones(const ResolvedFont& font) {
  VerticalZones z;
  if (!font.face) return z;
  const text::FontFace& face = *font.face;
  z.unitsPerEm = face.UnitsPerEm() > 0.0f ? face.UnitsPerEm() : 1000.0f;
  if (font.size <= 0.0f) return z;
  // Boxes in font units, y up: top = -box[1], bottom = -box[3].
  struct Probe {
    bool has = false;
    float top = 0.0f;
    float bottom = 0.0f;
  };
  auto probe = [&](char32_t c) {
    Probe p;
    const std::uint32_t glyph = face.GlyphOf(c);
    float box[4];
    if (glyph != 0 && face.OutlineBounds(glyph, z.unitsPerEm, text::Synthesis::None, box)) {
      p.has = true;
      p.top = -box[1];
      p.bottom = -box[3];
    } else if (glyph != 0) {
      p.has = true;
    }
    return p;
  };
  const Probe x = probe('x'), H = probe('H'), o = probe('o'), O = probe('O'), p = probe('p'), d = probe('d');
  z.xHeight = face.XHeightUnits() > 0.0f ? face.XHeightUnits() : (x.has ? x.top : 0.0f);
  z.capHeight = face.CapHeightUnits() > 0.0f ? face.CapHeightUnits() : (H.has ? H.top : 0.0f);
  if (x.has && H.has && o.has && O.has) {
    z.xHeight = x.top;
    z.capHeight = H.top;
    z.baselineOvershoot = std::min(o.bottom, 0.0f);
    z.xOvershoot = std::max(z.xHeight, o.top);
    z.capOvershoot = std::max(z.capHeight, O.top);
    z.descender = p.has ? std::min(p.bottom, 0.0f) : 0.0f;
    z.ascender = d.has ? d.top : 0.0f;
    z.snap = z.xHeight > 0.0f && z.xHeight < z.capHeight;
  }
  const std::wstring ps = zk::ToWide(face.PostScriptName());
  const std::wstring family = zk::ToWide(face.FamilyName());
  if (const FontTuning* t = FindFontTuning(ps, family, face.Weight()); t != nullptr && !t->allowVerticalSnap) {
    z.snap = false;
  }
  return z;
}

VerticalMap BuildVerticalMap(const VerticalZones& zones, float px) {
  VerticalMap map;
  if (px > 48.0f || px <= 0.0f || !zones.snap) return map;
  const float c = px / zones.unitsPerEm;
  const float xh = zones.xHeight * c;
  const float X = px < 20.0f ? std::floor(xh + 0.62f) : std::floor(xh + 0.5f);
  if (X < 1.0f) return map;
  const float cap = zones.capHeight * c;
  float C = std::max(std::floor(cap + 0.5f), X + 1.0f);
  auto append = [&](float f, float t) {
    map.from[map.count] = f;
    map.to[map.count] = t;
    ++map.count;
  };
  auto last = [&]() -> std::pair<float, float> { return {map.from[map.count - 1], map.to[map.count - 1]}; };
  const float desc = zones.descender * c;
  if (desc < -0.5f) append(desc, Nearest(desc));
  const float base = zones.baselineOvershoot * c;
  if (base < -0.001f) {
    const float target = base > -0.6f ? 0.0f : Nearest(base);
    if (map.count == 0) {
      append(base, target);
    } else if (base > last().first + 0.001f) {
      append(base, std::max(target, last().second));
    }
  }
  if (map.count == 0) {
    append(0.0f, 0.0f);
  } else if (last().first + 0.001f < 0.0f) {
    append(0.0f, std::max(last().second, 0.0f));
  }
  if (xh > last().first + 0.001f) append(xh, std::max(X, last().second));
  const float xo = zones.xOvershoot * c;
  if (xo > xh + 0.001f && xo < cap && xo > last().first + 0.001f) {
    append(xo, std::max(xo - xh < 0.6f ? X : X + Nearest(xo - xh), last().second));
  }
  if (cap > last().first + 0.001f) append(cap, std::max(C, last().second));
  const float co = zones.capOvershoot * c;
  if (co > cap + 0.001f && co > last().first + 0.001f) {
    C = co - cap < 0.6f ? C : C + Nearest(co - cap);
    append(co, std::max(C, last().second));
  }
  const float asc = zones.ascender * c;
  if (asc > std::max(cap, co) + 0.5f && asc > last().first + 0.001f) append(asc, std::max(Nearest(asc), last().second));
  return map;
}

}  // namespace zk::ui::render
