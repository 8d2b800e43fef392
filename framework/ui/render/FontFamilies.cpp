#include "framework/ui/render/FontFamilies.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/core/CharClass.h"
#include "framework/core/Unicode.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::wstring> names;
  std::unordered_map<std::wstring, std::uint16_t> handles;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

class EngineFaces final : public FaceProvider {
 public:
  std::shared_ptr<text::FontFace> Shipped(std::string_view name) override { return text::ShippedFace(name); }
  text::FaceChoice Installed(std::string_view family, bool bold, bool italic) override {
    return text::InstalledFace(family, bold, italic);
  }
};

std::shared_ptr<FaceProvider>& ProviderSlot() {
  static std::shared_ptr<FaceProvider> provider = std::make_shared<EngineFaces>();
  return provider;
}

// Letter case folded by the framework's own Unicode tables, never the process locale.
bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (zk::ToLower(static_cast<char32_t>(a[i])) != zk::ToLower(static_cast<char32_t>(b[i]))) return false;
  }
  return true;
}

ResolvedFont Make(std::shared_ptr<text::FontFace> face, text::Synthesis synthesis, float size, bool bold, bool italic,
                  std::string source) {
  ResolvedFont f;
  f.face = std::move(face);
  f.synthesis = synthesis;
  f.size = size;
  f.bold = bold;
  f.italic = italic;
  f.source = f.face ? std::move(source) : std::string();
  return f;
}

// The shipped face with the styles it lacks synthesized (`bold` false: never emboldened).
ResolvedFont ShippedWithTraits(const char* name, float size, bool bold, bool italic, bool synthesizeBold) {
  std::shared_ptr<text::FontFace> face = ProviderSlot()->Shipped(name);
  if (!face) return {};
  return Make(face, text::MissingStyles(*face, synthesizeBold && bold, italic), size, bold, italic,
              std::string("shipped:") + name);
}

// The system interface font: fontconfig's sans-serif in the weight, italic synthesized.
ResolvedFont SystemFont(float size, bool bold, bool italic) {
  text::FaceChoice c = ProviderSlot()->Installed("sans-serif", bold, false);
  if (!c.face) return {};
  return Make(c.face, text::MissingStyles(*c.face, false, italic), size, bold, italic, "system");
}

ResolvedFont OrSystem(ResolvedFont font, float size, bool bold, bool italic) {
  return font.face ? font : SystemFont(size, bold, italic);
}

ResolvedFont InstalledFont(std::wstring_view name, float size, bool bold, bool italic) {
  const std::string utf8 = zk::ToUtf8(name);
  text::FaceChoice c = ProviderSlot()->Installed(utf8, bold, italic);
  if (!c.face) return {};
  return Make(c.face, c.synthesis, size, bold, italic, "installed:" + utf8);
}

const char* StyledName(const char* regular, const char* boldName, const char* italicName, const char* both, bool bold,
                       bool italic) {
  return bold && italic ? both : bold ? boldName : italic ? italicName : regular;
}

ResolvedFont ShippedMonoUiFont(float size, bool bold, bool italic) {
  return ShippedWithTraits(bold ? "JetBrainsMono-ExtraBold" : "JetBrainsMono-Regular", size, bold, italic, false);
}

}  // namespace

FontFamily RegisterFontFamily(std::wstring_view name) {
  if (name.empty()) return FontFamily::Ui;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  const std::wstring key(name);
  if (auto it = r.handles.find(key); it != r.handles.end()) return static_cast<FontFamily>(it->second);
  if (r.names.size() >= MaxDocumentFontFamilies()) return FontFamily::Ui;
  const auto handle = static_cast<std::uint16_t>(r.names.size() + 2);
  r.names.push_back(key);
  r.handles.emplace(key, handle);
  return static_cast<FontFamily>(handle);
}

bool IsDocumentFontFamily(FontFamily family) {
  return static_cast<std::uint16_t>(family) > 1;
}

