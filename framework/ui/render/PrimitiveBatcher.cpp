#include "framework/ui/render/PrimitiveBatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zk::ui::render {
namespace {

using shader::float4;

float Snap(float coordinate, float s) {
  return std::round(coordinate * s) / s;
}

zk::Rect BoxUnder(const DisplayList& list, const Command& command) {
  if (command.transform < list.transforms.size()) {
    const zk::Matrix3x2& t = list.transforms[command.transform];
    if (!t.IsIdentity()) return t.TransformBounds(command.rect);
  }
  return command.rect;
}

// The aligned origin of a run of `width` by `height` in `rect`.
void Align(const zk::Rect& rect, std::uint16_t textFlags, float width, float height, float& x, float& y) {
  const int horizontal = (textFlags >> 3) & 3;
  const int vertical = (textFlags >> 5) & 3;
  x = horizontal == 1 ? rect.x + (rect.width - width) / 2.0f : (horizontal == 2 ? rect.x + rect.width - width : rect.x);
  y = vertical == 1 ? rect.y + (rect.height - height) / 2.0f : (vertical == 2 ? rect.y + rect.height - height : rect.y);
}

}  // namespace

void PrimitiveBatcher::Clear() {
  primitives.clear();
  ranges.clear();
  transforms.clear();
  colorMatrices.clear();
  deferredCount = 0;
  built = false;
}

bool PrimitiveBatcher::Build(const DisplayList& list, CoverageProvider* provider, float scale, bool glyphMode) {
  const bool ok = BuildPass(list, provider, scale, glyphMode, true);
  if (provider == nullptr || ok) return ok;
  ++retryCount;
  provider->Reset();
  return BuildPass(list, provider, scale, glyphMode, false);
}

float4 PrimitiveBatcher::ClipOf(const DisplayList& list, const Command& command) const {
  if (command.clip >= list.clipRects.size()) return {};
  const zk::Rect& c = list.clipRects[command.clip];
  return {c.x, c.y, c.x + c.width, c.y + c.height};
}

float4 PrimitiveBatcher::TextClipOf(const DisplayList& list, const Command& command) const {
  float4 clip = ClipOf(list, command);
  if (command.clip >= list.clipRects.size()) return clip;
  // Text and icons are cut off horizontally at their own layout rectangle.
  const zk::Rect box = BoxUnder(list, command);
  clip.x = std::max(clip.x, box.x);
  clip.z = std::min(box.x + box.width, clip.z);
  return clip;
}

std::uint32_t PrimitiveBatcher::TransformIndexOf(const Command& command) const {
  return command.transform < transforms.size() ? command.transform : 0;
}

void PrimitiveBatcher::CloseRange() {
  const std::uint32_t count = static_cast<std::uint32_t>(primitives.size()) - rangeFirst;
  if (count > 0) ranges.push_back({rangeClass, rangeFirst, count, -1, rangeFlag});
}

void PrimitiveBatcher::SwitchRange(bool glyphMode) {
  if (rangeFlag == glyphMode) return;
  CloseRange();
  rangeFirst = static_cast<std::uint32_t>(primitives.size());
  rangeFlag = glyphMode;
}

bool PrimitiveBatcher::BuildPass(const DisplayList& list, CoverageProvider* provider, float scale, bool glyphMode,
                                 bool allowRetry) {
  primitives.clear();
  ranges.clear();
  transforms.clear();
  colorMatrices.clear();
  deferredCount = 0;
  built = false;
  laidGlyphCount = 0;
  if (!list.sealed) return true;
  built = true;
  for (const ColorMatrixRef& m : list.colorMatrices) {
    ColorMatrix grade;
    for (int r = 0; r < 5; ++r) grade.rows[r] = {m.rows[r][0], m.rows[r][1], m.rows[r][2], m.rows[r][3]};
    colorMatrices.push_back(grade);
  }
  for (const zk::Matrix3x2& m : list.transforms) {
    Transform t;
    t.rows = {m.m11, m.m12, m.m21, m.m22};
    t.offset = {m.m31, m.m32};
    transforms.push_back(t);
  }
  const float s = scale > 0.0f ? scale : 1.0f;
  for (const Batch& batch : list.batches) {
    if (batch.count == 0) continue;
    switch (batch.commandClass) {
      case 3:
      case 5:
        if (provider == nullptr) {
          deferredCount += batch.count;
          break;
        }
        [[fallthrough]];
      case 1:
      case 2:
        if (!GeometryBatch(list, batch, provider, s, glyphMode, allowRetry)) return false;
        break;
      case 4:
        ImageBatch(list, batch);
        break;
      default:
        deferredCount += batch.count;
        break;
    }
  }
  return true;
}

