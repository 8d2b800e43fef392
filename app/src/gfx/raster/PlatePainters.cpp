#include "gfx/raster/PlatePainters.h"

#include <algorithm>
#include <cmath>

namespace mt::gfx {
namespace {

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(std::trunc(v * 255.0f + 0.5f), 0.0f, 255.0f));
}
float Clamp01(float v) {
  return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
float Smoothstep(float t) {
  return t * t * (3.0f - 2.0f * t);
}
float Fade(float t) {
  return 1.0f - Smoothstep(Clamp01(t));
}

}  // namespace

void PaintSolidPlate(const zk::Color& color, uint8_t* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  const float a = Clamp01(color.a);
  const uint8_t bgra[4] = {ToByte(Clamp01(color.b) * a), ToByte(Clamp01(color.g) * a), ToByte(Clamp01(color.r) * a),
                           ToByte(a)};
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) std::copy(bgra, bgra + 4, pixels + i * 4);
}

void ParticlePlatePainter::Paint(const mt::project::ParticleSettings& settings, double time, bool additive,
                                 uint8_t* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  sprites_.resize(kParticlePlateSprites);
  const int32_t count = std::max(
      0, mt::project::SimulateParticles(settings, time, width, height, sprites_.data(), kParticlePlateSprites));
  PaintSprites(sprites_.data(), count, settings.shape, settings.softness, additive, pixels, width, height);
}

