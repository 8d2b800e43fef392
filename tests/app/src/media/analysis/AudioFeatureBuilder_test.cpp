#include "media/analysis/AudioFeatureBuilder.h"

#include <gtest/gtest.h>

#include "support/AudioRampFixture.h"
#include "support/TempDir.h"
#include "support/TestProject.h"

#include <filesystem>

namespace mt::media {
namespace {

namespace fs = std::filesystem;

TEST(AudioFeatureBuilder, BuildsCachesAndReadsBack) {
  zk::test::TempDir temp("vu-feature-builder");
  const fs::path wav = temp.path() / "song.wav";
  ASSERT_TRUE(zk::test::WriteRampWav(wav, 44100, 2, 44100));
  project::MediaItem item = project::testing::TestMedia(2, wav.string());
  item.sampleRate = 44100;
  item.duration = zk::kTicksPerSecond;
  double lastProgress = 0;
  std::string error;
  const std::optional<zk::audio::FeatureTrack> track = AudioFeatureBuilder::Build(
      item, 0, [&](double p) { lastProgress = p; }, nullptr, &error);
  ASSERT_TRUE(track.has_value()) << error;
  EXPECT_TRUE(track->Valid());
  EXPECT_EQ(track->sampleRate, 44100u);
  EXPECT_EQ(track->channels, 2u);
  EXPECT_EQ(track->frameCount, 44100u);
  EXPECT_DOUBLE_EQ(lastProgress, 1.0);

  const fs::path cache = AudioFeatureBuilder::CachePathFor(temp.path() / "peaks", item, 0);
  EXPECT_EQ(cache.parent_path(), temp.path() / "peaks");
  EXPECT_NE(cache, AudioFeatureBuilder::CachePathFor(temp.path() / "peaks", item, 1));
  project::MediaItem changed = item;
  changed.sourceWriteStamp += 1;
  EXPECT_NE(cache, AudioFeatureBuilder::CachePathFor(temp.path() / "peaks", changed, 0));
  EXPECT_TRUE(AudioFeatureBuilder::CachePathFor({}, item, 0).empty());
  EXPECT_FALSE(AudioFeatureBuilder::LoadFromDisk(cache).has_value());
  ASSERT_TRUE(AudioFeatureBuilder::WriteToDisk(cache, *track));
  EXPECT_EQ(AudioFeatureBuilder::LoadFromDisk(cache), track);

  // A missing file fails with the decoder's reason; a cancel fails silently.
  item.path = temp.path() / "missing.wav";
  error.clear();
  EXPECT_FALSE(AudioFeatureBuilder::Build(item, 0, {}, nullptr, &error).has_value());
  EXPECT_FALSE(error.empty());
  item.path = wav;
  std::atomic<bool> cancel{true};
  error.clear();
  EXPECT_FALSE(AudioFeatureBuilder::Build(item, 0, {}, &cancel, &error).has_value());
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace mt::media
