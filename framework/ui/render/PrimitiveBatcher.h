#pragma once
// Turns one sealed display list into what the interface shader draws in one
// pass: primitives (one instanced quad each), draw ranges (runs of primitives
// that share one image binding), and the transform and colour-matrix tables
// the primitives index (same indices as the list's tables).
//
// Commands that produce nothing although they should (references to missing
// side-table entries, images without an image, text and icons without a
// coverage provider, classes no path draws, coverage the provider does not
// deliver) are counted in deferredCount. A command stamped with the hidden
// clip or transform index, or any clip index outside the table, gets the
// clip box (0, 0, 0, 0) and so draws nothing.
//
// When the provider runs out of room during the first pass, Build resets it
// and builds once more, counting what still does not fit.
//
// Threads: the interface thread; no lock.

#include <cstdint>
#include <vector>

#include "framework/ui/render/CoverageProvider.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/UiShader.h"

namespace zk::ui::render {

struct DrawRange {
  std::uint8_t rangeClass = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::int32_t image = -1;  // image-table index, −1 for none
  bool glyphMode = false;

  friend bool operator==(const DrawRange&, const DrawRange&) = default;
};

class PrimitiveBatcher {
 public:
  // `scale` is pixels per point (0 or less counts as 1); `glyphMode` is handed
  // to glyph acquisition for laid-out text. Answers the pass's result: false
  // only when a pass ended early because the provider was full.
  bool Build(const DisplayList& list, CoverageProvider* provider, float scale, bool glyphMode);
  bool BuildPass(const DisplayList& list, CoverageProvider* provider, float scale, bool glyphMode, bool allowRetry);
  void SwitchRange(bool glyphMode);
  bool EmitLaidText(const DisplayList& list, const Command& command, const TextRunRef& run, const LaidRunText& laid,
                    CoverageProvider* provider, float scale, bool glyphMode, bool allowRetry);
  void Clear();

  std::uint8_t rangeClass = 0;
  std::uint32_t rangeFirst = 0;
  bool rangeFlag = false;
  std::uint32_t laidGlyphCount = 0;
  std::uint64_t retryCount = 0;
  std::vector<Primitive> primitives;
  std::vector<DrawRange> ranges;
  std::vector<Transform> transforms;
  std::vector<ColorMatrix> colorMatrices;
  std::uint32_t deferredCount = 0;
  bool built = false;

 private:
  void CloseRange();
  shader::float4 ClipOf(const DisplayList& list, const Command& command) const;
  shader::float4 TextClipOf(const DisplayList& list, const Command& command) const;
  std::uint32_t TransformIndexOf(const Command& command) const;
  // false: the pass ends (provider full on a retrying pass).
  bool GeometryBatch(const DisplayList& list, const Batch& batch, CoverageProvider* provider, float s, bool glyphMode,
                     bool allowRetry);
  void ImageBatch(const DisplayList& list, const Batch& batch);
};

}  // namespace zk::ui::render
