#include "media/vector/SvgDocument.h"

#include "framework/core/Time.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mt::media::ProbeSvgBytes;
using mt::media::ProbeSvgFile;
using mt::media::SvgProbe;

const std::string kRedSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                               R"(<rect x="0" y="0" width="20" height="20" fill="#ff0000"/></svg>)";

TEST(SvgDocument, SizeComesFromWidthAndHeightElseTheViewBox) {
  const struct {
    const char* what;
    std::string text;
    int32_t width, height;
  } cases[] = {
      {"absolute", kRedSquare, 40, 20},
      {"rounded", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10.6" height="3.2"/>)", 11, 3},
      {"view box", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 150"/>)", 300, 150},
      {"points", R"(<svg xmlns="http://www.w3.org/2000/svg" width="72pt" height="36pt"/>)", 96, 48},
  };
  for (const auto& c : cases) {
    const SvgProbe probe = ProbeSvgBytes(c.text);
    EXPECT_EQ(probe.error, "") << c.what;
    EXPECT_EQ(probe.width, c.width) << c.what;
    EXPECT_EQ(probe.height, c.height) << c.what;
    EXPECT_EQ(probe.duration, 0) << c.what;
    EXPECT_TRUE(probe.featuresNotDrawn.empty()) << c.what;
  }
}

TEST(SvgDocument, FeaturesNotDrawnAreListedOnceInOrderAndCommentsAreSkipped) {
  const SvgProbe probe =
      ProbeSvgBytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><!-- <script> in a comment -->)"
                    R"(<foreignObject/><rect width="8" height="8"><animate attributeName="x" dur="1s"/><set/></rect>)"
                    R"(<script>var a = 1;</script><svg:foreignObject xmlns:svg="http://www.w3.org/2000/svg"/></svg>)");
  EXPECT_EQ(probe.error, "");
  EXPECT_EQ(probe.featuresNotDrawn,
            (std::vector<std::string>{"SVG foreign objects", "SVG animation (SMIL)", "SVG scripts"}));
  EXPECT_NE(probe.note, "");
  EXPECT_EQ(ProbeSvgBytes(kRedSquare).note, "");
}

TEST(SvgDocument, TextThatIsNoSvgIsRefused) {
  for (const std::string& text : {std::string("hello"), std::string("<svg"), std::string("\x89PNG\r\n")}) {
    const SvgProbe probe = ProbeSvgBytes(text);
    EXPECT_EQ(probe.error.rfind("This SVG could not be read. Check that it is a complete SVG file, then try again.", 0),
              0u)
        << text;
    EXPECT_EQ(probe.width, 0);
  }
}

TEST(SvgDocument, FileMessages) {
  zk::test::TempDir dir("svg-doc");
  zk::test::WriteText(dir / "empty.svg", "");
  zk::test::WriteText(dir / "big.svg", std::string(mt::media::kMaxSvgFileBytes + 1, ' '));
  zk::test::WriteText(dir / "ok.svg", kRedSquare);
  EXPECT_EQ(ProbeSvgFile(dir / "missing.svg").error, "The SVG file was not found or is not a regular file.");
  EXPECT_EQ(ProbeSvgFile(dir.path()).error, "The SVG file was not found or is not a regular file.");
  EXPECT_EQ(ProbeSvgFile(dir / "empty.svg").error, "The SVG file is empty or could not be read.");
  EXPECT_EQ(ProbeSvgFile(dir / "big.svg").error,
            "This SVG is larger than 16 MB. Export a simpler file and import that.");
  EXPECT_EQ(ProbeSvgFile(dir / "ok.svg").width, 40);
}

