#include "project/exporting/OutputPaths.h"

#include "project/exporting/RenderPresets.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

namespace fs = std::filesystem;

RenderSettings In(ExportContainer container, ExportVideoCodec codec = ExportVideoCodec::H264, bool video = true) {
  RenderSettings s;
  s.container = container;
  s.videoCodec = codec;
  s.exportVideo = video;
  return s;
}

TEST(OutputPaths, ExtensionsMatchIgnoringCase) {
  EXPECT_TRUE(OutputPathMatchesRenderSettings("A.MP4", In(ExportContainer::Mp4)));
  EXPECT_TRUE(OutputPathMatchesRenderPreset("a.mp4", *FindRenderPreset("match-source-h264")));
  EXPECT_FALSE(OutputPathMatchesRenderSettings("a", In(ExportContainer::Mp4)));
  EXPECT_FALSE(OutputPathMatchesRenderSettings("a.", In(ExportContainer::Mp4)));
  EXPECT_FALSE(OutputPathMatchesRenderSettings("a.ogg", In(ExportContainer::Ogg)));
  EXPECT_TRUE(OutputPathMatchesRenderSettings("a.ogg", In(ExportContainer::Ogg, ExportVideoCodec::None, false)));
  EXPECT_TRUE(OutputPathMatchesRenderSettings("shot.TIF", In(ExportContainer::ImageSequence, ExportVideoCodec::Tiff)));
  // An image sequence of a movie codec names no extension, and nothing matches it.
  EXPECT_EQ(DefaultExtensionForRenderSettings(In(ExportContainer::ImageSequence)), L"");
  EXPECT_FALSE(OutputPathMatchesRenderSettings("a.mp4", In(ExportContainer::ImageSequence)));
  EXPECT_EQ(DefaultExtensionForRenderSettings(In(static_cast<ExportContainer>(40))), L"");
}

TEST(OutputPaths, ImageSequenceNames) {
  struct Row {
    const char* chosen;
    const char* first;
    const char* pattern;
    int32_t start;
    int32_t digits;
  };
  const Row rows[] = {
      {"render/clip.png", "render/clip_000000.png", "render/clip_%06d.png", 0, 6},
      {"render/take_0120.exr", "render/take_0120.exr", "render/take_%04d.exr", 120, 4},
      {"frames/shot1234567890.png", "frames/shot1234567890_000000.png", "frames/shot1234567890_%06d.png", 0, 6},
      {"frames/007.tif", "frames/007.tif", "frames/%03d.tif", 7, 3},
      {"frames/x999999999.tga", "frames/x999999999.tga", "frames/x%09d.tga", 999'999'999, 9},
  };
  for (const Row& row : rows) {
    const ImageSequenceOutputName name = ResolveImageSequenceOutputName(row.chosen);
    EXPECT_EQ(name.firstFramePath, fs::path(row.first)) << row.chosen;
    EXPECT_EQ(name.pattern, fs::path(row.pattern)) << row.chosen;
    EXPECT_EQ(name.startNumber, row.start) << row.chosen;
    EXPECT_EQ(name.digitCount, row.digits) << row.chosen;
  }
  const ImageSequenceOutputName none = ResolveImageSequenceOutputName({});
  EXPECT_TRUE(none.firstFramePath.empty());
  EXPECT_EQ(none.digitCount, 6);
}

TEST(OutputPaths, FramePaths) {
  const ImageSequenceOutputName clip = ResolveImageSequenceOutputName("clip.png");
  EXPECT_EQ(ImageSequenceFramePath(clip, 5), fs::path("clip_000005.png"));
  EXPECT_EQ(ImageSequenceFramePath(clip, 1'000'000), fs::path("clip_1000000.png"));
  EXPECT_TRUE(ImageSequenceFramePath(clip, -1).empty());
  EXPECT_TRUE(ImageSequenceFramePath(ResolveImageSequenceOutputName({}), 0).empty());
  EXPECT_EQ(ImageSequenceFramePath(ResolveImageSequenceOutputName("frames/007.tif"), 995), fs::path("frames/1002.tif"));
  const ImageSequenceOutputName top = ResolveImageSequenceOutputName("x999999999.tga");
  EXPECT_EQ(ImageSequenceFramePath(top, 2), fs::path("x1000000001.tga"));  // past 32 bits, written whole
}

TEST(OutputPaths, SidecarAndReportNames) {
  EXPECT_EQ(MetadataSidecarPath("out/film.mov"), fs::path("out/film.xmp"));
  EXPECT_EQ(MetadataSidecarPath("out/film"), fs::path("out/film.xmp"));
  LoudnessSettings loudness;
  EXPECT_EQ(LoudnessReportPath("out/film.mov", loudness), fs::path("out/film_LoudnessLog.xml"));
  loudness.reportDirectory = "/reports";
  EXPECT_EQ(LoudnessReportPath("out/film.mov", loudness), fs::path("/reports/film_LoudnessLog.xml"));
}

}  // namespace
}  // namespace mt::project
