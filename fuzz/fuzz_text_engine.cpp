// Feeds arbitrary bytes to the text engine as a user's font file would reach it: the
// face is opened (FreeType and HarfBuzz), a mixed-script line is shaped (characters the
// face lacks go to the installed fallback faces), its ink bounds and outlines are read, and the rest of the input is
// read as icon markup by the icon path reader. What must hold: no read outside the
// bytes (the sanitizers watch), shaped clusters index the text and every character
// has a pen offset.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "framework/text/TextShaping.h"
#include "framework/ui/render/IconPath.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct NullSink final : zk::text::OutlineSink {
  void MoveTo(float, float) override {}
  void LineTo(float, float) override {}
  void QuadTo(float, float, float, float) override {}
  void CubicTo(float, float, float, float, float, float) override {}
  void Close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto face = zk::text::FontFace::FromMemory(bytes, 0)) {
    zk::text::FontRequest request{face, zk::text::Synthesis::BoldItalic, 16.0f, true, true};
    const std::wstring text = L"Ag\u00E9 fi \u0645\u0631";
    const zk::text::ShapedLine line = zk::text::ShapeLine(text, request);
    for (const zk::text::ShapedGlyph& g : line.glyphs) Check(g.cluster < text.size());
    Check(line.PenOffsets().size() == text.size());
    float box[4];
    (void)line.InkBounds(box);
    NullSink sink;
    line.Outline(0, 0, sink);
    (void)face->Metrics(16.0f);
  }
  const std::string_view markup(reinterpret_cast<const char*>(data), size);
  (void)zk::ui::render::CreateIconPath(markup);
  (void)zk::ui::render::ParseSvgViewBox(markup);
  (void)zk::ui::render::ReadIconSvgTraits(markup);
  return 0;
}
