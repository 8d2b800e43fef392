#include "framework/look/LookRender.h"

#include <cmath>
#include <new>

#include "framework/look/LookColor.h"
#include "framework/look/LookGrade.h"
#include "framework/look/LookGrain.h"
#include "framework/platform/WorkerPool.h"

namespace zk::look {
namespace {

constexpr float kPi = 3.14159265358979323846f;

platform::WorkerPool& PoolOr(platform::WorkerPool* pool) {
  return pool != nullptr ? *pool : platform::WorkerPool::Interactive();
}

LookRgb Texel(const LookImage& image, std::uint32_t x, std::uint32_t y) {
  const float* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// Bilinear read with clamped edges; pixel centres sit at (i + 0.5) / size. An
// invalid image reads black.
LookRgb Sample(const LookImage& image, float u, float v) {
  if (!image.IsValid()) return {};
  const float w = static_cast<float>(image.width);
  const float h = static_cast<float>(image.height);
  const float x = Sat(u) * w - 0.5f;
  const float y = Sat(v) * h - 0.5f;
  const float fx0 = std::floor(x);
  const float fy0 = std::floor(y);
  const auto lastX = static_cast<std::int64_t>(image.width) - 1;
  const auto lastY = static_cast<std::int64_t>(image.height) - 1;
  const auto ix = static_cast<std::int64_t>(fx0);
  const auto iy = static_cast<std::int64_t>(fy0);
  const auto x0 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(ix, 0, lastX));
  const auto x1 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(ix + 1, 0, lastX));
  const auto y0 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(iy, 0, lastY));
  const auto y1 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(iy + 1, 0, lastY));
  const float fx = x - fx0;
  const float fy = y - fy0;
  const LookRgb top = Lerp(Texel(image, x0, y0), Texel(image, x1, y0), fx);
  const LookRgb bottom = Lerp(Texel(image, x0, y1), Texel(image, x1, y1), fx);
  return Lerp(top, bottom, fy);
}

// A weighted read of several pyramid levels; weights are normalised by
// max(0.0001, their sum) and levels of weight 0 are not read.
template <std::size_t N>
LookRgb BlendLevels(const LookPyramid& pyramid, const std::array<float, N>& weights, float u, float v) {
  float sum = 0.0f;
  for (float w : weights) sum += w;
  sum = std::max(0.0001f, sum);
  LookRgb result;
  for (std::size_t k = 0; k < N; ++k) {
    if (weights[k] == 0.0f) continue;
    result = result + Sample(pyramid.levels[k], u, v) * (weights[k] / sum);
  }
  return result;
}

// Levels 0..2: 0 reads half resolution, 50 the quarter, 100 the eighth.
std::array<float, 3> BlendWeights(float s) {
  return {Sat(1.0f - 2.0f * s), Sat(1.0f - 2.0f * std::fabs(s - 0.5f)), Sat(2.0f * s - 1.0f)};
}

// All seven levels, a triangle around s * 6.
std::array<float, LOOK_PYRAMID_LEVELS> WideWeights(float s) {
  std::array<float, LOOK_PYRAMID_LEVELS> w{};
  const float level = s * 6.0f;
  for (int k = 0; k < LOOK_PYRAMID_LEVELS; ++k) w[k] = Sat(1.0f - std::fabs(level - static_cast<float>(k)));
  return w;
}

// Every level up to the size in full, so the bright core is always in the sum
// and the size only decides how far the skirt reaches.
std::array<float, LOOK_PYRAMID_LEVELS> BloomWeights(float s) {
  std::array<float, LOOK_PYRAMID_LEVELS> w{};
  const float top = s * 6.0f;
  for (int k = 0; k < LOOK_PYRAMID_LEVELS; ++k) {
    const float kf = static_cast<float>(k);
    w[k] = kf <= top ? 1.0f : Sat(1.0f - (kf - top) * 1.6f);
  }
  return w;
}

