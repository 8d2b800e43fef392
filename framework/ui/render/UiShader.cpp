#include "framework/ui/render/UiShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "framework/ui/render/device/Sampler.h"

namespace zk::ui::render {
namespace {

using shader::float2;
using shader::float3;
using shader::float4;

constexpr int kTile = 64;

float Sign(float v) {
  return v < 0.0f ? -1.0f : 1.0f;
}

float4 Unpack(std::uint32_t c) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
          static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

float SrgbToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float LinearToSrgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

std::uint8_t ToUnorm8(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

struct ByteTable {
  float v[256];
  ByteTable() {
    for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) / 255.0f;
  }
};
const ByteTable kBytes;

// A primitive after the vertex stage: its quad in pixels, its varyings as
// affine functions of the quad parameters (u, v), and their exact derivatives.
struct Prepared {
  std::uint32_t index = 0;  // into the frame's primitives
  int shapeCode = 0;        // the nearest integer of params.z, as the fragment stage reads it
  std::uint32_t shape = SHAPE_RECT;
  bool triangle = false;
  bool axisFill = false;  // an unrotated rectangle fill: every covered pixel has coverage 1
  // Whether a pixel centre exactly on an edge is inside (the top-left rule):
  // quads u = 0, u = 1, v = 0, v = 1; triangles b0 = 0, b1 = 0, b2 = 0.
  bool onEdge[4] = {false, false, false, false};
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;              // pixel box, half-open
  double ox = 0, oy = 0;                           // world position of corner 0 (pixels)
  double ux = 0, uy = 0, vx = 0, vy = 0, det = 0;  // edges along u and v; det > 0 after normalising
  float2 L0, Lu, Lv;                               // local varying
  float2 A0, Au, Av;                               // atlas or image coordinate varying
  float2 dLdx, dLdy;                               // derivatives of local per pixel step
  float2 halfSize;
  float3 params;
  float4 color;
  std::uint32_t packed = 0;
  float4 clip;  // pixels
  const TextureImage* image = nullptr;
  bool premultiplied = false;
};

struct Corners {
  float2 pos[4];
  float2 local[4];
  float2 atlas[4];
};

float2 ToWorld(const Transform& t, float2 p, float dpi) {
  return float2{p.x * t.rows.x + p.y * t.rows.z + t.offset.x, p.x * t.rows.y + p.y * t.rows.w + t.offset.y} * dpi;
}

bool Prepare(const Primitive& p, const UiFrame& frame, const UiDraw& draw, int width, int height, Prepared& out) {
  const float dpi = frame.dpiScale;
  const float pad1 = 1.0f / std::max(dpi, 1e-6f);
  Transform identity;
  const Transform& t = p.transformIndex < frame.transforms.size() ? frame.transforms[p.transformIndex] : identity;
  out.shape = p.shape;
  out.color = Unpack(p.color);
  out.packed = p.color;
  out.clip = p.clip * dpi;
  out.image = draw.image;
  out.premultiplied = draw.constants.imagePremultiplied != 0;

  float2 world[4];
  if (p.shape == SHAPE_TRIANGLE) {
    const float2 a{p.bounds.x, p.bounds.y};
    const float2 b{p.bounds.z, p.bounds.w};
    const float2 c{p.uv.x, p.uv.y};
    world[0] = ToWorld(t, c, dpi);
    world[1] = ToWorld(t, a, dpi);
    world[2] = ToWorld(t, b, dpi);
    world[3] = world[0];
    out.triangle = true;
    // p = c + b0·(a − c) + b1·(b − c): the parameters are the barycentrics.
    out.L0 = {0, 0};
    out.Lu = {1, 0};
    out.Lv = {0, 1};
    out.halfSize = {1, 1};
    out.params = {p.uv.z, 0.0f, 6.0f};
  } else {
    Corners k;
    if (p.shape == SHAPE_LINE) {
      const float2 a{p.bounds.x, p.bounds.y};
      const float2 b{p.bounds.z, p.bounds.w};
      const float2 d = b - a;
      const float len2 = shader::dot(d, d);
      const float len = std::sqrt(len2);
      const float2 dir = len2 > 1e-12f ? d / len : float2{1, 0};
      const float2 normal{-dir.y, dir.x};
      const float hw = std::max(p.stroke, 1.0f) / 2.0f;
      const float hl = len / 2.0f;
      const float2 mid = (a + b) * 0.5f;
      for (int i = 0; i < 4; ++i) {
        const float2 corner{static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1)};
        const float2 offset{(corner.x * 2.0f - 1.0f) * (hl + pad1), (corner.y * 2.0f - 1.0f) * (hw + pad1)};
        k.pos[i] = mid + dir * offset.x + normal * offset.y;
        k.local[i] = offset * dpi;
        k.atlas[i] = {0, 0};
      }
      out.halfSize = float2{hl, hw} * dpi;
      out.params = {0.0f, 0.0f, 3.0f};
    } else {
      const float2 origin{p.bounds.x, p.bounds.y};
      const float2 size{p.bounds.z, p.bounds.w};
      float pad = 0.0f;
      if (p.shape == SHAPE_ROUNDED_RECT || p.shape == SHAPE_CIRCLE) {
        pad = (p.stroke > 0.0f ? p.stroke / 2.0f : 0.0f) + pad1;
      }
      for (int i = 0; i < 4; ++i) {
        const float2 corner{static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1)};
        const float2 outward = corner * 2.0f - 1.0f;
        k.pos[i] = origin + size * corner + outward * pad;
        k.local[i] = ((corner - 0.5f) * size + outward * pad) * dpi;
        k.atlas[i] = shader::mix(float2{p.uv.x, p.uv.y}, float2{p.uv.z, p.uv.w}, corner);
      }
      out.halfSize = size / 2.0f * dpi;
      if (p.shape == SHAPE_IMAGE) {
        out.params = {static_cast<float>(p.colorMatrixIndex), p.stroke, 5.0f};
      } else if (p.shape == SHAPE_PATTERN) {
        out.params = {p.radius * dpi, p.stroke, 7.0f};
      } else {
        out.params = {p.radius * dpi, p.stroke * dpi, static_cast<float>(p.shape)};
      }
    }
    for (int i = 0; i < 4; ++i) world[i] = ToWorld(t, k.pos[i], dpi);
    out.L0 = k.local[0];
    out.Lu = k.local[1] - k.local[0];
    out.Lv = k.local[2] - k.local[0];
    out.A0 = k.atlas[0];
    out.Au = k.atlas[1] - k.atlas[0];
    out.Av = k.atlas[2] - k.atlas[0];
  }

