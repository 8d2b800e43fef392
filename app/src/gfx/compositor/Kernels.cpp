// The compositor's per-texel kernels, written against the device's shader
// vector library so each formula reads as the kernel it stands in for.

#include "gfx/compositor/detail/Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "framework/ui/render/device/Sampler.h"
#include "gfx/compositor/detail/KernelMath.h"

namespace mt::gfx::detail {

using zk::ui::PixelFormat;
using zk::ui::shader::fract;
using zk::ui::shader::mix;
using zk::ui::shader::smoothstep;

namespace {

// Half floats widen through a table of all 65,536 codes (exact) and narrow
// with the processor's conversion instruction where it has one; both give
// the IEEE results, so pictures do not depend on the machine.
const float* HalfTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(65536);
    for (std::uint32_t i = 0; i < 65536; ++i) {
      _Float16 h;
      const auto bits = static_cast<std::uint16_t>(i);
      std::memcpy(&h, &bits, 2);
      t[i] = static_cast<float>(h);
    }
    return t;
  }();
  return table.data();
}

inline float Half(std::uint16_t bits) {
  static const float* const table = HalfTable();
  return table[bits];
}

// The display encoding of every half-float code, clamped to 0..1, one table per
// output transfer, made on first use. An opaque working pixel in the output's own
// primaries is three half codes, so presenting it looks its channels up instead of
// running the transfer function per pixel; the table holds exactly what the
// function gives, so the bytes are the same either way.
constexpr std::uint32_t kEncodeTables = 6;

const float* EncodeTable(std::uint32_t transfer) {
  static std::once_flag once[kEncodeTables];
  static std::vector<float> tables[kEncodeTables];
  std::call_once(once[transfer], [transfer] {
    std::vector<float>& t = tables[transfer];
    t.resize(65536);
    for (std::uint32_t i = 0; i < 65536; ++i)
      t[i] = Clamp01(EncodeTransfer(Half(static_cast<std::uint16_t>(i)), transfer));
  });
  return tables[transfer].data();
}

#if defined(__x86_64__)
__attribute__((target("f16c"))) std::uint16_t ToHalfF16c(float v) {
  return static_cast<std::uint16_t>(_cvtss_sh(v, 0));  // round to nearest even
}

__attribute__((target("f16c"))) void ToHalf4F16c(const float4& v, std::uint16_t* out) {
  const __m128i h = _mm_cvtps_ph(_mm_setr_ps(v.x, v.y, v.z, v.w), 0);  // round to nearest even
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), h);
}
#endif

std::uint16_t ToHalfPortable(float v) {
  const _Float16 h = static_cast<_Float16>(v);
  std::uint16_t bits;
  std::memcpy(&bits, &h, 2);
  return bits;
}

inline std::uint16_t ToHalf(float v) {
#if defined(__x86_64__)
  static const bool f16c = __builtin_cpu_supports("f16c");
  if (f16c) return ToHalfF16c(v);
#endif
  return ToHalfPortable(v);
}

inline float4 LoadHalfInline(const TextureImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t level) {
  const std::uint16_t* p = reinterpret_cast<const std::uint16_t*>(image.Level(level)) +
                           (static_cast<std::size_t>(y) * image.Width(level) + x) * 4;
  return {Half(p[0]), Half(p[1]), Half(p[2]), Half(p[3])};
}

inline float Luma(float3 c) {
  return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

inline float3 Max0(float3 c) {
  return {AtLeast(c.x, 0.0f), AtLeast(c.y, 0.0f), AtLeast(c.z, 0.0f)};
}

inline float3 Straight(float4 v) {
  return v.w > 0.00001f ? v.xyz() / v.w : v.xyz();
}

inline float4 Premultiplied(float3 c, float a) {
  return {c.x * a, c.y * a, c.z * a, a};
}

// A texel of any format, the coordinate clamped to the level.
inline float4 TexelClamped(const TextureImage& image, std::uint32_t level, std::int64_t x, std::int64_t y) {
  const std::int64_t w = image.Width(level);
  const std::int64_t h = image.Height(level);
  x = std::clamp<std::int64_t>(x, 0, w - 1);
  y = std::clamp<std::int64_t>(y, 0, h - 1);
  if (image.Descriptor().format == PixelFormat::Rgba16Float) {
    return LoadHalfInline(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), level);
  }
  return zk::ui::ReadTexel(image, level, x, y);
}

float4 TexelOrZero(const TextureImage& image, std::uint32_t level, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= image.Width(level) || y >= image.Height(level)) return {};
  return TexelClamped(image, level, x, y);
}

// Texel coordinate from a normalised one, limited first so that huge or NaN
// coordinates never reach the integer conversion.
inline float TexelCoordinate(float u, std::uint32_t size) {
  return Clamp(u * static_cast<float>(size) - 0.5f, -4.0f, static_cast<float>(size) + 4.0f);
}

float SampleLevelCount(const TextureImage& image) {
  return static_cast<float>(image.Descriptor().mipLevels);
}

float4 SampleLod(const TextureImage& image, float lod, float2 uv) {
  const float top = SampleLevelCount(image) - 1.0f;
  lod = Clamp(lod, 0.0f, top);
  if (lod <= 0.0f) return SampleBilinear(image, 0, uv);
  const auto level = static_cast<std::uint32_t>(lod);
  const float f = lod - static_cast<float>(level);
  const float4 a = SampleBilinear(image, level, uv);
  if (f <= 0.0f) return a;
  return mix(a, SampleBilinear(image, level + 1, uv), f);
}

float Sinc(float x) {
  return std::fabs(x) < 0.00001f ? 1.0f : std::sin(x) / x;
}

float LanczosWeight(float d) {
  if (std::fabs(d) < 0.00001f) return 1.0f;
  if (std::fabs(d) >= 3.0f) return 0.0f;
  return Sinc(3.14159265f * d) * Sinc(3.14159265f * d / 3.0f);
}

float4 SampleBicubic(const TextureImage& image, float lod, float2 uv) {
  const float top = SampleLevelCount(image) - 1.0f;
  const auto level = static_cast<std::uint32_t>(Clamp(lod, 0.0f, top));
  const float2 size = {static_cast<float>(image.Width(level)), static_cast<float>(image.Height(level))};
  const float2 p = uv * size;
  const float2 centre = zk::ui::shader::floor(p - 0.5f) + 0.5f;
  const float2 f = p - centre;
  const auto weights = [](float t, float* w) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    w[0] = t2 - (t3 + t) / 2.0f;
    w[1] = 1.5f * t3 - 2.5f * t2 + 1.0f;
    w[3] = (t3 - t2) / 2.0f;
    w[2] = 1.0f - w[0] - w[1] - w[3];
  };
  float wx[4];
  float wy[4];
  weights(f.x, wx);
  weights(f.y, wy);
  const float mx = wx[1] + wx[2];
  const float my = wy[1] + wy[2];
  const float tx[3] = {centre.x - 1.0f, centre.x + wx[2] / std::max(mx, 0.0001f), centre.x + 2.0f};
  const float ty[3] = {centre.y - 1.0f, centre.y + wy[2] / std::max(my, 0.0001f), centre.y + 2.0f};
  const float kx[3] = {wx[0], mx, wx[3]};
  const float ky[3] = {wy[0], my, wy[3]};
  float4 sum;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      sum = sum + SampleBilinear(image, level, {tx[i] / size.x, ty[j] / size.y}) * (kx[i] * ky[j]);
    }
  }
  return sum;
}

float4 SampleLanczos(const TextureImage& image, float lod, float2 uv) {
  const float top = SampleLevelCount(image) - 1.0f;
  const auto level = static_cast<std::uint32_t>(Clamp(lod, 0.0f, top));
  const float sw = std::max(1.0f, std::floor(static_cast<float>(image.Width(0)) * std::exp2(-float(level)) + 0.5f));
  const float sh = std::max(1.0f, std::floor(static_cast<float>(image.Height(0)) * std::exp2(-float(level)) + 0.5f));
  const float px = TexelCoordinate(uv.x, static_cast<std::uint32_t>(sw));
  const float py = TexelCoordinate(uv.y, static_cast<std::uint32_t>(sh));
  const float bx = std::floor(px);
  const float by = std::floor(py);
  float4 sum;
  float total = 0.0f;
  for (int j = -2; j <= 3; ++j) {
    const float wy = LanczosWeight(py - (by + float(j)));
    for (int i = -2; i <= 3; ++i) {
      const float w = LanczosWeight(px - (bx + float(i))) * wy;
      sum = sum + TexelClamped(image, level, static_cast<std::int64_t>(bx) + i, static_cast<std::int64_t>(by) + j) * w;
      total += w;
    }
  }
  return sum / std::max(total, 0.00001f);
}

