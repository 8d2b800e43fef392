#pragma once
// The bounded caches of the text operations: a hash map plus a queue of its keys in
// insertion order. Before a new entry goes in, a full cache drops its oldest insertion;
// a hit does not move its key (eviction by age, not by use). Also the keys and the
// outline adapter that turns engine outlines into raster paths. Only the renderer's
// text sources include this.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "framework/text/FontFace.h"
#include "framework/ui/render/raster/Path.h"

namespace zk::ui::render::detail {

template <typename Key, typename Value, typename Hash>
class FifoCache {
 public:
  explicit FifoCache(std::size_t capacity) : capacity_(capacity) {}
  const Value* Find(const Key& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  Value& Insert(const Key& key, Value value) {
    if (map_.size() >= capacity_ && !order_.empty()) {
      map_.erase(order_.front());
      order_.pop_front();
    }
    auto [it, fresh] = map_.insert_or_assign(key, std::move(value));
    if (fresh) order_.push_back(key);
    return it->second;
  }
  void Clear() {
    map_.clear();
    order_.clear();
  }
  std::size_t Size() const { return map_.size(); }

 private:
  std::size_t capacity_;
  std::unordered_map<Key, Value, Hash> map_;
  std::deque<Key> order_;
};

// The usual 64-bit golden-ratio combine.
inline void HashCombine(std::size_t& seed, std::uint64_t value) {
  seed ^= static_cast<std::size_t>(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}
// A float's bit pattern, with 0.0 and -0.0 alike.
inline std::uint64_t FloatBits(float f) {
  if (f == 0.0f) return 0;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
inline std::size_t HashText(const std::wstring& text) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// Engine outlines into a raster path: curves flattened into enough segments that they
// stray at most the path's tolerance.
class OutlinePath final : public text::OutlineSink {
 public:
  explicit OutlinePath(raster::Path& path) : path_(path) {}
  void MoveTo(float x, float y) override {
    path_.MoveTo({x, y});
    last_ = {x, y};
  }
  void LineTo(float x, float y) override {
    path_.LineTo({x, y});
    last_ = {x, y};
  }
  void QuadTo(float cx, float cy, float x, float y) override {
    const int n = Segments(std::hypot(last_.x - 2 * cx + x, last_.y - 2 * cy + y));
    const zk::Point p0 = last_;
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
      LineTo(u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y);
    }
  }
  void CubicTo(float ax, float ay, float bx, float by, float x, float y) override {
    const zk::Point p0 = last_;
    const float d =
        std::max(std::hypot(p0.x - 2 * ax + bx, p0.y - 2 * ay + by), std::hypot(ax - 2 * bx + x, ay - 2 * by + y));
    const int n = Segments(d * 1.5f);
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
      LineTo(u * u * u * p0.x + 3 * u * u * t * ax + 3 * u * t * t * bx + t * t * t * x,
             u * u * u * p0.y + 3 * u * u * t * ay + 3 * u * t * t * by + t * t * t * y);
    }
  }
  void Close() override { path_.Close(); }

 private:
  // Segments for a curve whose control polygon bends by `deviation` (twice the distance
  // of the middle control point from the chord, roughly).
  int Segments(float deviation) const {
    const float n = std::ceil(std::sqrt(deviation / (4.0f * path_.Tolerance())));
    return static_cast<int>(std::clamp(n, 1.0f, 64.0f));
  }
  raster::Path& path_;
  zk::Point last_;
};

}  // namespace zk::ui::render::detail
