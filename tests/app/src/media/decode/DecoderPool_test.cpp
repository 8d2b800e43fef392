#include "media/decode/DecoderPool.h"

#include "project/MediaItem.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace fs = std::filesystem;
using mt::media::DecoderPool;
using mt::media::DecoderReuseCandidate;
using mt::media::DecoderSourceIdentity;
using mt::media::ParkedDecoder;
using zk::test::MediaFixtures;

constexpr int64_t kUnknown = mt::media::kUnknownDecoderPosition;

TEST(ChooseDecoderToReuse, PrefersCoveringThenForwardThenOldest) {
  const fs::path a = "/m/a.mov", b = "/m/b.mov";
  auto make = [&](const fs::path* p, int64_t position, int64_t start, int64_t end, uint64_t stamp) {
    DecoderReuseCandidate c;
    c.openOnDevice = true;
    c.identityMatches = true;
    c.path = p;
    c.position = position;
    c.lastFrameStart = start;
    c.lastFrameEnd = end;
    c.parkStamp = stamp;
    return c;
  };
  std::vector<DecoderReuseCandidate> list = {
      make(&a, 50, kUnknown, kUnknown, 1),  // far behind
      make(&a, 90, kUnknown, kUnknown, 2),  // 10 behind
      make(&a, 95, kUnknown, kUnknown, 3),  // 5 behind: nearest forward
      make(&a, 120, 100, 120, 4),           // covers 100..119
      make(&b, 100, 100, 120, 0),           // other path
  };
  EXPECT_EQ(mt::media::ChooseDecoderToReuse(list, a, 105, 20), 3);
  list[3].busy = true;
  EXPECT_EQ(mt::media::ChooseDecoderToReuse(list, a, 100, 20), 2);
  EXPECT_EQ(mt::media::ChooseDecoderToReuse(list, a, 100, 2), 0) << "none within reach: the oldest";
  list[0].identityMatches = false;
  list[1].openOnDevice = false;
  list[2].path = nullptr;
  EXPECT_EQ(mt::media::ChooseDecoderToReuse(list, a, 100, 20), -1);
}

TEST(EstimateDecoderBytes, Figures) {
  EXPECT_EQ(mt::media::EstimateDecoderBytes(1920, 1080, 8), 68428800u);
  EXPECT_EQ(mt::media::EstimateDecoderBytes(1920, 1080, 10), 136857600u);
  EXPECT_EQ(mt::media::EstimateDecoderBytes(0, 1080, 8), 547430400u);
}

class DecoderPoolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)MediaFixtures::Get(); }
  void SetUp() override {
    const MediaFixtures& fixtures = MediaFixtures::Get();
    if (fixtures.programMissing()) GTEST_SKIP() << fixtures.reason();
    ASSERT_TRUE(fixtures.ready()) << fixtures.reason();
  }

  std::unique_ptr<ParkedDecoder> Open(const std::string& name, uint64_t bytes, DecoderSourceIdentity identity = {}) {
    auto parked = std::make_unique<ParkedDecoder>();
    parked->path = MediaFixtures::Get() / name;
    mt::project::MediaItem item;
    item.path = parked->path;
    EXPECT_TRUE(parked->decoder.Open(item, device, nullptr));
    parked->device = device;
    parked->identity = identity;
    parked->bytes = bytes;
    return parked;
  }

  mt::media::GraphicsDeviceRef device = std::make_shared<int>(1);
};

TEST_F(DecoderPoolTest, ZeroBudgetKeepsNothing) {
  DecoderPool pool;
  pool.Park(Open("h264.mp4", 100));
  EXPECT_EQ(pool.GetStats().parked_count, 0u);
  EXPECT_FALSE(pool.Acquire(MediaFixtures::Get() / "h264.mp4", 0, 0, device, {}));
  EXPECT_EQ(pool.GetStats().misses, 1u);
}

TEST_F(DecoderPoolTest, ParkedDecoderComesBackForItsPathDeviceAndIdentity) {
  DecoderPool pool;
  pool.SetBudgetBytes(1000);
  DecoderSourceIdentity identity;
  identity.values[0] = 7;
  pool.Park(Open("h264.mp4", 100, identity));
  const fs::path path = MediaFixtures::Get() / "h264.mp4";
  DecoderSourceIdentity other = identity;
  other.values[0] = 8;
  EXPECT_FALSE(pool.Acquire(path, 0, 0, device, other));
  EXPECT_FALSE(pool.Acquire(path, 0, 0, std::make_shared<int>(2), identity)) << "another graphics device";
  EXPECT_FALSE(pool.Acquire(MediaFixtures::Get() / "vp9.webm", 0, 0, device, identity));
  auto got = pool.Acquire(path, 0, 0, device, DecoderSourceIdentity{});
  ASSERT_TRUE(got) << "an all-zero identity matches any decoder of the path";
  EXPECT_TRUE(got->decoder.DecodeNext());
  const auto stats = pool.GetStats();
  EXPECT_EQ(stats.reuses, 1u);
  EXPECT_EQ(stats.misses, 3u);
  EXPECT_EQ(stats.parked_bytes, 0u);
}

TEST_F(DecoderPoolTest, BudgetEvictsTheLongestParked) {
  DecoderPool pool;
  pool.SetBudgetBytes(250);
  pool.Park(Open("h264.mp4", 100));
  pool.Park(Open("vp9.webm", 100));
  pool.Park(Open("hevc.mp4", 100));
  EXPECT_EQ(pool.GetStats().evictions, 1u);
  EXPECT_FALSE(pool.Acquire(MediaFixtures::Get() / "h264.mp4", 0, 0, device, {}));
  EXPECT_TRUE(pool.Acquire(MediaFixtures::Get() / "vp9.webm", 0, 0, device, {}));

  pool.Park(Open("prores.mov", 0));
  EXPECT_EQ(pool.GetStats().parked_count, 0u)
      << "an unknown estimate is charged 547,430,400 bytes: the older decoder goes first, then it";
  pool.SetBudgetBytes(1ull << 40);
  pool.Park(Open("prores.mov", 0));
  pool.Park(Open("h264.mp4", 100));
  EXPECT_EQ(pool.GetStats().parked_bytes, 100u + 547430400u);
  pool.Clear();
  EXPECT_EQ(pool.GetStats().parked_count, 0u);
}

}  // namespace