// The picture as stored, at a coordinate, through the layer's sample kernel.
float4 ReadEncoded(const LayerConstants& c, const TextureImage& t, float2 uv, bool transparentOutside) {
  if (transparentOutside && (uv.x < 0.0f || uv.x > 1.0f || uv.y < 0.0f || uv.y > 1.0f)) return {};
  uv = {Clamp01(uv.x), Clamp01(uv.y)};
  if (c.sourceFieldOrder == 1 || c.sourceFieldOrder == 2) {
    // Each output line reads only the lines of its own field.
    const float parity = c.sourceFieldOrder == 1 ? 0.0f : 1.0f;
    const float h = static_cast<float>(t.Height());
    const float y = uv.y * h - 0.5f;
    const float first = std::floor((y - parity) / 2.0f) * 2.0f + parity;
    const auto line = [&](float l) { return SampleBilinear(t, 0, {uv.x, (Clamp(l, 0.0f, h - 1.0f) + 0.5f) / h}); };
    return mix(line(first), line(first + 2.0f), Clamp01((y - first) / 2.0f));
  }
  const float lod = std::log2(std::max({c.inverseScale.x, c.inverseScale.y, 1.0f}));
  switch (c.sampleKernel) {
    case 3: {
      const float x = Clamp(std::floor(uv.x * float(t.Width())), 0.0f, float(t.Width() - 1));
      const float y = Clamp(std::floor(uv.y * float(t.Height())), 0.0f, float(t.Height() - 1));
      return TexelClamped(t, 0, static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
    }
    case 1:
      return SampleBicubic(t, lod, uv);
    case 2:
      return SampleLanczos(t, lod, uv);
    default:
      return SampleLod(t, lod, uv);
  }
}

// A stored sample in the working space, premultiplied.
float4 DecodeSample(const LayerConstants& c, float4 s, bool premultiplied) {
  float a = c.ignoreSourceAlpha ? 1.0f : s.w;
  a = Clamp01(a);
  float3 straight = s.xyz();
  if (premultiplied && a > 0.00001f) straight = straight / a;
  if (c.sourceTransfer == 3) return Premultiplied(straight, a);  // light above 1 survives
  straight = {DecodeTransfer(Clamp01(straight.x), c.sourceTransfer),
              DecodeTransfer(Clamp01(straight.y), c.sourceTransfer),
              DecodeTransfer(Clamp01(straight.z), c.sourceTransfer)};
  return Premultiplied(Max0(ToWorkingPrimaries(straight, c.sourcePrimaries)), a);
}

float4 DecodeSolid(const LayerConstants& c) {
  LayerConstants solid = c;
  solid.ignoreSourceAlpha = 0;
  return DecodeSample(solid, c.solidColor, false);
}

// The working-space colour of a straight colour given in the layer's encoding.
float3 DecodeColor(const LayerConstants& c, float3 color) {
  const float3 linear = {DecodeTransfer(Clamp01(color.x), c.sourceTransfer),
                         DecodeTransfer(Clamp01(color.y), c.sourceTransfer),
                         DecodeTransfer(Clamp01(color.z), c.sourceTransfer)};
  return ToWorkingPrimaries(linear, c.sourcePrimaries);
}

float ContrastAround(float c, float amount) {
  const float v = Clamp(amount, -99.0f, 99.0f);
  return (c - 0.18f) * (100.0f + v) / (100.0f - v) + 0.18f;
}

float3 Contrast(float3 c, float amount) {
  return {ContrastAround(c.x, amount), ContrastAround(c.y, amount), ContrastAround(c.z, amount)};
}

float Hue(float3 c) {
  const float mx = std::max({c.x, c.y, c.z});
  const float mn = std::min({c.x, c.y, c.z});
  const float d = mx - mn;
  if (d <= 0.0f) return 0.0f;
  float h;
  if (mx == c.x) {
    h = (c.y - c.z) / d;
  } else if (mx == c.y) {
    h = (c.z - c.x) / d + 2.0f;
  } else {
    h = (c.x - c.y) / d + 4.0f;
  }
  return fract(h / 6.0f);
}

float2 SourceSize(const LayerConstants& c) {
  return {static_cast<float>(c.sourceSize.x), static_cast<float>(c.sourceSize.y)};
}

// The key of a keyer at a source coordinate (1 keeps the pixel).
float KeyAt(const LayerBindings& b, const MetalEffect& e, float2 uv) {
  const float3 s = Straight(ReadLayerLinear(b, uv, false));
  if (e.header[0] == kEffectLumaKey) {
    const float th = e.Slot(0) / 100.0f;
    const float soft = AtLeast(e.Slot(1) / 100.0f, 0.0001f);
    return smoothstep(th - soft, th + soft, Luma(s));
  }
  float d = std::fabs(Hue(s) - fract(e.Slot(0) / 360.0f));
  d = std::min(d, 1.0f - d);
  const float tol = AtLeast(e.Slot(1) / 200.0f, 0.0001f);
  const float feather = AtLeast(e.Slot(2) / 200.0f, 0.0001f);
  return smoothstep(tol, tol + feather, d);
}

float ChokedKey(const LayerBindings& b, const MetalEffect& e, float2 uv, float centre) {
  const float radius = e.Slot(4) / 100.0f * 24.0f * static_cast<float>(b.c.sourceSize.y) / 1080.0f;
  if (std::fabs(radius) < 0.25f) return centre;
  const float2 texel = float2{1.0f, 1.0f} / SourceSize(b.c);
  float keep = centre;
  constexpr float kStep = 3.14159265f / 4.0f;
  for (int ring = 0; ring < 2; ++ring) {
    const float r = ring == 0 ? radius : radius * 0.5f;
    const float turn = ring == 0 ? 0.0f : kStep * 0.5f;
    for (int k = 0; k < 8; ++k) {
      const float a = kStep * float(k) + turn;
      const float v = KeyAt(b, e, uv + float2{std::cos(a) * r, std::sin(a) * r} * texel);
      keep = radius > 0.0f ? std::max(keep, v) : std::min(keep, v);
    }
  }
  return keep;
}

float4 StampOver(const LayerBindings& b, const MetalEffect& e, float2 uv, float3 colour, float alpha, float* alphaOut,
                 float3* colourOut) {
  *alphaOut = alpha;
  *colourOut = colour;
  if (!b.stamp) return {};
  const float2 size = {std::max(e.Slot(2), 1.0f), std::max(e.Slot(3), 1.0f)};
  const float2 suv = (uv * SourceSize(b.c) - float2{e.Slot(0), e.Slot(1)}) / size;
  if (suv.x < 0.0f || suv.x > 1.0f || suv.y < 0.0f || suv.y > 1.0f) return {};
  const float4 s = SampleBilinear(*b.stamp, 0, suv, true);
  const float sa = Clamp01(s.w) * Clamp01(e.Slot(4) / 100.0f);
  if (sa <= 0.0f) return {};
  float3 sc = s.w > 0.00001f ? s.xyz() / s.w : s.xyz();
  sc = {DecodeTransfer(Clamp01(sc.x), 0), DecodeTransfer(Clamp01(sc.y), 0), DecodeTransfer(Clamp01(sc.z), 0)};
  const float na = sa + alpha * (1.0f - sa);
  *alphaOut = na;
  *colourOut = na > 0.00001f ? (sc * sa + colour * (alpha * (1.0f - sa))) / na : colour;
  return {};
}

// Signed distance of a point to a rounded box of half extent `half`.
float BoxDistance(float2 p, float2 half, float r) {
  r = Clamp(r, 0.0f, std::min(half.x, half.y));
  const float2 q = zk::ui::shader::abs(p) - half + r;
  const float2 outside = zk::ui::shader::max(q, 0.0f);
  return zk::ui::shader::length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float EdgeCoverage(float d, float edge, float width) {
  if (width <= 0.0f) return d <= edge ? 1.0f : 0.0f;
  return smoothstep(edge + width / 2.0f, edge - width / 2.0f, d);
}

float Erf(float x) {
  // Abramowitz and Stegun 7.1.26.
  const float s = x < 0.0f ? -1.0f : 1.0f;
  const float a = std::fabs(x);
  const float t = 1.0f / (1.0f + 0.3275911f * a);
  const float y =
      1.0f - (((((1.061405429f * t - 1.453152027f) * t) + 1.421413741f) * t - 0.284496736f) * t + 0.254829592f) * t *
                 std::exp(-a * a);
  return s * y;
}

float CastShadow(const LayerConstants& c, float2 bp, float2 half) {
  const float2 q = bp - float2{c.borderShadowOffsetX, c.borderShadowOffsetY};
  const float2 grown = zk::ui::shader::max(half + c.borderShadowSpread, 0.0f);
  const float sigma = AtLeast(c.borderShadowBlur, 0.0f) / 3.0f;
  const auto box = [&](float p, float h) {
    if (sigma <= 0.0001f) return std::fabs(p) <= h ? 1.0f : 0.0f;
    const float k = 1.0f / (sigma * 1.41421356f);
    return 0.5f * (Erf((h - p) * k) + Erf((h + p) * k));
  };
  float value = box(q.x, grown.x) * box(q.y, grown.y);
  if (c.borderRadius > 0.0f) {
    const float d = BoxDistance(q, grown, c.borderRadius);
    value = std::min(value, EdgeCoverage(d, 0.0f, std::max(c.borderShadowBlur, 1.0f) * 2.0f));
  }
  return Clamp01(value) * c.borderShadowOpacity;
}

// The read coordinate of a UV-transformed layer; false when it falls outside.
bool ResolveUvTransform(const LayerConstants& c, float2 rectUv, float2* out) {
  float2 p = rectUv - 0.5f - float2{c.uvOffsetTile.x, c.uvOffsetTile.y};
  if (!(c.uvRotationSinCos.x == 0.0f && c.uvRotationSinCos.y == 1.0f)) {
    const float aspect = AtLeast(c.uvAspect, 0.0001f);
    const float s = c.uvRotationSinCos.x;
    const float co = c.uvRotationSinCos.y;
    const float x = p.x * aspect;
    p = {(co * x + s * p.y) / aspect, -s * x + co * p.y};
  }
  float2 m = p * float2{c.uvOffsetTile.z, c.uvOffsetTile.w} + 0.5f;
  switch (c.uvWrap) {
    case 3:
      if (m.x < 0.0f || m.x > 1.0f || m.y < 0.0f || m.y > 1.0f) return false;
      break;
    case 2:
      m = {Clamp01(m.x), Clamp01(m.y)};
      break;
    case 1:
      m = {1.0f - std::fabs(fract(m.x / 2.0f) * 2.0f - 1.0f), 1.0f - std::fabs(fract(m.y / 2.0f) * 2.0f - 1.0f)};
      break;
    default:
      m = fract(m);
      break;
  }
  *out = m;
  return true;
}

constexpr float kPi = 3.14159265f;

float Hash21(float2 x) {
  float2 p = fract(x * float2{123.34f, 456.21f});
  const float d = zk::ui::shader::dot(p, p + 45.32f);
  p = p + d;
  return fract(p.x * p.y);
}

// The creative transition value of a coordinate: where the sweep has passed
// this value the incoming layer shows.
float CreativeValue(std::uint32_t v, float2 uv, float2 outSize) {
  const float2 p = uv - 0.5f;
  const float radius = zk::ui::shader::length(p) * 1.41421356f;
  const float angle = fract(std::atan2(p.y, p.x) / (2.0f * kPi) + 1.0f);
  const std::uint32_t local = v % 10;
  const std::uint32_t group = v / 10;
  const float l = static_cast<float>(local);
  const float2 cell = zk::ui::shader::floor(uv * outSize / std::max(5.0f, 34.0f - 2.2f * l));
  const float noise = Hash21(cell + static_cast<float>(19 * v));
  const float wave = std::sin((uv.x * (4.0f + l) + uv.y * (9.0f - 0.3f * l)) * 2.0f * kPi) * 0.5f + 0.5f;
  const auto step = [](float edge, float x) { return x < edge ? 0.0f : 1.0f; };
  float value = 0.0f;
  if (group == 0) {
    const float table[10] = {0.75f * radius + 0.25f * (1.0f - wave), 0.82f * uv.y + 0.36f * std::fabs(p.x),
                             0.65f * uv.x + 0.35f * noise,           2.0f * std::max(std::fabs(p.x), std::fabs(p.y)),
                             fract(3.0f * angle + 0.35f * radius),   0.55f * uv.x + 0.45f * wave,
                             0.55f * radius + 0.45f * uv.x,          0.72f * noise + 0.28f * uv.y,
                             0.55f * noise + 0.45f * radius,         1.0f - 0.78f * radius + 0.22f * wave};
    value = table[local];
  } else if (group == 1) {
    const float s = 10.0f + 2.0f * l;
    const float scan = std::floor(uv.y * s) / s;
    const float bcount = 7.0f + l;
    const float blocks = std::floor(uv.x * bcount) / bcount;
    const float table[10] = {0.75f * noise + 0.25f * (1.0f - radius), 0.7f * scan + 0.3f * wave,
                             1.0f - 0.8f * uv.y + 0.2f * noise,       0.7f * blocks + 0.3f * scan,
                             0.6f * radius + 0.4f * step(0.5f, wave), noise,
                             1.0f - 0.8f * scan + 0.2f * noise,       0.5f * uv.x + 0.5f * step(0.5f, wave),
                             0.45f * blocks + 0.55f * noise,          0.85f * scan + 0.3f * std::fabs(p.x)};
    value = table[local];
  } else if (group == 2) {
    const float plasma = (std::sin(uv.x * (13.0f + l) + l) + std::cos(uv.y * (17.0f - 0.4f * l)) + 2.0f) / 4.0f;
    const float checker = std::fmod(cell.x + cell.y, 2.0f);
    const float table[10] = {fract(3.0f * radius + 0.5f * angle),
                             plasma,
                             0.65f * checker + 0.35f * radius,
                             fract(-0.35f * std::log2(radius + 0.02f)),
                             smoothstep(0.2f, 0.8f, plasma + 0.3f * noise),
                             fract(6.0f * angle + radius),
                             1.0f - radius,
                             1.0f - uv.y,
                             std::fabs(2.0f * plasma - 1.0f),
                             0.6f * noise + 0.4f * checker};
    value = table[local];
  } else {
    const float diamond = std::fabs(p.x) + std::fabs(p.y);
    const float dots = smoothstep(0.48f, 0.18f, zk::ui::shader::length(fract(uv * (8.0f + l)) - 0.5f));
    const float table[10] = {fract(uv.x + 0.15f * std::sin(18.0f * uv.y)),
                             0.65f * uv.y + 0.35f * noise,
                             0.6f * uv.x + 0.4f * diamond,
                             0.45f * noise + 0.55f * uv.y,
                             fract(5.0f * angle + 0.5f),
                             radius,
                             0.7f * dots + 0.3f * uv.x,
                             0.65f * wave + 0.35f * uv.y,
                             0.6f * noise + 0.4f * radius,
                             fract(3.0f * uv.x + 5.0f * uv.y + 0.4f * noise)};
    value = table[local];
  }
  return Clamp01(value);
}

struct Projection {
  bool visible = true;
  float2 uv;
  float shade = 1.0f;
  float2 smear;  // output uv units
};

// Where an output coordinate reads the layer during a box, sphere, card or
// kinetic reveal.
Projection ProjectTransition(const LayerConstants& c, float2 uv) {
  Projection r;
  r.uv = uv;
  const std::uint32_t mode = c.revealMode;
  const float p = c.revealProgress;
  if (mode == 43 || mode == 44) {
    const float a = p * kPi / 2.0f;
    const float sum = std::max(std::cos(a) + std::sin(a), 0.00001f);
    const float outgoing = std::cos(a) / sum;
    const float incoming = std::sin(a) / sum;
    const bool out = mode == 43;
    const float left = out ? 0.0f : outgoing;
    const float width = out ? outgoing : incoming;
    if (!(width > 0.0f) || uv.x < left || uv.x >= left + width) {
      r.visible = false;
      return r;
    }
    const float lx = (uv.x - left) / width;
    const float turn = std::sin(p * kPi);
    const float depth = out ? lx : 1.0f - lx;
    const float hs = 1.0f - 0.18f * turn * depth;
    r.uv = {lx, (uv.y - 0.5f) / std::max(0.1f, hs) + 0.5f};
    r.visible = r.uv.y >= 0.0f && r.uv.y <= 1.0f;
    r.shade = 0.70f + 0.30f * (1.0f - turn * depth);
  } else if (mode == 45) {
    const float2 q = (uv - 0.5f) * 2.0f;
    const float radius = std::max(0.0001f, 1.45f * p);
    const float len = zk::ui::shader::length(q);
    if (len > radius) {
      r.visible = false;
      return r;
    }
    const float finish = smoothstep(0.72f, 1.0f, p);
    r.uv = mix(q / (2.0f * radius) + 0.5f, uv, float2{finish, finish});
    const float normal = std::sqrt(Clamp01(1.0f - len * len / (radius * radius)));
    r.shade = zk::ui::shader::mix(0.70f + 0.30f * normal, 1.0f, finish);
  } else if (mode == 46 || mode == 47) {
    const float face = std::cos(p * kPi);
    const bool shown = mode == 46 ? face > 0.0f : face < 0.0f;
    const float width = std::fabs(face);
    if (!shown || width <= 0.00001f) {
      r.visible = false;
      return r;
    }
    r.uv = {(uv.x - 0.5f) / width + 0.5f, uv.y};
    r.visible = r.uv.x >= 0.0f && r.uv.x <= 1.0f;
    r.shade = 0.64f + 0.36f * width;
  } else if (mode == 48 || mode == 49) {
    const bool out = mode == 48;
    const float t = p;
    const float amount = c.revealParams.x;
    const float theta = c.revealParams.y;
    const float2 direction = {std::cos(theta), -std::sin(theta)};
    const float lead = out ? t : t - 1.0f;
    float2 offset = direction * (amount * lead);
    float scale = 1.0f;
    const std::uint32_t variant = c.revealVariant;
    const float travel = out ? t : 1.0f - t;
    if (variant == 0) {
      scale = 1.0f + amount * travel;
      offset = offset * 0.15f;
    } else if (variant == 1) {
      scale = 1.0f / std::max(0.01f, 1.0f + amount * travel);
      offset = offset * 0.15f;
    } else if (variant == 3) {
      if (out) offset = {};
    } else if (variant == 5) {
      scale = 1.0f + amount * 0.5f * travel;
    }
    r.uv = (uv - offset - 0.5f) / std::max(0.01f, scale) + 0.5f;
    const float speed = std::sin(kPi * Clamp01(t));
    const float blur = c.revealParams.w;
    r.smear = variant <= 1 ? (uv - 0.5f) * (blur * 0.35f * speed) : direction * (blur * 0.30f * speed);
  }
  return r;
}

float4 MaskedChain(const LayerBindings& b, float2 uv) {
  float4 v = ApplyLayerEffects(b, uv);
  if (b.c.alphaMaskEnabled && b.alphaMask) v = v * Clamp01(SampleBilinear(*b.alphaMask, 0, uv).x);
  return v;
}

float4 BlendOver(const LayerConstants& c, float4 destination, float3 straight, float sa) {
  const float da = Clamp01(destination.w);
  const float3 dStraight = destination.w > 0.00001f ? destination.xyz() / da : float3{};
  float3 blended;
  if (c.blendMode == 0 && !c.blendInGamma) {
    blended = straight;
  } else if (c.blendInGamma) {
    const auto enc = [&](float v) { return Clamp01(EncodeTransfer(v, c.outputTransfer)); };
    blended = {DecodeTransfer(BlendChannel(c.blendMode, enc(straight.x), enc(dStraight.x)), c.outputTransfer),
               DecodeTransfer(BlendChannel(c.blendMode, enc(straight.y), enc(dStraight.y)), c.outputTransfer),
               DecodeTransfer(BlendChannel(c.blendMode, enc(straight.z), enc(dStraight.z)), c.outputTransfer)};
  } else {
    blended = {BlendChannel(c.blendMode, straight.x, dStraight.x), BlendChannel(c.blendMode, straight.y, dStraight.y),
               BlendChannel(c.blendMode, straight.z, dStraight.z)};
  }
  const float3 d = destination.xyz();
  const float3 colour = straight * ((1.0f - da) * sa) + d * (1.0f - sa) + blended * (sa * da);
  return {AtLeast(colour.x, 0.0f), AtLeast(colour.y, 0.0f), AtLeast(colour.z, 0.0f), sa + da * (1.0f - sa)};
}

}  // namespace

float4 LoadHalf(const TextureImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t level) {
  const std::uint16_t* p = reinterpret_cast<const std::uint16_t*>(image.Level(level)) +
                           (static_cast<std::size_t>(y) * image.Width(level) + x) * 4;
  return {Half(p[0]), Half(p[1]), Half(p[2]), Half(p[3])};
}

void StoreHalf(TextureImage& image, std::uint32_t x, std::uint32_t y, float4 v) {
  std::uint16_t* p =
      reinterpret_cast<std::uint16_t*>(image.MutableLevel(0)) + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
#if defined(__x86_64__)
  static const bool f16c = __builtin_cpu_supports("f16c");
  if (f16c) {
    ToHalf4F16c(v, p);
    return;
  }
#endif
  p[0] = ToHalf(v.x);
  p[1] = ToHalf(v.y);
  p[2] = ToHalf(v.z);
  p[3] = ToHalf(v.w);
}

float4 SampleBilinear(const TextureImage& image, std::uint32_t level, float2 uv, bool zeroOutside) {
  const float x = TexelCoordinate(uv.x, image.Width(level));
  const float y = TexelCoordinate(uv.y, image.Height(level));
  const float fx0 = std::floor(x);
  const float fy0 = std::floor(y);
  const float fx = x - fx0;
  const float fy = y - fy0;
  const auto x0 = static_cast<std::int64_t>(fx0);
  const auto y0 = static_cast<std::int64_t>(fy0);
  const auto texel = zeroOutside ? TexelOrZero : TexelClamped;
  // A weight of exactly 0 leaves the other texel out of the sum, so skipping
  // its read changes no bit (texels are finite).
  const float4 a = texel(image, level, x0, y0);
  const float4 top = fx == 0.0f ? a : mix(a, texel(image, level, x0 + 1, y0), fx);
  if (fy == 0.0f) return top;
  const float4 c = texel(image, level, x0, y0 + 1);
  const float4 bottom = fx == 0.0f ? c : mix(c, texel(image, level, x0 + 1, y0 + 1), fx);
  return mix(top, bottom, fy);
}

float4 ReadLayerLinear(const LayerBindings& b, float2 uv, bool transparentOutside) {
  if (b.c.solidLayer != 0) return DecodeSolid(b.c);
  if (!b.source) return {};
  float4 value = DecodeSample(b.c, ReadEncoded(b.c, *b.source, uv, transparentOutside), b.c.sourcePremultiplied != 0);
  if (b.c.frameBlend && b.adjacent) {
    const float4 other =
        DecodeSample(b.c, ReadEncoded(b.c, *b.adjacent, uv, transparentOutside), b.c.sourcePremultiplied != 0);
    value = mix(value, other, Clamp01(b.c.frameBlendWeight));
  }
  return value;
}

float4 ApplyLayerEffects(const LayerBindings& b, float2 uv) {
  const LayerConstants& c = b.c;
  const float2 size = SourceSize(c);
  float effectOpacity = 1.0f;
  for (std::uint32_t i = 0; i < c.effectCount; ++i) {
    const MetalEffect& e = b.effects[i];
    if (e.header[0] != kEffectTransform) continue;
    float2 pixel = (uv - 0.5f) * size - float2{e.Slot(0), e.Slot(1)};
    const float r = -e.Slot(3) * 0.017453292f;
    const float s = std::sin(r);
    const float co = std::cos(r);
    pixel = {co * pixel.x - s * pixel.y, s * pixel.x + co * pixel.y};
    uv = pixel / AtLeast(e.Slot(2) / 100.0f, 0.0001f) / size + 0.5f;
    effectOpacity *= Clamp01(e.Slot(4) / 100.0f);
  }
  float4 value = ReadLayerLinear(b, uv, false) * effectOpacity;
  const float2 texel = float2{1.0f, 1.0f} / size;
  for (std::uint32_t i = 0; i < c.effectCount; ++i) {
    const MetalEffect& e = b.effects[i];
    const std::uint32_t kind = e.header[0];
    if (kind == kEffectTransform) continue;
    const float4 dry = value;
    float alpha = Clamp01(value.w);
    float3 colour = alpha > 0.00001f ? value.xyz() / alpha : value.xyz();
    const float mixAmount = Clamp01(e.Slot(kCompositeEffectMixSlot) / 100.0f);
    bool skipMix = false;
    switch (kind) {
      case kEffectBrightnessContrast:
        colour = Contrast(colour + e.Slot(0) / 100.0f, e.Slot(1));
        break;
      case kEffectColorBalance: {
        colour = colour * std::exp2(e.Slot(0));
        const float t = e.Slot(3) / 100.0f;
        const float tint = e.Slot(4) / 100.0f;
        float3 balance = {AtLeast(1.0f + 0.30f * t + 0.10f * tint, 0.01f), AtLeast(1.0f - 0.20f * tint, 0.01f),
                          AtLeast(1.0f - 0.30f * t + 0.10f * tint, 0.01f)};
        balance = balance / AtLeast(Luma(balance), 0.0001f);
        colour = Contrast(colour * balance, e.Slot(1));
        const float l = Luma(colour);
        const float sat = AtLeast(e.Slot(2) / 100.0f, 0.0f);
        colour = {mix(l, colour.x, sat), mix(l, colour.y, sat), mix(l, colour.z, sat)};
        break;
      }
      case kEffectLumaKey:
      case kEffectChromaKey: {
        const float keep = KeyAt(b, e, uv);
        alpha *= ChokedKey(b, e, uv, keep);
        if (kind == kEffectChromaKey) {
          const float mean = (colour.x + colour.y + colour.z) / 3.0f;
          const float spill = Clamp01(e.Slot(3) / 100.0f) * (1.0f - keep);
          colour = {mix(colour.x, mean, spill), mix(colour.y, mean, spill), mix(colour.z, mean, spill)};
        }
        if (e.Slot(5) >= 0.5f) {
          // The matte view replaces the picture and ends the record.
          value = mix(dry, float4{alpha, alpha, alpha, 1.0f}, mixAmount);
          continue;
        }
        break;
      }
      case kEffectDropShadow: {
        const float a = e.Slot(1) * 0.017453292f;
        const float2 offset = float2{std::cos(a), std::sin(a)} * e.Slot(0) * texel;
        const float2 step = texel * (e.Slot(2) * 0.04f);
        const float2 at = uv - offset;
        const auto alphaAt = [&](float2 p) { return ReadLayerLinear(b, p, false).w; };
        float shadow =
            0.36f * alphaAt(at) + 0.16f * (alphaAt(at + float2{step.x, 0.0f}) + alphaAt(at - float2{step.x, 0.0f}) +
                                           alphaAt(at + float2{0.0f, step.y}) + alphaAt(at - float2{0.0f, step.y}));
        shadow *= Clamp01(e.Slot(3) / 100.0f);
        alpha = alpha + shadow * (1.0f - alpha);
        skipMix = true;
        break;
      }
      case kEffectSharpen: {
        const float amount = AtLeast(e.Slot(0) / 100.0f, 0.0f);
        const float3 centre = colour;
        float3 lo = centre;
        float3 hi = centre;
        float3 detail;
        const float2 offsets[4] = {{texel.x, 0.0f}, {-texel.x, 0.0f}, {0.0f, texel.y}, {0.0f, -texel.y}};
        for (const float2& o : offsets) {
          const float4 n = ReadLayerLinear(b, uv + o, false);
          const float3 nc = n.w > 0.00001f ? n.xyz() / n.w : centre;
          lo = {std::min(lo.x, nc.x), std::min(lo.y, nc.y), std::min(lo.z, nc.z)};
          hi = {std::max(hi.x, nc.x), std::max(hi.y, nc.y), std::max(hi.z, nc.z)};
          const float weight = alpha > 0.0f ? Clamp01(n.w / alpha) : 0.0f;
          detail = detail + (centre - nc) * weight;
        }
        const float gain = amount * smoothstep(0.002f, 0.025f, Luma(hi - lo));
        const float3 sharp = centre + detail * gain;
        colour = {Clamp(sharp.x, lo.x, hi.x), Clamp(sharp.y, lo.y, hi.y), Clamp(sharp.z, lo.z, hi.z)};
        break;
      }
      case kEffectTimecodeStamp:
        StampOver(b, e, uv, colour, alpha, &alpha, &colour);
        break;
      case kEffectParticlePlate: {
        const auto index = static_cast<std::size_t>(Clamp(e.Slot(0), 0.0f, 3.0f));
        const TextureImage* plate = b.plates[index];
        if (!plate) break;
        const float4 p = SampleBilinear(*plate, 0, uv);
        const float pa = Clamp01(p.w);
        if (pa <= 0.00001f) break;
        const float3 ps = {DecodeTransfer(Clamp01(p.x / p.w), 0), DecodeTransfer(Clamp01(p.y / p.w), 0),
                           DecodeTransfer(Clamp01(p.z / p.w), 0)};
        const auto mode = static_cast<std::uint32_t>(AtLeast(e.Slot(1), 0.0f));
        const float3 blended = {BlendChannel(mode, ps.x, colour.x), BlendChannel(mode, ps.y, colour.y),
                                BlendChannel(mode, ps.z, colour.z)};
        const float na = pa + alpha * (1.0f - pa);
        const float3 mixed = ps * ((1.0f - alpha) * pa) + colour * ((1.0f - pa) * alpha) + blended * (pa * alpha);
        colour = na > 0.00001f ? mixed / na : colour;
        alpha = na;
        break;
      }
      default:
        break;  // kinds drawn by their own passes change nothing here but the clamp
    }
    value = Premultiplied(Max0(colour), alpha);
    if (!skipMix && mixAmount < 1.0f) value = mix(dry, value, mixAmount);
  }
  return value;
}

void CompositeLayerRows(const LayerBindings& b, TextureImage& out, std::uint32_t y0, std::uint32_t y1) {
  const LayerConstants& c = b.c;
  const float2 outSize = {static_cast<float>(c.outputSize.x), static_cast<float>(c.outputSize.y)};
  const float2 srcSize = SourceSize(c);
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < c.outputSize.x; ++x) {
      const float2 uv = (float2{static_cast<float>(x), static_cast<float>(y)} + 0.5f) / outSize;
      float4 destination;
      if (c.destinationClear == 0 && b.previous) {
        destination = LoadHalfInline(*b.previous, x, y, 0);
      } else if (c.destinationClear == 2) {
        destination = {0.0f, 0.0f, 0.0f, 1.0f};
      }
      const auto store = [&](float4 v) { StoreHalf(out, x, y, v); };
      if ((c.revealMode == 1 && uv.x < 1.0f - c.revealProgress) || (c.revealMode == 2 && uv.x > c.revealProgress)) {
        store(destination);
        continue;
      }
      float highlight = 0.0f;
      if (c.revealMode >= 3 && c.revealMode <= 42) {
        const float sweep = c.revealProgress * 1.08f;
        const float value = CreativeValue(c.revealMode - 3, uv, outSize);
        if (value >= sweep) {
          store(destination);
          continue;
        }
        highlight = (1.0f - smoothstep(0.0f, 0.055f, std::fabs(value - sweep))) * Clamp01(sweep / 0.055f) *
                    Clamp01((1.0f - sweep) / 0.055f);
      }
      const Projection projection = ProjectTransition(c, uv);
      if (!projection.visible) {
        store(destination);
        continue;
      }
      float4 sample;
      float coverage = 1.0f;
      float band = 0.0f;
      float shadow = 0.0f;
      bool borderVisible = false;
      if (c.solidLayer == 1) {
        sample = MaskedChain(b, uv);
      } else {
        const float2 delta = projection.uv * outSize - c.position;
        const float sn = c.rotationSinCos.x;
        const float cs = c.rotationSinCos.y;
        float2 local = {cs * delta.x + sn * delta.y, -sn * delta.x + cs * delta.y};
        if (c.borderEnabled) {
          const float2 inv = {std::fabs(c.inverseScale.x) < 0.000001f ? 0.000001f : c.inverseScale.x,
                              std::fabs(c.inverseScale.y) < 0.000001f ? 0.000001f : c.inverseScale.y};
          const float left = (c.crop.x * srcSize.x - c.anchor.x) / inv.x;
          const float right = ((1.0f - c.crop.z) * srcSize.x - c.anchor.x) / inv.x;
          const float top = (c.crop.y * srcSize.y - c.anchor.y) / inv.y;
          const float bottom = ((1.0f - c.crop.w) * srcSize.y - c.anchor.y) / inv.y;
          const float2 centre = {(left + right) / 2.0f, (top + bottom) / 2.0f};
          const float2 half = {std::fabs(right - left) / 2.0f, std::fabs(bottom - top) / 2.0f};
          const float2 bp = local - centre;
          const float d = BoxDistance(bp, half, c.borderRadius);
          coverage = EdgeCoverage(d, 0.0f, c.borderFeather);
          if (c.borderThickness > 0.0f && c.borderOpacity > 0.0f) {
            band = EdgeCoverage(std::fabs(d + c.borderOffset), c.borderThickness / 2.0f, c.borderFeather) *
                   c.borderOpacity;
          }
          if (c.borderShadowOpacity > 0.0f) {
            const float cast = CastShadow(c, bp, half);
            shadow = c.borderShadowInside ? (c.borderShadowOpacity - cast) * coverage : cast * (1.0f - coverage);
            shadow = Clamp01(shadow);
          }
          borderVisible = band > 0.0f || shadow > 0.0f;
          if (c.borderInset) {
            const float eaten = AtLeast(c.borderOffset + c.borderThickness / 2.0f, 0.0f);
            const float2 inner = half - eaten;
            if (eaten > 0.0f && inner.x > 0.0f && inner.y > 0.0f) {
              const float2 ratio = half / inner;
              local = centre + bp * std::min(ratio.x, ratio.y);
            }
          }
        }
        const float2 suv = (local * c.inverseScale + c.anchor) / srcSize;
        const auto resolve = [&](float2 at, float2* read) {
          const bool inside =
              at.x >= c.crop.x && at.y >= c.crop.y && at.x <= 1.0f - c.crop.z && at.y <= 1.0f - c.crop.w;
          *read = at;
          return inside && (!c.uvEnabled || ResolveUvTransform(c, at, read));
        };
        const float2 smear = projection.smear * outSize;
        const float2 turned = {cs * smear.x + sn * smear.y, -sn * smear.x + cs * smear.y};
        const float2 sourceStep = turned * c.inverseScale / srcSize;
        float2 read;
        const bool outside = !resolve(suv, &read);
        if (zk::ui::shader::dot(sourceStep, sourceStep) > 0.000000001f) {
          // A kinetic reveal smears the picture along its motion.
          float4 sum;
          for (int t = 0; t <= 6; ++t) {
            float2 tapRead;
            const float2 tap = suv + sourceStep * (static_cast<float>(t) / 6.0f - 0.5f);
            sum = sum + (resolve(tap, &tapRead) ? MaskedChain(b, tapRead) : c.background);
          }
          sample = sum / 7.0f;
        } else if (outside) {
          coverage = 0.0f;
          if (c.background.w <= 0.0f && !borderVisible) {
            store(destination);
            continue;
          }
          sample = c.background;
          if (c.background.w > 0.0f) coverage = 1.0f;
        } else {
          sample = MaskedChain(b, read);
        }
      }
      float sa = Clamp01(sample.w * Clamp01(coverage));
      if (!c.borderEnabled && sa <= 0.0f) {
        store(destination);
        continue;
      }
      float3 straight = sample.w > 0.00001f ? sample.xyz() / sample.w : sample.xyz();
      if (c.borderEnabled) {
        if (!c.borderShadowInside && shadow > 0.0f) {
          const float na = sa + shadow * (1.0f - sa);
          straight = na > 0.00001f ? straight * (sa / na) : straight;
          sa = na;
        } else if (c.borderShadowInside && shadow > 0.0f) {
          straight = straight * (1.0f - shadow);
        }
        if (band > 0.0f) {
          const float3 bandColour = DecodeColor(c, {c.borderColorR, c.borderColorG, c.borderColorB});
          const float na = band + sa * (1.0f - band);
          straight = na > 0.00001f ? (bandColour * band + straight * (sa * (1.0f - band))) / na : straight;
          sa = na;
        }
      }
      sa = Clamp01(sa * c.opacity);
      if (!(sa > 0.0f)) {
        store(destination);
        continue;
      }
      if (highlight > 0.0f) {
        const float h = fract(static_cast<float>(c.revealMode - 3) * 0.137f + c.revealProgress * 0.2f);
        const auto hue = [](float x) { return Clamp01(std::fabs(fract(x) * 6.0f - 3.0f) - 1.0f); };
        const float3 edge = float3{hue(h), hue(h + 2.0f / 3.0f), hue(h + 1.0f / 3.0f)} * 1.8f;
        const float k = highlight * 0.82f;
        straight = {mix(straight.x, edge.x, k), mix(straight.y, edge.y, k), mix(straight.z, edge.z, k)};
      }
      straight = straight * projection.shade;
      store(BlendOver(c, destination, straight, sa));
    }
  }
}