struct StreakTap {
  int level = 2;
  float weight = 0.0f;
  float distance = 0.0f;  // pixels along the arm
};

// Everything that depends only on the payload and the frame size.
struct Frame {
  Frame(const LookPayload& payload, const LookImage& image, const LookPyramid& pyramid)
      : p(payload),
        grade(payload),
        texture(payload, static_cast<float>(image.width), static_cast<float>(image.height)),
        pyramid(pyramid) {
    W = static_cast<float>(image.width);
    H = static_cast<float>(image.height);
    aspect = std::max(W / H, 0.0001f);
    hasPyramid = pyramid.Present();
    lensOn = SlotOn(p, LK_LENS);
    creativeOn = SlotOn(p, LK_CREATIVE);
    glassWarp = lensOn && (p[LK_SQUEEZE] != 0.0f || p[LK_DISTORTION] != 0.0f);
    pixelCells = creativeOn && p[LK_PIXEL_SIZE] >= 1.0f;
    aberrationRed = lensOn ? p[LK_ABERRATION_RED] / 100.0f : 0.0f;
    aberrationBlue = lensOn ? p[LK_ABERRATION_BLUE] / 100.0f : 0.0f;
    neighbourBlur = creativeOn && (p[LK_INK] > 0.0f || p[LK_PLASTIC] > 0.0f);
    needsCopy = glassWarp || aberrationRed != 0.0f || aberrationBlue != 0.0f || pixelCells || neighbourBlur;
    focus = hasPyramid && SlotOn(p, LK_FOCUS) && p[LK_FOCUS_AMOUNT] > 0.0f;
    soften = hasPyramid && lensOn && p[LK_SOFTEN] > 0.0f;
    diffusion = hasPyramid && lensOn && SlotPercent(p, LK_DIFFUSION) > 0.0f;
    const bool halationOn = SlotOn(p, LK_HALATION);
    bloom = hasPyramid && halationOn && p[LK_BLOOM] > 0.0f;
    streaks = hasPyramid && SlotOn(p, LK_STREAKS) && p[LK_STREAK_AMOUNT] > 0.0f;
    halation = hasPyramid && halationOn && SlotPercent(p, LK_HALATION_AMOUNT) > 0.0f;
    clarity = hasPyramid && lensOn && p[LK_CLARITY] != 0.0f;
    cellSize = std::max(1.0f, std::floor(p[LK_PIXEL_SIZE] + 0.5f));

    if (focus) {
      const float turn = p[LK_FOCUS_ANGLE] * kPi / 180.0f;
      focusNormalX = -std::sin(turn);
      focusNormalY = std::cos(turn);
      const float extent = 0.5f * std::fabs(focusNormalX) * aspect + 0.5f * std::fabs(focusNormalY);
      focusCentre = (SlotPercent(p, LK_FOCUS_POSITION) - 0.5f) * 2.0f * extent;
      focusBand = std::max(0.004f, SlotPercent(p, LK_FOCUS_WIDTH) * extent);
      focusFalloff = 1.15f * focusBand + 0.08f * extent;
    }
    softenWeights = BlendWeights(SlotPercent(p, LK_SOFTEN_RADIUS));
    diffusionWeights = BlendWeights(SlotPercent(p, LK_DIFFUSION_SIZE));
    halationWeights = BlendWeights(SlotPercent(p, LK_HALATION_SIZE));
    bloomWeights = BloomWeights(SlotPercent(p, LK_BLOOM_SIZE));
    bloomTint = Lerp(Gray(1.0f), HueColor(p[LK_BLOOM_TINT]), SlotPercent(p, LK_BLOOM_COLOR));
    const float bloomAmount = SlotPercent(p, LK_BLOOM);
    bloomGain = 2.4f * bloomAmount * bloomAmount;
    const float streakAmount = SlotPercent(p, LK_STREAK_AMOUNT);
    streakTint = Lerp(Gray(1.0f), HueColor(p[LK_STREAK_TINT]), 0.45f) * (3.0f * streakAmount * streakAmount);
    if (streaks) PrepareStreaks();
  }

