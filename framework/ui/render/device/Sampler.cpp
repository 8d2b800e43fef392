#include "framework/ui/render/device/Sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zk::ui {

using shader::float2;
using shader::float3;
using shader::float4;

float HalfToFloat(std::uint16_t bits) noexcept {
  _Float16 h;
  std::memcpy(&h, &bits, sizeof(h));
  return static_cast<float>(h);
}

std::uint16_t FloatToHalf(float value) noexcept {
  const _Float16 h = static_cast<_Float16>(value);
  std::uint16_t bits;
  std::memcpy(&bits, &h, sizeof(bits));
  return bits;
}

float4 ReadTexel(const TextureImage& image, std::uint32_t level, std::int64_t x, std::int64_t y, std::int64_t z) {
  const std::int64_t w = image.Width(level);
  const std::int64_t h = image.Height(level);
  const std::int64_t d = image.Depth(level);
  if (x < 0 || y < 0 || z < 0 || x >= w || y >= h || z >= d) return {};
  const std::size_t texel = BytesPerTexel(image.Descriptor().format);
  const std::uint8_t* p =
      image.Level(level) + ((static_cast<std::size_t>(z) * h + static_cast<std::size_t>(y)) * w + x) * texel;
  switch (image.Descriptor().format) {
    case PixelFormat::Bgra8Unorm:
      return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
    case PixelFormat::Bgr10A2Unorm: {
      std::uint32_t word;
      std::memcpy(&word, p, 4);
      return {((word >> 20) & 1023u) / 1023.0f, ((word >> 10) & 1023u) / 1023.0f, (word & 1023u) / 1023.0f,
              (word >> 30) / 3.0f};
    }
    case PixelFormat::Rgba16Float: {
      std::uint16_t c[4];
      std::memcpy(c, p, 8);
      return {HalfToFloat(c[0]), HalfToFloat(c[1]), HalfToFloat(c[2]), HalfToFloat(c[3])};
    }
    case PixelFormat::Rgba32Float: {
      float c[4];
      std::memcpy(c, p, 16);
      return {c[0], c[1], c[2], c[3]};
    }
    case PixelFormat::Rg16Unorm: {
      std::uint16_t c[2];
      std::memcpy(c, p, 4);
      return {c[0] / 65535.0f, c[1] / 65535.0f, 0.0f, 1.0f};
    }
    case PixelFormat::R8Unorm:
      return {p[0] / 255.0f, 0.0f, 0.0f, 1.0f};
    case PixelFormat::Invalid:
      break;
  }
  return {};
}

namespace {

std::int64_t Address(std::int64_t i, std::int64_t size, SamplerAddress address) {
  if (address == SamplerAddress::ClampToEdge) return std::clamp<std::int64_t>(i, 0, size - 1);
  return i;  // ClampToZero: ReadTexel answers zero outside
}

float4 SampleLevel(const TextureImage& image, std::uint32_t level, SamplerFilter filter, SamplerAddress address,
                   float2 uv) {
  const std::int64_t w = image.Width(level);
  const std::int64_t h = image.Height(level);
  if (filter == SamplerFilter::Nearest) {
    const std::int64_t x = static_cast<std::int64_t>(std::floor(uv.x * static_cast<float>(w)));
    const std::int64_t y = static_cast<std::int64_t>(std::floor(uv.y * static_cast<float>(h)));
    return ReadTexel(image, level, Address(x, w, address), Address(y, h, address));
  }
  const float fx = uv.x * static_cast<float>(w) - 0.5f;
  const float fy = uv.y * static_cast<float>(h) - 0.5f;
  const float x0f = std::floor(fx);
  const float y0f = std::floor(fy);
  const float tx = fx - x0f;
  const float ty = fy - y0f;
  const std::int64_t x0 = static_cast<std::int64_t>(x0f);
  const std::int64_t y0 = static_cast<std::int64_t>(y0f);
  const float4 a = ReadTexel(image, level, Address(x0, w, address), Address(y0, h, address));
  const float4 b = ReadTexel(image, level, Address(x0 + 1, w, address), Address(y0, h, address));
  const float4 c = ReadTexel(image, level, Address(x0, w, address), Address(y0 + 1, h, address));
  const float4 d = ReadTexel(image, level, Address(x0 + 1, w, address), Address(y0 + 1, h, address));
  return shader::mix(shader::mix(a, b, tx), shader::mix(c, d, tx), ty);
}

}  // namespace

