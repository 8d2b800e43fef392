// The shipped fonts and sounds, their lookup and extraction, and font resolution. The
// whole test program gets its own data folder, so the one extraction of the process and
// every file placed here stay inside it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <thread>

#include "framework/core/AppInfo.h"
#include "framework/core/Sha256.h"
#include "framework/platform/FontCatalog.h"
#include "framework/platform/linux/FontconfigCatalog.h"
#include "project/graphics/assets/GraphicFonts.h"
#include "project/graphics/assets/GraphicSounds.h"
#include "project/graphics/assets/ShippedGraphicAssets.h"
#include "support/SfntBuilder.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

namespace mt::project {
namespace {

namespace fs = std::filesystem;

class DataFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<zk::test::TempDir>("graphic-assets");
    ::setenv(OverrideName().c_str(), folder_->path().c_str(), 1);
    zk::platform::InstallFontCatalog(zk::platform::MakeFontconfigCatalog());
    // A readable face where a shipped font belongs, but not the file that was shipped:
    // registration must not hand it to the text engine.
    PlaceUnshippedAnton();
  }
  void TearDown() override {
    zk::platform::InstallFontCatalog(nullptr);
    folder_.reset();
  }
  static fs::path Shipped() { return fs::path(std::getenv(OverrideName().c_str())) / "shipped"; }

  // The data folder override of the application's product code ("<PRODUCT>_DATA_DIR").
  static std::string OverrideName() {
    std::string name;
    for (const wchar_t c : zk::GetAppInfo().productCode) name.push_back(static_cast<char>(std::towupper(c)));
    return name + "_DATA_DIR";
  }

 private:
  static void PlaceUnshippedAnton();
  std::unique_ptr<zk::test::TempDir> folder_;
};

void WriteBytes(const fs::path& path, const std::vector<std::byte>& bytes);

void DataFolder::PlaceUnshippedAnton() {
  WriteBytes(Shipped() / "graphic-fonts/Anton/Anton-Regular.ttf", support::MinimalFont(L"Anton", {{' ', '~'}}));
}

[[maybe_unused]] ::testing::Environment* const kDataFolder = ::testing::AddGlobalTestEnvironment(new DataFolder);

void WriteBytes(const fs::path& path, const std::vector<std::byte>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

GraphicDefinition Graphic() {
  GraphicDefinition definition;
  definition.name = L"lower third";
  return definition;
}

TEST(ShippedGraphicAssets, PathsStampAndTheFillerList) {
  const std::vector<std::string>& paths = ShippedGraphicAssetPaths();
  ASSERT_EQ(paths.size(), 78u);
  EXPECT_EQ(paths[0], "graphic-fonts/AbrilFatface/AbrilFatface-Regular.ttf");
  EXPECT_EQ(paths[47], "graphic-fonts/Inter/Inter-BoldItalic.ttf");
  EXPECT_EQ(paths[48], "graphic-sounds/WhooshAir/WhooshAir.wav");
  EXPECT_EQ(paths[77], "graphic-sounds/MutedKnock/MutedKnock.wav");

  const std::string stamp = ShippedGraphicAssetStamp();
  EXPECT_EQ(stamp.rfind("zoa-shipped-v1\n78\ngraphic-fonts/AbrilFatface/AbrilFatface-Regular.ttf\n", 0), 0u);
  EXPECT_EQ(std::count(stamp.begin(), stamp.end(), '\n'), 2 + 78 + 30);
  EXPECT_EQ(stamp.back(), '\n');

  const std::vector<std::byte> fillers = LoadCompiledShippedAsset("fillers/en-US.txt");
  ASSERT_EQ(fillers.size(), 237u);
  const std::string text(reinterpret_cast<const char*>(fillers.data()), fillers.size());
  EXPECT_NE(text.find("\num\nuh\numm\nuhh\nerm\ner\nah\nhmm\nmmm\nmm\n\n#"), std::string::npos);
  EXPECT_NE(text.find("- right?\n"), std::string::npos);
  EXPECT_TRUE(LoadCompiledShippedAsset("fillers/EN-US.txt").empty());

  // The resource folder (the test program's) holds none of the shipped files, so the
  // first lookup extracted what this build carries.
  const fs::path filler = ShippedFillerVocabularyPath();
  EXPECT_EQ(filler, DataFolder::Shipped() / "fillers" / "en-US.txt");
  std::ifstream in(filler, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
  std::ifstream stampFile(DataFolder::Shipped() / ".stamp", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stampFile), std::istreambuf_iterator<char>()), stamp);
  EXPECT_TRUE(ShippedGraphicAssetPath("graphic-fonts/../x").empty());
}

