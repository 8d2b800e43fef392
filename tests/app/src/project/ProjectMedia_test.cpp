#include <gtest/gtest.h>

#include "project/Project.h"

namespace mt::project {
namespace {

MediaItem Item(const char* path) {
  MediaItem item;
  item.path = path;
  return item;
}

MediaItem VideoItem(const char* path, int64_t duration) {
  MediaItem item = Item(path);
  item.videoStreams = 1;
  item.duration = duration;
  return item;
}

TEST(ProjectMediaTest, AddMediaFillsNamesAndIndexes) {
  Project project;
  MediaItem* stored = project.AddMedia(Item("/a/b/clip.mov"), 0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->id, 2u);
  EXPECT_EQ(stored->fileName, L"clip.mov");
  EXPECT_EQ(stored->name, L"clip.mov");
  EXPECT_TRUE(project.Modified());
  EXPECT_EQ(project.Bins()[0].mediaIds, (std::vector<uint64_t>{2}));
  const Project& constProject = project;
  EXPECT_EQ(constProject.FindMedia(2), stored);
  EXPECT_EQ(constProject.FindMediaByPath("/a/b/clip.mov"), stored);
  EXPECT_EQ(constProject.FindMedia(0), nullptr);

  MediaItem named = Item("/a/x.wav");
  named.name = L"Voice";
  named.id = 50;
  MediaItem* second = project.AddMedia(named, 0);
  EXPECT_EQ(second->id, 50u);
  EXPECT_EQ(second->name, L"Voice");
  EXPECT_EQ(second->fileName, L"x.wav");
  EXPECT_EQ(project.IdCounter(), 50u);
}

// Paths are UTF-8 whatever the process locale says: under the "C" locale the
// standard wide conversions of a path throw for any non-ASCII name.
TEST(ProjectMediaTest, NonAsciiPathsUnderTheCLocale) {
  Project project;
  MediaItem* stored = project.AddMedia(Item("/m/Caf\xc3\xa9/\xe6\xbc\xa2\xe5\xad\x97.mov"), 0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->fileName, L"\u6f22\u5b57.mov");
  const Project& constProject = project;
  EXPECT_EQ(constProject.FindMediaByPath("/m/Caf\xc3\xa9/./\xe6\xbc\xa2\xe5\xad\x97.mov"), stored);
  EXPECT_EQ(Project::MediaPathKey("/m/Caf\xc3\xa9/x.mov"), L"/m/Caf\u00e9/x.mov");
}

TEST(ProjectMediaTest, AddMediaPutsItemInNamedBinOrRoot) {
  Project project;
  const uint64_t binId = project.AddBin(L"Footage", 0)->id;
  project.AddMedia(Item("/a.mov"), binId);
  project.AddMedia(Item("/b.mov"), 9999);
  EXPECT_EQ(project.FindBin(binId)->mediaIds.size(), 1u);
  EXPECT_EQ(project.Bins()[0].mediaIds.size(), 1u);
}

TEST(ProjectMediaTest, ThreeItemsInRootBinArePlacedInARow) {
  Project project;
  for (const char* path : {"/1", "/2", "/3", "/4", "/5", "/6"}) project.AddMedia(Item(path), 0);
  const auto& placements = project.Bins()[0].freeformItems;
  ASSERT_EQ(placements.size(), 6u);
  EXPECT_EQ(std::make_pair(placements[0].x, placements[0].y), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(placements[1].x, placements[1].y), std::make_pair(184, 0));
  EXPECT_EQ(std::make_pair(placements[2].x, placements[2].y), std::make_pair(368, 0));
  EXPECT_EQ(std::make_pair(placements[5].x, placements[5].y), std::make_pair(0, 136));
}

TEST(ProjectMediaTest, PathKeys) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"/a/./b/../c.mov", "/a/c.mov", true},
      {"/a/c.mov", "/A/c.mov", false},  // no case folding
      {"/a//c.mov", "/a/c.mov", true},
      {"relative/x.mov", "relative/./x.mov", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Project::MediaPathKey(c.a) == Project::MediaPathKey(c.b), c.same) << c.a << " vs " << c.b;
  }
}

