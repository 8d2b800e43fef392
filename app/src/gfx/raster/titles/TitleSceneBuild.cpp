#include "gfx/raster/titles/TitleSceneBuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mt::gfx::titlescene {

namespace {

struct Box {
  float l = 0, t = 0, r = 0, b = 0;
  bool valid = false;
  bool Empty() const { return !valid || !(r > l) || !(b > t); }
};

Box MakeBox(float l, float t, float r, float b) {
  return {l, t, r, b, true};
}

Box Union(const Box& a, const Box& b) {
  if (!a.valid) return b;
  if (!b.valid) return a;
  return MakeBox(std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b));
}

Box Clip(const Box& a, const Box& c) {
  if (!a.valid) return a;
  return MakeBox(std::max(a.l, c.l), std::max(a.t, c.t), std::min(a.r, c.r), std::min(a.b, c.b));
}

bool Overlap(const Box& a, const Box& b) {
  if (a.Empty() || b.Empty()) return false;
  return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
}

Box Grow(const Box& a, float by) {
  if (!a.valid) return a;
  return MakeBox(std::floor(a.l - by), std::floor(a.t - by), std::ceil(a.r + by), std::ceil(a.b + by));
}

std::uint32_t FloatBits(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

struct Summary {
  Box fillBounds;
  Box colorBounds;
  Box fillBox;
  Box outlineBox;
  Box shadowBox;
  Box coverageBox;
  Box colorBox;
  Box totalBox;
};

class Writer {
 public:
  explicit Writer(Built& built) : built_(built) {}

  bool Add(Pass pass, bool toLayer, std::int32_t image, const Job& job) {
    if (built_.jobs.size() >= kMaxJobs) return false;
    const auto count = static_cast<std::int32_t>(built_.jobs.size());
    if (image < 0 && !built_.steps.empty()) {
      Step& last = built_.steps.back();
      if (last.pass == pass && last.toLayer == toLayer && last.image < 0 && last.first + last.count == count) {
        ++last.count;
        built_.jobs.push_back(job);
        return true;
      }
    }
    built_.steps.push_back({pass, toLayer, count, 1, image});
    built_.jobs.push_back(job);
    return true;
  }

  bool AddCoverage(Pass pass, bool toLayer, const Shape& shape, float expand, const Box& clip, const float color[4],
                   float width, float contrast) {
    if (shape.segments.empty() || clip.Empty()) return true;
    const Box raw =
        MakeBox(std::floor(shape.bounds[0] - (expand + 1.0f)), std::floor(shape.bounds[1] - (expand + 1.0f)),
                std::ceil(std::max(shape.bounds[2], shape.bounds[0] + 0.001f) + expand + 1.0f),
                std::ceil(std::max(shape.bounds[3], shape.bounds[1] + 0.001f) + expand + 1.0f));
    const Box box = Clip(raw, clip);
    if (box.Empty()) return true;
    const float top = box.t;
    const auto bandCount = static_cast<std::int64_t>(std::ceil((box.b - box.t) / kBandRows));
    if (bandCount <= 0) return true;
    counts_.assign(static_cast<std::size_t>(bandCount), 0u);
    ranges_.clear();
    const bool fill = pass != Pass::StrokeCoverage;
    std::uint64_t references = 0;
    for (const Segment& s : shape.segments) {
      if (fill && s.y0 == s.y1) {
        ranges_.push_back({1, 0});
        continue;
      }
      const float y0 = std::min(s.y0, s.y1) - expand + shape.origin[1] - top;
      const float y1 = std::max(s.y0, s.y1) + expand + shape.origin[1] - top;
      // Clamp in double before converting, so far-away segments cannot overflow the index.
      const double fb = std::floor(static_cast<double>(y0) / kBandRows);
      const double lb = std::floor(static_cast<double>(y1) / kBandRows);
      if (!(lb >= 0.0) || !(fb < static_cast<double>(bandCount))) {
        ranges_.push_back({1, 0});
        continue;
      }
      const auto firstBand = static_cast<std::int64_t>(std::clamp(fb, 0.0, static_cast<double>(bandCount - 1)));
      const auto lastBand = static_cast<std::int64_t>(std::clamp(lb, 0.0, static_cast<double>(bandCount - 1)));
      ranges_.push_back({firstBand, lastBand});
      for (std::int64_t k = firstBand; k <= lastBand; ++k) ++counts_[static_cast<std::size_t>(k)];
      references += static_cast<std::uint64_t>(lastBand - firstBand + 1);
    }
    if (references + built_.segments.size() > kMaxBandSegments) return false;
    const auto firstPair = static_cast<std::uint32_t>(built_.bands.size() / 2);
    std::uint32_t offset = static_cast<std::uint32_t>(built_.segments.size());
    offsets_.resize(counts_.size());
    for (std::size_t k = 0; k < counts_.size(); ++k) {
      built_.bands.push_back(offset);
      built_.bands.push_back(counts_[k]);
      offsets_[k] = offset;
      offset += counts_[k];
    }
    built_.segments.resize(offset);
    for (std::size_t i = 0; i < shape.segments.size(); ++i) {
      for (std::int64_t k = ranges_[i].first; k <= ranges_[i].second; ++k) {
        built_.segments[offsets_[static_cast<std::size_t>(k)]++] = shape.segments[i];
      }
    }
    Job job;
    job.rect[0] = box.l;
    job.rect[1] = box.t;
    job.rect[2] = box.r;
    job.rect[3] = box.b;
    std::copy(color, color + 4, job.color);
    job.params[0] = width;
    job.params[1] = contrast;
    job.extra[0] = shape.origin[0];
    job.extra[1] = shape.origin[1];
    job.band[0] = firstPair;
    job.band[1] = static_cast<std::uint32_t>(bandCount);
    job.band[2] = FloatBits(top);
    return Add(pass, toLayer, -1, job);
  }

 private:
  Built& built_;
  std::vector<std::uint32_t> counts_;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;
};

Job BoxJob(const Box& box) {
  Job job;
  job.rect[0] = box.l;
  job.rect[1] = box.t;
  job.rect[2] = box.r;
  job.rect[3] = box.b;
  return job;
}

void Premultiplied(const zk::Color& c, float alpha, float out[4]) {
  out[0] = Clamp01(c.r) * alpha;
  out[1] = Clamp01(c.g) * alpha;
  out[2] = Clamp01(c.b) * alpha;
  out[3] = alpha;
}

}  // namespace