// The pixel at (x, y) as B, G, R, A.
std::vector<int> PixelAt(const mt::media::SvgRaster& raster, int x, int y) {
  const uint8_t* p = raster.pixels->data() + static_cast<size_t>(y) * raster.stride + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

TEST(SvgDocument, RasterIsPremultipliedBgraFittedToTheAskedSize) {
  const mt::media::SvgRaster own = mt::media::RasterizeSvgBytes(kRedSquare, 0, 0);
  ASSERT_TRUE(own.Ok()) << own.error;
  EXPECT_EQ(own.width, 40);
  EXPECT_EQ(own.height, 20);
  EXPECT_GE(own.stride, 160);
  EXPECT_EQ(PixelAt(own, 5, 5), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(own, 30, 5), (std::vector<int>{0, 0, 0, 0}));
  // Twice the size: the square covers the left half, scaled with the drawing.
  const mt::media::SvgRaster big = mt::media::RasterizeSvgBytes(kRedSquare, 80, 40);
  ASSERT_TRUE(big.Ok()) << big.error;
  EXPECT_EQ(PixelAt(big, 35, 35), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(big, 45, 5), (std::vector<int>{0, 0, 0, 0}));
  // Half-transparent fill comes out premultiplied.
  const mt::media::SvgRaster half = mt::media::RasterizeSvgBytes(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#ffffff" fill-opacity="0.5"/></svg>)",
      0, 0);
  ASSERT_TRUE(half.Ok()) << half.error;
  const std::vector<int> p = PixelAt(half, 1, 1);
  EXPECT_NEAR(p[3], 128, 1);
  EXPECT_EQ(p[0], p[3]);
  EXPECT_EQ(p[2], p[3]);
  EXPECT_FALSE(mt::media::RasterizeSvgBytes(kRedSquare, mt::media::kMaxSvgRasterSide + 1, 10).Ok());
}

TEST(SvgDocument, ExternalReferencesAreNotRead) {
  zk::test::TempDir dir("svg-ref");
  zk::test::WriteText(dir / "secret.svg", kRedSquare);
  const std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                           R"(width="40" height="20"><image width="40" height="20" xlink:href="file://)" +
                           (dir / "secret.svg").string() + R"("/></svg>)";
  const mt::media::SvgRaster raster = mt::media::RasterizeSvgBytes(text, 0, 0);
  ASSERT_TRUE(raster.Ok()) << raster.error;
  EXPECT_EQ(PixelAt(raster, 5, 5), (std::vector<int>{0, 0, 0, 0}));
}

TEST(SvgDocument, VideoFrameFromRaster) {
  const mt::media::SvgRaster raster = mt::media::RasterizeSvgBytes(kRedSquare, 0, 0);
  ASSERT_TRUE(raster.Ok());
  mt::project::MediaItem item;
  mt::media::VideoFrame frame = mt::media::MakeSvgVideoFrame(raster, item);
  EXPECT_EQ(frame.pts, 0);
  EXPECT_EQ(frame.duration, zk::kTicksPerSecond / 25);
  EXPECT_EQ(frame.displayWidth, 40);
  EXPECT_EQ(frame.displayHeight, 20);
  EXPECT_TRUE(mt::media::IsCpuBgraFrame(frame));
  EXPECT_EQ(frame.color.matrix, mt::project::color_code::kMatrixRgb);
  EXPECT_EQ(frame.color.range, mt::project::color_code::kRangeFull);
  item.frameRate = {30, 1};
  item.width = 400;
  item.height = 200;
  frame = mt::media::MakeSvgVideoFrame(raster, item);
  EXPECT_EQ(frame.duration, zk::kTicksPerSecond / 30);
  EXPECT_EQ(frame.displayWidth, 400);
  EXPECT_EQ(frame.width, 40);
}

TEST(SvgDocument, AnimationStepsWholeFramesUntilTheDuration) {
  zk::test::TempDir dir("svg-anim");
  zk::test::WriteText(dir / "a.svg", kRedSquare);
  mt::media::SvgAnimation animation;
  ASSERT_TRUE(animation.Open(dir / "a.svg", 40, 20)) << animation.LastError();
  mt::project::MediaItem item;
  item.frameRate = {25, 1};
  item.duration = zk::kTicksPerSecond / 10;  // 2.5 frames
  const int64_t frame = zk::kTicksPerSecond / 25;
  EXPECT_FALSE(animation.DecodeNext(item, nullptr));
  int64_t position = -100;
  std::vector<int64_t> pts;
  while (auto next = animation.DecodeNext(item, &position)) pts.push_back(next->pts);
  EXPECT_EQ(pts, (std::vector<int64_t>{0, frame, 2 * frame}));
  position = frame + 7;
  ASSERT_TRUE(animation.DecodeNext(item, &position));
  EXPECT_EQ(position, 2 * frame);
  mt::media::SvgAnimation missing;
  EXPECT_FALSE(missing.Open(dir / "none.svg", 10, 10));
  EXPECT_EQ(missing.LastError(), "The SVG file was not found or is not a regular file.");
}

}  // namespace