TEST(ProjectMediaTest, SamePathTwiceFindsLastThenFirstAfterRemoval) {
  Project project;
  const uint64_t first = project.AddMedia(Item("/m/a.mov"), 0)->id;
  const uint64_t second = project.AddMedia(Item("/m/./a.mov"), 0)->id;
  EXPECT_EQ(project.Media().size(), 2u);
  const Project& constProject = project;
  EXPECT_EQ(constProject.FindMediaByPath("/m/a.mov")->id, second);
  ASSERT_TRUE(project.RemoveMedia(second));
  EXPECT_EQ(constProject.FindMediaByPath("/m/a.mov")->id, first);
  EXPECT_EQ(constProject.MediaIndexByPath("/nope"), Project::kNoPosition);
  EXPECT_FALSE(project.RemoveMedia(second));
}

TEST(ProjectMediaTest, PathChangedInPlaceIsVerifiedAgainstIndex) {
  Project project;
  const uint64_t id = project.AddMedia(Item("/old.mov"), 0)->id;
  project.FindMedia(id)->path = "/new.mov";  // the index still names /old.mov
  const Project& constProject = project;
  EXPECT_EQ(constProject.FindMediaByPath("/old.mov"), nullptr);
  ASSERT_NE(constProject.FindMediaByPath("/new.mov"), nullptr);
  EXPECT_EQ(constProject.FindMediaByPath("/new.mov")->id, id);
}

TEST(ProjectMediaTest, ChangingOneItemCopiesOnlyThatItem) {
  Project live;
  live.AddMedia(Item("/a"), 0);
  live.AddMedia(Item("/b"), 0);
  const Project snapshot = live;
  const MediaItem* a = snapshot.Media()[0].get();
  const MediaItem* b = snapshot.Media()[1].get();

  EXPECT_EQ(live.FindMedia(12345), nullptr);  // a miss detaches nothing
  EXPECT_EQ(&live.Media(), &snapshot.Media());
  ASSERT_TRUE(live.RenameMedia(b->id, L"B"));
  EXPECT_NE(&live.Media(), &snapshot.Media());
  EXPECT_EQ(live.Media()[0].get(), a);
  EXPECT_NE(live.Media()[1].get(), b);
  EXPECT_EQ(b->name, L"b");
  EXPECT_EQ(live.Media()[1]->name, L"B");
  EXPECT_EQ(&live.Bins(), &snapshot.Bins());
}

TEST(ProjectMediaTest, RemoveMediaTakesItOutOfBinsAndLayouts) {
  Project project;
  const uint64_t binId = project.AddBin(L"Bin", 0)->id;
  const uint64_t a = project.AddMedia(Item("/a"), binId)->id;
  const uint64_t b = project.AddMedia(Item("/b"), binId)->id;
  ASSERT_TRUE(project.SaveFreeformLayout(binId, L"Saved"));
  ASSERT_TRUE(project.RemoveMedia(a));
  const Bin* bin = project.FindBin(binId);
  EXPECT_EQ(bin->mediaIds, (std::vector<uint64_t>{b}));
  EXPECT_EQ(bin->iconOrder, (std::vector<uint64_t>{b}));
  ASSERT_EQ(bin->freeformItems.size(), 1u);
  ASSERT_EQ(bin->freeformLayouts[0].items.size(), 1u);
  EXPECT_EQ(bin->freeformLayouts[0].items[0].itemId, b);
  EXPECT_EQ(std::as_const(project).FindMedia(b), project.Media()[0].get());
}

TEST(ProjectMediaTest, RenameMedia) {
  Project project;
  const uint64_t id = project.AddMedia(Item("/a.mov"), 0)->id;
  project.SetModified(false);
  EXPECT_FALSE(project.RenameMedia(id, L""));
  EXPECT_FALSE(project.RenameMedia(id, L"a.mov"));
  EXPECT_FALSE(project.RenameMedia(999, L"x"));
  EXPECT_FALSE(project.Modified());
  EXPECT_TRUE(project.RenameMedia(id, L"Ä clip"));
  EXPECT_TRUE(project.Modified());
}

