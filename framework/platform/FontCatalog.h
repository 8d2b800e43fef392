#pragma once
// The platform's font services as the rest of the program asks them: whether a family is
// available (compiled into the platform layer or installed), the application's own font
// files and the collection the text engine builds from them, and glyph coverage of the
// families compiled into the platform layer. A FontCatalog backend does the system work
// (fontconfig and FreeType on this platform, FontconfigCatalog.h); start-up or a test
// installs it. Without one, every question answers false and the collection stays empty.
//
// Family names compare ignoring case: the C library's wide lower-case mapping, character
// by character, equal lengths. Any thread may call; the backend is read under a lock.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

class FontCatalog {
 public:
  virtual ~FontCatalog() = default;
  // An installed family of the system bears this name (ignoring case).
  virtual bool FamilyInstalled(std::wstring_view family) = 0;
  // Rebuilds the application font collection from exactly these files.
  virtual void LoadApplicationFonts(const std::vector<std::filesystem::path>& files) = 0;
  // The families of the application collection as the text engine loaded them.
  virtual std::vector<std::wstring> ApplicationFamilies() = 0;
  // Glyph coverage of a face compiled into the platform layer (the name is one of
  // EmbeddedFontFamilies); false when the face cannot be made, *missing left 0.
  virtual bool EmbeddedFaceSupports(std::wstring_view family, std::wstring_view text, uint32_t* missing) = 0;
};

// Puts the backend in place and answers the one it replaces; advances
// FontCatalogGeneration, since every installed-family answer may change with it.
std::shared_ptr<FontCatalog> InstallFontCatalog(std::shared_ptr<FontCatalog> catalog);

// Backends installed so far, from 0: caches of family answers compare it to know
// when they went stale.
uint64_t FontCatalogGeneration() noexcept;

// The families compiled into the platform layer.
const std::vector<std::wstring>& EmbeddedFontFamilies();

bool SameFontFamily(std::wstring_view a, std::wstring_view b) noexcept;

// False for an empty name; true for a compiled-in family, else for an installed one.
bool FontFamilyAvailable(std::wstring_view family);

// Normalises the list into a set; an unchanged set does nothing, another one rebuilds the
// application collection and advances MappedFontCollectionGeneration by one.
void SetApplicationFontFiles(std::vector<std::filesystem::path> paths);

// Rebuilds of the application collection so far, from 0.
uint64_t MappedFontCollectionGeneration() noexcept;

// False for an empty name; whether a family of the application collection bears it.
bool MappedFontFamilyAvailable(std::wstring_view family);

// Sets *missing (when given) to 0, then: false for a family not compiled in, or a face
// that cannot be made; otherwise whether every character (tab, line feed and carriage
// return skipped) has a glyph, *missing naming the first that has none.
bool EmbeddedFontSupportsText(std::wstring_view family, std::wstring_view text, uint32_t* missing);

}  // namespace zk::platform