void EffectSegmentRows(const LayerBindings& b, TextureImage& out, std::uint32_t y0, std::uint32_t y1) {
  const float2 size = SourceSize(b.c);
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < b.c.sourceSize.x; ++x) {
      const float2 uv = (float2{static_cast<float>(x), static_cast<float>(y)} + 0.5f) / size;
      const float4 v = ApplyLayerEffects(b, uv);
      StoreHalf(out, x, y, {AtLeast(v.x, 0.0f), AtLeast(v.y, 0.0f), AtLeast(v.z, 0.0f), v.w});
    }
  }
}

void IngestRows(const LayerBindings& b, TextureImage& out, std::uint32_t y0, std::uint32_t y1) {
  const LayerConstants& c = b.c;
  const TextureImage& src = *b.source;
  const bool progressive = c.sourceFieldOrder != 1 && c.sourceFieldOrder != 2;
  const bool exact = progressive && src.Width() == c.sourceSize.x && src.Height() == c.sourceSize.y;
  // 8-bit straight sources decode through a table: the same values the
  // formula gives, once per code instead of once per texel.
  const bool table = exact && src.Descriptor().format == PixelFormat::Bgra8Unorm && !c.sourcePremultiplied &&
                     c.sourceTransfer != 3 && !(c.frameBlend && b.adjacent);
  float decoded[256];
  if (table) {
    for (int i = 0; i < 256; ++i)
      decoded[i] = DecodeTransfer(Clamp01(static_cast<float>(i) / 255.0f), c.sourceTransfer);
  }
  const float2 size = SourceSize(c);
  for (std::uint32_t y = y0; y < y1; ++y) {
    if (table) {
      const std::uint8_t* row = src.Level(0) + static_cast<std::size_t>(y) * src.RowBytes();
      for (std::uint32_t x = 0; x < c.sourceSize.x; ++x) {
        const std::uint8_t* p = row + x * 4;
        const float a = c.ignoreSourceAlpha ? 1.0f : static_cast<float>(p[3]) / 255.0f;
        const float3 rgb = Max0(ToWorkingPrimaries({decoded[p[2]], decoded[p[1]], decoded[p[0]]}, c.sourcePrimaries));
        StoreHalf(out, x, y, Premultiplied(rgb, a));
      }
      continue;
    }
    for (std::uint32_t x = 0; x < c.sourceSize.x; ++x) {
      const float2 uv = (float2{static_cast<float>(x), static_cast<float>(y)} + 0.5f) / size;
      float4 raw = exact ? TexelClamped(src, 0, x, y) : ReadEncoded(c, src, uv, false);
      float4 value = DecodeSample(c, raw, c.sourcePremultiplied != 0);
      if (c.frameBlend && b.adjacent) {
        const bool same =
            progressive && b.adjacent->Width() == c.sourceSize.x && b.adjacent->Height() == c.sourceSize.y;
        const float4 other = same ? TexelClamped(*b.adjacent, 0, x, y) : ReadEncoded(c, *b.adjacent, uv, false);
        value = mix(value, DecodeSample(c, other, c.sourcePremultiplied != 0), Clamp01(c.frameBlendWeight));
      }
      StoreHalf(out, x, y, value);
    }
  }
}