TEST(ProjectMediaTest, SetMediaGeometry) {
  Project project;
  MediaItem video = VideoItem("/v.mov", 100);
  const uint64_t id = project.AddMedia(video, 0)->id;
  MediaItem sized = VideoItem("/s.mov", 100);
  sized.width = 640;
  sized.height = 360;
  const uint64_t sizedId = project.AddMedia(sized, 0)->id;
  const uint64_t audioId = project.AddMedia(Item("/a.wav"), 0)->id;
  const Project& p = project;

  EXPECT_TRUE(project.SetMediaGeometry(id, {0, 0}, MediaFieldOrder::Source, MediaAlphaMode::Source, -90, 1920, 1080));
  EXPECT_EQ(p.FindMedia(id)->pixelAspect, (zk::Rational{1, 1}));
  EXPECT_EQ(p.FindMedia(id)->fieldOrder, MediaFieldOrder::Progressive);
  EXPECT_EQ(p.FindMedia(id)->alphaMode, MediaAlphaMode::Straight);
  EXPECT_EQ(p.FindMedia(id)->rotationDegrees, 270);
  EXPECT_EQ(p.FindMedia(id)->width, 1920);
  EXPECT_TRUE(p.FindMedia(id)->geometryKnown);
  // Equal normalized values the second time: nothing new.
  EXPECT_FALSE(
      project.SetMediaGeometry(id, {2, 2}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight, 270, 10, 10));
  EXPECT_EQ(p.FindMedia(id)->width, 1920);

  // A known size is never replaced; other geometry still is.
  EXPECT_TRUE(
      project.SetMediaGeometry(sizedId, {4, 3}, MediaFieldOrder::UpperFirst, MediaAlphaMode::Ignore, 450, 1920, 1080));
  EXPECT_EQ(p.FindMedia(sizedId)->width, 640);
  EXPECT_EQ(p.FindMedia(sizedId)->rotationDegrees, 90);
  // Without video streams the size is not taken.
  EXPECT_TRUE(
      project.SetMediaGeometry(audioId, {1, 1}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight, 0, 1920, 1080));
  EXPECT_EQ(p.FindMedia(audioId)->width, 0);
  EXPECT_FALSE(project.SetMediaGeometry(777, {1, 1}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight, 0, 1, 1));
}

TEST(ProjectMediaTest, SetMediaOffline) {
  Project project;
  const uint64_t id = project.AddMedia(Item("/a.mov"), 0)->id;
  const Project& p = project;
  struct Step {
    bool offline;
    MediaOfflineReason reason;
    bool changed;
    MediaOfflineReason stored;
  };
  const Step steps[] = {
      {false, MediaOfflineReason::VolumeUnreachable, false, MediaOfflineReason::None},  // already online
      {true, MediaOfflineReason::Missing, true, MediaOfflineReason::Missing},
      {true, MediaOfflineReason::Missing, false, MediaOfflineReason::Missing},
      {true, MediaOfflineReason::Changed, true, MediaOfflineReason::Changed},
      {false, MediaOfflineReason::VolumeUnreachable, true, MediaOfflineReason::None},
      {false, MediaOfflineReason::VolumeUnreachable, false, MediaOfflineReason::None},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(project.SetMediaOffline(id, steps[i].offline, steps[i].reason), steps[i].changed) << i;
    EXPECT_EQ(p.FindMedia(id)->offline, steps[i].offline) << i;
    EXPECT_EQ(p.FindMedia(id)->offlineReason, steps[i].stored) << i;
  }
  EXPECT_FALSE(project.SetMediaOffline(999, true, MediaOfflineReason::Missing));
}

