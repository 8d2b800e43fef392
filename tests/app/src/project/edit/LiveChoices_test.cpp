#include "project/edit/LiveChoices.h"

#include <gtest/gtest.h>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;

// A project with one sequence holding V1, V2 and A1, and one media item.
class LiveChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sequence* sequence = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    sequenceId = sequence->Id();
    v1 = sequence->Read().videoTracks[0].Id();
    a1 = sequence->Read().audioTracks[0].Id();
    v2 = project.AllocateId();
    project.FindSequence(sequenceId)->AddVideoTrack(v2, L"V2");
    MediaItem item;
    item.path = "/media/a.mov";
    item.identityHigh = 1;
    item.identityLow = 2;
    mediaId = project.AddMedia(item, 0)->id;
  }

  Track& MutableTrack(Project& p, uint64_t trackId) { return *p.FindSequence(sequenceId)->FindTrack(trackId); }
  static bool Targeted(const Project& p, uint64_t sequenceId, uint64_t trackId) {
    return p.FindSequence(sequenceId)->FindTrack(trackId)->Read().targeted;
  }
  bool Targeted(const Project& p, uint64_t trackId) const { return Targeted(p, sequenceId, trackId); }
  const MediaItem& Media(const Project& p) const { return *p.FindMedia(mediaId); }

  // Undo: the snapshot before the edit comes back; `after` is the other side.
  static Project Undo(const Project& before, const Project& after, const Project& live) {
    Project restored = before;
    KeepLiveTrackChoices(restored, after, live);
    KeepLiveOperationalMedia(restored, after, live);
    return restored;
  }

  Project project;
  uint64_t sequenceId = 0, v1 = 0, v2 = 0, a1 = 0, mediaId = 0;
};

TEST_F(LiveChoicesTest, UndoKeepsTargetingTheUserChangedAfterTheEdit) {
  const Project before = project;
  Clip clip;
  clip.id = project.AllocateId();
  clip.timelineDuration = kSecond;
  clip.sourceOut = kSecond;
  ASSERT_TRUE(MutableTrack(project, v1).Insert(clip));
  const Project after = project;
  MutableTrack(project, v2).Write().targeted = false;  // the user's choice after the edit

  const Project restored = Undo(before, after, project);
  EXPECT_EQ(restored.FindSequence(sequenceId)->FindClip(clip.id), nullptr);
  EXPECT_FALSE(Targeted(restored, v2));
  EXPECT_TRUE(Targeted(restored, v1));
  EXPECT_TRUE(Targeted(before, v2));  // the snapshot itself is untouched
}

TEST_F(LiveChoicesTest, UndoOfAnEditThatToggledTargetingRestoresIt) {
  const Project before = project;
  MutableTrack(project, v2).Write().targeted = false;  // the edit
  const Project after = project;
  MutableTrack(project, v1).Write().targeted = false;  // the user, since

  const Project restored = Undo(before, after, project);
  EXPECT_TRUE(Targeted(restored, v2));
  EXPECT_FALSE(Targeted(restored, v1));
}

TEST_F(LiveChoicesTest, ActiveTrackTakenFromLiveOnlyWhenItFits) {
  // The edit adds A2 and leaves A1 active; between the edit and its undo the user
  // picks another active audio track. Undo takes it only when the restored version
  // holds it as an audio track (or the user cleared it).
  const Project before = project;
  const uint64_t a2 = project.AllocateId();
  project.FindSequence(sequenceId)->AddAudioTrack(a2, L"A2");
  const Project after = project;
  struct Case {
    const char* name;
    uint64_t liveActive;
    uint64_t expected;
  };
  const Case cases[] = {
      {"track that only exists after the edit", a2, a1},
      {"id of no track", 99999, a1},
      {"video track", v1, a1},
      {"cleared", 0, 0},
  };
  for (const auto& c : cases) {
    Project live = project;
    live.FindSequence(sequenceId)->Write().activeAudioTrack = c.liveActive;
    const Project restored = Undo(before, after, live);
    EXPECT_EQ(restored.FindSequence(sequenceId)->Read().activeAudioTrack, c.expected) << c.name;
  }

  // A track that exists in the restored version is taken.
  Project withSecond = before;
  withSecond.FindSequence(sequenceId)->AddAudioTrack(a2, L"A2");
  const Project beforeRename = withSecond;
  withSecond.FindSequence(sequenceId)->Write().settings.name = L"renamed by the edit";
  const Project afterRename = withSecond;
  withSecond.FindSequence(sequenceId)->Write().activeAudioTrack = a2;
  EXPECT_EQ(Undo(beforeRename, afterRename, withSecond).FindSequence(sequenceId)->Read().activeAudioTrack, a2);
}

