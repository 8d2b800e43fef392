#include "engine/frames/WorkerCaches.h"

#include <algorithm>
#include <chrono>

#include "engine/frames/LayerEffects.h"
#include "project/effects/MakeEffect.h"

namespace mt::engine {

namespace {

// Milliseconds per composite of one 1920 x 1080 layer carrying `effects`.
std::optional<double> TimeComposite(zk::ui::GraphicsTexture& texture, gfx::VideoCompositor& compositor,
                                    const std::vector<gfx::CompositeEffect>& effects) {
  gfx::CompositeRequest request;
  request.width = 1920;
  request.height = 1080;
  gfx::CompositeLayer layer;
  layer.source = {texture.NativeTexture(), nullptr};
  layer.sourceWidth = 1920;
  layer.sourceHeight = 1080;
  layer.position = {960.0f, 540.0f};
  layer.anchor = {960.0f, 540.0f};
  layer.effects = effects;
  request.layers.push_back(std::move(layer));
  for (int i = 0; i < 3; ++i)
    if (!compositor.Composite(request, true)) return std::nullopt;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) {
    request.ditherSeed = static_cast<float>(i) / 64.0f;
    if (!compositor.Composite(request, true)) return std::nullopt;
  }
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  return static_cast<double>(ns.count()) / 1e6 / 6.0;
}

}  // namespace

std::vector<uint64_t> TitleSurfaceCacheEvictions(std::vector<TitleSurfaceCacheEntry> entries, uint64_t frame,
                                                 uint64_t budgetBytes, uint64_t idleFrames) {
  std::vector<uint64_t> evicted;
  std::vector<TitleSurfaceCacheEntry> candidates;
  uint64_t sum = 0;
  for (const TitleSurfaceCacheEntry& e : entries) {
    if (e.lastUse < frame && frame - e.lastUse > idleFrames) {
      evicted.push_back(e.key);
    } else {
      candidates.push_back(e);
      sum += e.bytes;
    }
  }
  if (sum <= budgetBytes) return evicted;
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return a.lastUse != b.lastUse ? a.lastUse < b.lastUse : a.key < b.key;
  });
  for (const TitleSurfaceCacheEntry& e : candidates) {
    if (sum <= budgetBytes) break;
    if (e.lastUse == frame) continue;
    evicted.push_back(e.key);
    sum -= e.bytes;
  }
  return evicted;
}

std::optional<double> MeasureCompositorSpeedRatio(gfx::VideoCompositor& compositor,
                                                  const std::shared_ptr<zk::ui::GraphicsDevice>& device) {
  if (!device) return std::nullopt;
  project::Effect zoom = project::MakeEffect(project::EffectType::ZoomBlur, 1);
  project::EffectParam* amount = zoom.Find(L"Amount");
  if (!amount) return std::nullopt;
  amount->value = zk::ConstantCurve((amount->Descriptor().minimum + amount->Descriptor().maximum) * 0.5);
  project::Clip clip;
  clip.effects.push_back(zoom);
  const std::vector<gfx::CompositeEffect> effects =
      BuildLayerEffects(clip, project::MediaItem{}, 0, 1920, 1080, 0, 0, nullptr, EffectPreviewFlags{});
  if (effects.empty()) return std::nullopt;
  std::vector<uint8_t> pattern(static_cast<size_t>(1920) * 1080 * 4);
  for (int y = 0; y < 1080; ++y) {
    for (int x = 0; x < 1920; ++x) {
      uint8_t* p = pattern.data() + (static_cast<size_t>(y) * 1920 + x) * 4;
      p[0] = static_cast<uint8_t>((x / 8 + y / 4) % 256);
      p[1] = static_cast<uint8_t>((5 * (x ^ y)) % 256);
      p[2] = static_cast<uint8_t>((7 * x + 3 * y) % 256);
      p[3] = 255;
    }
  }
  std::shared_ptr<zk::ui::GraphicsTexture> texture = device->CreateBgra8Texture(pattern.data(), 1920, 1080);
  if (!texture) return std::nullopt;
  double base = 0.0;
  double with = 0.0;
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> b = TimeComposite(*texture, compositor, {});
    const std::optional<double> w = TimeComposite(*texture, compositor, effects);
    if (!b || !w) return std::nullopt;
    base = i == 0 ? *b : std::min(base, *b);
    with = i == 0 ? *w : std::min(with, *w);
  }
  const double d = with - base;
  if (!(d > 0.0)) return std::nullopt;
  return std::max(d / 0.0881 / 1.35, 1.0);
}

}  // namespace mt::engine