TEST(ProjectMediaTest, SetMediaIdentity) {
  Project project;
  MediaItem item = Item("/a.wav");
  item.sampleRate = 44100;
  item.channelCount = 2;
  item.offline = true;
  item.offlineReason = MediaOfflineReason::Missing;
  const uint64_t id = project.AddMedia(item, 0)->id;
  const Project& p = project;
  EXPECT_TRUE(project.SetMediaIdentity(id, 1, 2, 3, 4, 5, 6, 0, 0));
  EXPECT_EQ(p.FindMedia(id)->sampleRate, 44100);  // 0 keeps the stored value
  EXPECT_EQ(p.FindMedia(id)->channelCount, 2);
  EXPECT_FALSE(p.FindMedia(id)->offline);
  EXPECT_EQ(p.FindMedia(id)->offlineReason, MediaOfflineReason::None);
  EXPECT_EQ(p.FindMedia(id)->duration, 6);
  EXPECT_TRUE(project.SetMediaIdentity(id, 1, 2, 3, 4, 5, 6, 48000, 6));
  EXPECT_EQ(p.FindMedia(id)->sampleRate, 48000);
  EXPECT_FALSE(project.SetMediaIdentity(id, 1, 2, 3, 4, 5, 6, 48000, 6));
  EXPECT_FALSE(project.SetMediaIdentity(999, 1, 2, 3, 4, 5, 6, 48000, 6));
}

class RelinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaItem item = VideoItem("/old/a.mov", 1000);
    item.name = L"Interview";
    item.labelColor = 4;
    item.posterFrame = 10;
    item.interpretation.frameRate = {24, 1};
    item.colorOverride.primaries = 9;
    item.optimizedPath = "/cache/a.proxy.mov";
    item.optimizedState = OptimizedMediaState::Ready;
    item.optimizedWidth = 960;
    item.identityHigh = 1;
    item.identityLow = 1;
    mediaId = project.AddMedia(item, 0)->id;
    otherId = project.AddMedia(VideoItem("/taken.mov", 10), 0)->id;
    Sequence* sequence = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    sequenceId = sequence->Id();
    Clip clip;
    clip.id = 900;
    clip.sourceId = mediaId;
    clip.timelineDuration = 100;
    clip.sourceOut = 100;
    Mask mask;
    mask.contours.resize(1);
    mask.contours[0].tracking.start = 5;
    mask.contours[0].tracking.identityHigh = 1;
    clip.masks.push_back(mask);
    ASSERT_TRUE(sequence->TracksOfKind(TrackKind::Vuzer)[0].Insert(clip));
  }

  const MaskTracking& Tracking() const {
    return std::as_const(project).FindSequence(sequenceId)->FindClip(900)->masks[0].contours[0].tracking;
  }

  Project project;
  uint64_t mediaId = 0;
  uint64_t otherId = 0;
  uint64_t sequenceId = 0;
};

TEST_F(RelinkTest, KeepsUserChoicesAndClearsOptimizedCopy) {
  MediaItem replacement = VideoItem("/new/b.mov", 2000);
  replacement.name = L"ignored";
  replacement.identityHigh = 1;
  replacement.identityLow = 1;
  ASSERT_TRUE(project.RelinkMedia(mediaId, replacement));
  const MediaItem* item = std::as_const(project).FindMedia(mediaId);
  EXPECT_EQ(item->path, "/new/b.mov");
  EXPECT_EQ(item->fileName, L"b.mov");
  EXPECT_EQ(item->name, L"Interview");
  EXPECT_EQ(item->labelColor, 4);
  EXPECT_EQ(item->posterFrame, 10);
  EXPECT_EQ(item->interpretation.frameRate, (zk::Rational{24, 1}));
  EXPECT_EQ(item->colorOverride.primaries, 9);
  EXPECT_TRUE(item->optimizedPath.empty());
  EXPECT_EQ(item->optimizedState, OptimizedMediaState::NotRequested);
  EXPECT_EQ(item->optimizedWidth, 0);
  EXPECT_EQ(item->duration, 2000);
  EXPECT_EQ(std::as_const(project).FindMediaByPath("/new/b.mov"), item);
  EXPECT_EQ(std::as_const(project).FindMediaByPath("/old/a.mov"), nullptr);
  EXPECT_EQ(Tracking().start, 5);  // same identity: tracking still valid
}

TEST_F(RelinkTest, ChangedIdentityClearsMaskTrackingOnlyInTheLiveProject) {
  const Project snapshot = project;
  MediaItem replacement = VideoItem("/new/b.mov", 2000);
  replacement.identityHigh = 77;
  ASSERT_TRUE(project.RelinkMedia(mediaId, replacement));
  EXPECT_EQ(Tracking(), MaskTracking{});
  EXPECT_EQ(snapshot.FindSequence(sequenceId)->FindClip(900)->masks[0].contours[0].tracking.start, 5);
}

