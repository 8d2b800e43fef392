#include "engine/export/VisualizationFeatures.h"

#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

#include "support/AudioRampFixture.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"
#include "support/TestProject.h"

#include <filesystem>
#include <string>
#include <vector>

namespace mt::engine {
namespace {

namespace fs = std::filesystem;
using project::testing::F;

// A sequence whose V1 holds one clip per entry: a visualization of media `id`,
// or (negative id) a nested clip of sequence -id.
project::Sequence Sequence(uint64_t firstId, const std::vector<int64_t>& clips) {
  project::testing::SequenceBuilder b(zk::Rational{25, 1}, firstId);
  b.Video(L"V1");
  int64_t at = 0;
  for (int64_t clip : clips) {
    b.Clip(at, F(5), 0, static_cast<uint64_t>(clip < 0 ? -clip : clip)).With([clip](project::Clip& c) {
      c.kind = clip < 0 ? project::ClipKind::Nested : project::ClipKind::Visualization;
    });
    at += F(5);
  }
  return b.Build();
}

std::vector<uint64_t> MediaIds(const std::vector<VisualizationSource>& sources) {
  std::vector<uint64_t> ids;
  for (const VisualizationSource& s : sources) ids.push_back(s.mediaId);
  return ids;
}

TEST(VisualizationFeatures, SourcesAreCollectedOnceThroughNestingWithoutLooping) {
  project::Project project;
  for (uint64_t id = 2; id <= 30; ++id) project::testing::AddTestMedia(project, id, "/m/" + std::to_string(id));
  project.FindMedia(3)->audioStreams = 0;
  // B (id 5000) nests A (id 1000) back: a cycle.
  const uint64_t a = project::testing::AddTestSequence(project, Sequence(1000, {2, 2, 3, -5000}));
  project::testing::AddTestSequence(project, Sequence(5000, {4, -1000}));
  std::vector<VisualizationSource> sources;
  std::set<uint64_t> visiting;
  CollectVisualizationSources(project, *project.FindSequence(a), sources, visiting, 0);
  EXPECT_EQ(MediaIds(sources), (std::vector<uint64_t>{2, 4}));
  EXPECT_TRUE(visiting.empty());

  // A chain of nested sequences: nothing deeper than 8 levels below the first.
  uint64_t below = 0;
  for (int level = 11; level >= 0; --level) {
    std::vector<int64_t> clips{10 + level};
    if (below) clips.push_back(-static_cast<int64_t>(below));
    below = project::testing::AddTestSequence(project, Sequence(6000 + 100 * static_cast<uint64_t>(level), clips));
  }
  sources.clear();
  CollectVisualizationSources(project, *project.FindSequence(below), sources, visiting, 0);
  EXPECT_EQ(MediaIds(sources), (std::vector<uint64_t>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

class PrepareFeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const fs::path wav = temp_.path() / ("s" + std::to_string(i) + ".wav");
      ASSERT_TRUE(zk::test::WriteRampWav(wav, 48000, 2, 24000 + 1000 * i));
      project::MediaItem item = project::testing::TestMedia(2 + static_cast<uint64_t>(i), wav.string());
      item.name = L"Song " + std::to_wstring(i);
      item.duration = zk::kTicksPerSecond / 2;
      request_.project.AddMedia(item, 0);
    }
    request_.sequenceId = project::testing::AddTestSequence(request_.project, Sequence(1000, {2, 3, 4, 3}));
  }
  const project::Sequence& Seq() const { return *request_.project.FindSequence(request_.sequenceId); }

  zk::test::TempDir temp_{"vu-export-features"};
  ExportRequest request_;
  std::atomic<bool> cancel_{false};
};

TEST_F(PrepareFeaturesTest, EachSourceIsAnalyzedOnceAndCachedForTheNextExport) {
  request_.workFolder = temp_.path() / "peaks";
  FeatureStore store;
  std::vector<std::wstring> statuses;
  std::wstring message = L"untouched";
  ASSERT_TRUE(PrepareVisualizationFeatures(
      request_, Seq(), store, cancel_, [&](const std::wstring& s) { statuses.push_back(s); }, message));
  EXPECT_EQ(message, L"untouched");
  EXPECT_EQ(statuses, (std::vector<std::wstring>{L"Analyzing Audio (1 of 3)", L"Analyzing Audio (2 of 3)",
                                                 L"Analyzing Audio (3 of 3)"}));
  for (uint64_t id = 2; id <= 4; ++id)
    EXPECT_NE(store.Find(FeatureKey::From(*request_.project.FindMedia(id), 0)), nullptr);
  // Already in the store: nothing to do.
  statuses.clear();
  ASSERT_TRUE(PrepareVisualizationFeatures(
      request_, Seq(), store, cancel_, [&](const std::wstring& s) { statuses.push_back(s); }, message));
  EXPECT_TRUE(statuses.empty());
  // A new export loads the cached files, even with the media gone.
  for (int i = 0; i < 3; ++i) fs::remove(temp_.path() / ("s" + std::to_string(i) + ".wav"));
  FeatureStore fresh;
  ASSERT_TRUE(PrepareVisualizationFeatures(request_, Seq(), fresh, cancel_, {}, message)) << zk::ToUtf8(message);
  EXPECT_NE(fresh.Find(FeatureKey::From(*request_.project.FindMedia(3), 0)), nullptr);
}

TEST_F(PrepareFeaturesTest, OneSourceFailuresAndCancel) {
  request_.sequenceId = project::testing::AddTestSequence(request_.project, Sequence(7000, {3}));
  FeatureStore store;
  std::vector<std::wstring> statuses;
  std::wstring message;
  ASSERT_TRUE(PrepareVisualizationFeatures(
      request_, Seq(), store, cancel_, [&](const std::wstring& s) { statuses.push_back(s); }, message));
  EXPECT_EQ(statuses, (std::vector<std::wstring>{L"Analyzing Audio"}));

  fs::remove(temp_.path() / "s2.wav");
  request_.sequenceId = project::testing::AddTestSequence(request_.project, Sequence(8000, {4}));
  FeatureStore other;
  EXPECT_FALSE(PrepareVisualizationFeatures(request_, Seq(), other, cancel_, {}, message));
  EXPECT_EQ(message.rfind(L"The audio a Music Visualization draws could not be analyzed (Song 2). ", 0), 0u)
      << zk::ToUtf8(message);

  cancel_ = true;
  message = L"untouched";
  FeatureStore canceled;
  EXPECT_FALSE(PrepareVisualizationFeatures(request_, Seq(), canceled, cancel_, {}, message));
  EXPECT_EQ(message, L"untouched");
}

}  // namespace
}  // namespace mt::engine