std::wstring FontFamilyNameOf(FontFamily family) {
  const auto handle = static_cast<std::uint16_t>(family);
  if (handle == 1) return std::wstring(GetTheme().monoFontFamily);
  if (handle >= 2) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (handle - 2u < r.names.size()) return r.names[handle - 2u];
  }
  return std::wstring(GetTheme().uiFontFamily);
}

std::size_t DocumentFontFamilyCount() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.names.size();
}

bool IsSuiteDosFontFamily(std::wstring_view name) {
  return SameIgnoringCase(name, L"unscii") || SameIgnoringCase(name, L"Perfect DOS VGA 437 Win") ||
         SameIgnoringCase(name, L"PxPlus IBM VGA 8x16");
}

std::shared_ptr<FaceProvider> SetFaceProvider(std::shared_ptr<FaceProvider> provider) {
  if (!provider) provider = std::make_shared<EngineFaces>();
  std::swap(ProviderSlot(), provider);
  return provider;
}

float DefaultTextSize(FontFamily family) {
  return family == FontFamily::Mono ? GetTheme().fontSizeMono : GetTheme().fontSizeBody;
}

ResolvedFont MonoFont(float size, bool bold, bool italic) {
  if (size <= 0.0f) size = GetTheme().fontSizeMono;
  const std::wstring_view name = GetTheme().monoFontFamily;
  if (name == L"unscii") {
    // The face has no bold.
    if (ResolvedFont f = ShippedWithTraits("unscii-16", size, bold, italic, false); f.face) return f;
  }
  if (SameIgnoringCase(name, L"JetBrains Mono")) {
    if (ResolvedFont f = ShippedMonoUiFont(size, bold, italic); f.face) return f;
  }
  if (ResolvedFont f = InstalledFont(name, size, bold, italic); f.face) return f;
  // The platform's monospaced face stands for the system's ("Menlo" elsewhere).
  if (ResolvedFont f = InstalledFont(L"monospace", size, bold, italic); f.face) return f;
  return SystemFont(size, bold, italic);
}

ResolvedFont NamedProportionalFont(std::wstring_view name, float size, bool bold, bool italic) {
  if (size <= 0.0f) size = GetTheme().fontSizeBody;
  if (name == GetTheme().monoFontFamily) return MonoFont(size, bold, italic);
  if (name.empty() && !IsSuiteDosFontFamily(name)) return SystemFont(size, bold, italic);
  if (SameIgnoringCase(name, L"Inter")) {
    const char* face = StyledName("Inter-Regular", "Inter-Bold", "Inter-Italic", "Inter-BoldItalic", bold, italic);
    ResolvedFont f = ShippedWithTraits(face, size, bold, italic, false);
    f.synthesis = text::Synthesis::None;  // the styled face is used as it is
    return OrSystem(f, size, bold, italic);
  }
  if (SameIgnoringCase(name, L"Urbanist") || SameIgnoringCase(name, L"Satoshi")) {
    const char* face =
        StyledName("Urbanist-Regular", "Urbanist-Bold", "Urbanist-Italic", "Urbanist-BoldItalic", bold, italic);
    ResolvedFont f = ShippedWithTraits(face, size, bold, italic, false);
    f.synthesis = text::Synthesis::None;
    return OrSystem(f, size, bold, italic);
  }
  if (name == L"Silkscreen") {
    return OrSystem(ShippedWithTraits(bold ? "Silkscreen-Bold" : "Silkscreen-Regular", size, bold, italic, false), size,
                    bold, italic);
  }
  if (IsSuiteDosFontFamily(name)) {
    return OrSystem(ShippedWithTraits("unscii-16", size, bold, italic, false), size, bold, italic);
  }
  if (SameIgnoringCase(name, L"JetBrains Mono"))
    return OrSystem(ShippedMonoUiFont(size, bold, italic), size, bold, italic);
  return OrSystem(InstalledFont(name, size, bold, italic), size, bold, italic);
}

ResolvedFont ResolveFont(FontFamily family, float size, bool bold, bool italic) {
  if (family == FontFamily::Mono) return MonoFont(size, bold, italic);
  return NamedProportionalFont(FontFamilyNameOf(family), size, bold, italic);
}

}  // namespace zk::ui
