#include "framework/platform/FontCatalog.h"

#include <gtest/gtest.h>

namespace zk::platform {
namespace {

// Records what the services ask of the backend.
class RecordingCatalog final : public FontCatalog {
 public:
  bool FamilyInstalled(std::wstring_view family) override { return family == L"DejaVu Sans"; }
  void LoadApplicationFonts(const std::vector<std::filesystem::path>& files) override {
    ++loads;
    loaded = files;
  }
  std::vector<std::wstring> ApplicationFamilies() override { return {L"Oswald"}; }
  bool EmbeddedFaceSupports(std::wstring_view, std::wstring_view text, uint32_t* missing) override {
    if (text.find(L'\u00e9') == std::wstring_view::npos) return true;
    *missing = 0xE9;
    return false;
  }
  int loads = 0;
  std::vector<std::filesystem::path> loaded;
};

class FontCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = InstallFontCatalog(catalog_); }
  void TearDown() override {
    SetApplicationFontFiles({});
    InstallFontCatalog(previous_);
  }
  std::shared_ptr<RecordingCatalog> catalog_ = std::make_shared<RecordingCatalog>();
  std::shared_ptr<FontCatalog> previous_;
};

TEST_F(FontCatalogTest, ApplicationFontsRebuildOnlyWhenTheSetChanges) {
  SetApplicationFontFiles({});
  const int loadsBefore = catalog_->loads;
  const uint64_t generation = MappedFontCollectionGeneration();
  SetApplicationFontFiles({"/fonts/b.ttf", "/fonts/a.ttf", "/fonts/b.ttf"});
  EXPECT_EQ(MappedFontCollectionGeneration(), generation + 1);
  EXPECT_EQ(catalog_->loaded, (std::vector<std::filesystem::path>{"/fonts/a.ttf", "/fonts/b.ttf"}));
  SetApplicationFontFiles({"/fonts/a.ttf", "/fonts/b.ttf"});  // the same set
  EXPECT_EQ(MappedFontCollectionGeneration(), generation + 1);
  EXPECT_EQ(catalog_->loads, loadsBefore + 1);
  SetApplicationFontFiles({});
  EXPECT_EQ(MappedFontCollectionGeneration(), generation + 2);
}

TEST_F(FontCatalogTest, FamiliesCompareIgnoringCase) {
  EXPECT_TRUE(FontFamilyAvailable(L"jetbrains mono"));  // compiled in
  EXPECT_TRUE(FontFamilyAvailable(L"DejaVu Sans"));     // installed
  EXPECT_FALSE(FontFamilyAvailable(L""));
  EXPECT_FALSE(FontFamilyAvailable(L"Nowhere"));
  EXPECT_TRUE(MappedFontFamilyAvailable(L"OSWALD"));
  EXPECT_FALSE(MappedFontFamilyAvailable(L"Oswal"));
  EXPECT_FALSE(MappedFontFamilyAvailable(L""));
  EXPECT_TRUE(SameFontFamily(L"Bebas Neue", L"bebas NEUE"));
  EXPECT_FALSE(SameFontFamily(L"Bebas Neue", L"Bebas Neue "));

  uint32_t missing = 7;
  EXPECT_TRUE(EmbeddedFontSupportsText(L"INTER", L"abc", &missing));
  EXPECT_EQ(missing, 0u);
  EXPECT_FALSE(EmbeddedFontSupportsText(L"Inter", L"caf\u00e9", &missing));
  EXPECT_EQ(missing, 0xE9u);
  EXPECT_FALSE(EmbeddedFontSupportsText(L"Oswald", L"abc", &missing));  // not compiled in
  EXPECT_EQ(missing, 0u);
}

TEST(FontCatalogWithoutBackend, AnswersNothing) {
  const std::shared_ptr<FontCatalog> previous = InstallFontCatalog(nullptr);
  EXPECT_TRUE(FontFamilyAvailable(L"Inter"));  // compiled in, whatever the backend
  EXPECT_FALSE(FontFamilyAvailable(L"DejaVu Sans"));
  EXPECT_FALSE(MappedFontFamilyAvailable(L"Oswald"));
  EXPECT_FALSE(EmbeddedFontSupportsText(L"Inter", L"a", nullptr));
  InstallFontCatalog(previous);
}

}  // namespace
}  // namespace zk::platform