  void PrepareStreaks() {
    const float rounded = std::floor(p[LK_STREAK_ARMS] + 0.5f);
    arms = rounded >= 4.0f ? 4 : rounded >= 3.0f ? 3 : rounded >= 2.0f ? 2 : 1;  // a NaN reads as one arm
    // A fraction of the frame width, so a streak has the same length in the
    // picture at every resolution.
    const float reach = W * (0.03f + 0.40f * SlotPercent(p, LK_STREAK_LENGTH));
    float total = 0.0f;
    float previousUnit = 0.0f;
    float previousDistance = 0.0f;
    for (int n = 1; n <= LOOK_STREAK_TAPS; ++n) {
      const float t = static_cast<float>(n) / static_cast<float>(LOOK_STREAK_TAPS);
      const float unit = t * t;
      const float distance = unit * reach;
      const float gap = distance - previousDistance;
      // The shallowest level whose texel covers the gap, by written thresholds.
      int level = 2;
      if (gap > 64.0f) {
        level = 6;
      } else if (gap > 32.0f) {
        level = 5;
      } else if (gap > 16.0f) {
        level = 4;
      } else if (gap > 8.0f) {
        level = 3;
      }
      const float weight = std::exp2(-4.2f * unit) * (unit - previousUnit);
      taps[n - 1] = {level, weight, distance};
      total += weight;
      previousUnit = unit;
      previousDistance = distance;
    }
    total *= 2.0f;
    for (StreakTap& tap : taps) tap.weight /= total;
    for (int a = 0; a < arms; ++a) {
      const float theta =
          (p[LK_STREAK_ANGLE] + 180.0f * static_cast<float>(a) / static_cast<float>(arms)) * kPi / 180.0f;
      armCos[a] = std::cos(theta);
      armSin[a] = std::sin(theta);
    }
  }

  LookRgb Streak(float u, float v) const {
    const float threshold = SlotPercent(p, LK_STREAK_THRESHOLD);
    LookRgb sum;
    for (int a = 0; a < arms; ++a) {
      for (const StreakTap& tap : taps) {
        const float du = tap.distance * armCos[a] / W;
        const float dv = tap.distance * armSin[a] / H;
        const LookImage& level = pyramid.levels[static_cast<std::size_t>(tap.level)];
        const LookRgb ahead = Max0(Sample(level, Sat(u + du), Sat(v + dv)) - threshold);
        const LookRgb behind = Max0(Sample(level, Sat(u - du), Sat(v - dv)) - threshold);
        sum = sum + (ahead + behind) * tap.weight;
      }
    }
    return sum * (1.0f / static_cast<float>(arms));
  }

  const LookPayload& p;
  LookGrade grade;
  LookTexture texture;
  const LookPyramid& pyramid;
  float W = 1.0f;
  float H = 1.0f;
  float aspect = 1.0f;
  bool hasPyramid = false;
  bool lensOn = false;
  bool creativeOn = false;
  bool glassWarp = false;
  bool pixelCells = false;
  bool neighbourBlur = false;
  bool needsCopy = false;
  bool focus = false;
  bool soften = false;
  bool diffusion = false;
  bool bloom = false;
  bool streaks = false;
  bool halation = false;
  bool clarity = false;
  float aberrationRed = 0.0f;
  float aberrationBlue = 0.0f;
  float cellSize = 1.0f;
  float focusNormalX = 0.0f;
  float focusNormalY = 1.0f;
  float focusCentre = 0.0f;
  float focusBand = 0.004f;
  float focusFalloff = 0.0f;
  std::array<float, 3> softenWeights{};
  std::array<float, 3> diffusionWeights{};
  std::array<float, 3> halationWeights{};
  std::array<float, LOOK_PYRAMID_LEVELS> bloomWeights{};
  LookRgb bloomTint;
  float bloomGain = 0.0f;
  LookRgb streakTint;
  int arms = 1;
  std::array<StreakTap, LOOK_STREAK_TAPS> taps{};
  std::array<float, 4> armCos{};
  std::array<float, 4> armSin{};
};