TEST(GraphicFonts, RegistrationHandsOnlyShippedFilesToTheTextEngine) {
  RegisterBundledGraphicFonts();
  RegisterBundledGraphicFonts();  // once per process
  EXPECT_FALSE(zk::platform::MappedFontFamilyAvailable(L"Anton"));
  const GraphicFontResolution anton = ResolveGraphicFont(Graphic(), *FindBundledGraphicFont("anton"));
  EXPECT_FALSE(anton.usable);
  EXPECT_NE(anton.message.find("differs from the one this application shipped."), std::string::npos);
}

TEST(GraphicSounds, TableAndLookups) {
  ASSERT_EQ(BundledGraphicSounds().size(), 30u);
  const GraphicSoundAsset* whoosh = FindBundledGraphicSound("whoosh-air");
  ASSERT_NE(whoosh, nullptr);
  EXPECT_EQ(whoosh, &BundledGraphicSounds()[0]);
  EXPECT_EQ(whoosh->frameCount, 33677);
  EXPECT_EQ(whoosh->assetPath, "bundled://sounds/WhooshAir/WhooshAir.wav");
  EXPECT_EQ(FindBundledGraphicSound("WHOOSH-AIR"), nullptr);
  EXPECT_EQ(FindBundledGraphicSound(""), nullptr);
  EXPECT_EQ(FindBundledGraphicSound("typewriter-key")->anchorFrame,
            FindBundledGraphicSound("typewriter-line")->anchorFrame);
  EXPECT_EQ(FindBundledGraphicSound("slide-change")->frameCount, FindBundledGraphicSound("slide-soft")->frameCount);
  for (const GraphicSoundAsset& row : BundledGraphicSounds()) {
    EXPECT_EQ(row.sampleRate, 48000);
    EXPECT_EQ(row.channels, 2);
    EXPECT_EQ(row.sha256.size(), 64u);
  }
}

TEST(GraphicSounds, Resolution) {
  GraphicSoundAsset asset = *FindBundledGraphicSound("pop-soft");
  GraphicSoundResolution missing = ResolveGraphicSound(L"Lower Third", asset);
  EXPECT_FALSE(missing.available);
  EXPECT_TRUE(missing.file.empty());
  EXPECT_EQ(missing.message,
            "Soft Pop, the sound Lower Third plays, is not installed with this application, so the package will "
            "animate without it.");

  // Looked up again at every call: a file that appears later resolves.
  WriteBytes(DataFolder::Shipped() / "graphic-sounds/PopSoft/PopSoft.wav", {std::byte{1}});
  const GraphicSoundResolution present = ResolveGraphicSound(L"Lower Third", asset);
  EXPECT_TRUE(present.available);
  EXPECT_EQ(present.file, DataFolder::Shipped() / "graphic-sounds" / "PopSoft" / "PopSoft.wav");
  EXPECT_TRUE(present.message.empty());

  asset.assetPath = "bundled://sounds/";  // the folder itself is no file
  EXPECT_FALSE(ResolveGraphicSound(L"Panel", asset).available);
  asset.assetPath = "file:///tmp/pop.wav";
  EXPECT_EQ(ResolveGraphicSound(L"Panel", asset).message,
            "The sound pop-soft of Panel names an unknown source: file:///tmp/pop.wav.");
}