  out.ox = world[0].x;
  out.oy = world[0].y;
  out.ux = static_cast<double>(world[1].x) - out.ox;
  out.uy = static_cast<double>(world[1].y) - out.oy;
  out.vx = static_cast<double>(world[2].x) - out.ox;
  out.vy = static_cast<double>(world[2].y) - out.oy;
  out.det = out.ux * out.vy - out.uy * out.vx;
  if (!std::isfinite(out.det) || out.det == 0.0) return false;
  // du/dx = vy / det, du/dy = −vx / det, dv/dx = −uy / det, dv/dy = ux / det.
  const float dudx = static_cast<float>(out.vy / out.det);
  const float dudy = static_cast<float>(-out.vx / out.det);
  const float dvdx = static_cast<float>(-out.uy / out.det);
  const float dvdy = static_cast<float>(out.ux / out.det);
  out.dLdx = out.Lu * dudx + out.Lv * dvdx;
  out.dLdy = out.Lu * dudy + out.Lv * dvdy;

  float minX = world[0].x, maxX = world[0].x, minY = world[0].y, maxY = world[0].y;
  for (const float2& w : world) {
    minX = std::min(minX, w.x);
    maxX = std::max(maxX, w.x);
    minY = std::min(minY, w.y);
    maxY = std::max(maxY, w.y);
  }
  // Pixels whose centres may lie inside the quad and inside the clip box.
  const auto lowest = [](float edge) { return static_cast<double>(std::ceil(static_cast<double>(edge) - 0.5)); };
  double bx0 = std::max<double>(std::floor(minX), lowest(out.clip.x));
  double by0 = std::max<double>(std::floor(minY), lowest(out.clip.y));
  double bx1 = std::min<double>(std::ceil(maxX) + 1.0, lowest(out.clip.z));
  double by1 = std::min<double>(std::ceil(maxY) + 1.0, lowest(out.clip.w));
  bx0 = std::max(bx0, 0.0);
  by0 = std::max(by0, 0.0);
  bx1 = std::min(bx1, static_cast<double>(width));
  by1 = std::min(by1, static_cast<double>(height));
  if (!(bx0 < bx1) || !(by0 < by1)) return false;
  out.x0 = static_cast<int>(bx0);
  out.y0 = static_cast<int>(by0);
  out.x1 = static_cast<int>(bx1);
  out.y1 = static_cast<int>(by1);
  if (out.det < 0.0) {
    // A mirrored quad: exchanging the roles of u and v makes the determinant
    // positive for the inside test; the varyings follow their parameters.
    out.det = -out.det;
    std::swap(out.ux, out.vx);
    std::swap(out.uy, out.vy);
    std::swap(out.Lu, out.Lv);
    std::swap(out.Au, out.Av);
  }
  // An edge owns the centres on it when it is a left edge (its inward normal
  // points to +x) or a top edge (horizontal, inward normal pointing down).
  const auto owns = [](double nx, double ny) { return nx > 0.0 || (nx == 0.0 && ny > 0.0); };
  if (out.triangle) {
    out.onEdge[0] = owns(out.vy, -out.vx);
    out.onEdge[1] = owns(-out.uy, out.ux);
    out.onEdge[2] = owns(out.uy - out.vy, out.vx - out.ux);
  } else {
    out.onEdge[0] = owns(out.vy, -out.vx);
    out.onEdge[1] = owns(-out.vy, out.vx);
    out.onEdge[2] = owns(-out.uy, out.ux);
    out.onEdge[3] = owns(out.uy, -out.ux);
  }
  out.shapeCode = static_cast<int>(std::lround(out.params.z));
  out.axisFill = out.shape == SHAPE_RECT && out.ux > 0.0 && out.vy > 0.0 && !(out.params.y > 0.0f) && out.uy == 0.0 &&
                 out.vx == 0.0;
  return true;
}

