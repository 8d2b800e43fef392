#include "media/decode/FrameTiming.h"

#include "media/decode/FrameTimingCache.h"
#include "support/MediaFixtures.h"

#include "support/SyncHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using mt::media::FrameTimingCache;
using mt::media::FrameTimingIndex;
using zk::test::MediaFixtures;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t k30 = 8467200000;  // 1/30 s

TEST(FrameTimingIndex, BuiltFromTimestamps) {
  // 90 kHz units 0, 3000, 1500 are 0, 1/60 s and 1/30 s.
  const auto sorted = mt::media::MakeFrameTimingIndex({0, 8467200000, 4233600000}, {30, 1}, 0);
  EXPECT_EQ(sorted.picture_starts, (std::vector<int64_t>{0, 4233600000, 8467200000}));
  EXPECT_EQ(mt::media::MakeFrameTimingIndex({5, 5}, {30, 1}, 0).picture_starts.size(), 1u);
  EXPECT_EQ(mt::media::MakeFrameTimingIndex({0}, {30, 1}, 0).end_ticks, k30);
  EXPECT_EQ(mt::media::MakeFrameTimingIndex({0}, {30, 1}, 99).end_ticks, 99);

  struct Case {
    const char* name;
    std::vector<int64_t> times;
    bool irregular;
  };
  const Case cases[] = {
      {"one tick of jitter is regular", {0, k30, 2 * k30 + 1}, false},
      {"1/30 then 1/15 is irregular", {0, k30, 3 * k30}, true},
      {"even but not the declared rate", {0, 2 * k30, 4 * k30}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mt::media::MakeFrameTimingIndex(c.times, {30, 1}, 0).irregular, c.irregular) << c.name;
  }
  EXPECT_EQ(mt::media::MakeFrameTimingIndex({0, 10, 30}, {0, 1}, 0).end_ticks, 50) << "last gap extends the end";
}

TEST(FrameTimingIndex, Queries) {
  FrameTimingIndex index = mt::media::MakeFrameTimingIndex({100, 200, 400}, {0, 1}, 500);
  EXPECT_EQ(index.IndexAt(50), 0);
  EXPECT_EQ(index.IndexAt(250), 1);
  EXPECT_EQ(index.StartOf(-3), 100);
  EXPECT_EQ(index.StartOf(9), 400);
  EXPECT_EQ(index.Step(50, 1), 200) << "before the first picture, one step is the second picture";
  EXPECT_EQ(index.Step(50, -1), 50);
  EXPECT_EQ(index.Step(250, 5), 400);
  EXPECT_EQ(index.Step(250, 0), 250);
  EXPECT_EQ(index.SnapToPicture(999), 400);
  EXPECT_EQ(index.SnapToPicture(50), 50);
  EXPECT_EQ(FrameTimingIndex{}.IndexAt(5), -1);
  EXPECT_EQ(FrameTimingIndex{}.Step(5, 1), 5);
  EXPECT_TRUE(mt::media::FrameRatesDeclareConstant({30000, 1001}, {2997, 100}));
  EXPECT_FALSE(mt::media::FrameRatesDeclareConstant({25, 1}, {250, 19}));
  EXPECT_FALSE(mt::media::FrameRatesDeclareConstant({0, 1}, {0, 1}));
  EXPECT_EQ(mt::media::FrameTimingIndexBytes(L"abc", index), 8u * 3 + 12 + 116);
}

class FrameTimingScanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)MediaFixtures::Get(); }
  void SetUp() override {
    const MediaFixtures& fixtures = MediaFixtures::Get();
    if (fixtures.programMissing()) GTEST_SKIP() << fixtures.reason();
    ASSERT_TRUE(fixtures.ready()) << fixtures.reason();
  }
  static fs::path F(const std::string& name) { return MediaFixtures::Get() / name; }
};

TEST_F(FrameTimingScanTest, IrregularStreamIsScanned) {
  const auto scan = mt::media::ScanFrameTiming(F("vfr.mp4"), 100);
  ASSERT_TRUE(scan.scanned) << scan.message;
  EXPECT_TRUE(scan.message.empty()) << scan.message;
  const int64_t ms = kSecond / 1000;
  EXPECT_EQ(scan.index.picture_starts, (std::vector<int64_t>{0, 40 * ms, 80 * ms, 120 * ms, 160 * ms, 400 * ms,
                                                             480 * ms, 560 * ms, 640 * ms, 720 * ms}));
  EXPECT_TRUE(scan.index.irregular);
  EXPECT_EQ(scan.index.end_ticks, 760 * ms);
}