TEST(GraphicSounds, TransitionRecommendations) {
  struct Case {
    const char* transition;
    const char* sound;
  };
  const Case cases[] = {{"dvSplice", "glitch-hit"},
                        {"tapeHandoff", "slide-soft"},
                        {"slideCarousel", "slide-change"},
                        {"filterSlide", "slide-change"},
                        {"gateFlare", "light-sweep"},
                        {"channelChange", "glitch-hit"},
                        {"bureauStamp", "impact-soft"},
                        {"chapterSmash", "impact-soft"},
                        {"lumaDissolve", "whoosh-air"},
                        {"lightBurn", "film-burn"},
                        {"", "whoosh-air"},
                        {"snapshot", "camera-shutter"}};
  for (const Case& c : cases) EXPECT_EQ(RecommendedTransitionSound(c.transition), c.sound) << c.transition;
}

TEST(GraphicFonts, TableAndAddresses) {
  ASSERT_EQ(BundledGraphicFonts().size(), 48u);
  EXPECT_EQ(FindBundledGraphicFont("inter"), &BundledGraphicFonts()[19]);
  EXPECT_EQ(FindBundledGraphicFont("Inter"), nullptr);
  const GraphicFontAsset* bold = FindBundledGraphicFont("oswald-bold");
  ASSERT_EQ(bold, &BundledGraphicFonts()[39]);
  EXPECT_EQ(bold->family, BundledGraphicFonts()[24].family);
  EXPECT_EQ(BundledGraphicFonts()[26].id, "poiret-one");
  EXPECT_EQ(BundledGraphicFonts()[20].supportedScripts, (std::vector<std::string>{"Latn", "Grek", "Cyrl", "Zsym"}));

  EXPECT_TRUE(GraphicFontFilePath("embedded://fonts/Inter").empty());
  EXPECT_TRUE(GraphicFontFilePath("BUNDLED://fonts/Inter/Inter-Regular.ttf").empty());
  EXPECT_TRUE(GraphicFontFilePath("bundled://font").empty());
  EXPECT_TRUE(GraphicFontFilePath("bundled://fonts/Inter/a..b.ttf").empty());
  EXPECT_EQ(GraphicFontFilePath("bundled://fonts/Anton/Anton-Regular.ttf").filename(), "Anton-Regular.ttf");
}

// A font the test places under the extraction root, with its digest in the asset.
GraphicFontAsset PlacedFont(const std::string& folder, const std::wstring& family,
                            const std::vector<std::byte>& bytes) {
  GraphicFontAsset asset;
  asset.id = "placed";
  asset.family = family;
  asset.assetPath = "bundled://fonts/" + folder + "/Face.ttf";
  asset.sha256 = zk::Sha256Hex(std::span<const std::byte>(bytes));
  asset.supportedScripts = {"Latn"};
  WriteBytes(DataFolder::Shipped() / "graphic-fonts" / folder / "Face.ttf", bytes);
  return asset;
}

