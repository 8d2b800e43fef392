#pragma once
// Title textures kept for reuse by exact size, and the surface a title rasterizer hands
// back. A surface's lifetime token keeps its texture alive; when the last copy goes, the
// texture returns to the pool that issued it (while that pool still exists) if it is at
// most 64 MiB, and the pool drops its oldest textures while it holds more than 64 MiB.
// Tokens reach their pool only through a weak link: a rasterizer bound to another
// device gets a new pool, so a texture made for the old device is never handed out for
// the new one.
//
// Threads: any; the pool's lists and counters are guarded by its mutex (tokens may be
// released on any thread).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/ui/render/device/Texture.h"

namespace mt::gfx {

// One drawn title: the device texture (not owned), a token that keeps it alive, its size.
struct TitleSurface {
  void* texture = nullptr;  // a zk::ui::Texture
  std::shared_ptr<void> owner;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct TitleTextureCounters {
  std::uint64_t misses = 0;
  std::uint64_t hits = 0;
  std::uint32_t held = 0;
  std::uint64_t bytes = 0;
  std::uint64_t evictions = 0;

  TitleTextureCounters& operator+=(const TitleTextureCounters& o) {
    misses += o.misses;
    hits += o.hits;
    held += o.held;
    bytes += o.bytes;
    evictions += o.evictions;
    return *this;
  }
};

inline constexpr std::uint64_t kTitleTexturePoolBytes = 64ull * 1024 * 1024;

class TitleTexturePool : public std::enable_shared_from_this<TitleTexturePool> {
 public:
  // A pooled texture of exactly this size, newest first (a hit), or null (a miss).
  std::shared_ptr<zk::ui::Texture> Take(std::int32_t width, std::int32_t height);
  // Keeps a texture within the 64 MiB bound; a larger one is dropped as an eviction.
  void Return(std::shared_ptr<zk::ui::Texture> texture, std::int32_t width, std::int32_t height);
  // Releases every pooled texture, counting each as an eviction.
  void Clear();
  TitleTextureCounters Counters() const;

  // A surface over `texture` whose token returns it to `pool` (when still alive).
  static TitleSurface Issue(const std::shared_ptr<TitleTexturePool>& pool, std::shared_ptr<zk::ui::Texture> texture,
                            std::int32_t width, std::int32_t height);

 private:
  struct Entry {
    std::shared_ptr<zk::ui::Texture> texture;
    std::int32_t width = 0;
    std::int32_t height = 0;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest first
  TitleTextureCounters counters_;
};

}  // namespace mt::gfx
