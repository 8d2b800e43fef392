#include "media/decode/VideoFrameQueue.h"

#include "media/decode/DecoderPool.h"
#include "support/MediaFixtures.h"
#include "support/SyncHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using mt::media::VideoFrameQueue;
using mt::media::VideoPlaybackHint;
using zk::test::MediaFixtures;

constexpr int64_t kPicture = 10160640000;  // 1/25 s
constexpr int64_t kSecond = zk::kTicksPerSecond;

class VideoFrameQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)MediaFixtures::Get(); }
  void SetUp() override {
    const MediaFixtures& fixtures = MediaFixtures::Get();
    if (fixtures.programMissing()) GTEST_SKIP() << fixtures.reason();
    ASSERT_TRUE(fixtures.ready()) << fixtures.reason();
  }

  static mt::project::MediaItem Item(const std::string& name, uint64_t id) {
    mt::project::MediaItem item;
    item.id = id;
    item.path = MediaFixtures::Get() / name;
    item.frameRate = {25, 1};
    item.width = 64;
    item.height = 48;
    return item;
  }

  // Collects results until one for `serial` arrives (or the tests' limit).
  static std::vector<VideoFrameQueue::Completed> WaitFor(VideoFrameQueue& queue, uint64_t serial, size_t atLeast = 1) {
    std::vector<VideoFrameQueue::Completed> all;
    const auto deadline = std::chrono::steady_clock::now() + zk::platform::testing::kWaitLimit;
    for (;;) {
      for (auto& r : queue.TakeCompleted(1000)) all.push_back(std::move(r));
      size_t matching = 0;
      for (const auto& r : all) matching += r.serial == serial ? 1 : 0;
      if (matching >= atLeast) return all;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "no result for request " << serial;
        return all;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(VideoFrameQueueTest, DeliversThePictureCoveringTheTime) {
  VideoFrameQueue queue;
  const uint64_t serial = queue.Request(Item("h264.mp4", 7), 3 * kPicture + kPicture / 2, {});
  const auto results = WaitFor(queue, serial);
  ASSERT_EQ(results.size(), 1u);
  const auto& r = results[0];
  EXPECT_EQ(r.mediaId, 7u);
  EXPECT_TRUE(r.reached);
  ASSERT_TRUE(r.frame) << r.error;
  EXPECT_EQ(r.frame->pts, 3 * kPicture);
  EXPECT_TRUE(mt::media::IsCpuBgraFrame(*r.frame));

  const uint64_t negative = queue.Request(Item("h264.mp4", 7), -kSecond, {});
  const auto again = WaitFor(queue, negative);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.back().time, 0);
  ASSERT_TRUE(again.back().frame);
  EXPECT_EQ(again.back().frame->pts, 0);
}

TEST_F(VideoFrameQueueTest, ShortStepsDecodeForwardLongOnesSeek) {
  VideoFrameQueue queue;
  const auto item = Item("longgop.mp4", 1);
  auto decodedAfter = [&](int64_t time) {
    const uint64_t before = queue.GetDiagnostics().decoded_pictures;
    const auto results = WaitFor(queue, queue.Request(item, time, {}));
    EXPECT_TRUE(!results.empty() && results.back().frame) << (results.empty() ? "" : results.back().error);
    return queue.GetDiagnostics().decoded_pictures - before;
  };
  EXPECT_EQ(decodedAfter(kSecond), 26u) << "seek to the only key frame, then pictures 0 to 25";
  EXPECT_EQ(decodedAfter(kSecond + 4 * kSecond / 10), 10u) << "0.4 s ahead: decoded forward";
  EXPECT_EQ(decodedAfter(2 * kSecond + kSecond / 10), 53u) << "more than 0.5 s ahead: sought back to the key frame";
}

TEST_F(VideoFrameQueueTest, UnreachedTimeIsFlaggedNotFaked) {
  VideoFrameQueue queue;
  const int64_t time = 620 * kPicture;  // 621 pictures after the only key frame
  const uint64_t serial = queue.Request(Item("longgop.mp4", 1), time, {});
  const auto results = WaitFor(queue, serial);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].reached);
  EXPECT_FALSE(results[0].frame) << "no picture from before the time is passed off as the one asked for";
  EXPECT_EQ(results[0].error,
            "Vedir Udedez decoded 600 pictures without reaching this time. Optimize the media for editing so that "
            "every picture can be reached directly.");
  EXPECT_EQ(queue.GetDiagnostics().decoded_pictures, 600u);
}