TEST(GraphicFonts, ShippedFacesResolveThroughTheTextEngine) {
  const std::vector<std::byte> font = support::MinimalFont(L"Oswald", {{' ', '~'}});
  GraphicFontAsset asset = PlacedFont("Good", L"OSWALD", font);  // family compared ignoring case

  GraphicFontResolution resolution = ResolveGraphicFont(Graphic(), asset);
  EXPECT_TRUE(resolution.shipped);
  EXPECT_FALSE(resolution.usable);  // not among the registered shipped files
  EXPECT_EQ(resolution.message,
            "OSWALD, the face lower third is designed in, is installed but this machine's text engine did not load "
            "it, so the package would draw in a substitute.");

  // Once the text engine holds the file (through fontconfig and FreeType) the face is usable.
  zk::platform::SetApplicationFontFiles({DataFolder::Shipped() / "graphic-fonts/Good/Face.ttf"});
  ASSERT_TRUE(zk::platform::MappedFontFamilyAvailable(L"oswald"));
  resolution = ResolveGraphicFont(Graphic(), asset);
  EXPECT_TRUE(resolution.usable) << resolution.message;
  EXPECT_TRUE(resolution.message.empty());

  std::string message;
  EXPECT_TRUE(GraphicFontRendersText(Graphic(), asset, L"Hello, world\t\n\r", &message));
  EXPECT_TRUE(GraphicFontRendersText(Graphic(), asset, L"\t\n", nullptr));
  EXPECT_FALSE(GraphicFontRendersText(Graphic(), asset, L"Caf\u00e9", &message));
  EXPECT_EQ(message,
            "OSWALD, the face lower third is designed in, has no glyph for U+00E9. Change the text or choose another "
            "package.");
  EXPECT_FALSE(GraphicFontRendersText(Graphic(), asset, L"\U0001F600", &message));
  EXPECT_NE(message.find("U+1F600."), std::string::npos);
  zk::platform::SetApplicationFontFiles({});
}

TEST(GraphicFonts, RefusedFaces) {
  const std::vector<std::byte> oswald = support::MinimalFont(L"Oswald", {{' ', '~'}});
  std::vector<support::SfntTable> typographic = support::FaceTables();
  typographic.push_back({"cmap", support::CmapTable({{3, 1, support::CmapFormat4({{'A', 'Z'}})}})});
  typographic.push_back({"name", support::NameTable({{3, 0x409, 1, L"Oswald"}, {3, 0x409, 16, L"Oswald Display"}})});
  std::vector<support::SfntTable> noMap = support::FaceTables();
  noMap.push_back({"name", support::NameTable({{3, 0x409, 1, L"Oswald"}})});

  struct Case {
    const char* name;
    GraphicFontAsset asset;
    std::string reason;
  };
  GraphicFontAsset tampered = PlacedFont("Tampered", L"Oswald", oswald);
  WriteBytes(DataFolder::Shipped() / "graphic-fonts/Tampered/Face.ttf", support::MinimalFont(L"Oswald", {{'A', 'B'}}));
  GraphicFontAsset empty = PlacedFont("Empty", L"Oswald", {});
  GraphicFontAsset huge = PlacedFont("Huge", L"Oswald", oswald);
  fs::resize_file(DataFolder::Shipped() / "graphic-fonts/Huge/Face.ttf", kGraphicFontMaxBytes + 1);
  GraphicFontAsset missing = PlacedFont("Missing", L"Oswald", oswald);
  fs::remove(DataFolder::Shipped() / "graphic-fonts/Missing/Face.ttf");
  GraphicFontAsset listed = *FindBundledGraphicFont("anton");  // a file placed under a table path
  const std::string root = DataFolder::Shipped().generic_string();
  const Case cases[] = {
      {"typographic family differs", PlacedFont("Typo", L"Oswald", support::BuildSfnt(typographic)),
       "cannot be used: the installed file calls itself Oswald Display."},
      {"no character map", PlacedFont("NoMap", L"Oswald", support::BuildSfnt(noMap)),
       "cannot be used: its file carries no character map."},
      {"not a font", PlacedFont("Text", L"Oswald", {std::byte{'h'}, std::byte{'i'}}),
       "cannot be used: its file is not a font this application can read."},
      {"0 bytes", empty, "cannot be used: its file could not be read from " + root + "/graphic-fonts/Empty/Face.ttf."},
      {"above the size limit", huge,
       "cannot be used: its file could not be read from " + root + "/graphic-fonts/Huge/Face.ttf."},
      // Found nowhere, the file is looked for in the resource folder.
      {"missing", missing,
       "cannot be used: its file is missing from " +
           ShippedGraphicAssetPath("graphic-fonts/Missing/Face.ttf").parent_path().generic_string() + "."},
      {"changed since it was shipped", tampered,
       "cannot be used: its file at " + root +
           "/graphic-fonts/Tampered/Face.ttf differs from the one this application shipped."},
      {"a table font this build did not ship", listed,
       "cannot be used: its file at " + root +
           "/graphic-fonts/Anton/Anton-Regular.ttf differs from the one this application shipped."},
  };
  for (const Case& c : cases) {
    const std::string expected = c.asset.family == L"Anton"
                                     ? "Anton, the face lower third is designed in, " + c.reason
                                     : "Oswald, the face lower third is designed in, " + c.reason;
    const GraphicFontResolution resolution = ResolveGraphicFont(Graphic(), c.asset);
    EXPECT_FALSE(resolution.usable) << c.name;
    EXPECT_TRUE(resolution.shipped) << c.name;
    EXPECT_EQ(resolution.message, expected) << c.name;
    std::string message;
    EXPECT_FALSE(GraphicFontRendersText(Graphic(), c.asset, L"A", &message)) << c.name;
    EXPECT_EQ(message, expected) << c.name;
  }
}