bool BoundsOf(const Image& image, float box[4]) {
  if (image.width <= 0 || image.height <= 0) return false;
  const float w = static_cast<float>(image.width);
  const float h = static_cast<float>(image.height);
  const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  float l = 0, t = 0, r = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    float x = 0, y = 0;
    image.transform.Apply(corners[i][0], corners[i][1], x, y);
    if (i == 0) {
      l = r = x;
      t = b = y;
    }
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
  }
  if (!(r > l) || !(b > t)) return false;
  box[0] = l;
  box[1] = t;
  box[2] = r;
  box[3] = b;
  return true;
}

bool Build(const Scene& scene, Built* built, std::string* error) {
  const auto fail = [&](const char* text) {
    if (error != nullptr) *error = text;
    return false;
  };
  if (built == nullptr) return fail("The title scene has nowhere to go.");
  built->jobs.clear();
  built->bands.clear();
  built->segments.clear();
  built->steps.clear();
  built->usesCoverage = false;
  built->usesLayer = false;
  built->shadowTapCount = 0;
  built->pad = 2;
  built->width = scene.width;
  built->height = scene.height;
  if (scene.width <= 0 || scene.height <= 0) return fail("The title raster request is empty or invalid.");
  if ((scene.strokeEnabled && !std::isfinite(scene.strokeWidth)) ||
      (scene.shadowEnabled && (!std::isfinite(scene.shadowOffset[0]) || !std::isfinite(scene.shadowOffset[1]) ||
                               !std::isfinite(scene.shadowBlur) || !std::isfinite(scene.shadowOpacity))) ||
      !std::isfinite(scene.plateRadius)) {
    return fail("The title treatment values are not finite.");
  }

  const bool outline = scene.strokeEnabled && scene.strokeWidth > 0.0f;
  const float outlineWidth = outline ? scene.strokeWidth : 0.0f;
  const float shadowOpacity = Clamp01(scene.shadowOpacity);
  const bool shadow = scene.shadowEnabled && shadowOpacity > 0.0f;
  const float blur = std::clamp(scene.shadowBlur, 0.0f, 24.0f);
  const float offX = scene.shadowOffset[0];
  const float offY = scene.shadowOffset[1];

  if (shadow) {
    if (blur > 0.01f) {
      built->shadowTapCount = 9;
      for (int k = 0; k < 8; ++k) {
        const double angle = k * 0.25 * 3.14159265358979323846;
        built->shadowTaps[k] = {offX + static_cast<float>(std::cos(angle) * blur * 0.5),
                                offY + static_cast<float>(std::sin(angle) * blur * 0.5), shadowOpacity / 9.0f, 0.0f};
      }
      built->shadowTaps[8] = {offX, offY, shadowOpacity / 9.0f, 0.0f};
    } else {
      built->shadowTapCount = 1;
      built->shadowTaps[0] = {offX, offY, shadowOpacity, 0.0f};
    }
  }

  float margin = outline && outlineWidth + 3.0f > 2.0f ? outlineWidth + 3.0f : 2.0f;
  if (shadow) margin = std::max(margin, blur + std::max(std::fabs(offX), std::fabs(offY)) + 4.0f);
  const double ceiled = std::ceil(static_cast<double>(margin));
  built->pad = ceiled < 1.0 ? 2u : static_cast<std::uint32_t>(std::min(ceiled, 1023.0)) + 1u;
  const auto pad = static_cast<float>(built->pad);
  const Box frame = MakeBox(0, 0, static_cast<float>(scene.width), static_cast<float>(scene.height));
  const Box coverageArea = MakeBox(-pad, -pad, frame.r + pad, frame.b + pad);

  Writer writer(*built);
  const char* tooLarge = "The title is too large for the GPU title renderer.";

  if (!scene.plates.empty() && scene.plateColor.a > 0.0f) {
    float color[4];
    Premultiplied(scene.plateColor, std::min(scene.plateColor.a, 1.0f), color);
    for (const Plate& p : scene.plates) {
      if (!std::isfinite(p.left) || !std::isfinite(p.top) || !std::isfinite(p.right) || !std::isfinite(p.bottom) ||
          !(p.left < p.right) || !(p.top < p.bottom)) {
        continue;
      }
      const Box box =
          Clip(MakeBox(std::floor(p.left - 1), std::floor(p.top - 1), std::ceil(p.right + 1), std::ceil(p.bottom + 1)),
               frame);
      if (box.Empty()) continue;
      Job job = BoxJob(box);
      std::copy(color, color + 4, job.color);
      job.params[0] = std::clamp(scene.plateRadius, 0.0f, 0.5f * std::min(p.right - p.left, p.bottom - p.top));
      job.extra[0] = p.left;
      job.extra[1] = p.top;
      job.extra[2] = p.right;
      job.extra[3] = p.bottom;
      if (!writer.Add(Pass::PlateFill, false, -1, job)) return fail(tooLarge);
    }
  }

  std::vector<Summary> summaries(scene.inks.size());
  for (std::size_t i = 0; i < scene.inks.size(); ++i) {
    const Ink& ink = scene.inks[i];
    Summary& s = summaries[i];
    for (const Shape& shape : ink.shapes) {
      if (shape.segments.empty()) continue;
      s.fillBounds = Union(
          s.fillBounds, MakeBox(shape.bounds[0], shape.bounds[1], std::max(shape.bounds[2], shape.bounds[0] + 0.001f),
                                std::max(shape.bounds[3], shape.bounds[1] + 0.001f)));
    }
    for (const ColorPart& part : ink.colorParts) {
      if (part.image >= 0) {
        float b[4];
        if (static_cast<std::size_t>(part.image) < scene.images.size() &&
            BoundsOf(scene.images[static_cast<std::size_t>(part.image)], b)) {
          s.colorBounds = Union(s.colorBounds, MakeBox(b[0], b[1], b[2], b[3]));
        }
      } else if (!part.shape.segments.empty()) {
        s.colorBounds = Union(s.colorBounds, MakeBox(part.shape.bounds[0], part.shape.bounds[1], part.shape.bounds[2],
                                                     part.shape.bounds[3]));
      }
    }
    if (s.fillBounds.valid) {
      s.fillBox = Grow(s.fillBounds, 1.0f);
      if (outline) s.outlineBox = Grow(s.fillBounds, outlineWidth + 2.0f);
      if (shadow) {
        Box moved = s.fillBounds;
        moved.l += offX;
        moved.r += offX;
        moved.t += offY;
        moved.b += offY;
        s.shadowBox = Grow(moved, blur * 0.5f + 2.0f);
      }
      s.coverageBox = Union(s.fillBox, s.outlineBox);
      if (shadow) s.coverageBox = Union(s.coverageBox, Grow(s.fillBounds, blur + 3.0f));
    }
    if (s.colorBounds.valid) s.colorBox = Grow(s.colorBounds, 1.0f);
    s.totalBox = Union(Union(s.fillBox, s.outlineBox), Union(s.shadowBox, s.colorBox));
  }

  const auto contrastOf = [&](const Ink& ink) { return TextContrast(ink.largestPixelSize); };

  const auto addColorPart = [&](const ColorPart& part, bool toLayer, float contrast) -> bool {
    if (part.image < 0) {
      const float a = Clamp01(part.color.a);
      if (!(a > 0.0f)) return true;
      float color[4];
      Premultiplied(part.color, a, color);
      return writer.AddCoverage(Pass::ColorCoverage, toLayer, part.shape, 0.0f, frame, color, 0.0f, contrast);
    }
    if (static_cast<std::size_t>(part.image) >= scene.images.size()) return true;
    const Image& image = scene.images[static_cast<std::size_t>(part.image)];
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u) {
      return true;
    }
    Affine inverse;
    if (!image.transform.Invert(&inverse)) return true;
    float b[4];
    if (!BoundsOf(image, b)) return true;
    const Box box = Clip(MakeBox(std::floor(b[0]), std::floor(b[1]), std::ceil(b[2]), std::ceil(b[3])), frame);
    if (box.Empty()) return true;
    Job job = BoxJob(box);
    job.params[0] = inverse.a;
    job.params[1] = inverse.b;
    job.params[2] = inverse.c;
    job.params[3] = inverse.d;
    job.extra[0] = inverse.tx;
    job.extra[1] = inverse.ty;
    job.extra[2] = static_cast<float>(image.width);
    job.extra[3] = static_cast<float>(image.height);
    return writer.Add(Pass::ColorImage, toLayer, part.image, job);
  };

  std::vector<std::size_t> batch;
  const auto emit = [&]() -> bool {
    bool anyFill = false;
    for (std::size_t m : batch) anyFill = anyFill || summaries[m].fillBounds.valid;
    if (anyFill) {
      built->usesCoverage = true;
      const float zero[4] = {0, 0, 0, 0};
      for (std::size_t m : batch) {
        const Summary& s = summaries[m];
        if (!s.fillBounds.valid || !s.coverageBox.valid) continue;
        const Box box = Clip(s.coverageBox, coverageArea);
        if (box.Empty()) continue;
        if (!writer.Add(Pass::ClearCoverage, false, -1, BoxJob(box))) return false;
      }
      for (std::size_t m : batch) {
        for (const Shape& shape : scene.inks[m].shapes) {
          if (!writer.AddCoverage(Pass::FillCoverage, false, shape, 0.0f, coverageArea, zero, 0.0f, 0.0f)) return false;
        }
      }
      if (outline) {
        for (std::size_t m : batch) {
          for (const Shape& shape : scene.inks[m].shapes) {
            if (!writer.AddCoverage(Pass::StrokeCoverage, false, shape, outlineWidth + 1.0f, coverageArea, zero,
                                    outlineWidth, 0.0f)) {
              return false;
            }
          }
        }
      }
      if (shadow) {
        const float a = Clamp01(scene.shadowColor.a);
        if (a > 0.0f) {
          for (std::size_t m : batch) {
            const Summary& s = summaries[m];
            if (!s.fillBounds.valid) continue;
            const Box box = Clip(s.shadowBox, frame);
            if (box.Empty()) continue;
            Job job = BoxJob(box);
            Premultiplied(scene.shadowColor, a, job.color);
            job.params[0] = Clamp01(scene.inks[m].opacity);
            if (!writer.Add(Pass::ShadowComposite, false, -1, job)) return false;
          }
        }
      }
      if (outline) {
        for (std::size_t m : batch) {
          const Summary& s = summaries[m];
          if (!s.fillBounds.valid) continue;
          const float t = Clamp01(scene.inks[m].opacity * scene.strokeColor.a);
          if (!(t > 0.0f)) continue;
          const Box box = Clip(s.outlineBox, frame);
          if (box.Empty()) continue;
          Job job = BoxJob(box);
          Premultiplied(scene.strokeColor, t, job.color);
          job.params[1] = contrastOf(scene.inks[m]);
          if (!writer.Add(Pass::StrokeComposite, false, -1, job)) return false;
        }
      }
      for (std::size_t m : batch) {
        const Summary& s = summaries[m];
        if (!s.fillBounds.valid) continue;
        const Ink& ink = scene.inks[m];
        const float o = Clamp01(ink.opacity * ink.color.a);
        if (!(o > 0.0f)) continue;
        const Box box = Clip(s.fillBox, frame);
        if (box.Empty()) continue;
        Job job = BoxJob(box);
        Premultiplied(ink.color, o, job.color);
        job.params[1] = contrastOf(ink);
        if (!writer.Add(Pass::FillComposite, false, -1, job)) return false;
      }
    }
    bool layered = false;
    for (std::size_t m : batch) {
      const Ink& ink = scene.inks[m];
      if (ink.colorParts.empty()) continue;
      if (ink.opacity >= 0.999f) {
        for (const ColorPart& part : ink.colorParts) {
          if (!addColorPart(part, false, contrastOf(ink))) return false;
        }
      } else {
        layered = true;
      }
    }
    if (layered) {
      built->usesLayer = true;
      for (std::size_t m : batch) {
        const Ink& ink = scene.inks[m];
        if (ink.colorParts.empty() || ink.opacity >= 0.999f) continue;
        const Box box = Clip(summaries[m].colorBox, frame);
        if (!box.Empty() && !writer.Add(Pass::ClearLayer, true, -1, BoxJob(box))) return false;
        for (const ColorPart& part : ink.colorParts) {
          if (!addColorPart(part, true, contrastOf(ink))) return false;
        }
        if (!box.Empty()) {
          Job job = BoxJob(box);
          job.params[0] = Clamp01(ink.opacity);
          if (!writer.Add(Pass::LayerComposite, false, -1, job)) return false;
        }
      }
    }
    batch.clear();
    return true;
  };

  for (std::size_t i = 0; i < scene.inks.size(); ++i) {
    const Ink& ink = scene.inks[i];
    const Summary& s = summaries[i];
    if (!std::isfinite(ink.opacity) || !(ink.opacity > 0.001f)) continue;
    if (!s.fillBounds.valid && !s.colorBounds.valid) continue;
    bool clash = batch.size() >= 64;
    for (std::size_t m : batch) {
      if (clash) break;
      clash = Overlap(s.coverageBox, summaries[m].coverageBox) || Overlap(s.totalBox, summaries[m].totalBox);
    }
    if (clash && !emit()) return fail(tooLarge);
    batch.push_back(i);
  }
  if (!batch.empty() && !emit()) return fail(tooLarge);
  return true;
}

}  // namespace mt::gfx::titlescene