void SimplePlateRows(const LayerBindings& b, TextureImage& working, std::uint32_t x0, std::uint32_t x1,
                     std::uint32_t y0, std::uint32_t y1) {
  const LayerConstants& c = b.c;
  const float2 srcSize = SourceSize(c);
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      const float2 delta = float2{static_cast<float>(x), static_cast<float>(y)} + 0.5f - c.position;
      const float sn = c.rotationSinCos.x;
      const float cs = c.rotationSinCos.y;
      const float2 local = {cs * delta.x + sn * delta.y, -sn * delta.x + cs * delta.y};
      const float2 suv = (local * c.inverseScale + c.anchor) / srcSize;
      if (!(suv.x >= c.crop.x && suv.y >= c.crop.y && suv.x <= 1.0f - c.crop.z && suv.y <= 1.0f - c.crop.w)) continue;
      const float4 s = ReadLayerLinear(b, suv, true);
      const float a = Clamp01(Clamp01(s.w) * c.opacity);
      if (!(a > 0.0f)) continue;
      const float3 straight = s.w > 0.00001f ? s.xyz() / s.w : s.xyz();
      const float4 previous = LoadHalf(working, x, y);
      const float3 colour = straight * a + previous.xyz() * (1.0f - a);
      StoreHalf(working, x, y,
                {AtLeast(colour.x, 0.0f), AtLeast(colour.y, 0.0f), AtLeast(colour.z, 0.0f),
                 a + Clamp01(previous.w) * (1.0f - a)});
    }
  }
}

