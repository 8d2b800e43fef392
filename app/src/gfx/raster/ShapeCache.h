#pragma once
// Finished shape pixels kept by the Graphic rasterizer, keyed by the whole resolved shape
// (ShapeRaster equality: geometry, box size, sub-pixel position, stroke, dash pieces and
// paints). One cache holds uploaded processor textures, one the shape kernel's plates.
//
// Limits: 32 entries and 48 MiB of cost; an entry costing more is never kept. Order is
// oldest first; a hit exchanges the entry with the newest (an approximation of least
// recently used that costs one swap), and eviction removes the oldest.
//
// Threads: one rasterizer's thread; no locks.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/raster/ShapeRaster.h"

namespace mt::gfx {

inline constexpr size_t kShapeCacheEntries = 32;
inline constexpr uint64_t kShapeCacheBytes = 50331648;  // 48 MiB

// Bytes an entry is charged: the record, its contours, pieces and points, its box's
// pixels at four bytes and its paints' stops. Lengths count, not capacities.
uint64_t ShapeCacheCost(const ShapeRaster& raster);

template <typename Value>
class ShapeCache {
 public:
  struct Entry {
    ShapeRaster raster;
    Value value;
    uint64_t cost = 0;
  };

  // The value of the entry equal to `raster` (moved to the newest place), or null.
  const Value* Find(const ShapeRaster& raster) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].raster == raster) {
        if (i + 1 != entries_.size()) std::swap(entries_[i], entries_.back());
        return &entries_.back().value;
      }
    }
    return nullptr;
  }

  // Stores a copy of `raster` with `value` as the newest entry, evicting the oldest while
  // the cache is full or would pass its byte limit. An empty value (`present` false) or
  // an entry above the byte limit is not kept.
  void Keep(const ShapeRaster& raster, Value value, bool present) {
    if (!present) return;
    const uint64_t cost = ShapeCacheCost(raster);
    if (cost > kShapeCacheBytes) return;
    while (!entries_.empty() && (entries_.size() >= kShapeCacheEntries || total_ + cost > kShapeCacheBytes)) {
      total_ -= std::min(total_, entries_.front().cost);
      entries_.erase(entries_.begin());
    }
    entries_.push_back({raster, std::move(value), cost});
    total_ += cost;
  }

  void Clear() {
    entries_.clear();
    total_ = 0;
  }

  size_t Size() const { return entries_.size(); }
  uint64_t TotalCost() const { return total_; }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  uint64_t total_ = 0;
};

}  // namespace mt::gfx
