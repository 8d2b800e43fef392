#pragma once
// The coverage cache of the display-list path: whole text runs (one line in one font,
// size and style) and SVG icons rasterized into 8-bit coverage through the coverage
// rasterizer, packed into one 2048 by 2048 single-channel image by a shelf packer with
// a one-pixel gutter and border. The primitive batcher asks it for every run and icon;
// the render path calls BeginFrame before each batch and uploads the rows that changed.
// Colour is not stored: the shader tints coverage.
//
// No text goes missing:
// - a run wider than 2046 pixels cannot be one atlas entry, so LayOut hands it to the
//   batcher as shaped glyphs, each cached once per (face, glyph, pixel size, quarter-
//   pixel phase), and the batcher places them one by one;
// - when the atlas fills during a frame it says so (Full), the batcher resets it
//   (Reset) and builds the frame again; from then on every run is drawn glyph by glyph,
//   so a screen with more distinct text than whole runs can hold fits from shared
//   glyphs instead of overflowing again every frame. A theme change (or Clear) goes
//   back to whole runs.
//
// Threads: the interface thread; not locked.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/text/TextShaping.h"
#include "framework/ui/render/CoverageProvider.h"

namespace zk::ui::render {

struct RunKey {
  std::wstring text;  // the run's characters; an icon's markup bytes widened
  float pixelSize = 0.0f;
  std::uint16_t family = 0;      // 0xFFFF for icons
  std::uint16_t styleFlags = 0;  // 1 bold, 2 italic
  std::uint64_t themeGeneration = 0;
  friend bool operator==(const RunKey&, const RunKey&) = default;
};
struct RunKeyHash {
  std::size_t operator()(const RunKey& k) const noexcept;
};

class GlyphAtlas final : public GlyphAtlasSource {
 public:
  static constexpr std::uint32_t Width = 2048;
  static constexpr std::uint32_t Height = 2048;
  static constexpr std::uint32_t RowPitch = 2048;
  // The widest and tallest reservation (the gutter and border take the rest).
  static constexpr std::uint32_t kMaxExtent = 2046;

  GlyphAtlas();
  ~GlyphAtlas() override;

  GlyphRunPlacement Acquire(const DisplayList& list, const TextRunRef& run, float scale);
  GlyphRunPlacement AcquireRun(const DisplayList& list, const TextRunRef& run, float scale) override {
    return Acquire(list, run, scale);
  }
  GlyphRunPlacement AcquireIcon(const char* markup, float size, float scale);
  GlyphRunPlacement AcquireIcon(std::string_view markup, float size, float scale) override;
  const LaidRunText* LayOut(const DisplayList& list, const TextRunRef& run) override;
  bool AcquireGlyph(const void* font, std::uint16_t glyph, float pixelSize, int phase, std::uint32_t flags,
                    CoverageGlyph& out) override;
  bool GlyphUv(std::uint32_t handle, float* uv) const override;
  bool Full() const override { return full_; }
  void Reset() override;

  // Shelf packing; false (and `full` set) when the atlas has no room left.
  bool Reserve(std::uint32_t width, std::uint32_t height, std::uint32_t& x, std::uint32_t& y);

  void BeginFrame() override;
  void Clear() override;
  void MarkUploaded() override;

  const std::uint8_t* Pixels() const override { return pixels_.data(); }
  std::uint64_t Generation() const override { return generation_; }
  std::size_t EntryCount() const override { return runs_.size(); }
  std::uint32_t DirtyRowBegin() const override { return dirtyRowBegin_; }
  std::uint32_t DirtyRowEnd() const override { return dirtyRowEnd_; }
  std::uint64_t Hits() const { return hits_; }
  std::uint64_t Misses() const { return misses_; }
  std::uint64_t Overflows() const { return overflows_; }
  std::size_t GlyphCount() const;
  // Every run is laid out into shared glyphs (after an overflow).
  bool GlyphByGlyph() const { return glyphByGlyph_; }
  // Pixels per point of the frames being batched (LayOut is not told); 1 at first.
  void SetScale(float scale) { laidScale_ = scale > 0.0f ? scale : 1.0f; }

 private:
  struct Shaped;
  struct GlyphFont;
  struct GlyphSlot;
  void ResetPacking();
  void Forget();
  const Shaped* ShapeRun(const DisplayList& list, const TextRunRef& run, float scale);
  void Copy(const std::vector<std::uint8_t>& coverage, std::uint32_t w, std::uint32_t h, std::uint32_t x,
            std::uint32_t y);
  GlyphRunPlacement PlaceOf(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) const;

  std::string scratch_;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<RunKey, GlyphRunPlacement, RunKeyHash> runs_;
  std::unordered_map<RunKey, std::unique_ptr<Shaped>, RunKeyHash> shaped_;
  std::deque<GlyphFont> fonts_;  // stable addresses handed to the batcher
  std::vector<GlyphSlot> glyphs_;
  std::unordered_map<std::string, std::uint32_t> glyphHandles_;
  LaidRunText laid_;
  std::uint32_t cursorX_ = 1;
  std::uint32_t shelfY_ = 1;
  std::uint32_t shelfHeight_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
  std::uint64_t themeGeneration_ = 0;
  bool full_ = false;
  bool glyphByGlyph_ = false;
  float laidScale_ = 1.0f;
  std::uint64_t overflows_ = 0;
  std::uint32_t dirtyRowBegin_ = 0;
  std::uint32_t dirtyRowEnd_ = Height;
};

}  // namespace zk::ui::render
