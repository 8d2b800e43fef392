#include "media/probe/VectorMediaProbes.h"

#include "framework/core/Time.h"
#include "media/probe/MediaProbe.h"
#include "media/probe/detail/SvgMediaProbe.h"
#include "support/FileText.h"
#include "support/SfntBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mt::media::MediaProbeResult;
using mt::media::ProbeMedia;
using mt::project::color_code::kMatrixRgb;

constexpr int64_t kOneFrameAt25 = 10160640000;

std::string Svg(const std::string& body) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">)" + body + "</svg>";
}

void ExpectRenderedPicture(const mt::project::MediaItem& item, const wchar_t* codec) {
  EXPECT_EQ(item.videoStreams, 1);
  EXPECT_EQ(item.codec, codec);
  EXPECT_EQ(item.pixelFormat, L"bgra");
  EXPECT_EQ(item.videoBitDepth, 8);
  EXPECT_EQ(item.alphaMode, mt::project::MediaAlphaMode::Premultiplied);
  EXPECT_EQ(item.color.matrix, kMatrixRgb);
  EXPECT_EQ(item.color.range, mt::project::color_code::kRangeFull);
  EXPECT_TRUE(item.geometryKnown);
  EXPECT_FALSE(item.offline);
}

TEST(VectorMediaProbes, SvgBecomesAStillPictureWithItsIdentity) {
  zk::test::TempDir dir("vector-probe");
  zk::test::WriteText(dir / "logo.svg", Svg(R"(<rect width="10" height="10"/>)"));
  const MediaProbeResult result = ProbeMedia(dir / "logo.svg");
  ASSERT_EQ(result.error, "");
  const mt::project::MediaItem& item = result.item;
  EXPECT_EQ(item.name, L"logo.svg");
  EXPECT_EQ(item.width, 64);
  EXPECT_EQ(item.height, 48);
  ExpectRenderedPicture(item, L"svg");
  EXPECT_TRUE(item.stillImage);
  EXPECT_EQ(item.frameRate, (zk::Rational{25, 1}));
  EXPECT_EQ(item.duration, kOneFrameAt25);
  EXPECT_EQ(item.videoDuration, kOneFrameAt25);
  EXPECT_EQ(item.fileSize, fs::file_size(dir / "logo.svg"));
  EXPECT_NE(item.identityLow, 0u);
  EXPECT_EQ(item.metadata.description, L"");
}

TEST(VectorMediaProbes, SvgDescriptionNamesFeaturesNotDrawn) {
  const struct {
    const char* what;
    std::string body;
    std::wstring description;
  } cases[] = {
      {"scripts only", "<script>1</script>",
       L"Some SVG features are not drawn: SVG scripts. This SVG is currently shown as a still image; its animation "
       L"is not evaluated."},
      {"two others", "<foreignObject/><svg:foreignObject xmlns:svg=\"http://www.w3.org/2000/svg\"/>",
       L"Some SVG features are not drawn: SVG foreign objects. Convert those to paths for a complete picture."},
      {"animation with note", R"(<rect width="1" height="1"><animate attributeName="x" dur="1s"/></rect>)",
       L"Some SVG features are not drawn: SVG animation (SMIL). This SVG is currently shown as a still image; its "
       L"animation is not evaluated. SMIL animation is not evaluated by this version of Vedir Udedez."},
  };
  for (const auto& c : cases) {
    const MediaProbeResult result = mt::media::detail::ProbeSvgMedia("x.svg", Svg(c.body));
    EXPECT_EQ(result.error, "") << c.what;
    EXPECT_EQ(result.item.metadata.description, c.description) << c.what;
    EXPECT_TRUE(result.item.stillImage) << c.what;
  }
}

TEST(VectorMediaProbes, MemoryFormOfSvgReportsTheBytesSizeEvenOnFailure) {
  const std::string good = Svg("");
  const auto bytes = std::make_shared<const std::vector<uint8_t>>(good.begin(), good.end());
  const MediaProbeResult ok = ProbeMedia("/nowhere/a.svg", bytes);
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.item.fileSize, good.size());
  const auto junk = std::make_shared<const std::vector<uint8_t>>(7, uint8_t{'x'});
  const MediaProbeResult bad = ProbeMedia("/nowhere/a.svg", junk);
  EXPECT_NE(bad.error, "");
  EXPECT_EQ(bad.item.fileSize, 7u);
  EXPECT_EQ(bad.item.videoStreams, 0);
  EXPECT_EQ(bad.item.name, L"a.svg");
}