bool PrimitiveBatcher::GeometryBatch(const DisplayList& list, const Batch& batch, CoverageProvider* provider, float s,
                                     bool glyphMode, bool allowRetry) {
  rangeClass = batch.commandClass;
  rangeFirst = static_cast<std::uint32_t>(primitives.size());
  rangeFlag = false;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{batch.first} + batch.count, list.commands.size());
  for (std::uint64_t i = batch.first; i < end; ++i) {
    const Command& c = list.commands[i];
    Primitive p;
    p.clip = ClipOf(list, c);
    p.transformIndex = TransformIndexOf(c);
    p.color = c.color;
    const bool outline = (c.flags & kCommandOutline) != 0;
    switch (c.kind) {
      case CommandKind::Rect:
        p.shape = SHAPE_RECT;
        p.bounds = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        p.stroke = outline ? c.value : 0.0f;
        break;
      case CommandKind::Pattern:
        p.shape = SHAPE_PATTERN;
        p.bounds = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        p.radius = c.value;
        p.stroke = static_cast<float>(c.param);
        break;
      case CommandKind::RoundedRect:
        p.shape = SHAPE_ROUNDED_RECT;
        p.bounds = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        p.radius = c.value;
        p.stroke = outline ? static_cast<float>(c.param) / 256.0f : 0.0f;
        break;
      case CommandKind::Line:
        p.shape = SHAPE_LINE;
        p.bounds = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        p.stroke = c.value;
        break;
      case CommandKind::Circle:
        p.shape = SHAPE_CIRCLE;
        p.bounds = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        p.radius = c.value;
        break;
      case CommandKind::Triangle: {
        if (c.param >= list.triangles.size()) {
          ++deferredCount;
          continue;
        }
        const TriangleRef& t = list.triangles[c.param];
        p.shape = SHAPE_TRIANGLE;
        p.bounds = {t.a.x, t.a.y, t.b.x, t.b.y};
        p.uv = {t.c.x, t.c.y, static_cast<float>(t.edgeMask), 0.0f};
        break;
      }
      case CommandKind::TextRun:
      case CommandKind::Icon: {
        const bool text = c.kind == CommandKind::TextRun;
        GlyphRunPlacement placed;
        std::uint16_t textFlags = 0;
        if (text) {
          if (c.param >= list.textRuns.size()) {
            ++deferredCount;
            continue;
          }
          const TextRunRef& run = list.textRuns[c.param];
          textFlags = run.textFlags;
          if (const LaidRunText* laid = provider->LayOut(list, run)) {
            if (!EmitLaidText(list, c, run, *laid, provider, s, glyphMode, allowRetry)) return false;
            continue;
          }
          placed = provider->AcquireRun(list, run, s);
        } else {
          if (c.param >= list.iconRefs.size()) {
            ++deferredCount;
            continue;
          }
          const std::string_view markup = list.MarkupOf(list.iconRefs[c.param]);
          const float size = std::min(c.rect.width, c.rect.height);
          if (!markup.empty() && size > 0.0f) placed = provider->AcquireIcon(markup, size, s);
        }
        if (!placed.valid) {
          if (allowRetry && provider->Full()) return false;
          ++deferredCount;
          continue;
        }
        if (rangeFlag) SwitchRange(false);
        float x = 0.0f;
        float y = 0.0f;
        if (text) {
          Align(c.rect, textFlags, placed.advance, placed.lineHeight, x, y);
          x += placed.originX;
          y += placed.inkTop;
        } else {
          x = c.rect.x + (c.rect.width - placed.width) / 2.0f;
          y = c.rect.y + (c.rect.height - placed.height) / 2.0f;
        }
        x = Snap(x, s);
        y = Snap(y, s);
        p.shape = SHAPE_GLYPH;
        p.bounds = {x, y, placed.width, placed.height};
        p.uv = {placed.uv[0], placed.uv[1], placed.uv[2], placed.uv[3]};
        p.radius = text ? 1.0f : 0.0f;
        p.clip = TextClipOf(list, c);
        break;
      }
      case CommandKind::Image:
        ++deferredCount;  // images never reach a geometry batch
        continue;
    }
    primitives.push_back(p);
  }
  CloseRange();
  return true;
}

