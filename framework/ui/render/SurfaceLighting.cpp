#include "framework/ui/render/SurfaceLighting.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/theme/Theme.h"

namespace zk::ui::render {
namespace {

float Luminance(const zk::Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Light from above: 0 when it comes from below, up to 1 straight from above.
float FromAbove(float directionY) {
  if (directionY > 0.0f) return 0.0f;
  if (directionY < -1.0f) return 1.0f;
  return -directionY;
}

zk::Color Toward(const zk::Color& c, float target, float amount) {
  return {c.r + (target - c.r) * amount, c.g + (target - c.g) * amount, c.b + (target - c.b) * amount, c.a};
}

}  // namespace

int ShadowLayerCount(float alpha, float luminance255) {
  const float f = 1.0f - alpha;
  const float r = 0.6f / std::max(f * luminance255, 1.0f);
  const double step = r >= 0.004f ? std::log(1.0 - std::min(r, 0.5f)) : -0.0040080296;
  const double n = std::log(static_cast<double>(f)) / step;
  return std::clamp(static_cast<int>(n), 2, 28);
}

int ShadingBandCount(float height) {
  return std::clamp(static_cast<int>(std::lround(height * 0.5f)), 8, 512);
}

void PaintSurfaceShadow(Renderer& renderer, const zk::Rect& rect, float radius, SurfaceElevation elevation,
                        const zk::Color& color) {
  const SurfaceLightRecipe recipe = ResolveSurfaceLightRecipe(elevation);
  const SurfaceLight light = ResolveSurfaceLight(rect, elevation);
  if (recipe.shadowOpacity <= 0.001f || recipe.shadowSpread <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f ||
      light.intensity <= 0.0f) {
    return;
  }
  const float alpha = std::clamp(recipe.shadowOpacity * (color.a > 0.001f ? color.a / 0.35f : 1.0f), 0.0f, 0.95f);
  if (alpha <= 0.002f) return;
  const float L = Luminance(GetTheme().surfaceRaised) * 255.0f;
  // A shadow that cannot move one code value of the background is skipped.
  if (alpha * L < 1.0f) return;
  const int n = ShadowLayerCount(alpha, L);
  const float a1 = 1.0f - std::pow(1.0f - alpha, 1.0f / static_cast<float>(n));
  const float ox = rect.x - light.directionX * recipe.shadowOffset;
  const float oy = rect.y - light.directionY * recipe.shadowOffset;
  const float k = 1.0f - std::sqrt(1.0f / static_cast<float>(n));
  for (int j = 1; j <= n; ++j) {
    const float grow = k > 0.0001f
                           ? recipe.shadowSpread * (1.0f - std::sqrt(static_cast<float>(j) / static_cast<float>(n))) / k
                           : 0.0f;
    renderer.FillRoundedRect({ox - grow, oy - grow, rect.width + 2 * grow, rect.height + 2 * grow}, radius + grow,
                             {color.r, color.g, color.b, a1});
  }
}

void PaintSurfaceShading(Renderer& renderer, const zk::Rect& rect, float radius, const zk::Color& face,
                         SurfaceElevation elevation) {
  const SurfaceLightRecipe recipe = ResolveSurfaceLightRecipe(elevation);
  const SurfaceLight light = ResolveSurfaceLight(rect, elevation);
  if ((recipe.grain <= 0.0f && recipe.bandStrength <= 0.0f && recipe.bottomShade <= 0.0f && recipe.topSheen <= 0.0f) ||
      rect.width <= 1.0f || rect.height <= 1.0f || face.a < 0.99f || light.intensity <= 0.0f) {
    return;
  }
  const float t = FromAbove(light.directionY);
  const float h = rect.height;
  const float centre = light.bandPosition * std::min(h, 64.0f);
  float w = recipe.bandWidth < 0.36f ? 28.8f : std::min(recipe.bandWidth, 0.8f) * 80.0f;
  w = std::max(std::min(h * 0.42f, w), 1.0f);
  const float contrast =
      std::clamp(std::max(1.0f - std::min({face.r, face.g, face.b}), std::max({face.r, face.g, face.b})), 0.08f, 1.0f);
  const float visible = 0.0019607844f / contrast;
  const float tolerance = 0.0023529413f / contrast;
  const int n = ShadingBandCount(h);
  const float step = h / static_cast<float>(n);
  auto value = [&](int i) {
    const float y = (static_cast<float>(i) + 0.5f) * step;
    const float sheen = recipe.topSheen * std::exp(-(y / 36.0f) * (y / 36.0f));
    const float shade = recipe.bottomShade * std::exp(-((h - y) / 36.0f) * ((h - y) / 36.0f));
    const float band = recipe.bandStrength * std::exp(-((y - centre) / w) * ((y - centre) / w));
    return t * (sheen - shade) + band;
  };
  auto paint = [&](int u, int e, float lo, float hi) {
    const float a = (lo + hi) * 0.5f;
    if (std::fabs(a) < visible) return;
    const zk::Rect run{rect.x, rect.y + static_cast<float>(u) * step, rect.width, static_cast<float>(e - u) * step};
    const zk::Color colour = Toward(face, a >= 0.0f ? 1.0f : 0.0f, std::fabs(a));
    renderer.PushClip(run);
    if (run.y >= rect.y + radius && run.y + run.height <= rect.y + h - radius) {
      renderer.FillRect(run, colour);
    } else {
      renderer.FillRoundedRect(rect, radius, colour);
    }
    renderer.PopClip();
  };
  int u = 0;
  float lo = value(0), hi = lo;
  for (int i = 1; i < n; ++i) {
    const float v = value(i);
    if (std::max(hi, v) - std::min(lo, v) > tolerance) {
      paint(u, i, lo, hi);
      u = i;
      lo = hi = v;
    } else {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  paint(u, n, lo, hi);
  if (recipe.grain > 0.001f) {
    const float inset = radius * 0.7f;
    const zk::Rect grain{rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset};
    if (grain.width < 2.0f || grain.height < 2.0f) return;
    const float y = std::clamp(Luminance(face), 0.0f, 1.0f);
    const float cell = 1.0f / std::max(renderer.Scale(), 1.0f);
    renderer.FillRectPattern(grain, PatternId::ScatterA,
                             {1, 1, 1, std::min(recipe.grain / std::max(1.0f - y, 0.06f), 1.0f)}, {0, 0, 0, 0}, cell);
    renderer.FillRectPattern(grain, PatternId::ScatterB, {0, 0, 0, std::min(recipe.grain / std::max(y, 0.06f), 1.0f)},
                             {0, 0, 0, 0}, cell);
  }
}

void PaintSurfaceRim(Renderer& renderer, const zk::Rect& rect, float radius, const zk::Color& color, float lineWidth,
                     SurfaceElevation elevation) {
  const float u = std::min(std::min(rect.width, rect.height) * 0.5f, radius);
  const bool outlined = color.a > 0.001f && lineWidth > 0.0f;
  auto outline = [&](const zk::Color& c) {
    if (radius > 0.5f) {
      renderer.DrawRoundedRect(rect, radius, c, lineWidth);
    } else {
      renderer.DrawRect(rect, c, lineWidth);
    }
  };
  if (outlined) outline(color);
  const SurfaceLightRecipe recipe = ResolveSurfaceLightRecipe(elevation);
  const SurfaceLight light = ResolveSurfaceLight(rect, elevation);
  if ((recipe.rimStrength <= 0.0f && recipe.innerSheen <= 0.0f) || rect.width <= 1.0f || rect.height <= 1.0f ||
      light.intensity <= 0.0f) {
    return;
  }
  auto tint = [&](float k) { return Toward(color, k > 0.0f ? 1.0f : 0.0f, std::fabs(k) * recipe.rimStrength); };
  const float x = rect.x, y = rect.y, W = rect.width, H = rect.height;
  if (outlined && recipe.rimStrength > 0.0f) {
    const float band = std::max(u, lineWidth);
    if (std::fabs(light.directionY) > 0.02f) {
      const float v = std::max(lineWidth, 1.0f);
      renderer.PushClip({x - v, y - v, W + 2 * v, v + band});
      outline(tint(-light.directionY));
      renderer.PopClip();
      renderer.PushClip({x - v, y + H - band, W + 2 * v, v + band});
      outline(tint(light.directionY));
      renderer.PopClip();
    }
    if (std::fabs(light.directionX) > 0.02f && y + H - band > y + band) {
      renderer.DrawLine({x, y + band}, {x, y + H - band}, tint(-light.directionX), lineWidth);
      renderer.DrawLine({x + W, y + band}, {x + W, y + H - band}, tint(light.directionX), lineWidth);
    }
  }
  const float t = FromAbove(light.directionY);
  if (recipe.innerSheen > 0.0f && t > 0.0f) {
    const float s = t * recipe.innerSheen;
    const float top = y + std::max(lineWidth, 1.0f);
    const float bottom = y + H;
    const struct { float dy, inset, alpha; } lines[3] = {{0, u + 3.0f, s}, {1, u + 1.5f, s * 0.45f}, {2, u, s * 0.18f}};
    for (const auto& line : lines) {
      if (!(top + line.dy + 1.0f < bottom)) break;
      const float width = W - 2 * line.inset;
      if (width > 0.0f) renderer.FillRect({x + line.inset, top + line.dy, width, 1.0f}, {1, 1, 1, line.alpha});
    }
  }
}

}  // namespace zk::ui::render
