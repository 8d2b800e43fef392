#include "media/vector/LottieImage.h"

#include "framework/core/Time.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mt::media::LottieImage;

constexpr int64_t S = zk::kTicksPerSecond;

// A 32 x 16 animation of half a second at 30 frames a second: a red solid over
// the left half.
const std::string kRedHalf =
    R"({"v":"5.5.2","fr":30,"ip":0,"op":15,"w":32,"h":16,"nm":"red","ddd":0,"assets":[],"layers":[)"
    R"({"ddd":0,"ind":1,"ty":1,"nm":"bg","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},)"
    R"("p":{"a":0,"k":[8,8,0]},"a":{"a":0,"k":[8,8,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,)"
    R"("sw":16,"sh":16,"sc":"#ff0000","ip":0,"op":15,"st":0,"bm":0}]})";

std::vector<int> PixelAt(const mt::media::VideoFrame& frame, int x, int y) {
  const uint8_t* p = frame.pixels->data() + static_cast<size_t>(y) * frame.stride + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

TEST(LottieImage, PlaysItsFramesAtTheItemsRateUntilItsLength) {
  zk::test::TempDir dir("lottie-image");
  zk::test::WriteText(dir / "red.json", kRedHalf);
  LottieImage image;
  ASSERT_TRUE(image.Open(dir / "red.json", 0, 0, nullptr)) << image.LastError();
  EXPECT_EQ(image.Duration(), S / 2);
  EXPECT_EQ(image.FrameRate(), (zk::Rational{30, 1}));

  mt::project::MediaItem item;
  item.frameRate = {25, 1};  // 12.5 frames: the last one lasts what is left
  EXPECT_FALSE(image.DecodeNext(item, nullptr));
  int64_t position = 0;
  std::vector<int64_t> pts, durations;
  while (auto frame = image.DecodeNext(item, &position)) {
    pts.push_back(frame->pts);
    durations.push_back(frame->duration);
    ASSERT_TRUE(mt::media::IsCpuBgraFrame(*frame));
    EXPECT_EQ(frame->width, 32);
    EXPECT_EQ(frame->height, 16);
    EXPECT_EQ(PixelAt(*frame, 4, 8), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(*frame, 28, 8), (std::vector<int>{0, 0, 0, 0}));
  }
  ASSERT_EQ(pts.size(), 13u);
  EXPECT_EQ(pts[1], S / 25);
  EXPECT_EQ(durations.back(), S / 50);
  EXPECT_EQ(position, S / 2);
}

TEST(LottieImage, RendersAtTheAskedSizeAndShowsItAsTheItemsSize) {
  zk::test::TempDir dir("lottie-image");
  zk::test::WriteText(dir / "red.json", kRedHalf);
  LottieImage image;
  ASSERT_TRUE(image.Open(dir / "red.json", 64, 32, nullptr));
  mt::project::MediaItem item;
  item.width = 320;
  item.height = 160;
  int64_t position = S / 4;
  const auto frame = image.DecodeNext(item, &position);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 64);
  EXPECT_EQ(frame->displayWidth, 320);
  EXPECT_EQ(frame->pts, S / 4);
  EXPECT_EQ(PixelAt(*frame, 20, 20), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(*frame, 40, 20), (std::vector<int>{0, 0, 0, 0}));
  position = S / 2;
  EXPECT_FALSE(image.DecodeNext(item, &position));
}

TEST(LottieImage, RefusalsSayWhy) {
  zk::test::TempDir dir("lottie-image");
  zk::test::WriteText(dir / "broken.json", R"({"v":"5","fr":30,"ip":0,"op":)");
  zk::test::WriteText(dir / "pack.lottie", std::string("PK\x03\x04zip", 7));
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"missing.json",
       "The Lottie file was not found or could not be read. Check that it was not moved, then try again."},
      {"broken.json",
       "Vedir Udedez could not open this Lottie animation. Check that it is a complete Lottie JSON file."},
      {"pack.lottie",
       "Vedir Udedez cannot play dotLottie packages yet. Export the animation as Lottie JSON and import that."},
  };
  for (const auto& c : cases) {
    LottieImage image;
    EXPECT_FALSE(image.Open(dir / c.name, 0, 0, nullptr)) << c.name;
    EXPECT_EQ(image.LastError(), c.error) << c.name;
    int64_t position = 0;
    EXPECT_FALSE(image.DecodeNext({}, &position));
  }
}

}  // namespace
