#include "gfx/raster/titles/TitleTexturePool.h"

namespace mt::gfx {

namespace {

std::uint64_t BytesOf(std::int32_t width, std::int32_t height) {
  return static_cast<std::uint64_t>(width > 0 ? width : 0) * static_cast<std::uint64_t>(height > 0 ? height : 0) * 4u;
}

struct SurfaceLifetime {
  std::shared_ptr<zk::ui::Texture> texture;
  std::weak_ptr<TitleTexturePool> pool;
  std::int32_t width = 0;
  std::int32_t height = 0;
  ~SurfaceLifetime() {
    if (std::shared_ptr<TitleTexturePool> live = pool.lock()) live->Return(std::move(texture), width, height);
  }
};

}  // namespace

std::shared_ptr<zk::ui::Texture> TitleTexturePool::Take(std::int32_t width, std::int32_t height) {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->width != width || it->height != height) continue;
    std::shared_ptr<zk::ui::Texture> texture = std::move(it->texture);
    entries_.erase(std::next(it).base());
    counters_.bytes -= std::min(counters_.bytes, BytesOf(width, height));
    counters_.held = static_cast<std::uint32_t>(entries_.size());
    ++counters_.hits;
    return texture;
  }
  ++counters_.misses;
  return nullptr;
}

void TitleTexturePool::Return(std::shared_ptr<zk::ui::Texture> texture, std::int32_t width, std::int32_t height) {
  if (texture == nullptr) return;
  std::lock_guard lock(mutex_);
  const std::uint64_t bytes = BytesOf(width, height);
  if (bytes > kTitleTexturePoolBytes) {
    ++counters_.evictions;
    return;
  }
  entries_.push_back({std::move(texture), width, height});
  counters_.bytes += bytes;
  while (counters_.bytes > kTitleTexturePoolBytes && !entries_.empty()) {
    counters_.bytes -= std::min(counters_.bytes, BytesOf(entries_.front().width, entries_.front().height));
    entries_.erase(entries_.begin());
    ++counters_.evictions;
  }
  counters_.held = static_cast<std::uint32_t>(entries_.size());
}

void TitleTexturePool::Clear() {
  std::lock_guard lock(mutex_);
  counters_.evictions += entries_.size();
  entries_.clear();
  counters_.bytes = 0;
  counters_.held = 0;
}

TitleTextureCounters TitleTexturePool::Counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

TitleSurface TitleTexturePool::Issue(const std::shared_ptr<TitleTexturePool>& pool,
                                     std::shared_ptr<zk::ui::Texture> texture, std::int32_t width,
                                     std::int32_t height) {
  TitleSurface surface;
  surface.texture = texture.get();
  surface.width = width;
  surface.height = height;
  auto lifetime = std::make_shared<SurfaceLifetime>();
  lifetime->texture = std::move(texture);
  lifetime->pool = pool;
  lifetime->width = width;
  lifetime->height = height;
  surface.owner = std::move(lifetime);
  return surface;
}

}  // namespace mt::gfx
