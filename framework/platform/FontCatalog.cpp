#include "framework/platform/FontCatalog.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>
#include <set>

namespace zk::platform {

namespace {

struct State {
  std::mutex mutex;
  std::shared_ptr<FontCatalog> catalog;
  std::set<std::filesystem::path> applicationFiles;
  std::atomic<uint64_t> generation{0};
  std::atomic<uint64_t> catalogGeneration{0};
};

State& Shared() {
  static State state;
  return state;
}

std::shared_ptr<FontCatalog> Catalog() {
  std::lock_guard lock(Shared().mutex);
  return Shared().catalog;
}

}  // namespace

std::shared_ptr<FontCatalog> InstallFontCatalog(std::shared_ptr<FontCatalog> catalog) {
  std::lock_guard lock(Shared().mutex);
  std::swap(Shared().catalog, catalog);
  Shared().catalogGeneration.fetch_add(1, std::memory_order_acq_rel);
  return catalog;
}

uint64_t FontCatalogGeneration() noexcept {
  return Shared().catalogGeneration.load(std::memory_order_acquire);
}

const std::vector<std::wstring>& EmbeddedFontFamilies() {
  static const std::vector<std::wstring> families = {L"Inter", L"Urbanist", L"Silkscreen", L"unscii",
                                                     L"JetBrains Mono"};
  return families;
}

bool SameFontFamily(std::wstring_view a, std::wstring_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return true;
}

namespace {

bool IsEmbedded(std::wstring_view family) {
  const std::vector<std::wstring>& families = EmbeddedFontFamilies();
  return std::any_of(families.begin(), families.end(),
                     [&](const std::wstring& name) { return SameFontFamily(name, family); });
}

}  // namespace

bool FontFamilyAvailable(std::wstring_view family) {
  if (family.empty()) return false;
  if (IsEmbedded(family)) return true;
  const std::shared_ptr<FontCatalog> catalog = Catalog();
  return catalog != nullptr && catalog->FamilyInstalled(family);
}

void SetApplicationFontFiles(std::vector<std::filesystem::path> paths) {
  std::set<std::filesystem::path> files(std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  if (files == state.applicationFiles) return;
  state.applicationFiles = std::move(files);
  if (state.catalog != nullptr) {
    state.catalog->LoadApplicationFonts({state.applicationFiles.begin(), state.applicationFiles.end()});
  }
  state.generation.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t MappedFontCollectionGeneration() noexcept {
  return Shared().generation.load(std::memory_order_acquire);
}

bool MappedFontFamilyAvailable(std::wstring_view family) {
  if (family.empty()) return false;
  const std::shared_ptr<FontCatalog> catalog = Catalog();
  if (catalog == nullptr) return false;
  const std::vector<std::wstring> families = catalog->ApplicationFamilies();
  return std::any_of(families.begin(), families.end(),
                     [&](const std::wstring& name) { return SameFontFamily(name, family); });
}

bool EmbeddedFontSupportsText(std::wstring_view family, std::wstring_view text, uint32_t* missing) {
  if (missing != nullptr) *missing = 0;
  if (!IsEmbedded(family)) return false;
  const std::shared_ptr<FontCatalog> catalog = Catalog();
  return catalog != nullptr && catalog->EmbeddedFaceSupports(family, text, missing);
}

}  // namespace zk::platform
