#pragma once
// How interface text gets its face. A family is named by a small handle: 0 the theme's
// interface family, 1 its monospaced family, 2 and above a document family registered
// at run time (title styles, text areas, the teleprompter). Measuring, drawing and the
// glyph atlas turn a handle into a family name (FontFamilyNameOf) and the name into a
// face by the rules of ResolveFont, which prefer the faces that ship with the
// application, then installed families (fontconfig), then the system's sans-serif face,
// and synthesize the bold or italic a face lacks.
//
// Threads: the family registry takes its own lock (any thread). Resolution reads the
// theme and so belongs to the interface thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/text/FontMatcher.h"
#include "framework/text/TextShaping.h"

namespace zk::ui {

// 0 Ui, 1 Mono, 2..513 document families (registration order).
enum class FontFamily : std::uint16_t { Ui = 0, Mono = 1 };

// Ui: interface text, translated before it is measured or drawn; Verbatim: used as is.
enum class TextKind : std::uint8_t { Ui = 0, Verbatim = 1 };

// An empty name answers Ui. A registered name answers its handle; a new one is
// registered while fewer than 512 are, else Ui (text in it then uses the interface
// family). Names compare exactly.
FontFamily RegisterFontFamily(std::wstring_view name);
bool IsDocumentFontFamily(FontFamily family);  // handle above 1
// Mono: the theme's monospaced family; a registered handle: its name; anything else
// (Ui, unregistered handles): the theme's interface family.
std::wstring FontFamilyNameOf(FontFamily family);
std::size_t DocumentFontFamilyCount();
constexpr std::size_t MaxDocumentFontFamilies() {
  return 512;
}

// The built-in DOS-style families ("unscii", "Perfect DOS VGA 437 Win", "PxPlus IBM
// VGA 8x16", ignoring case), drawn with the shipped "unscii-16" face.
bool IsSuiteDosFontFamily(std::wstring_view name);

// Where faces come from; the engine's matcher by default, a fake in tests.
class FaceProvider {
 public:
  virtual ~FaceProvider() = default;
  // The shipped face of that PostScript name, or null.
  virtual std::shared_ptr<text::FontFace> Shipped(std::string_view postScriptName) = 0;
  // The installed family, or a null face.
  virtual text::FaceChoice Installed(std::string_view family, bool bold, bool italic) = 0;
};
// Installs a provider (null: the engine's) and answers the one it replaces.
std::shared_ptr<FaceProvider> SetFaceProvider(std::shared_ptr<FaceProvider> provider);

// A face with its size and the styles to synthesize; `source` says which rule chose
// it: "shipped:<PostScript name>", "installed:<family>" or "system".
struct ResolvedFont {
  std::shared_ptr<text::FontFace> face;  // null: no font at all
  text::Synthesis synthesis = text::Synthesis::None;
  float size = 0.0f;
  bool bold = false;
  bool italic = false;
  std::string source;
  text::FontRequest Request() const { return {face, synthesis, size, bold, italic}; }
};

// The theme's default size for a family: the monospaced size for Mono, else the
// interface size.
float DefaultTextSize(FontFamily family);

// The face for text of a family (a size of 0 or less takes the family's default).
ResolvedFont ResolveFont(FontFamily family, float size, bool bold, bool italic);
// The rules behind it, by family name and for the monospaced family.
ResolvedFont NamedProportionalFont(std::wstring_view name, float size, bool bold, bool italic);
ResolvedFont MonoFont(float size, bool bold, bool italic);

}  // namespace zk::ui
