#include "framework/platform/linux/FontconfigCatalog.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "framework/core/EmbeddedResources.h"
#include "framework/core/Unicode.h"

namespace zk::platform {

namespace {

// Each family value of each pattern of the set (a face may list several names).
std::vector<std::wstring> FamiliesOf(FcFontSet* set) {
  std::vector<std::wstring> families;
  if (set == nullptr) return families;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      families.push_back(zk::ToWide(reinterpret_cast<const char*>(name)));
    }
  }
  return families;
}

// The file that stands for each family compiled into the platform layer.
const char* EmbeddedFileOf(std::wstring_view family) {
  if (SameFontFamily(family, L"Inter")) return "Inter-Regular.ttf";
  if (SameFontFamily(family, L"Urbanist")) return "Urbanist-Regular.ttf";
  if (SameFontFamily(family, L"Silkscreen")) return "Silkscreen-Regular.ttf";
  if (SameFontFamily(family, L"unscii")) return "unscii-16.ttf";
  if (SameFontFamily(family, L"JetBrains Mono")) return "JetBrainsMono-Regular.ttf";
  return nullptr;
}

class FontconfigCatalog final : public FontCatalog {
 public:
  FontconfigCatalog() { FcInit(); }
  ~FontconfigCatalog() override {
    if (library_ != nullptr) FT_Done_FreeType(library_);
    // The catalog lives to the end of the run; fontconfig's caches go with it.
    FcConfigAppFontClear(nullptr);
    FcFini();
  }

  bool FamilyInstalled(std::wstring_view family) override {
    std::lock_guard lock(mutex_);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const std::vector<std::wstring> families = FamiliesOf(set);
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (const std::wstring& name : families) {
      if (SameFontFamily(name, family)) return true;
    }
    return false;
  }

  void LoadApplicationFonts(const std::vector<std::filesystem::path>& files) override {
    std::lock_guard lock(mutex_);
    FcConfigAppFontClear(nullptr);
    for (const std::filesystem::path& file : files) {
      FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
  }

  std::vector<std::wstring> ApplicationFamilies() override {
    std::lock_guard lock(mutex_);
    return FamiliesOf(FcConfigGetFonts(nullptr, FcSetApplication));
  }

  bool EmbeddedFaceSupports(std::wstring_view family, std::wstring_view text, uint32_t* missing) override {
    const char* file = EmbeddedFileOf(family);
    const zk::EmbeddedFont* font = file != nullptr ? zk::FindEmbeddedFont(file) : nullptr;
    if (font == nullptr || font->data == nullptr || font->size == 0) return false;
    std::lock_guard lock(mutex_);
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, font->data, static_cast<FT_Long>(font->size), 0, &face) != 0) return false;
    bool all = true;
    for (const wchar_t character : text) {
      const uint32_t c = static_cast<uint32_t>(character);
      if (c == 9 || c == 10 || c == 13) continue;
      if (FT_Get_Char_Index(face, c) == 0) {
        if (missing != nullptr) *missing = c;
        all = false;
        break;
      }
    }
    FT_Done_Face(face);
    return all;
  }

 private:
  std::mutex mutex_;
  FT_Library library_ = nullptr;
};

}  // namespace

std::shared_ptr<FontCatalog> MakeFontconfigCatalog() {
  return std::make_shared<FontconfigCatalog>();
}

}  // namespace zk::platform