TEST_F(LiveChoicesTest, DiffersAnswersWithoutChanging) {
  const Sequence base = *std::as_const(project).FindSequence(sequenceId);
  Sequence live = base;
  EXPECT_FALSE(LiveTrackChoicesDiffer(base, base, live));
  live.FindTrack(v2)->Write().targeted = false;
  EXPECT_TRUE(LiveTrackChoicesDiffer(base, base, live));
  Sequence restored = base;
  KeepLiveTrackChoices(restored, base, live);
  EXPECT_FALSE(restored.FindTrack(v2)->Read().targeted);
  EXPECT_TRUE(base.FindTrack(v2)->Read().targeted);
}

TEST_F(LiveChoicesTest, ProjectMergeDetachesOnlySequencesThatChange) {
  const uint64_t second = project.CreateSequence(L"T", {25, 1}, 1, 1, 48000, SequenceKind::Timeline, 0)->Id();
  const Project before = project;
  project.FindSequence(second)->Write().settings.name = L"edited";
  const Project after = project;
  // Nothing live differs: the restored sequence list stays the snapshot's.
  Project restored = before;
  KeepLiveTrackChoices(restored, after, project);
  EXPECT_EQ(&restored.Sequences(), &before.Sequences());

  MutableTrack(project, v2).Write().targeted = false;
  restored = before;
  KeepLiveTrackChoices(restored, after, project);
  EXPECT_NE(&restored.Sequences(), &before.Sequences());
  EXPECT_FALSE(Targeted(restored, v2));
  EXPECT_EQ(restored.FindSequence(second)->DataIdentity(), before.FindSequence(second)->DataIdentity());
}

TEST_F(LiveChoicesTest, UndoOfRenameKeepsFinishedOptimization) {
  const Project before = project;
  ASSERT_TRUE(project.RenameMedia(mediaId, L"Renamed"));
  const Project after = project;
  MediaItem* item = project.FindMedia(mediaId);  // background work finished meanwhile
  item->optimizedPath = "/cache/a.proxy.mov";
  item->optimizedState = OptimizedMediaState::Ready;
  item->beats.present = true;
  item->beats.ticks = {1, 2, 3};

  const Project restored = Undo(before, after, project);
  EXPECT_EQ(Media(restored).name, L"a.mov");
  EXPECT_EQ(Media(restored).optimizedPath, "/cache/a.proxy.mov");
  EXPECT_EQ(Media(restored).optimizedState, OptimizedMediaState::Ready);
  EXPECT_TRUE(Media(restored).beats.present);
  EXPECT_TRUE(Media(before).optimizedPath.empty());
}

TEST_F(LiveChoicesTest, UndoOfRelinkRestoresTheOldFileWholly) {
  MediaItem* item = project.FindMedia(mediaId);
  item->optimizedPath = "/cache/old.proxy.mov";
  item->optimizedState = OptimizedMediaState::Ready;
  const Project before = project;
  MediaItem replacement;
  replacement.path = "/media/b.mov";
  replacement.identityHigh = 7;
  ASSERT_TRUE(project.RelinkMedia(mediaId, replacement));
  const Project after = project;
  project.FindMedia(mediaId)->optimizedState = OptimizedMediaState::Queued;  // work on the new file

  const Project restored = Undo(before, after, project);
  EXPECT_EQ(Media(restored).path, "/media/a.mov");
  EXPECT_EQ(Media(restored).identityHigh, 1u);
  EXPECT_EQ(Media(restored).optimizedPath, "/cache/old.proxy.mov");
  EXPECT_EQ(Media(restored).optimizedState, OptimizedMediaState::Ready);
}