// Quad parameters of a pixel centre; false when the centre lies outside.
bool Parameters(const Prepared& q, double px, double py, float& u, float& v) {
  const double dx = px - q.ox;
  const double dy = py - q.oy;
  const double nu = dx * q.vy - dy * q.vx;
  const double nv = q.ux * dy - q.uy * dx;
  const auto above = [](double e, bool owned) { return owned ? e >= 0.0 : e > 0.0; };
  if (q.triangle) {
    if (!above(nu, q.onEdge[0]) || !above(nv, q.onEdge[1]) || !above(q.det - nu - nv, q.onEdge[2])) return false;
  } else {
    if (!above(nu, q.onEdge[0]) || !above(q.det - nu, q.onEdge[1]) || !above(nv, q.onEdge[2]) ||
        !above(q.det - nv, q.onEdge[3])) {
      return false;
    }
  }
  u = static_cast<float>(nu / q.det);
  v = static_cast<float>(nv / q.det);
  return true;
}

bool PatternInk(int pattern, int x, int y) {
  switch (pattern) {
    case 0:
      return ((x + y) & 1) == 0;
    case 1:
      return (x & 1) == 0 && (y & 1) == 0;
    case 2:
      return !((x & 1) == 0 && (y & 1) == 0);
    case 3:
      return (y & 1) == 0;
    case 4:
      return x == static_cast<int>((0x0015F872u >> (3 * y)) & 7u);
    case 5:
      return x == static_cast<int>((0x002F2F05u >> (3 * y)) & 7u);
    case 6:
      return x == 0 && y == 0;
    default:
      return false;
  }
}

const SamplerState kLinearClamp{};