TEST(VectorMediaProbes, LottieBecomesAClipOfItsLength) {
  zk::test::TempDir dir("vector-probe");
  zk::test::WriteText(dir / "wave.json", R"({"fr":30,"ip":0,"op":45,"w":320,"h":180,"layers":[{"ty":5}]})");
  const MediaProbeResult result = ProbeMedia(dir / "wave.json");
  ASSERT_EQ(result.error, "");
  const mt::project::MediaItem& item = result.item;
  ExpectRenderedPicture(item, L"lottie");
  EXPECT_FALSE(item.stillImage);
  EXPECT_EQ(item.width, 320);
  EXPECT_EQ(item.frameRate, (zk::Rational{30, 1}));
  EXPECT_EQ(item.duration, zk::kTicksPerSecond * 3 / 2);
  EXPECT_EQ(item.metadata.description, L"Some Lottie features are not drawn: Lottie text layers.");
  EXPECT_EQ(item.fileSize, fs::file_size(dir / "wave.json"));
  // The memory form takes the identity from the file all the same, the size from the bytes.
  const std::string text = zk::test::ReadText(dir / "wave.json") + "   ";
  const auto bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
  const MediaProbeResult memory = ProbeMedia(dir / "wave.json", bytes);
  ASSERT_EQ(memory.error, "");
  EXPECT_EQ(memory.item.identityLow, item.identityLow);
  EXPECT_EQ(memory.item.fileSize, text.size());
}

TEST(VectorMediaProbes, LottieWithoutLengthCannotBeRead) {
  mt::project::LottieProbe summary;
  summary.width = summary.height = 10;
  summary.duration = 0;
  // A summary without error but with no length: the probe's own sentence.
  mt::project::MediaItem item;
  mt::media::ApplyLottieProbe(item, summary);
  EXPECT_EQ(item.codec, L"lottie");
  const MediaProbeResult result = mt::media::ProbeLottieMedia(
      "clip.lottie.json", R"({"fr":30,"ip":0,"op":0.0000000000001,"w":10,"h":10,"layers":[]})");
  EXPECT_EQ(result.error, "Vedir Udedez could not read this Lottie file.");
  EXPECT_EQ(result.item.videoStreams, 0);
}

TEST(VectorMediaProbes, FontCollectionGivesItsFamilies) {
  zk::test::TempDir dir("vector-probe");
  std::vector<std::vector<support::SfntTable>> faces;
  for (const std::wstring family : {L"Alder", L"Birch", L"Cedar"}) {
    faces.push_back(support::FaceTables());
    faces.back().push_back({"name", support::NameTable({{3, 0x409, 1, family}})});
  }
  const support::Bytes collection = support::BuildCollection(faces);
  zk::test::WriteText(dir / "trees.ttc",
                      std::string(reinterpret_cast<const char*>(collection.data()), collection.size()));
  const MediaProbeResult result = ProbeMedia(dir / "trees.ttc");
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.item.fontFamilies, (std::vector<std::wstring>{L"Alder", L"Birch", L"Cedar"}));
  EXPECT_EQ(result.item.codec, L"opentype");
  EXPECT_EQ(result.item.duration, 0);
  EXPECT_EQ(result.item.videoStreams, 0);
  EXPECT_EQ(result.item.audioStreams, 0);
  EXPECT_FALSE(result.item.stillImage);
  EXPECT_EQ(result.item.fileSize, collection.size());
}

TEST(VectorMediaProbes, FontFailures) {
  zk::test::TempDir dir("vector-probe");
  zk::test::WriteText(dir / "notes.ttf", "plain words");
  const support::Bytes nameless = support::BuildSfnt(support::FaceTables());
  zk::test::WriteText(dir / "nameless.otf",
                      std::string(reinterpret_cast<const char*>(nameless.data()), nameless.size()));
  const struct {
    fs::path path;
    std::string error;
  } cases[] = {
      {dir / "missing.ttf",
       "The media file was not found or is not a regular file. Check that it was not moved, then choose the source "
       "file again."},
      {dir / "notes.ttf", "The file is not a font Vedir Udedez can read."},
      {dir / "nameless.otf", "The file is not a TrueType or OpenType font Vedir Udedez can read."},
  };
  for (const auto& c : cases) {
    const MediaProbeResult result = ProbeMedia(c.path);
    EXPECT_EQ(result.error, c.error) << c.path;
    EXPECT_EQ(result.item.path, c.path);
    EXPECT_TRUE(result.item.fontFamilies.empty());
  }
}

}  // namespace