LookUv GlassUv(const Frame& f, LookUv uv) {
  const float ox = uv.u - 0.5f;
  const float oy = uv.v - 0.5f;
  // Normalised so the corner reads 1 whatever the frame shape.
  const float radiusSq =
      ((f.aspect * ox) * (f.aspect * ox) + oy * oy) / std::max(0.0001f, 0.25f * f.aspect * f.aspect + 0.25f);
  const float distortion = 1.0f + f.p[LK_DISTORTION] / 100.0f * 0.12f * radiusSq;
  const float edge = 2.0f * ox;
  const float squeeze = 1.0f - f.p[LK_SQUEEZE] / 100.0f * (0.15f + 0.15f * edge * edge);
  return {0.5f + ox * distortion * squeeze, 0.5f + oy * distortion};
}

// Large cells are sampled at their centre: true pixelation, not a grid drawn
// over the picture. The division is corrected rather than trusted, and the
// position is nudged by 1/1024 pixel: a pixel centre lies exactly on a whole
// position, which rounding of read * size may put a hair below, into the cell
// before.
float CellCentre(float read, float size, float cell) {
  const float p = std::max(0.0f, read * size - 0.5f + 1.0f / 1024.0f);
  float c = std::floor(p / cell);
  if ((c + 1.0f) * cell <= p) c += 1.0f;
  return Sat((c * cell + std::floor(cell * 0.5f) + 0.5f) / size);
}

LookUv AberrationUv(LookUv p, float amount) {
  return {p.u + (p.u - 0.5f) * amount * 0.04f, p.v + (p.v - 0.5f) * amount * 0.04f};
}