void ClearRows(TextureImage& out, float alpha, std::uint32_t y0, std::uint32_t y1) {
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = 0; x < out.Width(); ++x) StoreHalf(out, x, y, {0.0f, 0.0f, 0.0f, alpha});
}

void PresentRows(const TextureImage& working, TextureImage& output, const PresentConstants& k, std::uint32_t y0,
                 std::uint32_t y1) {
  const PixelFormat format = output.Descriptor().format;
  constexpr std::uint16_t kHalfOne = 0x3C00;
  const bool ownPrimaries = k.outputPrimaries < 1 || k.outputPrimaries > 3;
  const float* encode = ownPrimaries && k.outputTransfer < kEncodeTables ? EncodeTable(k.outputTransfer) : nullptr;
  for (std::uint32_t y = y0; y < y1; ++y) {
    std::uint8_t* row = output.MutableLevel(0) + static_cast<std::size_t>(y) * output.RowBytes();
    const std::uint16_t* in =
        reinterpret_cast<const std::uint16_t*>(working.Level(0)) + static_cast<std::size_t>(y) * working.Width(0) * 4;
    for (std::uint32_t x = 0; x < k.outputSize.x; ++x) {
      const std::uint16_t* h = in + static_cast<std::size_t>(x) * 4;
      float4 v;
      if (encode != nullptr && h[3] == kHalfOne) {
        // What PresentPixel gives for alpha 1: the encoded channels, dithered.
        float3 display = {encode[h[0]], encode[h[1]], encode[h[2]]};
        if (k.ditherScale != 0.0f) {
          const float noise = DitherNoise(x, y, k.ditherSeed, k.ditherScale);
          display = {Clamp01(display.x + noise), Clamp01(display.y + noise), Clamp01(display.z + noise)};
        }
        v = {display.x, display.y, display.z, 1.0f};
      } else {
        v = PresentPixel(LoadHalf(working, x, y), x, y, k);
      }
      if (format == PixelFormat::Bgra8Unorm) {
        const auto unorm = [](float f) { return static_cast<std::uint8_t>(std::lrint(Clamp01(f) * 255.0f)); };
        row[x * 4 + 0] = unorm(v.z);
        row[x * 4 + 1] = unorm(v.y);
        row[x * 4 + 2] = unorm(v.x);
        row[x * 4 + 3] = unorm(v.w);
      } else if (format == PixelFormat::Bgr10A2Unorm) {
        const auto q = [](float f, float m) { return static_cast<std::uint32_t>(std::lrint(Clamp01(f) * m)); };
        const std::uint32_t word =
            q(v.z, 1023.0f) | (q(v.y, 1023.0f) << 10) | (q(v.x, 1023.0f) << 20) | (q(v.w, 3.0f) << 30);
        std::memcpy(row + x * 4, &word, 4);
      } else {
        StoreHalf(output, x, y, v);
      }
    }
  }
}