TEST_F(LiveChoicesTest, EditThatChangedAFieldKeepsItsRestoredValue) {
  const Project before = project;
  ASSERT_TRUE(project.SetMediaOffline(mediaId, true, MediaOfflineReason::Missing));  // the edit
  const Project after = project;
  project.FindMedia(mediaId)->sampleRate = 44100;  // live, untouched by the edit

  const Project restored = Undo(before, after, project);
  EXPECT_FALSE(Media(restored).offline);
  EXPECT_EQ(Media(restored).sampleRate, 44100);
}

TEST(LiveChoicesFieldsTest, PixelAspectComparesAsRatioAndIsTakenWhole) {
  MediaItem restored, other, live;
  restored.pixelAspect = {2, 2};
  other.pixelAspect = {1, 1};
  live.pixelAspect = {1, 1};
  EXPECT_FALSE(OperationalMediaNeedsLiveMerge(restored, other, live));
  live.pixelAspect = {4, 3};
  EXPECT_TRUE(OperationalMediaNeedsLiveMerge(restored, other, live));
  KeepLiveOperationalMediaFields(restored, other, live);
  EXPECT_EQ(restored.pixelAspect, (zk::Rational{4, 3}));
}

TEST(LiveChoicesFieldsTest, TrackedTargetsWithEqualSamplesInOtherStorageDiffer) {
  auto samples = std::make_shared<const std::vector<TrackedTargetSample>>(3, TrackedTargetSample{0.1f, 0.2f, 1, 0});
  MediaTrackedTarget target;
  target.samples = samples;
  MediaItem restored, other, live;
  restored.trackedTargets = {target};
  other.trackedTargets = {target};
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(*samples);
  live.trackedTargets = {target};
  ASSERT_TRUE(OperationalMediaNeedsLiveMerge(restored, other, live));
  KeepLiveOperationalMediaFields(restored, other, live);
  EXPECT_EQ(restored.trackedTargets[0].samples, live.trackedTargets[0].samples);
}

TEST(LiveChoicesFieldsTest, EveryOperationalFieldFollowsTheRule) {
  // For each field: when only live differs the live value is taken; when the edit
  // changed it the restored value stays. Fields outside the list are never touched.
  size_t fields = 0;
  ForEachOperationalMediaField([&](auto field) {
    ++fields;
    MediaItem base;
    base.name = L"kept";
    MediaItem changed = base;
    using T = std::remove_reference_t<decltype(changed.*field)>;
    if constexpr (std::is_same_v<T, bool>) {
      changed.*field = !(base.*field);
    } else if constexpr (std::is_arithmetic_v<T>) {
      changed.*field = static_cast<T>((base.*field) + 1);
    } else if constexpr (std::is_enum_v<T>) {
      changed.*field = static_cast<T>(static_cast<int>(base.*field) + 1);
    } else if constexpr (std::is_same_v<T, zk::Rational>) {
      changed.*field = zk::Rational{3, 7};
    } else if constexpr (std::is_same_v<T, std::wstring>) {
      changed.*field = L"x";
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
      changed.*field = "/x";
    } else if constexpr (std::is_same_v<T, MediaBeats>) {
      changed.beats.present = true;
    } else if constexpr (std::is_same_v<T, MediaSceneColors>) {
      changed.sceneColors.runs.push_back({});
    } else if constexpr (std::is_same_v<T, std::vector<MediaTrackedTarget>>) {
      changed.trackedTargets.emplace_back();
    } else {
      changed.stabilization.emplace();
    }
    MediaItem live = changed;
    live.name = L"live";
    MediaItem restored = base;
    KeepLiveOperationalMediaFields(restored, base, live);
    EXPECT_TRUE(OperationalFieldEqual(restored.*field, live.*field)) << fields;
    EXPECT_EQ(restored.name, L"kept");

    MediaItem restoredByEdit = base;
    KeepLiveOperationalMediaFields(restoredByEdit, changed, live);
    EXPECT_TRUE(OperationalFieldEqual(restoredByEdit.*field, base.*field)) << fields;
  });
}

}  // namespace
}  // namespace mt::project
