#pragma once
// Text measurement and drawing as the element core needs them, behind one
// interface the text engine implements. Until an engine is installed, a fixed
// measurement stands in: every character advances 0.6 × the font size and a
// line is 1.25 × the font size high; it draws each visible character as a
// solid bar, so layouts and renders stay deterministic without fonts.
//
// Also the text-fit diagnostics of a renderer: while switched on, every
// single-line text drawn through DrawUiText that is wider than its rectangle
// is noted.
//
// Threads: the interface thread.

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"
#include "framework/core/TextAlignment.h"

namespace zk::ui {

class Renderer;

class UiTextEngine {
 public:
  virtual ~UiTextEngine() = default;
  // Size of one line of text, in points.
  virtual Size MeasureText(std::wstring_view text, float fontSize, bool bold) = 0;
  // One line aligned in the rectangle.
  virtual void DrawText(Renderer& renderer, std::wstring_view text, const Rect& rect, const Color& color,
                        float fontSize, bool bold, TextAlignment align, ParagraphAlignment paragraph) = 0;
  // An SVG icon document scaled into the rectangle, its strokes in the colour.
  virtual void DrawSvgIcon(Renderer& renderer, std::string_view svg, const Rect& rect, const Color& color) = 0;
};

// The stand-in described above; icons draw nothing.
class FixedUiTextEngine final : public UiTextEngine {
 public:
  Size MeasureText(std::wstring_view text, float fontSize, bool bold) override;
  void DrawText(Renderer& renderer, std::wstring_view text, const Rect& rect, const Color& color, float fontSize,
                bool bold, TextAlignment align, ParagraphAlignment paragraph) override;
  void DrawSvgIcon(Renderer& renderer, std::string_view svg, const Rect& rect, const Color& color) override;
};

// The installed engine, or the fixed one. Installing null restores the fixed
// engine; the caller keeps an installed engine alive while it is installed.
UiTextEngine& CurrentUiTextEngine();
void SetUiTextEngine(UiTextEngine* engine);

// Text-fit diagnostics of one renderer.
struct TextFitDiagnostics {
  bool enabled = false;
  Rect region;  // zero width: everywhere
  std::vector<std::wstring> notes;
};
// The renderer's diagnostics record (created on first use); Forget drops it
// (hosts call it before their renderer goes away).
TextFitDiagnostics& TextFitDiagnosticsFor(const Renderer& renderer);
void ForgetTextFitDiagnostics(const Renderer& renderer);

// Notes "<text> needs <w> dip in <available>" when the switch is on, the
// rectangle has width, lies in the region (by its centre) and the text is more
// than 0.5 wider than it.
void NoteTextFit(Renderer& renderer, std::wstring_view text, const Rect& rect, float fontSize, bool bold);
// NoteTextFit, then the engine's DrawText.
void DrawUiText(Renderer& renderer, std::wstring_view text, const Rect& rect, const Color& color, float fontSize,
                bool bold = false, TextAlignment align = TextAlignment::Leading,
                ParagraphAlignment paragraph = ParagraphAlignment::Center);

}  // namespace zk::ui