LookRgb RenderPixel(const Frame& f, const LookImage* copy, LookRgb untouched, LookUv uv) {
  const LookPayload& p = f.p;
  LookUv read = uv;
  if (f.glassWarp) read = GlassUv(f, read);
  if (f.pixelCells) read = {CellCentre(read.u, f.W, f.cellSize), CellCentre(read.v, f.H, f.cellSize)};

  LookRgb colour = untouched;
  LookRgb blurCreative;
  if (copy != nullptr) {
    const LookUv red = AberrationUv(read, f.aberrationRed);
    const LookUv blue = AberrationUv(read, f.aberrationBlue);
    colour = {Sample(*copy, red.u, red.v).r, Sample(*copy, read.u, read.v).g, Sample(*copy, blue.u, blue.v).b};
    if (f.neighbourBlur) {
      const float du = 1.0f / f.W;
      const float dv = 1.0f / f.H;
      blurCreative = (Sample(*copy, Sat(read.u + du), read.v) + Sample(*copy, Sat(read.u - du), read.v) +
                      Sample(*copy, read.u, Sat(read.v + dv)) + Sample(*copy, read.u, Sat(read.v - dv))) *
                     0.25f;
    }
  }

  if (f.focus) {
    const float ox = (uv.u - 0.5f) * f.aspect;
    const float oy = uv.v - 0.5f;
    const float distance = std::fabs(ox * f.focusNormalX + oy * f.focusNormalY - f.focusCentre);
    const float defocus =
        SlotPercent(p, LK_FOCUS_AMOUNT) * SmoothStep(f.focusBand, f.focusBand + f.focusFalloff, distance);
    if (defocus > 0.0f) {
      // Full defocus lands on level 3, about sixteen source pixels.
      const LookRgb blur =
          BlendLevels(f.pyramid, WideWeights(Sat(defocus * 100.0f * 3.0f / 6.0f / 100.0f)), read.u, read.v);
      colour = Lerp(colour, blur, defocus);
    }
  }
  if (f.soften) {
    const LookRgb blur = BlendLevels(f.pyramid, f.softenWeights, Sat(read.u), Sat(read.v));
    const float weight = Lerp(1.0f, LookSkinWeight(untouched), SlotPercent(p, LK_SOFTEN_SKIN));
    const float rx = (uv.u - 0.5f) * 2.0f;
    const float ry = (uv.v - 0.5f) * 2.0f;
    const float falloff = Lerp(1.0f, SmoothStep(0.08f, 1.2f, rx * rx + ry * ry), SlotPercent(p, LK_SOFTEN_FALLOFF));
    const LookRgb detail = blur + (colour - blur) * SlotPercent(p, LK_SOFTEN_DETAIL);
    colour = Lerp(colour, detail, SlotPercent(p, LK_SOFTEN) * weight * falloff);
  }
  if (f.diffusion) {
    const LookRgb blur = BlendLevels(f.pyramid, f.diffusionWeights, read.u, read.v);
    const LookRgb halo = Max0(blur - SlotPercent(p, LK_DIFFUSION_THRESH));
    const float d = SlotPercent(p, LK_DIFFUSION);
    // The direct image gives up part of what the halo gains.
    colour = Lerp(colour, halo, 0.5f * d) + halo * (0.35f * d);
  }
  if (f.bloom) {
    const LookRgb over =
        Max0(BlendLevels(f.pyramid, f.bloomWeights, read.u, read.v) - SlotPercent(p, LK_BLOOM_THRESHOLD));
    colour = colour + over * f.bloomTint * f.bloomGain;
  }
  if (f.streaks) colour = colour + f.Streak(read.u, read.v) * f.streakTint;
  if (f.halation) {
    const LookRgb over =
        Max0(BlendLevels(f.pyramid, f.halationWeights, read.u, read.v) - SlotPercent(p, LK_HALATION_THRESH));
    const float energy = Luma(over);
    // A red-orange halo: the red layer re-exposed.
    colour = colour + LookRgb{energy, 0.34f * energy, 0.12f * energy} * (2.0f * SlotPercent(p, LK_HALATION_AMOUNT));
  }
  colour = f.grade.BasicLinear(colour);
  colour = f.grade.LogGrade(colour, untouched);
  colour = f.grade.Print(colour);
  colour = f.grade.Gradient(colour, uv);
  if (f.clarity) {
    const LookRgb blur = Sample(f.pyramid.levels[0], Sat(read.u), Sat(read.v));
    colour = colour + (Luma(colour) - Luma(blur)) * (p[LK_CLARITY] / 100.0f * 0.9f);
  }
  colour = f.grade.Creative(colour, blurCreative, uv, f.W, f.H);
  colour = f.grade.Vignette(colour, uv, f.W, f.H);
  colour = f.texture.Grain(colour, uv);
  colour = f.texture.Gate(colour, uv);
  // A look at 40 percent fades its grain and vignette along with its colour.
  const float intensity = SlotPercent(p, LK_INTENSITY);
  if (intensity < 1.0f) colour = Lerp(untouched, colour, intensity);
  return Max0(colour);
}

}  // namespace

LookImage HalveLookImage(const LookImage& source, platform::WorkerPool* pool) {
  LookImage out;
  out.width = source.width > 3 ? source.width / 2 : 1;
  out.height = source.height > 3 ? source.height / 2 : 1;
  out.pixels.assign(out.PixelCount() * 3, 0.0f);
  if (!source.IsValid()) return out;
  const float sw = static_cast<float>(source.width);
  const float sh = static_cast<float>(source.height);
  const float ow = static_cast<float>(out.width);
  const float oh = static_cast<float>(out.height);
  PoolOr(pool).ForRange(out.height, 8, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const float v = (static_cast<float>(i) + 0.5f) / oh;
      for (std::uint32_t j = 0; j < out.width; ++j) {
        const float u = (static_cast<float>(j) + 0.5f) / ow;
        const float u0 = Sat(u - 0.5f / sw);
        const float u1 = Sat(u + 0.5f / sw);
        const float v0 = Sat(v - 0.5f / sh);
        const float v1 = Sat(v + 0.5f / sh);
        const LookRgb sum =
            Sample(source, u0, v0) + Sample(source, u1, v0) + Sample(source, u0, v1) + Sample(source, u1, v1);
        const LookRgb mean = sum * 0.25f;
        float* px = out.pixels.data() + (static_cast<std::size_t>(i) * out.width + j) * 3;
        px[0] = mean.r;
        px[1] = mean.g;
        px[2] = mean.b;
      }
    }
  });
  return out;
}