// Rasterizer threads ask about one face at once: it is read once and every thread gets
// the same answers.
TEST(GraphicFonts, ConcurrentQuestionsAboutOneFace) {
  const GraphicFontAsset asset = PlacedFont("Shared", L"Bebas", support::MinimalFont(L"Bebas", {{'A', 'Z'}}));
  zk::platform::testing::Gate start;
  std::vector<std::thread> threads;
  std::atomic<int> agreed{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      start.Wait();
      int same = 0;
      for (int k = 0; k < 50; ++k) {
        std::string message;
        const bool renders = GraphicFontRendersText(Graphic(), asset, L"ABC", &message);
        const bool refuses = !GraphicFontRendersText(Graphic(), asset, L"abc", &message);
        same += renders && refuses && message.find("U+0061") != std::string::npos &&
                ResolveGraphicFont(Graphic(), asset).shipped;
      }
      agreed += same;
    });
  }
  start.Open();
  zk::platform::testing::JoinAll(threads, "the font threads");
  EXPECT_EQ(agreed.load(), 8 * 50);
}

TEST(GraphicFonts, OtherAddresses) {
  GraphicFontAsset embedded;
  embedded.id = "ui";
  embedded.family = L"inter";
  embedded.assetPath = "embedded://fonts/";
  GraphicFontResolution resolution = ResolveGraphicFont(Graphic(), embedded);
  EXPECT_TRUE(resolution.usable);
  EXPECT_FALSE(resolution.shipped);

  embedded.family = L"comic sans";
  resolution = ResolveGraphicFont(Graphic(), embedded);
  EXPECT_FALSE(resolution.usable);
  EXPECT_EQ(resolution.message,
            "Comic sans, the face lower third is designed in, is not compiled into this build, so the package cannot "
            "be drawn.");
  std::string message;
  EXPECT_FALSE(GraphicFontRendersText(Graphic(), embedded, L"a", &message));
  EXPECT_EQ(message, "Comic sans, the face lower third is designed in, could not be resolved.");

  GraphicFontAsset unknown;
  unknown.id = "web";
  unknown.family = L"Web";
  unknown.assetPath = "https://fonts.example/web.ttf";
  EXPECT_EQ(ResolveGraphicFont(Graphic(), unknown).message,
            "The font asset web of lower third names an unknown source: https://fonts.example/web.ttf.");

  GraphicFontAsset bare;
  bare.family = L"Oswald";
  bare.assetPath = "bundled://fonts/";
  resolution = ResolveGraphicFont(Graphic(), bare);
  EXPECT_TRUE(resolution.shipped);
  EXPECT_FALSE(resolution.usable);
  EXPECT_NE(resolution.message.find("cannot be used: its file is missing from"), std::string::npos);
}

}  // namespace
}  // namespace mt::project
