// SVG drawings and Lottie animations reach the video decoder like any other
// picture source, without FFmpeg.

#include "framework/core/Time.h"
#include "media/decode/VideoDecoder.h"
#include "project/MediaItem.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mt::media::VideoDecoder;
using mt::media::VideoFrame;

constexpr int64_t S = zk::kTicksPerSecond;

const std::string kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="20" height="20" fill="#00ff00"/></svg>)";
const std::string kLottie =
    R"({"v":"5.5.2","fr":30,"ip":0,"op":15,"w":32,"h":16,"nm":"red","ddd":0,"assets":[],"layers":[)"
    R"({"ddd":0,"ind":1,"ty":1,"nm":"bg","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},)"
    R"("p":{"a":0,"k":[16,8,0]},"a":{"a":0,"k":[16,8,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,)"
    R"("sw":32,"sh":16,"sc":"#ff0000","ip":0,"op":15,"st":0,"bm":0}]})";

class VectorRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zk::test::WriteText(dir_ / "logo.svg", kSvg);
    zk::test::WriteText(dir_ / "broken.svg", "<svg");
    zk::test::WriteText(dir_ / "anim.json", kLottie);
  }
  mt::project::MediaItem Item(const char* name) const {
    mt::project::MediaItem item;
    item.path = dir_ / name;
    return item;
  }
  static std::vector<int64_t> PtsOfAll(VideoDecoder& decoder) {
    std::vector<int64_t> pts;
    while (auto frame = decoder.DecodeNext()) {
      pts.push_back(frame->pts);
      if (pts.size() > 100) break;
    }
    return pts;
  }
  zk::test::TempDir dir_{"vector-routes"};
};

TEST_F(VectorRoutesTest, AStillSvgIsRasterizedOnceAtTheItemsSize) {
  mt::project::MediaItem item = Item("logo.svg");
  item.stillImage = true;
  item.width = 80;
  item.height = 40;
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
  EXPECT_TRUE(decoder.IsOpen());
  const auto first = decoder.DecodeNext();
  ASSERT_TRUE(first);
  EXPECT_TRUE(mt::media::IsCpuBgraFrame(*first));
  EXPECT_EQ(first->width, 80);
  EXPECT_EQ(first->height, 40);
  EXPECT_EQ(first->pts, 0);
  EXPECT_EQ(first->duration, S / 25);
  const uint8_t* green = first->pixels->data() + 20 * first->stride + 4 * 20;
  EXPECT_EQ((std::vector<int>{green[0], green[1], green[2], green[3]}), (std::vector<int>{0, 255, 0, 255}));
  ASSERT_TRUE(decoder.Seek(5 * S));
  const auto again = decoder.DecodeNext();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels, first->pixels) << "the same picture, not drawn again";
}

TEST_F(VectorRoutesTest, AnSvgClipPlaysWholeFramesOfItsRate) {
  mt::project::MediaItem item = Item("logo.svg");
  item.frameRate = {25, 1};
  item.duration = S / 5;
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
  const int64_t frame = S / 25;
  EXPECT_EQ(PtsOfAll(decoder), (std::vector<int64_t>{0, frame, 2 * frame, 3 * frame, 4 * frame}));
  ASSERT_TRUE(decoder.Seek(-S));
  EXPECT_EQ(decoder.DecodeNext()->pts, 0);
  ASSERT_TRUE(decoder.Seek(3 * frame + 5));
  EXPECT_EQ(decoder.DecodeNext()->pts, 3 * frame);
}

TEST_F(VectorRoutesTest, ALottieAnimationPlaysToItsEnd) {
  mt::project::MediaItem item = Item("anim.json");
  item.frameRate = {30, 1};
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
  const std::vector<int64_t> pts = PtsOfAll(decoder);
  ASSERT_EQ(pts.size(), 15u);
  EXPECT_EQ(pts.back(), 14 * S / 30);
  EXPECT_EQ(decoder.LastError(), "");
  ASSERT_TRUE(decoder.Seek(S / 3));
  const auto frame = decoder.DecodeNext();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pts, S / 3);
  EXPECT_EQ(frame->width, 32);
  const uint8_t* red = frame->pixels->data() + 8 * frame->stride + 4 * 16;
  EXPECT_EQ((std::vector<int>{red[0], red[1], red[2], red[3]}), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(VectorRoutesTest, FailuresCarryThePlayersSentences) {
  mt::project::MediaItem broken = Item("broken.svg");
  broken.stillImage = true;
  VideoDecoder decoder;
  EXPECT_FALSE(decoder.Open(broken, nullptr, nullptr));
  EXPECT_EQ(decoder.LastError().rfind("This SVG could not be read.", 0), 0u) << decoder.LastError();
  EXPECT_FALSE(decoder.IsOpen());
  EXPECT_FALSE(decoder.Open(Item("missing.svg"), nullptr, nullptr));
  EXPECT_EQ(decoder.LastError(), "The SVG file was not found or is not a regular file.");
  mt::project::MediaItem lottie = Item("gone.lottie");
  EXPECT_FALSE(decoder.Open(lottie, nullptr, nullptr));
  EXPECT_EQ(decoder.LastError(),
            "The Lottie file was not found or could not be read. Check that it was not moved, then try again.");
  EXPECT_FALSE(decoder.DecodeNext());
  EXPECT_FALSE(decoder.Seek(0));
}

}  // namespace
