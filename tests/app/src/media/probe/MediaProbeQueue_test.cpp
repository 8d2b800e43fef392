#include "media/probe/MediaProbeQueue.h"

#include "support/MediaFixtures.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mt::media::MediaProbeCache;
using mt::media::MediaProbeQueue;
using zk::platform::testing::Counter;
using zk::platform::testing::Gate;
using zk::platform::testing::WaitUntil;
using zk::test::MediaFixtures;

class MediaProbeQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MediaFixtures::Get(); }
  void SetUp() override {
    if (MediaFixtures::Get().programMissing()) GTEST_SKIP() << MediaFixtures::Get().reason();
    ASSERT_TRUE(MediaFixtures::Get().ready()) << MediaFixtures::Get().reason();
  }

  // Collects finished probes until `count` arrived.
  static std::vector<MediaProbeQueue::Completed> WaitForResults(MediaProbeQueue& queue, size_t count) {
    std::vector<MediaProbeQueue::Completed> all;
    WaitUntil(
        [&] {
          for (auto& done : queue.TakeCompleted()) all.push_back(std::move(done));
          return all.size() >= count;
        },
        "finished probes");
    return all;
  }

  zk::test::TempDir dir_{"vu-probe-queue"};
};

TEST_F(MediaProbeQueueTest, RefusesEmptyPathsAndCancelledSerials) {
  MediaProbeQueue queue(1, 8);
  EXPECT_FALSE(queue.Enqueue(1, fs::path(), 0));
  queue.CancelBefore(10);
  EXPECT_FALSE(queue.Enqueue(9, MediaFixtures::Get() / "h264.mp4", 0));
  EXPECT_TRUE(queue.Enqueue(10, MediaFixtures::Get() / "h264.mp4", 42));
  const auto done = WaitForResults(queue, 1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].serial, 10u);
  EXPECT_EQ(done[0].mediaId, 42u);
  EXPECT_EQ(done[0].result.error, "");
  EXPECT_TRUE(queue.TakeCompleted().empty()) << "results are delivered once";
}

TEST_F(MediaProbeQueueTest, SecondProbeOfAnUnchangedFileComesFromTheCache) {
  auto cache = std::make_shared<MediaProbeCache>();
  cache->Configure(dir_.path(), 1 << 20);
  MediaProbeQueue queue(2, 4096);
  queue.SetCache(cache);
  EXPECT_EQ(queue.Cache(), cache);
  const fs::path file = MediaFixtures::Get() / "av.mp4";

  ASSERT_TRUE(queue.Enqueue(1, file, 0));
  const auto first = WaitForResults(queue, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_FALSE(first[0].fromCache);
  ASSERT_EQ(first[0].result.error, "");

  ASSERT_TRUE(queue.Enqueue(2, file, 7));
  const auto second = WaitForResults(queue, 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(second[0].fromCache);
  EXPECT_EQ(second[0].mediaId, 7u);
  EXPECT_EQ(second[0].result.item, first[0].result.item);
  EXPECT_EQ(cache->GetStats().hits, 1u);
}

TEST_F(MediaProbeQueueTest, FailedProbesAreAnsweredButNeverCached) {
  auto cache = std::make_shared<MediaProbeCache>();
  cache->Configure(dir_.path(), 1 << 20);
  MediaProbeQueue queue(1, 8);
  queue.SetCache(cache);
  const fs::path notMedia = dir_.path() / "notes.mp4";
  {
    std::ofstream out(notMedia);
    out << "plain words\n";
  }
  ASSERT_TRUE(queue.Enqueue(1, dir_.path() / "missing.mp4", 0));
  ASSERT_TRUE(queue.Enqueue(2, notMedia, 0));
  auto done = WaitForResults(queue, 2);
  ASSERT_EQ(done.size(), 2u);
  for (const auto& d : done) {
    EXPECT_NE(d.result.error, "");
    EXPECT_FALSE(d.fromCache);
  }
  EXPECT_EQ(cache->GetStats().stores, 0u);
  EXPECT_TRUE(!fs::exists(dir_.path() / "probes") || fs::is_empty(dir_.path() / "probes"));
}

// The worker is held inside its first probe (the cache's write notification
// waits at a gate), so later requests wait in the queue.
class HeldQueue {
 public:
  HeldQueue(const fs::path& caches, uint64_t limit)
      : cache_(std::make_shared<MediaProbeCache>([this] {
          entered_.Add();
          gate_.Wait();
        })),
        queue_(1, limit) {
    cache_->Configure(caches, 1 << 20);
    queue_.SetCache(cache_);
  }
  ~HeldQueue() { gate_.Open(); }
  MediaProbeQueue& queue() { return queue_; }
  void WaitUntilHeld() { entered_.WaitFor(1); }
  void Release() { gate_.Open(); }

 private:
  Gate gate_;
  Counter entered_;
  std::shared_ptr<MediaProbeCache> cache_;
  MediaProbeQueue queue_;
};

TEST_F(MediaProbeQueueTest, WaitingRequestsAreLimited) {
  HeldQueue held(dir_.path(), 64);
  const fs::path file = MediaFixtures::Get() / "h264.mp4";
  ASSERT_TRUE(held.queue().Enqueue(1, file, 0));
  held.WaitUntilHeld();
  for (uint64_t serial = 2; serial <= 65; ++serial) ASSERT_TRUE(held.queue().Enqueue(serial, file, 0)) << serial;
  EXPECT_FALSE(held.queue().Enqueue(66, file, 0)) << "the 65th waiting request is refused";
  held.queue().CancelBefore(66);  // drop the waiting ones before letting the worker go
}

TEST_F(MediaProbeQueueTest, CancelledWorkIsDroppedWaitingRunningAndFinished) {
  HeldQueue held(dir_.path(), 8);
  const fs::path file = MediaFixtures::Get() / "h264.mp4";
  ASSERT_TRUE(held.queue().Enqueue(1, file, 0));
  held.WaitUntilHeld();
  ASSERT_TRUE(held.queue().Enqueue(2, MediaFixtures::Get() / "av.mp4", 0));
  held.queue().CancelBefore(3);
  ASSERT_TRUE(held.queue().Enqueue(3, MediaFixtures::Get() / "still.png", 0));
  held.Release();
  // One worker runs requests in order: once serial 3 is done, 1 finished too.
  const auto done = WaitForResults(held.queue(), 1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].serial, 3u);
  EXPECT_EQ(done[0].result.error, "");
}

}  // namespace
