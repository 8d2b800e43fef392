#include "media/MediaClassification.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using mt::media::MediaFileKind;

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(MediaClassification, ExtensionTablesHaveTheirOrderAndSize) {
  const auto& media = mt::media::SupportedMediaExtensions();
  const auto& stills = mt::media::SupportedStillImageExtensions();
  ASSERT_EQ(stills.size(), 28u);
  ASSERT_EQ(media.size(), 56u);
  EXPECT_EQ(media.front(), L".mp4");
  EXPECT_EQ(media[27], L".gif");
  EXPECT_EQ(media[28], L".png");
  EXPECT_EQ(media.back(), L".dds");
}

TEST(MediaClassification, ClassifiesByLowerCasedExtension) {
  struct Case {
    const char* name;
    MediaFileKind kind;
  };
  const Case cases[] = {
      {"CLIP.MOV", MediaFileKind::kVideo},
      {"take.Mp4", MediaFileKind::kVideo},
      {"song.FLAC", MediaFileKind::kAudio},
      {"logo.svg", MediaFileKind::kStillImage},
      {"face.ttc", MediaFileKind::kFont},
      {"anim.gif", MediaFileKind::kVideo},
      {"a.lottie", MediaFileKind::kVideo},
      {"archive.tar.gz", MediaFileKind::kUnsupported},
      {".mp4", MediaFileKind::kUnsupported},
      {"noext", MediaFileKind::kUnsupported},
      {"missing.json", MediaFileKind::kUnsupported},
  };
  for (const Case& c : cases) EXPECT_EQ(mt::media::ClassifyMediaFile(c.name), c.kind) << c.name;
  EXPECT_TRUE(mt::media::IsAnimatedGifPath("anim.gif"));
  EXPECT_TRUE(mt::media::IsSvgPath("x.SVG"));
  EXPECT_TRUE(mt::media::IsFontPath("x.otf"));
}

TEST(MediaClassification, JsonIsLottieOnlyWhenItsHeadSaysSo) {
  zk::test::TempDir dir("media-class");
  const std::string padding(8200, ' ');
  Write(dir / "anim.json", R"({"fr":30,"layers":[]})");
  Write(dir / "late.json", "{" + padding + R"("fr":30,"layers":[]})");
  Write(dir / "empty.json", "");
  Write(dir / "zip.json", std::string("PK\x03\x04rest", 8));
  Write(dir / "plain.json", R"({"a":1})");
  EXPECT_EQ(mt::media::ClassifyMediaFile(dir / "anim.json"), MediaFileKind::kVideo);
  EXPECT_EQ(mt::media::ClassifyMediaFile(dir / "late.json"), MediaFileKind::kUnsupported);
  EXPECT_FALSE(mt::media::IsLottiePath(dir / "empty.json"));
  EXPECT_TRUE(mt::media::IsLottiePath(dir / "zip.json"));
  EXPECT_FALSE(mt::media::IsLottiePath(dir / "plain.json"));
  EXPECT_FALSE(mt::media::IsStillImagePath(dir / "anim.json"));
}

TEST(MediaClassification, ExifOrientationRotations) {
  const int expected[] = {0, 0, 0, 180, 180, 270, 90, 90, 270, 0};
  for (int o = 0; o <= 9; ++o) EXPECT_EQ(mt::media::RotationForExifOrientation(o), expected[o]) << o;
}

TEST(MediaClassification, ExpandsFoldersSortedAndPassesFilesThrough) {
  zk::test::TempDir dir("media-expand");
  Write(dir / "f/b.mp4", "x");
  Write(dir / "f/a.wav", "x");
  Write(dir / "f/notes.txt", "x");
  Write(dir / "f/sub/c.png", "x");
  Write(dir / "empty/readme.txt", "x");
  const auto result = mt::media::ExpandMediaFolders({dir / "f", dir / "empty", dir / "loose.txt"}, 100000);
  const std::vector<fs::path> files = {dir / "f/a.wav", dir / "f/b.mp4", dir / "f/sub/c.png", dir / "loose.txt"};
  EXPECT_EQ(result.files, files);
  EXPECT_EQ(result.folderCount, 2u);
  EXPECT_EQ(result.emptyFolders, std::vector<fs::path>{dir / "empty"});
  EXPECT_FALSE(result.truncated);
}

TEST(MediaClassification, ExpansionStopsAtTheLimit) {
  zk::test::TempDir dir("media-limit");
  Write(dir / "f/a.mp4", "x");
  Write(dir / "f/b.mp4", "x");
  Write(dir / "f/c.mp4", "x");
  Write(dir / "g/d.mp4", "x");
  const auto cut = mt::media::ExpandMediaFolders({dir / "f", dir / "g"}, 2);
  EXPECT_EQ(cut.files.size(), 2u);
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.folderCount, 1u) << "inputs after the truncated folder are ignored";

  const auto exact = mt::media::ExpandMediaFolders({dir / "f"}, 3);
  EXPECT_EQ(exact.files.size(), 3u);
  EXPECT_FALSE(exact.truncated) << "reaching the limit on the last entry is not truncation";
}

}  // namespace
