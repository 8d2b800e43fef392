#include "framework/platform/ShippedAssets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/TempDir.h"

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

constexpr char kBlob[] = "FONTBYTESsoundbytesum\nuh\n";
const CompiledAssetEntry kIndex[] = {
    {"fonts/A.ttf", 0, 9}, {"sounds/B.wav", 9, 10}, {"fillers/en.txt", 19, 6}, {"broken", 20, 100}, {"empty", 3, 0}};

CompiledAssets Compiled() {
  return {std::as_bytes(std::span<const char>(kBlob, sizeof kBlob - 1)), kIndex};
}

TEST(ShippedAssets, JoiningRelativePaths) {
  const fs::path base = "/data/shipped";
  struct Case {
    const char* relative;
    std::optional<fs::path> joined;
  };
  const Case cases[] = {
      {"graphic-fonts/Anton/Anton-Regular.ttf", base / "graphic-fonts" / "Anton" / "Anton-Regular.ttf"},
      {"graphic-fonts/", base / "graphic-fonts"},
      {"", std::nullopt},
      {"graphic-fonts/../secret", std::nullopt},
      {"graphic-fonts/a..b.ttf", std::nullopt},
      {"graphic-fonts//a.ttf", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\share", std::nullopt},
      {"a/b//", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinRelativePath(base, c.relative), c.joined) << c.relative;
}

TEST(ShippedAssets, CompiledEntries) {
  const std::vector<std::byte> font = LoadCompiledAsset(Compiled(), "fonts/A.ttf");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.data()), font.size()), "FONTBYTES");
  EXPECT_EQ(LoadCompiledAsset(Compiled(), "fillers/en.txt").size(), 6u);
  EXPECT_TRUE(LoadCompiledAsset(Compiled(), "Fonts/A.ttf").empty());  // names are exact
  EXPECT_TRUE(LoadCompiledAsset(Compiled(), "broken").empty());       // past the blob
  EXPECT_TRUE(LoadCompiledAsset(Compiled(), "empty").empty());
}

struct Folders {
  zk::test::TempDir temp{"shipped"};
  fs::path resources = temp / "resources";
  fs::path root = temp / "data" / "shipped";

  ShippedAssetSet Set(std::string stamp = "v1\n") const {
    return {resources, root, {"fonts/A.ttf", "sounds/B.wav"}, {"fillers/en.txt"}, std::move(stamp), Compiled()};
  }
};

TEST(ShippedAssets, NothingIsWrittenWhenTheBundleIsComplete) {
  Folders f;
  Write(f.resources / "fonts/A.ttf", "bundled");
  Write(f.resources / "sounds/B.wav", "bundled");
  EXPECT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::NothingMissing);
  EXPECT_FALSE(fs::exists(f.root));
  // The filler list is looked up in the resource folder although it is not there.
  EXPECT_EQ(FindShippedAsset(f.resources, f.root, "fillers/en.txt"), f.resources / "fillers" / "en.txt");
}

TEST(ShippedAssets, MissingFilesAreWrittenOnceThenTheStampHolds) {
  Folders f;
  Write(f.resources / "fonts/A.ttf", "bundled");
  EXPECT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::Written);
  EXPECT_FALSE(fs::exists(f.root / "fonts/A.ttf"));  // the bundle has it: never copied out
  EXPECT_EQ(Read(f.root / "sounds/B.wav"), "soundbytes");
  EXPECT_EQ(Read(f.root / "fillers/en.txt"), "um\nuh\n");
  EXPECT_EQ(Read(f.root / ".stamp"), "v1\n");
  EXPECT_EQ(FindShippedAsset(f.resources, f.root, "sounds/B.wav"), f.root / "sounds" / "B.wav");
  EXPECT_EQ(FindShippedAsset(f.resources, f.root, "fonts/A.ttf"), f.resources / "fonts" / "A.ttf");

  const fs::file_time_type written = fs::last_write_time(f.root / "sounds/B.wav");
  EXPECT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::Current);
  EXPECT_EQ(fs::last_write_time(f.root / "sounds/B.wav"), written);
}

// A matching stamp does not vouch for a file deleted since it was written.
TEST(ShippedAssets, AFileDeletedUnderACurrentStampIsWrittenAgain) {
  Folders f;
  ASSERT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::Written);
  fs::remove(f.root / "sounds/B.wav");
  Write(f.root / "fonts/A.ttf", "changed by the user");
  EXPECT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::Written);
  EXPECT_EQ(Read(f.root / "sounds/B.wav"), "soundbytes");
  EXPECT_EQ(Read(f.root / "fonts/A.ttf"), "changed by the user");  // present: left to the stamp
}

TEST(ShippedAssets, AnotherStampRewritesEverything) {
  Folders f;
  ASSERT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::Written);
  Write(f.root / "fonts/A.ttf", "stale");
  Write(f.root / ".stamp", "v1");  // its last line feed lost
  EXPECT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::Written);
  EXPECT_EQ(Read(f.root / "fonts/A.ttf"), "FONTBYTES");
  EXPECT_EQ(Read(f.root / ".stamp"), "v1\n");
  EXPECT_EQ(ExtractShippedAssets(f.Set("v2\n")), ShippedExtraction::Written);
  EXPECT_EQ(Read(f.root / ".stamp"), "v2\n");
}

TEST(ShippedAssets, AFailedWriteLeavesNoStamp) {
  Folders f;
  Write(f.root / "sounds", "a file where the folder should be");
  EXPECT_EQ(ExtractShippedAssets(f.Set()), ShippedExtraction::Failed);
  EXPECT_FALSE(fs::exists(f.root / ".stamp"));
  EXPECT_EQ(Read(f.root / "fonts/A.ttf"), "FONTBYTES");  // the pass went on with the rest
}

}  // namespace
}  // namespace zk::platform