void ParticlePlatePainter::PaintSprites(const mt::project::ParticleSprite* sprites, int32_t count, int32_t shapeValue,
                                        double softnessValue, bool additive, uint8_t* pixels, int32_t width,
                                        int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::fill(pixels, pixels + pixelCount * 4, uint8_t{0});
  if (accumulation_.size() < pixelCount * 4) accumulation_.resize(pixelCount * 4);
  if (sprites == nullptr) count = 0;

  rowFirst_.assign(static_cast<size_t>(height), width);
  rowLast_.assign(static_cast<size_t>(height), -1);
  jobs_.clear();
  for (int32_t i = 0; i < count; ++i) {
    const auto& s = sprites[i];
    const float hx = std::max(s.halfLength, 0.35f);
    const float hy = std::max(s.halfWidth, 0.35f);
    const float c = std::cos(s.angle);
    const float n = std::sin(s.angle);
    const float ex = std::fabs(hx * c) + std::fabs(hy * n);
    const float ey = std::fabs(hx * n) + std::fabs(hy * c);
    const float fx0 = std::max(std::floor(s.x - ex), 0.0f);
    const float fx1 = std::min(std::ceil(s.x + ex), static_cast<float>(width - 1));
    const float fy0 = std::max(std::floor(s.y - ey), 0.0f);
    const float fy1 = std::min(std::ceil(s.y + ey), static_cast<float>(height - 1));
    if (!(fx0 <= fx1) || !(fy0 <= fy1)) continue;
    Job job{i,
            static_cast<int32_t>(fx0),
            static_cast<int32_t>(fx1),
            static_cast<int32_t>(fy0),
            static_cast<int32_t>(fy1),
            hx,
            hy,
            c,
            n};
    for (int32_t y = job.y0; y <= job.y1; ++y) {
      rowFirst_[static_cast<size_t>(y)] = std::min(rowFirst_[static_cast<size_t>(y)], job.x0);
      rowLast_[static_cast<size_t>(y)] = std::max(rowLast_[static_cast<size_t>(y)], job.x1);
    }
    jobs_.push_back(job);
  }
  for (int32_t y = 0; y < height; ++y) {
    const int32_t x0 = rowFirst_[static_cast<size_t>(y)];
    const int32_t x1 = rowLast_[static_cast<size_t>(y)];
    if (x0 > x1) continue;
    float* row = accumulation_.data() + static_cast<size_t>(y) * width * 4;
    std::fill(row + static_cast<size_t>(x0) * 4, row + static_cast<size_t>(x1 + 1) * 4, 0.0f);
  }
  const float softness = Clamp01(static_cast<float>(softnessValue / 100.0));
  const int32_t shape = std::clamp(shapeValue, 0, 5);
  const float base = shape == 0 ? 0.05f + 0.95f * softness : shape == 5 ? 0.05f + 0.7f * softness : 0.35f * softness;
  for (const Job& job : jobs_) {
    const auto& s = sprites[job.sprite];
    const float band = std::max(1.5f / std::max(std::min(job.hx, job.hy), 1.0f), base);
    const float inner = 1.0f - band;
    for (int32_t y = job.y0; y <= job.y1; ++y) {
      for (int32_t x = job.x0; x <= job.x1; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - s.x;
        const float dy = static_cast<float>(y) + 0.5f - s.y;
        const float u = (job.cosine * dx + job.sine * dy) / job.hx;
        const float v = (-job.sine * dx + job.cosine * dy) / job.hy;
        if (std::fabs(u) > 1.05f || std::fabs(v) > 1.05f) continue;
        const float r = std::sqrt(u * u + v * v);
        float k = 0.0f;
        switch (shape) {
          case 2: {
            const float h1 = 1.0f - std::max(1.6f * band, 0.08f) - 0.14f;
            const float h0 = h1 - band;
            k = Smoothstep(Clamp01((r - h0) / band)) * Fade((r - inner) / band);
            break;
          }
          case 3:
            k = Fade((std::fabs(u) - inner) / band) * Fade((std::fabs(v) - inner) / band);
            break;
          case 4:
            if (r <= 0.0001f) {
              k = 1.0f;
            } else {
              const float rho = 0.4f + 0.6f * std::sqrt(0.5f + 0.5f * std::cos(5.0f * std::atan2(v, u)));
              k = Fade((r - (rho - band)) / band);
            }
            break;
          case 5: {
            const float uu = std::max(std::fabs(u) - 0.7f, 0.0f) / 0.3f;
            k = Fade((std::sqrt(uu * uu + v * v) - inner) / band);
            break;
          }
          default:
            k = Fade((r - inner) / band);
            break;
        }
        if (k <= 0.0015f) continue;
        k *= s.opacity;
        if (k <= 0.0015f) continue;
        float* p = accumulation_.data() + (static_cast<size_t>(y) * width + x) * 4;
        const float colour[3] = {s.red, s.green, s.blue};
        if (additive) {
          for (int ch = 0; ch < 3; ++ch) p[ch] += colour[ch] * k;
          p[3] += k;
        } else {
          for (int ch = 0; ch < 3; ++ch) p[ch] = colour[ch] * k + p[ch] * (1.0f - k);
          p[3] = k + p[3] * (1.0f - k);
        }
      }
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    const int32_t x0 = rowFirst_[static_cast<size_t>(y)];
    const int32_t x1 = rowLast_[static_cast<size_t>(y)];
    for (int32_t x = x0; x <= x1; ++x) {
      const float* p = accumulation_.data() + (static_cast<size_t>(y) * width + x) * 4;
      uint8_t* out = pixels + (static_cast<size_t>(y) * width + x) * 4;
      const float a = std::min(p[3], 1.0f);
      out[0] = ToByte(std::min(p[2], a));
      out[1] = ToByte(std::min(p[1], a));
      out[2] = ToByte(std::min(p[0], a));
      out[3] = ToByte(a);
    }
  }
}

void ParticlePlateSize(int32_t width, int32_t height, int32_t* plateWidth, int32_t* plateHeight) {
  int32_t w = width < 2 ? 1 : width;
  int32_t h = height < 2 ? 1 : height;
  if (h > 1080) {
    w = std::max(1, static_cast<int32_t>(std::lround(1080.0 / h * w)));
    h = 1080;
  }
  if (plateWidth != nullptr) *plateWidth = w;
  if (plateHeight != nullptr) *plateHeight = h;
}

mt::project::ParticleSettings ParticleSettingsForPreview(mt::project::ParticleSettings settings, int previewWidth) {
  if (previewWidth > 0) settings.size = std::max(settings.size, 2.2 * 100.0 / previewWidth);
  return settings;
}

}  // namespace mt::gfx