TEST_F(VideoFrameQueueTest, LatestRequestWins) {
  VideoFrameQueue queue;
  const uint64_t first = queue.Request(Item("h264.mp4", 1), 0, {});
  const uint64_t second = queue.Request(Item("h264.mp4", 1), 5 * kPicture, {});
  EXPECT_TRUE(queue.IsSuperseded(first));
  EXPECT_FALSE(queue.IsSuperseded(second));
  const auto results = WaitFor(queue, second);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back().serial, second);
  ASSERT_TRUE(results.back().frame);
  EXPECT_EQ(results.back().frame->pts, 5 * kPicture);
  for (const auto& r : results) EXPECT_TRUE(r.serial == first || r.serial == second);
}

TEST_F(VideoFrameQueueTest, PlayingForwardDecodesAheadUpToTheRunDepth) {
  VideoFrameQueue queue;
  queue.SetPlaybackRunDepth(4);
  const uint64_t serial = queue.Request(Item("longgop.mp4", 1), 0, VideoPlaybackHint{true, 1.0});
  // Wait until four results wait; the worker must then pause.
  const auto deadline = std::chrono::steady_clock::now() + zk::platform::testing::kWaitLimit;
  while (queue.GetDiagnostics().decoded_pictures < 4) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(queue.GetDiagnostics().decoded_pictures, 4u) << "paused with four results waiting";
  auto first = queue.TakeCompleted(10);
  ASSERT_EQ(first.size(), 4u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].serial, serial);
    ASSERT_TRUE(first[i].frame);
    EXPECT_EQ(first[i].frame->pts, static_cast<int64_t>(i) * kPicture);
  }
  const auto more = WaitFor(queue, serial, 4);
  ASSERT_GE(more.size(), 4u);
  EXPECT_EQ(more[0].frame->pts, 4 * kPicture) << "taking results lets the run continue";

  VideoFrameQueue backwards;
  backwards.SetPlaybackRunDepth(4);
  const uint64_t back = backwards.Request(Item("h264.mp4", 1), 5 * kPicture, VideoPlaybackHint{true, -1.0});
  EXPECT_EQ(WaitFor(backwards, back).size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(backwards.TakeCompleted(10).empty()) << "playing backwards decodes one picture a request";
}

TEST_F(VideoFrameQueueTest, DecodersMoveThroughThePoolExceptOnADeviceChange) {
  mt::media::DecoderPool pool;
  pool.SetBudgetBytes(1ull << 40);
  VideoFrameQueue queue;
  auto deviceA = std::make_shared<int>(1);
  queue.Configure(deviceA, nullptr);
  queue.SetDecoderPool(&pool);
  WaitFor(queue, queue.Request(Item("h264.mp4", 1), 0, {}));
  WaitFor(queue, queue.Request(Item("vp9.webm", 2), 0, {}));
  EXPECT_EQ(pool.GetStats().parks, 1u) << "the H.264 decoder was parked";
  const auto back = WaitFor(queue, queue.Request(Item("h264.mp4", 1), 2 * kPicture, {}));
  ASSERT_TRUE(back.back().frame);
  EXPECT_EQ(pool.GetStats().reuses, 1u) << "and taken back";
  EXPECT_EQ(pool.GetStats().parks, 2u);

  queue.Configure(std::make_shared<int>(2), nullptr);
  WaitFor(queue, queue.Request(Item("vp9.webm", 2), 0, {}));
  EXPECT_EQ(pool.GetStats().parks, 2u) << "a device change closes the decoder instead of parking it";
}

TEST_F(VideoFrameQueueTest, OptimizedMediaIsUsedOnlyWhileReady) {
  mt::media::DecoderPool pool;
  pool.SetBudgetBytes(1ull << 40);
  VideoFrameQueue queue;
  queue.Configure(std::make_shared<int>(1), nullptr);
  queue.SetDecoderPool(&pool);
  auto item = Item("h264.mp4", 4);
  item.optimizedPath = MediaFixtures::Get() / "vp9.webm";
  item.optimizedState = mt::project::OptimizedMediaState::Ready;
  auto first = WaitFor(queue, queue.Request(item, 0, {}));
  ASSERT_TRUE(first.back().frame) << first.back().error;
  WaitFor(queue, queue.Request(item, kPicture, {}));
  EXPECT_EQ(pool.GetStats().parks, 0u) << "the same optimized file keeps its decoder";
  item.optimizedState = mt::project::OptimizedMediaState::Failed;
  auto back = WaitFor(queue, queue.Request(item, 0, {}));
  ASSERT_TRUE(back.back().frame) << back.back().error;
  EXPECT_EQ(pool.GetStats().parks, 1u) << "the source changed back to the original file";
}

TEST_F(VideoFrameQueueTest, OpenFailureIsReported) {
  VideoFrameQueue queue;
  const auto results = WaitFor(queue, queue.Request(Item("missing.mp4", 3), 0, {}));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].frame);
  EXPECT_EQ(results[0].error, "FFmpeg could not open video: No such file or directory");
}

}  // namespace