void BuildMipChain(TextureImage& image) {
  for (std::uint32_t level = 1; level < image.Descriptor().mipLevels; ++level) {
    const std::uint32_t w = image.Width(level);
    const std::uint32_t h = image.Height(level);
    std::uint16_t* dst = reinterpret_cast<std::uint16_t*>(image.MutableLevel(level));
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const float4 s =
            (TexelClamped(image, level - 1, 2 * x, 2 * y) + TexelClamped(image, level - 1, 2 * x + 1, 2 * y) +
             TexelClamped(image, level - 1, 2 * x, 2 * y + 1) + TexelClamped(image, level - 1, 2 * x + 1, 2 * y + 1)) *
            0.25f;
        std::uint16_t* p = dst + (static_cast<std::size_t>(y) * w + x) * 4;
        p[0] = ToHalf(s.x);
        p[1] = ToHalf(s.y);
        p[2] = ToHalf(s.z);
        p[3] = ToHalf(s.w);
      }
    }
  }
}

void SmallBlurRows(const TextureImage& input, const TextureImage& dry, TextureImage& out, const BlurConstants& k,
                   std::uint32_t y0, std::uint32_t y1) {
  const float2 size = {static_cast<float>(out.Width()), static_cast<float>(out.Height())};
  const float2 step = float2{k.offset, k.offset} / float2{float(input.Width()), float(input.Height())};
  const bool zero = k.transparentOutside != 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < out.Width(); ++x) {
      const float2 uv = (float2{float(x), float(y)} + 0.5f) / size;
      const auto at = [&](float dx, float dy) {
        return SampleBilinear(input, 0, uv + float2{dx * step.x, dy * step.y}, zero);
      };
      float4 v = at(0, 0) * 0.20f + (at(1, 0) + at(-1, 0) + at(0, 1) + at(0, -1)) * 0.12f +
                 (at(1, 1) + at(-1, 1) + at(1, -1) + at(-1, -1)) * 0.08f;
      if (k.mixAmount < 1.0f) v = mix(SampleBilinear(dry, 0, uv, zero), v, Clamp01(k.mixAmount));
      StoreHalf(out, x, y, v);
    }
  }
}