TEST_F(RelinkTest, Refusals) {
  struct Case {
    const char* name;
    uint64_t id;
    MediaItem replacement;
  };
  MediaItem offline = VideoItem("/new.mov", 1);
  offline.offline = true;
  const Case cases[] = {
      {"unknown id", 999, VideoItem("/new.mov", 1)},
      {"offline replacement", mediaId, offline},
      {"empty path", mediaId, MediaItem{}},
      {"path of another item", mediaId, VideoItem("/./taken.mov", 1)},
  };
  project.SetModified(false);
  for (const auto& c : cases) {
    EXPECT_FALSE(project.RelinkMedia(c.id, c.replacement)) << c.name;
  }
  EXPECT_FALSE(project.Modified());
  EXPECT_EQ(std::as_const(project).FindMedia(mediaId)->path, "/old/a.mov");
  // Relinking to its own path is allowed.
  EXPECT_TRUE(project.RelinkMedia(mediaId, VideoItem("/old/a.mov", 1000)));
}

TEST(ProjectMediaTest, SetMediaPosterFrame) {
  Project project;
  const uint64_t video = project.AddMedia(VideoItem("/v.mov", 100), 0)->id;
  const uint64_t audio = project.AddMedia(Item("/a.wav"), 0)->id;
  const uint64_t empty = project.AddMedia(VideoItem("/e.mov", 0), 0)->id;
  const Project& p = project;
  EXPECT_FALSE(project.SetMediaPosterFrame(audio, 5));
  EXPECT_FALSE(project.SetMediaPosterFrame(empty, 5));
  EXPECT_TRUE(project.SetMediaPosterFrame(video, 500));
  EXPECT_EQ(p.FindMedia(video)->posterFrame, 99);
  EXPECT_FALSE(project.SetMediaPosterFrame(video, 99));
  EXPECT_TRUE(project.SetMediaPosterFrame(video, -7));
  EXPECT_EQ(p.FindMedia(video)->posterFrame, 0);
  EXPECT_TRUE(project.SetMediaPosterFrame(video, kMediaPosterFrameUnset));
  EXPECT_EQ(p.FindMedia(video)->posterFrame, kMediaPosterFrameUnset);
  EXPECT_TRUE(project.SetMediaPosterFrame(empty, kMediaPosterFrameUnset) == false);  // already unset
}

TEST(ProjectMediaTest, SetMediaLabelColor) {
  Project project;
  const uint64_t a = project.AddMedia(Item("/a"), 0)->id;
  const uint64_t b = project.AddMedia(Item("/b"), 0)->id;
  const Project& p = project;
  struct Case {
    const char* name;
    std::vector<uint64_t> ids;
    int32_t color;
    bool result;
  };
  const Case cases[] = {
      {"colour above 9", {a}, 10, false},
      {"negative colour", {a}, -1, false},
      {"no ids", {}, 3, false},
      {"repeated id", {a, a}, 3, false},
      {"unknown id", {a, 999}, 3, false},
      {"changes both", {a, b}, 3, true},
      {"already set", {a, b}, 3, false},
      {"only a", {a}, 5, true},
      {"only b differs", {a, b}, 5, true},
  };
  for (const auto& c : cases) EXPECT_EQ(project.SetMediaLabelColor(c.ids, c.color), c.result) << c.name;
  EXPECT_EQ(p.FindMedia(a)->labelColor, 5);
  EXPECT_EQ(p.FindMedia(b)->labelColor, 5);
}

TEST(ProjectMediaTest, RebuildMediaIndicesNamesLastOfEqualPaths) {
  Project project;
  project.AppendMediaForProjectIO(MediaItem{});
  MediaItem a = Item("/same");
  a.id = 10;
  MediaItem b = Item("/same");
  b.id = 11;
  project.AppendMediaForProjectIO(a);
  project.AppendMediaForProjectIO(b);
  project.RebuildMediaIndices();
  EXPECT_EQ(std::as_const(project).MediaIndexByPath("/same"), 2u);
  EXPECT_EQ(std::as_const(project).FindMedia(10)->id, 10u);
}

}  // namespace
}  // namespace mt::project
