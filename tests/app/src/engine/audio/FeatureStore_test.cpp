#include "engine/audio/FeatureStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using mt::engine::FeatureKey;
using mt::engine::FeatureStore;

constexpr uint64_t kMiB = 1024 * 1024;

FeatureKey Key(int32_t stream, const wchar_t* path = L"/media/söng.wav") {
  FeatureKey key;
  key.identityHigh = 1;
  key.fileSize = 1000;
  key.streamIndex = stream;
  key.path = path;
  return key;
}

std::shared_ptr<const zk::audio::FeatureTrack> Track(uint64_t bytes) {
  auto track = std::make_shared<zk::audio::FeatureTrack>();
  track->bands.resize(bytes);
  return track;
}

TEST(FeatureStoreTest, DefaultBudgetAndGeneration) {
  FeatureStore store(0);
  EXPECT_EQ(store.ByteBudget(), 67108864u);
  EXPECT_EQ(store.Generation(), 1u);
}

TEST(FeatureStoreTest, EvictsLeastRecentlyUsedButKeepsTheNewest) {
  FeatureStore store(64 * kMiB);
  store.Publish(Key(1), Track(30 * kMiB), nullptr);
  store.Publish(Key(2), Track(30 * kMiB), nullptr);
  store.Publish(Key(3), Track(30 * kMiB), nullptr);
  EXPECT_EQ(store.Count(), 2u);
  EXPECT_EQ(store.Find(Key(1)), nullptr);
  EXPECT_NE(store.Find(Key(2)), nullptr);  // touched: 3 is now the oldest
  store.Publish(Key(4), Track(30 * kMiB), nullptr);
  EXPECT_NE(store.Find(Key(2)), nullptr);
  EXPECT_EQ(store.Find(Key(3)), nullptr);
  EXPECT_EQ(store.Generation(), 5u);

  FeatureStore alone(64 * kMiB);
  alone.Publish(Key(1), Track(100 * kMiB), nullptr);
  EXPECT_EQ(alone.Count(), 1u);
  EXPECT_GT(alone.Bytes(), 100 * kMiB);
}

TEST(FeatureStoreTest, AccountsTrackVoiceAndTexts) {
  FeatureStore store;
  const FeatureKey key = Key(0);
  auto vad = std::make_shared<zk::audio::VadTrack>();
  vad->probabilities.resize(300);
  auto track = Track(1000);
  store.Publish(key, track, vad);
  EXPECT_EQ(store.Bytes(), track->ByteSize() + 300 + 205 + 4 * key.path.capacity() + std::string().capacity());
  store.SetByteBudget(1);
  EXPECT_EQ(store.Count(), 1u) << "the only entry stays";
}

TEST(FeatureStoreTest, FailuresAndEmptyPublishes) {
  FeatureStore store;
  store.Publish(Key(1), nullptr, nullptr);
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(store.Generation(), 1u);
  store.PublishFailure(Key(1), "");
  EXPECT_TRUE(store.Failed(Key(1)));
  EXPECT_EQ(store.FailureReason(Key(1)), "That audio could not be analyzed.");
  EXPECT_EQ(store.Find(Key(1)), nullptr);
  EXPECT_FALSE(store.Failed(Key(2)));
  EXPECT_EQ(store.FailureReason(Key(2)), "");
  EXPECT_EQ(store.Count(), 1u) << "lookups never create entries";
}

TEST(FeatureStoreTest, Wants) {
  FeatureStore store;
  store.NoteWanted(5, Key(1));
  store.NoteWanted(9, Key(1));
  store.NoteWanted(5, Key(2));
  store.CancelWants(9);
  auto wants = store.TakeWants();
  ASSERT_EQ(wants.size(), 1u);
  EXPECT_EQ(wants[0].mediaId, 5u);
  EXPECT_EQ(wants[0].key, Key(2));
  EXPECT_FALSE(store.HasWants());

  store.NoteWanted(5, Key(3));
  store.Publish(Key(3), Track(10), nullptr);
  EXPECT_FALSE(store.HasWants()) << "publishing fulfils the want";
  store.NoteWanted(5, Key(3));
  EXPECT_FALSE(store.HasWants()) << "a stored key is not wanted";
}

TEST(FeatureStoreTest, ForgetClearAndBudgetChanges) {
  FeatureStore store;
  store.Publish(Key(1), Track(10), nullptr);
  const uint64_t generation = store.Generation();
  store.Forget(Key(2));
  EXPECT_EQ(store.Generation(), generation);
  store.Forget(Key(1));
  EXPECT_EQ(store.Generation(), generation + 1);
  EXPECT_EQ(store.Bytes(), 0u);

  store.Publish(Key(1), Track(2 * kMiB), nullptr);
  store.Publish(Key(2), Track(2 * kMiB), nullptr);
  store.Publish(Key(3), Track(2 * kMiB), nullptr);
  const uint64_t before = store.Generation();
  store.SetByteBudget(5 * kMiB);
  EXPECT_EQ(store.Count(), 2u);
  EXPECT_LE(store.Bytes(), 5 * kMiB);
  EXPECT_EQ(store.Generation(), before);
  store.Clear();
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(store.Bytes(), 0u);
  EXPECT_EQ(store.Generation(), before + 1);
}

}  // namespace

// Features published by the analysis queue under the source identity it carries must be
// found by a reader that keys by the media item, including stamps before 1970.
TEST(FeatureStoreTest, SourceIdentityKeysMatchMediaItemKeys) {
  mt::project::MediaItem item;
  item.path = "/media/söng.wav";
  item.identityHigh = 0xFFFF'FFFF'FFFF'FFF0ull;
  item.identityLow = 7;
  item.fileSize = 4096;
  item.sourceWriteStamp = -5;
  item.sourceChangeStamp = 1'700'000'000;
  FeatureStore store(0);
  store.Publish(FeatureKey::From(mt::media::PeakSourceIdentity::FromMedia(item), 2), Track(16), nullptr);
  EXPECT_NE(store.Find(FeatureKey::From(item, 2)), nullptr);
  EXPECT_EQ(store.Find(FeatureKey::From(item, 1)), nullptr);
  item.fileSize = 4097;  // the file changed since the analysis
  EXPECT_EQ(store.Find(FeatureKey::From(item, 2)), nullptr);
}