// The atlas's coverage at `uv`: bilinear between texel centres, clamped to the
// edge, as the general sampler reads a single-channel image.
float SampleCoverage(const TextureImage& atlas, float2 uv) {
  if (atlas.Descriptor().format != PixelFormat::R8Unorm) return Sample(atlas, kLinearClamp, uv).x;
  const int w = static_cast<int>(atlas.Width());
  const int h = static_cast<int>(atlas.Height());
  const float fx = uv.x * static_cast<float>(w) - 0.5f;
  const float fy = uv.y * static_cast<float>(h) - 0.5f;
  const float x0f = std::floor(fx);
  const float y0f = std::floor(fy);
  const float tx = fx - x0f;
  const float ty = fy - y0f;
  const int x0 = static_cast<int>(x0f);
  const int y0 = static_cast<int>(y0f);
  const int xa = std::clamp(x0, 0, w - 1);
  const int xb = std::clamp(x0 + 1, 0, w - 1);
  const int ya = std::clamp(y0, 0, h - 1);
  const int yb = std::clamp(y0 + 1, 0, h - 1);
  const std::uint8_t* bytes = atlas.Level(0);
  const std::uint8_t* rowA = bytes + static_cast<std::size_t>(ya) * w;
  const std::uint8_t* rowB = bytes + static_cast<std::size_t>(yb) * w;
  const float a = kBytes.v[rowA[xa]];
  const float b = kBytes.v[rowA[xb]];
  const float c = kBytes.v[rowB[xa]];
  const float d = kBytes.v[rowB[xb]];
  const float top = a + (b - a) * tx;
  const float bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

// x^(1 / 1.8) over 0..1, read from a table of 4096 steps with linear
// interpolation between them (the text contrast curve is evaluated per pixel).
struct ContrastCurve {
  static constexpr int kSteps = 4096;
  float v[kSteps + 2];
  ContrastCurve() {
    for (int i = 0; i <= kSteps; ++i) v[i] = std::pow(static_cast<float>(i) / kSteps, 1.0f / 1.8f);
    v[kSteps + 1] = v[kSteps];
  }
  float operator()(float x) const {
    const float at = shader::saturate(x) * kSteps;
    const int i = static_cast<int>(at);
    return v[i] + (v[i + 1] - v[i]) * (at - static_cast<float>(i));
  }
};
const ContrastCurve kContrast;

// The fragment stage: false discards.
bool Shade(const Prepared& q, const UiFrame& frame, float px, float py, float u, float v, float4& out) {
  if (px < q.clip.x || px >= q.clip.z || py < q.clip.y || py >= q.clip.w) return false;
  const float2 local = q.L0 + q.Lu * u + q.Lv * v;
  const int shape = q.shapeCode;
  float coverage = 1.0f;
  switch (shape) {
    case SHAPE_PATTERN: {
      const float unit = std::max(1.0f, std::floor(q.params.x + 0.5f));
      const int cx = static_cast<int>(std::floor(px / unit)) & 7;
      const int cy = static_cast<int>(std::floor(py / unit)) & 7;
      if (!PatternInk(static_cast<int>(std::lround(q.params.y)), cx, cy)) return false;
      out = q.color;
      return true;
    }
    case SHAPE_IMAGE: {
      const float2 at = q.A0 + q.Au * u + q.Av * v;
      const int state = static_cast<int>(std::lround(q.params.y));
      float4 c{};
      if (q.image != nullptr) {
        float2 coord = at;
        if ((state & kImageNearest) != 0) {
          const float2 size{static_cast<float>(q.image->Width()), static_cast<float>(q.image->Height())};
          float2 texel = shader::floor(at * size);
          texel.x = shader::clamp(texel.x, 0.0f, size.x - 1.0f);
          texel.y = shader::clamp(texel.y, 0.0f, size.y - 1.0f);
          coord = (texel + 0.5f) / size;
        }
        c = Sample(*q.image, kLinearClamp, coord);
      }
      if (q.premultiplied) {
        if (c.w > 0.0001f) {
          c = float4{c.x / c.w, c.y / c.w, c.z / c.w, c.w};
        } else {
          c = float4{0, 0, 0, c.w};
        }
      }
      const std::uint32_t matrix = static_cast<std::uint32_t>(std::lround(q.params.x));
      if (matrix != 0 || (state & kImageLinearSource) != 0) {
        float3 rgb = c.xyz();
        if ((state & kImageLinearSource) == 0) rgb = {SrgbToLinear(rgb.x), SrgbToLinear(rgb.y), SrgbToLinear(rgb.z)};
        float alpha = c.w;
        if (matrix != 0 && matrix < frame.colorMatrices.size()) {
          const ColorMatrix& m = frame.colorMatrices[matrix];
          const float4 g = m.rows[0] * rgb.x + m.rows[1] * rgb.y + m.rows[2] * rgb.z + m.rows[3] * alpha + m.rows[4];
          rgb = g.xyz();
          alpha = shader::saturate(g.w);
        }
        rgb = {LinearToSrgb(std::max(rgb.x, 0.0f)), LinearToSrgb(std::max(rgb.y, 0.0f)),
               LinearToSrgb(std::max(rgb.z, 0.0f))};
        c = {rgb.x, rgb.y, rgb.z, alpha};
      }
      out = c * q.color;
      return out.w > 0.0f;
    }
    case SHAPE_TRIANGLE: {
      const int mask = static_cast<int>(std::lround(q.params.x));
      const float b[3] = {local.x, local.y, 1.0f - local.x - local.y};
      const float dx[3] = {q.dLdx.x, q.dLdx.y, -(q.dLdx.x + q.dLdx.y)};
      const float dy[3] = {q.dLdy.x, q.dLdy.y, -(q.dLdy.x + q.dLdy.y)};
      float nearest = 1.0f;
      float fw = 0.0f;
      for (int i = 0; i < 3; ++i) {
        if ((mask & (1 << i)) != 0 && b[i] < nearest) {
          nearest = b[i];
          fw = std::fabs(dx[i]) + std::fabs(dy[i]);
        }
      }
      const float w = std::max(fw, 1e-5f);
      coverage = shader::smoothstep(-w, w, nearest);
      break;
    }
    case SHAPE_LINE: {
      const float fx = std::max(std::fabs(q.dLdx.x) + std::fabs(q.dLdy.x), 1e-5f);
      const float fy = std::max(std::fabs(q.dLdx.y) + std::fabs(q.dLdy.y), 1e-5f);
      coverage = shader::saturate(0.5f - (std::fabs(local.x) - q.halfSize.x) / fx) *
                 shader::saturate(0.5f - (std::fabs(local.y) - q.halfSize.y) / fy);
      break;
    }
    case SHAPE_GLYPH: {
      const float2 at = q.A0 + q.Au * u + q.Av * v;
      float c = frame.atlas != nullptr ? SampleCoverage(*frame.atlas, at) : 0.0f;
      if (q.params.x > 0.25f && c > 0.0f) {
        const float boosted = shader::saturate(c + 0.5f * c * (1.0f - c));
        const float light = kContrast(boosted);
        const float dark = 1.0f - kContrast(1.0f - boosted);
        const float lum = shader::dot(q.color.xyz(), float3{0.299f, 0.587f, 0.114f});
        c = shader::mix(dark, light, lum);
      }
      coverage = c;
      break;
    }
    case SHAPE_ROUNDED_RECT:
    case SHAPE_CIRCLE: {
      const float2 hs = q.halfSize;
      const float r = shape == SHAPE_CIRCLE ? std::min(hs.x, hs.y) : std::min({q.params.x, hs.x, hs.y});
      const float2 a = shader::abs(local);
      const float2 diff = a - (hs - r);
      const float2 outside = shader::max(diff, 0.0f);
      const float d = shader::length(outside) + std::min(std::max(diff.x, diff.y), 0.0f) - r;
      // The gradient of d: radial in a corner, else along the nearer side.
      float2 grad;
      if (diff.x > 0.0f && diff.y > 0.0f) {
        const float len = shader::length(diff);
        grad = {Sign(local.x) * diff.x / len, Sign(local.y) * diff.y / len};
      } else if (diff.x >= diff.y) {
        grad = {Sign(local.x), 0.0f};
      } else {
        grad = {0.0f, Sign(local.y)};
      }
      const float ddx = shader::dot(grad, q.dLdx);
      const float ddy = shader::dot(grad, q.dLdy);
      const float w = std::max(std::sqrt(ddx * ddx + ddy * ddy), 1e-5f);
      const float edge = q.params.y > 0.0f ? std::fabs(d) - q.params.y / 2.0f : d;
      coverage = shader::saturate(0.5f - edge / w);
      break;
    }
    default: {  // rectangles and unknown shapes
      if (q.params.y > 0.0f) {
        const float nx = q.halfSize.x - std::fabs(local.x);
        const float ny = q.halfSize.y - std::fabs(local.y);
        float n, fw;
        if (nx <= ny) {
          n = nx;
          fw = std::fabs(Sign(local.x) * q.dLdx.x) + std::fabs(Sign(local.x) * q.dLdy.x);
        } else {
          n = ny;
          fw = std::fabs(q.dLdx.y) + std::fabs(q.dLdy.y);
        }
        coverage = shader::saturate(0.5f - (n - q.params.y) / std::max(fw, 1e-5f));
      }
      break;
    }
  }
  if (!(coverage > 0.0f)) return false;
  out = {q.color.x, q.color.y, q.color.z, q.color.w * coverage};
  return true;
}

// Straight source-over into one BGRA8 pixel, rounded to 8 bits.
inline void Blend(std::uint8_t* px, const float4& s) {
  const float inv = 1.0f - s.w;
  px[0] = ToUnorm8(s.z * s.w + kBytes.v[px[0]] * inv);
  px[1] = ToUnorm8(s.y * s.w + kBytes.v[px[1]] * inv);
  px[2] = ToUnorm8(s.x * s.w + kBytes.v[px[2]] * inv);
  px[3] = ToUnorm8(s.w + kBytes.v[px[3]] * inv);
}

void DrawAxisFill(const Prepared& q, std::uint8_t* base, std::size_t pitch, int tx0, int ty0, int tx1, int ty1) {
  // Unrotated: u depends on x alone and v on y alone, so the covered pixels form a box.
  int cx0 = tx1, cx1 = tx0, cy0 = ty1, cy1 = ty0;
  for (int x = tx0; x < tx1; ++x) {
    const double nu = (x + 0.5 - q.ox) * q.vy;
    if (nu >= 0.0 && nu < q.det) {
      cx0 = std::min(cx0, x);
      cx1 = std::max(cx1, x + 1);
    }
  }
  for (int y = ty0; y < ty1; ++y) {
    const double nv = q.ux * (y + 0.5 - q.oy);
    if (nv >= 0.0 && nv < q.det) {
      cy0 = std::min(cy0, y);
      cy1 = std::max(cy1, y + 1);
    }
  }
  if (cx0 >= cx1 || cy0 >= cy1) return;
  // The clip box was applied to the pixel box already, except for its exact edges.
  while (cx0 < cx1 && cx0 + 0.5f < q.clip.x) ++cx0;
  while (cx1 > cx0 && cx1 - 0.5f >= q.clip.z) --cx1;
  while (cy0 < cy1 && cy0 + 0.5f < q.clip.y) ++cy0;
  while (cy1 > cy0 && cy1 - 0.5f >= q.clip.w) --cy1;
  const std::uint32_t alpha = q.packed >> 24;
  if (alpha == 0) return;
  if (alpha == 255) {
    std::uint8_t bgra[4] = {static_cast<std::uint8_t>(q.packed), static_cast<std::uint8_t>(q.packed >> 8),
                            static_cast<std::uint8_t>(q.packed >> 16), 255};
    std::uint32_t word;
    std::memcpy(&word, bgra, 4);
    for (int y = cy0; y < cy1; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y) * pitch) + cx0;
      std::fill(row, row + (cx1 - cx0), word);
    }
    return;
  }
  for (int y = cy0; y < cy1; ++y) {
    std::uint8_t* px = base + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(cx0) * 4;
    for (int x = cx0; x < cx1; ++x, px += 4) Blend(px, q.color);
  }
}