TEST_F(FrameTimingScanTest, ConstantRateIsTrustedAndLimitsHold) {
  const auto constant = mt::media::ScanFrameTiming(F("h264.mp4"), 100);
  EXPECT_FALSE(constant.scanned);
  EXPECT_TRUE(constant.index.picture_starts.empty());
  EXPECT_TRUE(constant.message.empty());

  EXPECT_EQ(mt::media::ScanFrameTiming(F("vfr.mp4"), 10).index.picture_starts.size(), 10u) << "exactly the limit";
  const auto over = mt::media::ScanFrameTiming(F("vfr.mp4"), 9);
  EXPECT_TRUE(over.index.picture_starts.empty());
  EXPECT_EQ(over.message,
            "The video contains more than 9 timestamped pictures. Vedir Udedez is using the declared frame rate "
            "instead of an incomplete picture grid.");
}

TEST_F(FrameTimingScanTest, FailuresAreSentences) {
  struct Case {
    fs::path path;
    int64_t limit;
    const char* message;
  };
  const Case cases[] = {
      {F("vfr.mp4"), 0, "The frame timing scan limit must be positive."},
      {F("missing.mp4"), 10, "The media file does not exist or is not a regular file."},
      {MediaFixtures::Get().dir(), 10, "The media file does not exist or is not a regular file."},
      {F("ramp.wav"), 10, "The file has no video stream."},
  };
  for (const Case& c : cases) {
    const auto scan = mt::media::ScanFrameTiming(c.path, c.limit);
    EXPECT_EQ(scan.message, c.message) << c.path;
    EXPECT_EQ(scan.index.message, c.message) << c.path;
  }
}

TEST_F(FrameTimingScanTest, CacheScansOnceAndRescansChangedFiles) {
  const fs::path copy = MediaFixtures::Get() / "timing-copy.mp4";
  fs::copy_file(F("vfr.mp4"), copy, fs::copy_options::overwrite_existing);
  FrameTimingCache cache;
  cache.Request(copy);
  cache.Request(copy);
  ASSERT_TRUE(cache.WaitIdleForTest(60000));
  EXPECT_EQ(cache.ScanCountForTest(), 1u);
  auto index = cache.Find(copy);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->picture_starts.size(), 10u);

  cache.Request(copy);
  ASSERT_TRUE(cache.WaitIdleForTest(60000));
  EXPECT_EQ(cache.ScanCountForTest(), 1u) << "unchanged: not scanned again";

  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  fs::copy_file(F("h264.mp4"), copy, fs::copy_options::overwrite_existing);
  cache.Request(copy);
  ASSERT_TRUE(cache.WaitIdleForTest(60000));
  EXPECT_EQ(cache.ScanCountForTest(), 2u);
  index = cache.Find(copy);
  ASSERT_TRUE(index);
  EXPECT_TRUE(index->picture_starts.empty()) << "the replacement has a constant rate";

  cache.Request(F("ramp.wav"));
  ASSERT_TRUE(cache.WaitIdleForTest(60000));
  index = cache.Find(F("ramp.wav"));
  ASSERT_TRUE(index) << "failures are cached too";
  EXPECT_EQ(index->message, "The file has no video stream.");
  EXPECT_FALSE(cache.Find(F("never-requested.mp4")));
  EXPECT_FALSE(cache.Find(fs::path()));
}

TEST_F(FrameTimingScanTest, NewestRequestIsScannedFirst) {
  FrameTimingCache cache;
  zk::platform::testing::Gate started, release;
  std::mutex mutex;
  std::vector<std::string> order;
  cache.SetScanObserverForTest([&](const fs::path& path) {
    std::lock_guard lock(mutex);
    order.push_back(path.filename().string());
    if (order.size() == 1) {
      started.Open();
      release.Wait();
    }
  });
  cache.Request(F("vfr.mp4"));
  ASSERT_TRUE(started.Wait());
  cache.Request(F("h264.mp4"));
  cache.Request(F("hevc.mp4"));
  cache.Request(F("vp9.webm"));
  release.Open();
  ASSERT_TRUE(cache.WaitIdleForTest(60000));
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<std::string>{"vfr.mp4", "vp9.webm", "hevc.mp4", "h264.mp4"}));
}

TEST_F(FrameTimingScanTest, FileChangingDuringBothScansIsNotCached) {
  const fs::path path = MediaFixtures::Get() / "changing.mp4";
  fs::copy_file(F("vfr.mp4"), path, fs::copy_options::overwrite_existing);
  FrameTimingCache cache;
  bool keepChanging = true;
  cache.SetScanObserverForTest([&](const fs::path& scanned) {
    if (!keepChanging) return;
    // Appending changes size and times while the scan runs.
    std::ofstream(scanned, std::ios::binary | std::ios::app) << "x";
  });
  cache.Request(path);
  ASSERT_TRUE(cache.WaitIdleForTest(60000));
  EXPECT_EQ(cache.ScanCountForTest(), 2u);
  EXPECT_FALSE(cache.Find(path));
  keepChanging = false;
  cache.Request(path);
  ASSERT_TRUE(cache.WaitIdleForTest(60000));
  auto index = cache.Find(path);
  ASSERT_TRUE(index) << "a later request tries again";
  EXPECT_EQ(index->picture_starts.size(), 10u);
}

}  // namespace