void KawaseRows(const TextureImage& input, const TextureImage* dry, TextureImage& out, const BlurConstants& k,
                std::uint32_t y0, std::uint32_t y1) {
  const float2 size = {static_cast<float>(out.Width()), static_cast<float>(out.Height())};
  const float o = AtLeast(k.offset, 0.5f);
  const float2 step = float2{o, o} / float2{float(input.Width()), float(input.Height())};
  const bool zero = k.transparentOutside != 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < out.Width(); ++x) {
      const float2 uv = (float2{float(x), float(y)} + 0.5f) / size;
      float4 v = (SampleBilinear(input, 0, uv + float2{step.x, step.y}, zero) +
                  SampleBilinear(input, 0, uv + float2{-step.x, step.y}, zero) +
                  SampleBilinear(input, 0, uv + float2{step.x, -step.y}, zero) +
                  SampleBilinear(input, 0, uv + float2{-step.x, -step.y}, zero)) *
                 0.25f;
      if (dry && k.mixAmount < 1.0f) v = mix(SampleBilinear(*dry, 0, uv, zero), v, Clamp01(k.mixAmount));
      StoreHalf(out, x, y, v);
    }
  }
}

void ShutterMixRows(const TextureImage* accumulated, const TextureImage& extra, TextureImage& out,
                    const ShutterMixConstants& k, std::uint32_t y0, std::uint32_t y1) {
  LayerConstants decode;
  decode.ignoreSourceAlpha = k.extraIgnoreAlpha;
  decode.sourceTransfer = k.extraTransfer;
  decode.sourcePrimaries = k.extraPrimaries;
  const float weight = Clamp01(k.weight);
  const float gain = AtLeast(k.glowGain, 0.0f);
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < k.size.x; ++x) {
      float4 e = TexelClamped(extra, 0, x, y);
      if (k.extraIgnoreAlpha) e.w = 1.0f;
      if (!k.extraLinear) e = DecodeSample(decode, e, k.extraPremultiplied != 0);
      const float4 a = accumulated ? LoadHalf(*accumulated, x, y) : float4{};
      const float4 r = mix(a, e, weight);
      StoreHalf(out, x, y, {r.x * gain, r.y * gain, r.z * gain, r.w});
    }
  }
}