LookPyramid BuildLookPyramid(const LookImage& image, platform::WorkerPool* pool) {
  LookPyramid pyramid;
  if (!image.IsValid()) return pyramid;
  pyramid.levels[0] = HalveLookImage(image, pool);
  for (int k = 1; k < LOOK_PYRAMID_LEVELS; ++k) pyramid.levels[k] = HalveLookImage(pyramid.levels[k - 1], pool);
  return pyramid;
}

bool LookNeedsPyramid(float lensEnable, float diffusion, float clarity, float soften, float halationEnable,
                      float halationAmount, float bloom, float streaksEnable, float streakAmount, float focusEnable,
                      float focusAmount) {
  return (lensEnable > 0.5f && (soften > 0.0f || clarity != 0.0f || diffusion > 0.0f)) ||
         (halationEnable > 0.5f && (halationAmount > 0.0f || bloom > 0.0f)) ||
         (streaksEnable > 0.5f && streakAmount > 0.0f) || (focusEnable > 0.5f && focusAmount > 0.0f);
}

bool LookNeedsPyramid(const LookPayload& p) {
  return LookNeedsPyramid(p[LK_LENS], p[LK_DIFFUSION], p[LK_CLARITY], p[LK_SOFTEN], p[LK_HALATION],
                          p[LK_HALATION_AMOUNT], p[LK_BLOOM], p[LK_STREAKS], p[LK_STREAK_AMOUNT], p[LK_FOCUS],
                          p[LK_FOCUS_AMOUNT]);
}

bool RenderLook(LookImage& image, const LookPayload& payload, platform::WorkerPool* pool) {
  if (!image.IsValid()) return true;
  LookPyramid pyramid;
  if (LookNeedsPyramid(payload)) {
    try {
      pyramid = BuildLookPyramid(image, pool);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return RenderLook(image, payload, pyramid, pool);
}

bool RenderLook(LookImage& image, const LookPayload& payload, const LookPyramid& pyramid, platform::WorkerPool* pool) {
  if (!image.IsValid()) return true;
  const Frame frame(payload, image, pyramid);
  // The read side needs other pixels than the one being written: it reads a
  // copy of the input, so no pixel ever sees one already rendered.
  LookImage copy;
  if (frame.needsCopy) {
    try {
      copy.width = image.width;
      copy.height = image.height;
      copy.pixels.assign(image.pixels.begin(),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(image.PixelCount() * 3));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const LookImage* source = frame.needsCopy ? &copy : nullptr;
  const std::uint32_t width = image.width;
  float* pixels = image.pixels.data();
  return PoolOr(pool).ForRange(image.height, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const float v = (static_cast<float>(i) + 0.5f) / frame.H;
      float* row = pixels + i * width * 3;
      for (std::uint32_t j = 0; j < width; ++j) {
        float* px = row + static_cast<std::size_t>(j) * 3;
        const LookUv uv{(static_cast<float>(j) + 0.5f) / frame.W, v};
        const LookRgb out = RenderPixel(frame, source, {px[0], px[1], px[2]}, uv);
        px[0] = out.r;
        px[1] = out.g;
        px[2] = out.b;
      }
    }
  });
}

}  // namespace zk::look