void PrimitiveBatcher::ImageBatch(const DisplayList& list, const Batch& batch) {
  bool open = false;
  std::uint32_t openImage = 0;
  std::uint32_t openFirst = 0;
  const auto close = [&] {
    const std::uint32_t count = static_cast<std::uint32_t>(primitives.size()) - openFirst;
    if (open && count > 0) ranges.push_back({4, openFirst, count, static_cast<std::int32_t>(openImage), false});
  };
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{batch.first} + batch.count, list.commands.size());
  for (std::uint64_t i = batch.first; i < end; ++i) {
    const Command& c = list.commands[i];
    if (c.param >= list.images.size() || list.images[c.param].image == kNoImage) {
      ++deferredCount;
      continue;
    }
    const ImageRef& ref = list.images[c.param];
    if (!open || ref.image != openImage) {
      close();
      open = true;
      openImage = ref.image;
      openFirst = static_cast<std::uint32_t>(primitives.size());
    }
    Primitive p;
    p.bounds = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
    p.clip = ClipOf(list, c);
    p.uv = {ref.uMin, ref.vMin, ref.uMax, ref.vMax};
    p.colorMatrixIndex = ref.colorMatrix < colorMatrices.size() ? ref.colorMatrix : 0;
    p.stroke = static_cast<float>((ref.linearSource ? kImageLinearSource : 0) | (ref.nearest ? kImageNearest : 0));
    const float opacity = std::clamp(c.value, 0.0f, 1.0f);
    p.color = (static_cast<std::uint32_t>(opacity * 255.0f + 0.5f) << 24) | 0x00FFFFFFu;
    p.shape = SHAPE_IMAGE;
    p.transformIndex = TransformIndexOf(c);
    primitives.push_back(p);
  }
  close();
}

bool PrimitiveBatcher::EmitLaidText(const DisplayList& list, const Command& command, const TextRunRef& run,
                                    const LaidRunText& laid, CoverageProvider* provider, float scale, bool glyphMode,
                                    bool allowRetry) {
  const float s = scale > 0.0f ? scale : 1.0f;
  zk::Matrix3x2 t;
  if (command.transform < list.transforms.size()) t = list.transforms[command.transform];
  const float a = t.m11, b = t.m12, c = t.m21, d = t.m22, tx = t.m31, ty = t.m32;
  float x0 = 0.0f;
  float y0 = 0.0f;
  Align(command.rect, run.textFlags, laid.width, laid.height, x0, y0);
  bool aligned = false;
  float g = 1.0f;
  if (b == 0.0f && c == 0.0f && a > 0.0f && d > 0.0f && std::fabs(a - d) <= a * 0.0001f) {
    aligned = true;
    g = a;
  } else {
    const float det = a * d - b * c;
    if (det == 0.0f || std::isnan(det)) return true;
    const float n = std::round(std::sqrt(std::fabs(det)) * 8.0f);
    g = std::max(n * 0.125f, 0.125f);
  }
  const bool m = glyphMode && aligned;
  const float4 clip = TextClipOf(list, command);
  const std::uint32_t transformIndex = TransformIndexOf(command);
  for (const LaidRunText::Run& r : laid.runs) {
    const float px = s * g * r.size;
    if (px <= 0.5f) continue;
    const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t{r.firstGlyph} + r.glyphCount, laid.glyphs.size());
    for (std::uint64_t i = r.firstGlyph; i < last; ++i) {
      const LaidRunText::Glyph& glyph = laid.glyphs[i];
      const float gx = x0 + glyph.x;
      const float gy = y0 + glyph.y;
      CoverageGlyph out;
      float qx = 0.0f;
      float qy = 0.0f;
      bool ok = false;
      if (aligned) {
        const float X = s * (gx * a + tx);
        float base = std::floor(X);
        int phase = static_cast<int>(std::floor((X - base) * 4.0f + 0.5f));
        if (phase == 4) {
          phase = 0;
          base += 1.0f;
        }
        ok = provider->AcquireGlyph(r.font, glyph.glyph, px, phase, 4u | (m ? 1u : 0u), out);
        const float Y = std::round(s * (gy * d + ty));
        qx = ((base + out.left) / s - tx) / a;
        qy = ((Y + out.top) / s - ty) / d;
      } else {
        ok = provider->AcquireGlyph(r.font, glyph.glyph, px, 0, 0, out);
        qx = gx + out.left / (s * g);
        qy = gy + out.top / (s * g);
      }
      if (!ok) {
        if (allowRetry && provider->Full()) return false;
        ++deferredCount;
        continue;
      }
      if (out.width == 0 || out.height == 0) continue;
      float uv[4];
      if (!provider->GlyphUv(out.handle, uv)) {
        ++deferredCount;
        continue;
      }
      SwitchRange(m);
      Primitive p;
      p.bounds = {qx, qy, out.width / (s * g), out.height / (s * g)};
      p.clip = clip;
      p.uv = {uv[0], uv[1], uv[2], uv[3]};
      p.color = command.color;
      p.shape = SHAPE_GLYPH;
      p.radius = 1.0f;
      p.transformIndex = transformIndex;
      primitives.push_back(p);
      ++laidGlyphCount;
    }
  }
  for (const zk::Rect& r : laid.decorations) {
    Primitive p;
    p.bounds = {x0 + r.x, y0 + r.y, r.width, r.height};
    p.clip = clip;
    p.color = command.color;
    p.shape = SHAPE_RECT;
    p.transformIndex = transformIndex;
    primitives.push_back(p);
  }
  return true;
}

}  // namespace zk::ui::render