namespace {

float Shoulder(float v, float k) {
  if (v <= k) return v;
  if (k >= 0.9999f) return std::min(v, 1.0f);
  const float o = v - k;
  return k + o / (1.0f + o / (1.0f - k));
}

float3 ScaleByShoulder(float3 c, float level, float k) {
  if (level <= 0.000001f) return Max0(c);
  return c * (Shoulder(level, k) / level);
}

}  // namespace

void OutputEffectRows(const TextureImage& working, TextureImage& out, const MetalEffect& e, std::uint32_t y0,
                      std::uint32_t y1) {
  const std::uint32_t kind = e.header[0];
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < out.Width(); ++x) {
      const float4 w = LoadHalf(working, x, y);
      const float alpha = Clamp01(w.w);
      float3 c = w.w > 0.00001f ? w.xyz() / w.w : w.xyz();
      if (kind == kEffectOutputToneMap) {
        c = c * std::exp2(Clamp(e.Slot(0), -10.0f, 10.0f));
        const float exposedLuma = Luma(c);
        const float k = Clamp01(e.Slot(2) / 100.0f);
        const float method = e.Slot(3);
        if (method >= 0.5f && method <= 1.5f) {
          c = {Shoulder(c.x, k), Shoulder(c.y, k), Shoulder(c.z, k)};
        } else if (method > 1.5f) {
          c = ScaleByShoulder(c, std::max({c.x, c.y, c.z}), k);
        } else {
          c = ScaleByShoulder(c, Luma(c), k);
        }
        const float h = smoothstep(k, 1.0f, exposedLuma);
        const float keep = mix(1.0f, Clamp01(e.Slot(1) / 100.0f), h);
        const float l = Luma(c);
        c = {mix(l, c.x, keep), mix(l, c.y, keep), mix(l, c.z, keep)};
      } else if (kind == kEffectOutputGrade) {
        c = c * std::exp2(Clamp(e.Slot(0), -100.0f, 100.0f) / 50.0f);
        c = Contrast(c, Clamp(e.Slot(1), -100.0f, 100.0f));
        const float s = Clamp01(e.Slot(2) / 100.0f);
        if (s <= 0.0001f) {
          c = {Clamp01(c.x), Clamp01(c.y), Clamp01(c.z)};
        } else {
          c = ScaleByShoulder(c, Luma(c), 1.0f - 0.8f * s);
        }
      }
      const float largest = std::max({c.x, c.y, c.z});
      if (largest > 1.0f) c = c / largest;
      StoreHalf(out, x, y, Premultiplied(Max0(c), alpha));
    }
  }
}

void OutputLutRows(const TextureImage& working, TextureImage& out, const zk::look::CubeLut& lut, std::uint32_t y0,
                   std::uint32_t y1) {
  const auto n = static_cast<std::int64_t>(lut.size);
  const auto entry = [&](std::int64_t r, std::int64_t g, std::int64_t b) -> float3 {
    if (lut.is3d) {
      const auto& e = lut.entries[static_cast<std::size_t>(b * n * n + g * n + r)];
      return {e[0], e[1], e[2]};
    }
    return {lut.entries[static_cast<std::size_t>(r)][0], lut.entries[static_cast<std::size_t>(g)][1],
            lut.entries[static_cast<std::size_t>(b)][2]};
  };
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < out.Width(); ++x) {
      const float4 w = LoadHalf(working, x, y);
      const float alpha = Clamp01(w.w);
      const float3 c = w.w > 0.00001f ? w.xyz() / w.w : w.xyz();
      float p[3];
      const float in[3] = {c.x, c.y, c.z};
      for (int i = 0; i < 3; ++i) {
        const float scale =
            1.0f / (lut.domainMax[static_cast<std::size_t>(i)] - lut.domainMin[static_cast<std::size_t>(i)]);
        p[i] = Clamp01((in[i] - lut.domainMin[static_cast<std::size_t>(i)]) * scale) * static_cast<float>(n - 1);
      }
      std::int64_t base[3];
      float f[3];
      for (int i = 0; i < 3; ++i) {
        base[i] = std::min<std::int64_t>(static_cast<std::int64_t>(p[i]), n - 2);
        f[i] = p[i] - static_cast<float>(base[i]);
      }
      const auto corner = [&](int dr, int dg, int db) { return entry(base[0] + dr, base[1] + dg, base[2] + db); };
      const float fx = f[0];
      const float fy = f[1];
      const float fz = f[2];
      // Tetrahedral interpolation: walk from corner 000 to 111 along the
      // edges of the tetrahedron that holds the point.
      float3 r;
      const float3 c000 = corner(0, 0, 0);
      const float3 c111 = corner(1, 1, 1);
      if (fx >= fy && fy >= fz) {
        r = c000 + (corner(1, 0, 0) - c000) * fx + (corner(1, 1, 0) - corner(1, 0, 0)) * fy +
            (c111 - corner(1, 1, 0)) * fz;
      } else if (fx >= fy && fx >= fz) {
        r = c000 + (corner(1, 0, 0) - c000) * fx + (corner(1, 0, 1) - corner(1, 0, 0)) * fz +
            (c111 - corner(1, 0, 1)) * fy;
      } else if (fx >= fy) {
        r = c000 + (corner(0, 0, 1) - c000) * fz + (corner(1, 0, 1) - corner(0, 0, 1)) * fx +
            (c111 - corner(1, 0, 1)) * fy;
      } else if (fz >= fy) {
        r = c000 + (corner(0, 0, 1) - c000) * fz + (corner(0, 1, 1) - corner(0, 0, 1)) * fy +
            (c111 - corner(0, 1, 1)) * fx;
      } else if (fz >= fx) {
        r = c000 + (corner(0, 1, 0) - c000) * fy + (corner(0, 1, 1) - corner(0, 1, 0)) * fz +
            (c111 - corner(0, 1, 1)) * fx;
      } else {
        r = c000 + (corner(0, 1, 0) - c000) * fy + (corner(1, 1, 0) - corner(0, 1, 0)) * fx +
            (c111 - corner(1, 1, 0)) * fz;
      }
      StoreHalf(out, x, y, Premultiplied(Max0(r), alpha));
    }
  }
}

}  // namespace mt::gfx::detail