void DrawGeneral(const Prepared& q, const UiFrame& frame, std::uint8_t* base, std::size_t pitch, int tx0, int ty0,
                 int tx1, int ty1) {
  for (int y = ty0; y < ty1; ++y) {
    std::uint8_t* row = base + static_cast<std::size_t>(y) * pitch;
    const double py = y + 0.5;
    for (int x = tx0; x < tx1; ++x) {
      const double px = x + 0.5;
      float u, v;
      if (!Parameters(q, px, py, u, v)) continue;
      float4 color;
      if (!Shade(q, frame, static_cast<float>(px), static_cast<float>(py), u, v, color)) continue;
      Blend(row + static_cast<std::size_t>(x) * 4, color);
    }
  }
}

}  // namespace

void RasterizeUiFrame(const UiFrame& frame, TextureImage& target, platform::WorkerPool& pool) {
  if (target.Descriptor().format != PixelFormat::Bgra8Unorm) return;
  const int width = static_cast<int>(target.Width());
  const int height = static_cast<int>(target.Height());
  std::vector<Prepared> prepared;
  for (const UiDraw& draw : frame.draws) {
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{draw.first} + draw.count, frame.primitives.size());
    for (std::uint64_t i = draw.first; i < end; ++i) {
      Prepared q;
      q.index = static_cast<std::uint32_t>(i);
      if (Prepare(frame.primitives[i], frame, draw, width, height, q)) prepared.push_back(q);
    }
  }
  if (prepared.empty() && !frame.clear) return;

  // Bin in drawing order: each tile lists the primitives touching it.
  const int tilesX = (width + kTile - 1) / kTile;
  const int tilesY = (height + kTile - 1) / kTile;
  std::vector<std::vector<std::uint32_t>> bins(static_cast<std::size_t>(tilesX) * tilesY);
  for (std::uint32_t i = 0; i < prepared.size(); ++i) {
    const Prepared& q = prepared[i];
    for (int ty = q.y0 / kTile; ty <= (q.y1 - 1) / kTile; ++ty) {
      for (int tx = q.x0 / kTile; tx <= (q.x1 - 1) / kTile; ++tx)
        bins[static_cast<std::size_t>(ty) * tilesX + tx].push_back(i);
    }
  }

  std::uint8_t* base = target.MutableLevel(0);
  const std::size_t pitch = target.RowBytes(0);
  pool.ForRange(bins.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t tile = begin; tile < end; ++tile) {
      const int tileX0 = static_cast<int>(tile % tilesX) * kTile;
      const int tileY0 = static_cast<int>(tile / tilesX) * kTile;
      const int tileX1 = std::min(tileX0 + kTile, width);
      const int tileY1 = std::min(tileY0 + kTile, height);
      if (frame.clear) {
        std::uint32_t word;
        std::memcpy(&word, frame.clearBgra, 4);
        for (int y = tileY0; y < tileY1; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y) * pitch);
          std::fill(row + tileX0, row + tileX1, word);
        }
      }
      for (const std::uint32_t i : bins[tile]) {
        const Prepared& q = prepared[i];
        const int x0 = std::max(q.x0, tileX0);
        const int y0 = std::max(q.y0, tileY0);
        const int x1 = std::min(q.x1, tileX1);
        const int y1 = std::min(q.y1, tileY1);
        if (x0 >= x1 || y0 >= y1) continue;
        if (q.axisFill) {
          DrawAxisFill(q, base, pitch, x0, y0, x1, y1);
        } else {
          DrawGeneral(q, frame, base, pitch, x0, y0, x1, y1);
        }
      }
    }
  });
}

std::shared_ptr<SharedMetal> ProcessMetal() {
  static std::mutex mutex;
  static std::weak_ptr<SharedMetal> cached;
  std::lock_guard lock(mutex);
  if (std::shared_ptr<SharedMetal> alive = cached.lock()) return alive;
  auto shared = std::make_shared<SharedMetal>();
  shared->device = GpuDevice::SystemDefault();
  if (!shared->device) return nullptr;
  shared->commandQueue = shared->device->NewCommandQueue();
  shared->placeholderTexture = shared->device->NewTexture(
      {.format = PixelFormat::Bgra8Unorm, .width = 1, .height = 1, .usage = kUsageShaderRead});
  if (!shared->commandQueue || !shared->placeholderTexture) return nullptr;
  cached = shared;
  return shared;
}

}  // namespace zk::ui::render