float4 Sample(const TextureImage& image, const SamplerState& sampler, float2 uv, float lod) {
  const std::uint32_t last = image.Descriptor().mipLevels - 1;
  if (!(lod > 0.0f) || sampler.mipFilter == SamplerMipFilter::None || last == 0) {
    const SamplerFilter filter = lod > 0.0f ? sampler.minFilter : sampler.magFilter;
    return SampleLevel(image, 0, filter, sampler.address, uv);
  }
  const float clamped = std::min(lod, static_cast<float>(last));
  if (sampler.mipFilter == SamplerMipFilter::Nearest) {
    const std::uint32_t level = static_cast<std::uint32_t>(std::floor(clamped + 0.5f));
    return SampleLevel(image, level, sampler.minFilter, sampler.address, uv);
  }
  const std::uint32_t lower = static_cast<std::uint32_t>(std::floor(clamped));
  const std::uint32_t upper = std::min(lower + 1, last);
  const float t = clamped - static_cast<float>(lower);
  const float4 a = SampleLevel(image, lower, sampler.minFilter, sampler.address, uv);
  if (upper == lower || t == 0.0f) return a;
  return shader::mix(a, SampleLevel(image, upper, sampler.minFilter, sampler.address, uv), t);
}

float4 Sample3D(const TextureImage& image, const SamplerState& sampler, float3 uvw) {
  const std::int64_t w = image.Width(0);
  const std::int64_t h = image.Height(0);
  const std::int64_t d = image.Depth(0);
  if (sampler.magFilter == SamplerFilter::Nearest) {
    return ReadTexel(image, 0, Address(static_cast<std::int64_t>(std::floor(uvw.x * w)), w, sampler.address),
                     Address(static_cast<std::int64_t>(std::floor(uvw.y * h)), h, sampler.address),
                     Address(static_cast<std::int64_t>(std::floor(uvw.z * d)), d, sampler.address));
  }
  const float f[3] = {uvw.x * w - 0.5f, uvw.y * h - 0.5f, uvw.z * d - 0.5f};
  const std::int64_t size[3] = {w, h, d};
  std::int64_t i0[3];
  float t[3];
  for (int axis = 0; axis < 3; ++axis) {
    const float fl = std::floor(f[axis]);
    i0[axis] = static_cast<std::int64_t>(fl);
    t[axis] = f[axis] - fl;
  }
  float4 corner[8];
  for (int k = 0; k < 8; ++k) {
    std::int64_t idx[3];
    for (int axis = 0; axis < 3; ++axis) idx[axis] = Address(i0[axis] + ((k >> axis) & 1), size[axis], sampler.address);
    corner[k] = ReadTexel(image, 0, idx[0], idx[1], idx[2]);
  }
  const float4 x00 = shader::mix(corner[0], corner[1], t[0]);
  const float4 x10 = shader::mix(corner[2], corner[3], t[0]);
  const float4 x01 = shader::mix(corner[4], corner[5], t[0]);
  const float4 x11 = shader::mix(corner[6], corner[7], t[0]);
  return shader::mix(shader::mix(x00, x10, t[1]), shader::mix(x01, x11, t[1]), t[2]);
}

float LevelOfDetail(const TextureImage& image, float2 ddx, float2 ddy) {
  const float2 size{static_cast<float>(image.Width(0)), static_cast<float>(image.Height(0))};
  const float longest = std::max(shader::length(ddx * size), shader::length(ddy * size));
  if (!(longest > 0.0f)) return 0.0f;
  return std::log2(longest);
}

}  // namespace zk::ui
