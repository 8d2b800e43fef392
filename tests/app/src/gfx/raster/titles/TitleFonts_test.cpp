#include "gfx/raster/titles/TitleFonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TitleTestRig.h"
#include "framework/core/Unicode.h"
#include "support/TempDir.h"

namespace mt::gfx {
namespace {

class FakeCatalog : public zk::platform::FontCatalog {
 public:
  FakeCatalog(std::vector<std::wstring> installed, std::vector<std::wstring> application)
      : installed_(std::move(installed)), application_(std::move(application)) {}
  bool FamilyInstalled(std::wstring_view family) override {
    for (const std::wstring& name : installed_) {
      if (zk::platform::SameFontFamily(name, family)) return true;
    }
    return false;
  }
  void LoadApplicationFonts(const std::vector<std::filesystem::path>& files) override { loads.push_back(files); }
  std::vector<std::wstring> ApplicationFamilies() override { return application_; }
  bool EmbeddedFaceSupports(std::wstring_view, std::wstring_view, uint32_t*) override { return true; }

  std::vector<std::vector<std::filesystem::path>> loads;

 private:
  std::vector<std::wstring> installed_;
  std::vector<std::wstring> application_;
};

class TitleFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    catalog_ = std::make_shared<FakeCatalog>(std::vector<std::wstring>{L"DejaVu Sans"},
                                             std::vector<std::wstring>{L"Project Face"});
    zk::platform::InstallFontCatalog(catalog_);
  }
  void TearDown() override {
    zk::test::PinTestFonts();
    zk::platform::InstallFontCatalog(zk::platform::MakeFontconfigCatalog());
  }
  std::shared_ptr<FakeCatalog> catalog_;
};

struct ResolveCase {
  const char* name;
  std::wstring family;
  std::uint64_t mediaId;
  std::wstring expected;
  bool substituted;
};

TEST_F(TitleFontsTest, FamiliesResolveToWhatCanBeDrawn) {
  const ResolveCase cases[] = {
      {"empty name takes the default", L"", 0, L"Urbanist", false},
      {"shipped family", L"Urbanist", 0, L"Urbanist", false},
      {"shipped family in capitals", L"URBANIST", 0, L"Urbanist", false},
      {"shipped family in lower case", L"urbanist", 0, L"Urbanist", false},
      {"alias of the shipped family", L"Satoshi", 0, L"Urbanist", false},
      {"DOS family", L"unscii", 0, L"unscii", false},
      {"other DOS family", L"PxPlus IBM VGA 8x16", 0, L"unscii", false},
      {"installed family keeps its name", L"DejaVu Sans", 0, L"DejaVu Sans", false},
      {"embedded family", L"Inter", 0, L"Inter", false},
      {"project family without its media id", L"Project Face", 0, L"Urbanist", true},
      {"project family with its media id", L"Project Face", 42, L"Project Face", false},
      {"missing family", L"Nowhere Grotesk", 0, L"Urbanist", true},
  };
  for (const ResolveCase& c : cases) {
    const TitleFontResolution r = ResolveTitleFont(c.family, c.mediaId);
    EXPECT_EQ(r.family, c.expected) << c.name;
    EXPECT_EQ(r.substituted, c.substituted) << c.name;
    EXPECT_EQ(r.missingFamily, c.substituted ? c.family : std::wstring()) << c.name;
  }
}

TEST_F(TitleFontsTest, DosFamiliesAreWholeNamesIgnoringCase) {
  const std::pair<std::wstring, bool> cases[] = {
      {L"unscii", true},
      {L"UNSCII", true},
      {L"Perfect DOS VGA 437 Win", true},
      {L"pxplus ibm vga 8x16", true},
      {L"Perfect DOS VGA 437", false},
      {L"unscii-16", false},
      {L"", false},
  };
  for (const auto& [family, expected] : cases) {
    EXPECT_EQ(IsSuiteDosFontFamily(family), expected) << zk::ToUtf8(family);
  }
}

TEST_F(TitleFontsTest, ANewCatalogGenerationResolvesAfresh) {
  EXPECT_TRUE(ResolveTitleFont(L"Fresh Face", 0).substituted);
  zk::platform::InstallFontCatalog(
      std::make_shared<FakeCatalog>(std::vector<std::wstring>{L"Fresh Face"}, std::vector<std::wstring>{}));
  const TitleFontResolution after = ResolveTitleFont(L"Fresh Face", 0);
  EXPECT_FALSE(after.substituted);
  EXPECT_EQ(after.family, L"Fresh Face");
}

TEST_F(TitleFontsTest, TheCacheEmptiesWhenItReachesSixtyFourEntries) {
  zk::platform::InstallFontCatalog(catalog_);  // a new generation: an empty cache
  for (int i = 0; i < 64; ++i) ResolveTitleFont(L"Family " + std::to_wstring(i), 0);
  EXPECT_EQ(TitleFontCacheSize(), 64u);
  ResolveTitleFont(L"Family 0", 0);  // a hit adds nothing
  EXPECT_EQ(TitleFontCacheSize(), 64u);
  ResolveTitleFont(L"Family 64", 0);
  EXPECT_EQ(TitleFontCacheSize(), 1u);
}

TEST_F(TitleFontsTest, OnlyFilesThatPassTheProbeReachTheCatalog) {
  zk::test::TempDir dir;
  const std::filesystem::path good = dir.path() / "good.ttf";
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", good);
  const std::filesystem::path garbage = dir.path() / "garbage.ttf";
  std::ofstream(garbage) << "this is not a font at all, only words";
  const std::filesystem::path truncated = dir.path() / "truncated.ttf";
  {
    std::ifstream in(good, std::ios::binary);
    std::string head(200, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(truncated, std::ios::binary) << head;
  }
  const std::filesystem::path missing = dir.path() / "missing.ttf";

  std::vector<RefusedTitleFontFile> refused;
  const std::uint64_t before = zk::platform::MappedFontCollectionGeneration();
  const std::vector<std::filesystem::path> accepted = SyncTitleFontFiles({good, garbage, truncated, missing}, &refused);
  ASSERT_EQ(accepted, std::vector<std::filesystem::path>{good});
  ASSERT_EQ(refused.size(), 3u);
  for (const RefusedTitleFontFile& r : refused) EXPECT_FALSE(r.reason.empty()) << r.path;
  ASSERT_FALSE(catalog_->loads.empty());
  EXPECT_EQ(catalog_->loads.back(), std::vector<std::filesystem::path>{good});
  EXPECT_EQ(zk::platform::MappedFontCollectionGeneration(), before + 1);
  SyncTitleFontFiles({});
}

TEST_F(TitleFontsTest, ShippedFacesComeFromTheTable) {
  zk::test::PinTestFonts();
  EXPECT_NE(BundledTitleFontFace(L"Urbanist", false), nullptr);
  EXPECT_NE(BundledTitleFontFace(L"satoshi", true), nullptr);
  EXPECT_NE(BundledTitleFontFace(L"Perfect DOS VGA 437 Win", false), nullptr);
  EXPECT_NE(BundledTitleFontFace(L"Urbanist", true), BundledTitleFontFace(L"Urbanist", false));
  EXPECT_EQ(BundledTitleFontFace(L"Inter", false), nullptr);
  EXPECT_EQ(BundledTitleFontFace(L"Nowhere", false), nullptr);
}

}  // namespace
}  // namespace mt::gfx
