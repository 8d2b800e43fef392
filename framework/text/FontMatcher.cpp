#include "framework/text/FontMatcher.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <unordered_map>

#include "framework/core/EmbeddedResources.h"

namespace zk::text {
namespace {

struct Matcher {
  std::mutex mutex;
  bool ready = false;
  std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> byFile;
  std::unordered_map<std::string, std::shared_ptr<FontFace>> shipped;
  std::map<std::tuple<char32_t, bool, bool>, std::shared_ptr<FontFace>> fallback;
  std::map<std::tuple<std::string, bool, bool>, FaceChoice> installed;

  bool Ready() {
    if (!ready) ready = FcInit() == FcTrue;
    return ready;
  }
  std::shared_ptr<FontFace> FaceOfPattern(FcPattern* pattern) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return nullptr;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    const std::pair<std::string, int> key{reinterpret_cast<const char*>(file), index};
    auto it = byFile.find(key);
    if (it != byFile.end()) return it->second;
    std::shared_ptr<FontFace> face = FontFace::FromFile(key.first, index);
    byFile.emplace(key, face);
    return face;
  }
};

Matcher& TheMatcher() {
  static Matcher* matcher = new Matcher();  // faces stay valid during exit
  return *matcher;
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsGeneric(std::string_view family) {
  return SameAscii(family, "sans-serif") || SameAscii(family, "serif") || SameAscii(family, "monospace");
}

void SetStyle(FcPattern* pattern, bool bold, bool italic) {
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
}

}  // namespace

Synthesis MissingStyles(const FontFace& face, bool bold, bool italic) {
  Synthesis s = Synthesis::None;
  if (bold && !face.IsBold() && face.Weight() < 600) s = s | Synthesis::Bold;
  if (italic && !face.IsItalic()) s = s | Synthesis::Italic;
  return s;
}

std::shared_ptr<FontFace> ShippedFace(std::string_view postScriptName) {
  Matcher& m = TheMatcher();
  std::lock_guard lock(m.mutex);
  const std::string key(postScriptName);
  if (auto it = m.shipped.find(key); it != m.shipped.end()) return it->second;
  std::shared_ptr<FontFace> face;
  if (const zk::EmbeddedFont* font = zk::FindEmbeddedFont(key + ".ttf");
      font != nullptr && font->data != nullptr && font->size > 0) {
    face = FontFace::FromMemory({font->data, font->size}, 0);
  }
  m.shipped.emplace(key, face);
  return face;
}

FaceChoice InstalledFace(std::string_view family, bool bold, bool italic) {
  Matcher& m = TheMatcher();
  std::lock_guard lock(m.mutex);
  const std::tuple<std::string, bool, bool> key{std::string(family), bold, italic};
  if (auto it = m.installed.find(key); it != m.installed.end()) return it->second;
  FaceChoice choice;
  if (!family.empty() && m.Ready()) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::get<0>(key).c_str()));
    SetStyle(pattern, bold, italic);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      bool named = IsGeneric(family);
      FcChar8* name = nullptr;
      for (int k = 0; !named && FcPatternGetString(match, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        named = SameAscii(reinterpret_cast<const char*>(name), family);
      }
      if (named) choice.face = m.FaceOfPattern(match);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  if (choice.face) choice.synthesis = MissingStyles(*choice.face, bold, italic);
  m.installed.emplace(key, choice);
  return choice;
}

std::shared_ptr<FontFace> FallbackFace(char32_t c, bool bold, bool italic) {
  Matcher& m = TheMatcher();
  std::lock_guard lock(m.mutex);
  const std::tuple<char32_t, bool, bool> key{c, bold, italic};
  if (auto it = m.fallback.find(key); it != m.fallback.end()) return it->second;
  std::shared_ptr<FontFace> face;
  if (m.Ready()) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    SetStyle(pattern, bold, italic);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
      for (int i = 0; i < set->nfont && !face; ++i) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetHasChar(has, static_cast<FcChar32>(c))) {
          continue;
        }
        std::shared_ptr<FontFace> candidate = m.FaceOfPattern(set->fonts[i]);
        if (candidate && candidate->HasGlyph(c)) face = candidate;
      }
      FcFontSetDestroy(set);
    }
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
  }
  m.fallback.emplace(key, face);
  return face;
}

}  // namespace zk::text
