#include "framework/look/LookGrain.h"

#include <algorithm>
#include <cmath>

#include "framework/look/Noise.h"

namespace zk::look {
namespace {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

float Length(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}

float Noise(Vec2 p, std::int32_t seed, std::int32_t stream) {
  return LookStableSmoothNoise(p.x, p.y, seed, stream);
}

// Float to int the way a shader truncates, kept inside the int range.
std::int32_t Truncate(float x) {
  if (!(x > -2147483520.0f)) return x > 0.0f ? 2147483520 : -2147483520;
  if (x > 2147483520.0f) return 2147483520;
  return static_cast<std::int32_t>(x);
}

// Seed arithmetic is unsigned 32-bit and wraps, whatever a payload holds.
std::uint32_t Bits(std::int32_t x) {
  return static_cast<std::uint32_t>(x);
}
std::int32_t Wrapped(std::uint32_t x) {
  return static_cast<std::int32_t>(x);
}

}  // namespace

LookRgb LookGrainValue(float u, float v, float width, float height, float sizePercent, float seed,
                       float chromaPercent) {
  const float cell = Lerp(0.8f, 4.0f, Sat(sizePercent / 100.0f));
  const Vec2 p{u * width / cell, v * height / cell};
  const std::int32_t s = Truncate(seed * 65536.0f);
  // Each octave is a field minus itself half a cell over: zero mean, peaking
  // at the grain scale; the two lean on perpendicular diagonals.
  const float coarse = Noise(p, s, 1) - Noise({p.x + 0.5f, p.y + 0.5f}, s, 1);
  const Vec2 q{2.17f * p.x + 37.0f, 2.17f * p.y + 37.0f};
  const float fine = Noise(q, s, 17) - Noise({q.x - 0.5f, q.y + 0.5f}, s, 17);
  const float clump = 1.0f + 0.86f * (Noise({0.13f * p.x + 109.0f, 0.13f * p.y + 109.0f}, s, 89) - 0.5f);
  const float mono = (coarse + fine) * clump * 1.309f;
  const float chroma = Sat(chromaPercent / 100.0f);
  if (chroma == 0.0f) return Gray(mono);
  const Vec2 r{0.58f * p.x, 0.58f * p.y};
  const float towardRed = Noise({r.x + 13.0f, r.y + 13.0f}, s, 131) - 0.5f;
  const float towardBlue = Noise({r.x + 29.0f, r.y + 29.0f}, s, 191) - 0.5f;
  const float w = 1.15f * chroma;
  return {mono + towardRed * w, mono, mono + towardBlue * w};
}

float LookGrainResponse(float level, float shadows, float midtones, float highlights) {
  const float shadow = 1.0f - SmoothStep(0.0f, 0.35f, level);
  const float highlight = SmoothStep(0.55f, 1.0f, level);
  const float mid = Sat(1.0f - shadow - highlight);
  const float response =
      shadow * Sat(shadows / 100.0f) + mid * Sat(midtones / 100.0f) + highlight * Sat(highlights / 100.0f);
  return response * SmoothStep(0.0f, 0.05f, level) * (1.0f - SmoothStep(0.95f, 1.0f, level));
}

LookTexture::LookTexture(const LookPayload& payload, float width, float height)
    : p_(payload), width_(std::max(width, 1.0f)), height_(std::max(height, 1.0f)) {
  grain_ = SlotOn(p_, LK_GRAIN) && SlotPercent(p_, LK_GRAIN_AMOUNT) > 0.0f;
  const bool age = SlotOn(p_, LK_AGE);
  dust_ = age && SlotPercent(p_, LK_DUST) > 0.0f;
  scratches_ = age && SlotPercent(p_, LK_SCRATCHES) > 0.0f;
  // Every draw hangs off the Age Seed; the offset keeps the field off seed 0.
  gateSeed_ = Wrapped(Bits(Truncate(p_[LK_AGE_SEED])) * 3u + 11u);
  scratchSeed_ = Wrapped(Bits(gateSeed_) + 61u);
  scratchStride_ = std::min(22, 1 + Truncate(std::floor(StableHashNoise(0, 0, scratchSeed_, 11) * 22.0f)));
  scratchOffset_ = std::min(22, Truncate(std::floor(StableHashNoise(0, 0, scratchSeed_, 12) * 23.0f)));
}

LookRgb LookTexture::Grain(LookRgb colour, LookUv uv) const {
  if (!grain_) return colour;
  const float amount = SlotPercent(p_, LK_GRAIN_AMOUNT);
  const float level = Sat(Luma(colour));
  const float response = LookGrainResponse(level, p_[LK_GRAIN_SHADOWS], p_[LK_GRAIN_MIDTONES], p_[LK_GRAIN_HIGHLIGHTS]);
  const float print = SlotPercent(p_, LK_PRINT_GRAIN);
  LookRgb legacy = colour;
  if (print < 1.0f) {
    const LookRgb grain =
        LookGrainValue(uv.u, uv.v, width_, height_, p_[LK_GRAIN_SIZE], p_[LK_SEED], p_[LK_GRAIN_CHROMA]);
    legacy = legacy + grain * amount * response * 0.14f;
  }
  if (!(print > 0.0f)) return legacy;
  // Print grain: independent crystal fields, perturbed in a perceptual
  // encoding so dark grain does not clip into black ridges.
  const float cell = Lerp(0.65f, 2.05f, SlotPercent(p_, LK_GRAIN_SIZE));
  const Vec2 p{uv.u * width_ / cell, uv.v * height_ / cell};
  const std::int32_t s = Truncate(p_[LK_SEED]);
  const Vec2 q{(0.8f * p.x - 0.6f * p.y) * 1.73f, (0.6f * p.x + 0.8f * p.y) * 1.73f};
  const float mono = (Noise(p, s, 151) - 0.5f) * 1.6f + (Noise(q, s, 152) - 0.5f) * 0.8f;
  const float k = 0.45f * SlotPercent(p_, LK_GRAIN_CHROMA);
  const Vec2 c{0.7f * p.x, 0.7f * p.y};
  const LookRgb noise{mono + k * (Noise(c, s, 153) - 0.5f), mono, mono + k * (Noise(c, s, 154) - 0.5f)};
  const LookRgb positive = Max0(colour);
  const LookRgb root{std::sqrt(positive.r), std::sqrt(positive.g), std::sqrt(positive.b)};
  const LookRgb e = Max0(root + noise * amount * response * 0.10f);
  return Lerp(legacy, e * e, print);
}

LookRgb LookTexture::Gate(LookRgb colour, LookUv uv) const {
  if (dust_) colour = Dust(colour, uv);
  if (scratches_) colour = Scratches(colour, uv);
  return colour;
}

LookRgb LookTexture::Dust(LookRgb colour, LookUv uv) const {
  const float d = SlotPercent(p_, LK_DUST);
  // Seventeen keeps cell edges off pixel centres; small previews still get
  // enough cells.
  const float cellPixels = std::min(20.0f, width_ / 17.0f);
  const Vec2 cellUv{uv.u * width_ / cellPixels, uv.v * height_ / cellPixels};
  const float floorX = std::floor(cellUv.x);
  const float floorY = std::floor(cellUv.y);
  const std::int32_t cx = Truncate(floorX);
  const std::int32_t cy = Truncate(floorY);
  const Vec2 within{cellUv.x - floorX, cellUv.y - floorY};
  // About three in five specks stay put for the whole shot; the others are
  // redrawn every 84 milliseconds.
  const std::int32_t standing = StableHashNoise(cx, cy, gateSeed_, 31) < 0.62f ? 1 : 0;
  const std::int32_t epoch = standing != 0 ? 0 : Truncate(std::floor(p_[LK_PHASE] * 0.0119047619f));
  const std::int32_t seed = Wrapped(Bits(gateSeed_) + 7u * Bits(epoch) + 4099u * Bits(standing));
  auto h = [&](std::int32_t stream) { return StableHashNoise(cx, cy, seed, stream); };

  const float density = std::max(1e-6f, d * (0.12f + 0.88f * d) * 0.31f);
  // A ramp rather than a threshold, so specks fade in as the dial passes them.
  const float weight = Sat((1.0f - h(1) / density) * 2.5f);
  if (weight == 0.0f) return colour;
  const Vec2 place{h(3), h(4)};
  float shape = 0.0f;
  if (h(6) < 0.38f) {
    // A fibre with one bend.
    const float span = Lerp(4.0f, 13.0f, h(7));
    const float thick = Lerp(0.55f, 1.20f, h(8));
    const float margin = std::min(0.45f, span * 0.5f / cellPixels);
    const Vec2 centre{margin + (1.0f - 2.0f * margin) * place.x, margin + (1.0f - 2.0f * margin) * place.y};
    const Vec2 offset{(within.x - centre.x) * cellPixels, (within.y - centre.y) * cellPixels};
    const Vec2 raw{h(9) - 0.5f, h(10) - 0.5f};
    const float rawLength = std::max(0.05f, Length(raw));
    const Vec2 along{raw.x / rawLength, raw.y / rawLength};
    const Vec2 across{-along.y, along.x};
    const float l = Dot(offset, along);
    const float c = Dot(offset, across) - (h(11) - 0.5f) * 0.42f * l * l / std::max(1.0f, span);
    const float half = span / 2.0f;
    const float run = 1.0f - SmoothStep(0.55f * half, half, std::fabs(l));
    const float wide = thick * Lerp(0.45f, 1.0f, run);
    shape = run * (1.0f - SmoothStep(0.35f * wide, wide, std::fabs(c)));
  } else {
    // A speck with a two-lobed wobble of its edge.
    const float radius = Lerp(0.9f, 2.8f, h(2));
    const float margin = std::min(0.45f, radius / cellPixels);
    const Vec2 centre{margin + (1.0f - 2.0f * margin) * place.x, margin + (1.0f - 2.0f * margin) * place.y};
    const Vec2 offset{(within.x - centre.x) * cellPixels, (within.y - centre.y) * cellPixels};
    const float reach = Length(offset);
    float wobble = 1.0f;
    if (reach > 0.0001f) {
      const Vec2 axis{offset.x / reach, offset.y / reach};
      const Vec2 raw{h(12) - 0.5f, h(13) - 0.5f};
      const float rawLength = std::max(0.05f, Length(raw));
      const Vec2 turn{raw.x / rawLength, raw.y / rawLength};
      const float a = Dot(axis, turn);
      wobble = 1.0f + 0.30f * (2.0f * a * a - 1.0f) + 0.19f * (4.0f * a * a - 3.0f) * a;
    }
    const float edge = radius * std::max(0.35f, wobble);
    shape = 1.0f - SmoothStep(0.42f * edge, edge, reach);
  }
  // Most specks are light, a few dark; a speck replaces the picture.
  const float tone = SmoothStep(0.16f, 0.30f, h(5));
  return Lerp(colour, Gray(Lerp(0.015f, 0.90f, tone)), weight * shape * 0.70f);
}

LookRgb LookTexture::Scratches(LookRgb colour, LookUv uv) const {
  constexpr std::int32_t kSlots = 23;
  const float s = SlotPercent(p_, LK_SCRATCHES);
  const float phase = p_[LK_PHASE];
  const std::int32_t slot = Truncate(std::floor(uv.u * static_cast<float>(kSlots)));
  const float slotF = static_cast<float>(slot);
  auto h = [&](std::int32_t stream) { return StableHashNoise(slot, 0, scratchSeed_, stream); };
  // A seeded permutation of the slots: the dial buys hairs in an order the
  // seed picks, while the count per dial value never depends on the seed.
  const std::int32_t turn = ((slot * scratchStride_ + scratchOffset_) % kSlots + kSlots) % kSlots;
  const float arrival = (static_cast<float>(turn) + 0.9f * h(13)) / (static_cast<float>(kSlots) * 0.30f);
  const float weight = Sat((s - arrival) * 20.0f);
  if (weight == 0.0f) return colour;
  const float drift = (LookStableSmoothNoise(0.004f * phase, slotF, scratchSeed_, 14) - 0.5f) * 0.12f;
  const float placeU = (slotF + 0.5f + (h(15) - 0.5f) * 0.4f + drift) / static_cast<float>(kSlots);
  const float slack = std::min(6.0f, width_ / static_cast<float>(kSlots) * 0.07f);
  const float y = uv.v * height_;
  const float meander = LookStableSmoothNoise(13.0f * slotF, y * 0.0038f + 0.004f * phase, scratchSeed_, 16);
  const float waver = LookStableSmoothNoise(29.0f * slotF, y * 0.0152f + 0.004f * phase, scratchSeed_, 17);
  const float wander = ((meander - 0.5f) * 2.0f + (waver - 0.5f) * 0.6f) * slack;
  const float hairWidth = Lerp(0.8f, 2.0f, h(18)) * Lerp(0.6f, 1.45f, waver);
  const float across = ((uv.u - placeU) * width_ - wander) / hairWidth;
  const float lean = h(19) >= 0.5f ? 1.0f : -1.0f;
  // One clean wall, one ramp.
  const float reach = std::fabs(across) * (across * lean >= 0.0f ? 0.40f : 1.0f);
  const float shape = 1.0f - SmoothStep(0.30f, 1.0f, reach);
  const float along = 0.45f + 0.55f * LookStableSmoothNoise(5.0f * slotF, y / 64.0f + 0.02f * phase, scratchSeed_, 20);
  const float runStart = 0.75f * h(22) - 0.25f;
  const float runEnd = runStart + Lerp(0.22f, 1.60f, h(23));
  const float run = SmoothStep(runStart, runStart + 0.08f, uv.v) * (1.0f - SmoothStep(runEnd - 0.08f, runEnd, uv.v));
  const float tone = SmoothStep(0.10f, 0.22f, h(21));
  return Lerp(colour, Gray(Lerp(0.02f, 0.95f, tone)), weight * shape * along * run * 0.50f);
}

}  // namespace zk::look
