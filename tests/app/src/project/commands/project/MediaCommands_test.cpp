#include "project/commands/project/MediaCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "project/commands/project/MediaRefresh.h"
#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::TestMedia;

constexpr int64_t kSecond = zk::kTicksPerSecond;

// Media m (60 s, video and audio) and p (a still image); a sound-only file q. V1 holds
// clips of m over 2..8 s and 7..9 s and one of the still; A1 a clip of m.
struct Fixture {
  Project project;
  uint64_t seq = 0, m = 10, p = 11, q = 12;
  uint64_t early = 0, late = 0, still = 0, sound = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, f.m, "/media/m.mov");
  MediaItem still = TestMedia(f.p, "/media/p.png");
  still.stillImage = true;
  f.project.AddMedia(still, 0);
  MediaItem sound = TestMedia(f.q, "/media/q.wav");
  sound.videoStreams = 0;
  f.project.AddMedia(sound, 0);
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 6 * kSecond, 2 * kSecond, f.m);
  f.early = b.LastClipId();
  b.Clip(10 * kSecond, 2 * kSecond, 7 * kSecond, f.m);
  f.late = b.LastClipId();
  b.Clip(20 * kSecond, 2 * kSecond, 0, f.p);
  f.still = b.LastClipId();
  b.Audio(L"A1").Clip(0, F(10), 0, f.m);
  f.sound = b.LastClipId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

MediaItem SixSeconds(const std::string& path) {
  MediaItem item = TestMedia(0, path);
  item.duration = 6 * kSecond;
  item.videoDuration = item.duration;
  item.identityHigh = 5;
  return item;
}

const Clip& ClipIn(const Project& p, const Fixture& f, uint64_t id) {
  return *p.FindSequence(f.seq)->FindClip(id);
}

using Case = FixtureCommandCase<Fixture>;

TEST(MediaCommands, RelinkShortensClipsToTheNewFileButLeavesClipsPastItsEnd) {
  Fixture f = MakeFixture();
  auto report = std::make_shared<RelinkReport>();
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return RelinkMedia(f.m, SixSeconds("/media/m6.mov"), report); },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Clip& early = ClipIn(p, f, f.early);
        EXPECT_EQ(early.sourceOut, 6 * kSecond);
        EXPECT_EQ(early.timelineDuration, 4 * kSecond) << "the timeline length follows the source";
        const Clip& late = ClipIn(p, f, f.late);
        EXPECT_EQ(late.sourceIn, 7 * kSecond) << "left as it was: no range outside the file";
        EXPECT_EQ(late.sourceOut, 9 * kSecond);
        EXPECT_EQ(p.FindMedia(f.m)->path, "/media/m6.mov");
      });
  EXPECT_EQ(report->relinked, 1u);
  EXPECT_EQ(report->clipsShortened, 1u);
  EXPECT_EQ(report->clipsPastEnd, 1u);
}

TEST(MediaCommands, RelinkAreaLabelsAndSkipsInvalidEntries) {
  EXPECT_EQ(RelinkAreaCommandLabel(0), L"Link Media");
  EXPECT_EQ(RelinkAreaCommandLabel(1), L"Link Media");
  EXPECT_EQ(RelinkAreaCommandLabel(12), L"Link 12 Media Files");
  Fixture f = MakeFixture();
  std::vector<MediaRelinkEntry> entries = {
      {f.m, TestMedia(0, "/new/m.mov")}, {0, TestMedia(0, "/new/x.mov")}, {f.q, TestMedia(0, "/new/q.wav")}};
  ProjectCommandPtr command = RelinkMediaArea(entries, L"");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->Label(), L"Link 2 Media Files");
  ASSERT_TRUE(command->Apply(f.project));
  EXPECT_EQ(f.project.FindMedia(f.q)->path, "/new/q.wav");
  EXPECT_EQ(RelinkMedia(f.m, MediaItem{}), nullptr) << "no path";
}

TEST(MediaCommands, EditsOfOneOrSeveralItems) {
  const std::vector<Case> cases = {
      {"a stretch of still image is never shortened",
       [](const Fixture& f) { return RelinkMedia(f.p, TestMedia(0, "/media/p2.png")); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(ClipIn(p, f, f.still).sourceOut, 2 * kSecond); }},
      {"relinking to the path of another item",
       [](const Fixture& f) { return RelinkMedia(f.m, TestMedia(0, "/media/q.wav")); }, LawOutcome::Fails},
      {"a poster frame past the end stores the last tick",
       [](const Fixture& f) { return SetMediaPosterFrame(f.m, 99 * kSecond); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(p.FindMedia(f.m)->posterFrame, 60 * kSecond - 1); }},
      {"clearing a clear poster frame",
       [](const Fixture& f) { return SetMediaPosterFrame(f.m, kMediaPosterFrameUnset); }, LawOutcome::NothingToDo},
      {"a poster frame of a sound file", [](const Fixture& f) { return SetMediaPosterFrame(f.q, 0); },
       LawOutcome::Fails},
      {"a label colour for one item twice",
       [](const Fixture& f) {
         return SetMediaLabelColor({f.m, f.m}, 3);
       },
       LawOutcome::Fails},
      {"the colour they have",
       [](const Fixture& f) {
         return SetMediaLabelColor({f.m, f.q}, 0);
       },
       LawOutcome::NothingToDo},
      {"the interpretation it has",
       [](const Fixture& f) {
         return InterpretFootage({0, f.m}, MediaInterpretation{}, ColorInfo{});
       },
       LawOutcome::NothingToDo},
      {"an audio stream for the sound clips",
       [](const Fixture& f) {
         MediaInterpretation i;
         i.audioStreamIndex = 2;
         return InterpretFootage({f.m}, i, ColorInfo{});
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(ClipIn(p, f, f.sound).streamIndex, 2);
         EXPECT_EQ(ClipIn(p, f, f.early).streamIndex, 0) << "picture clips keep theirs";
       }},
      {"renaming to the cleaned name it has", [](const Fixture& f) { return RenameMedia(f.m, L" m.mov "); },
       LawOutcome::Fails},
      {"removing a target nobody tracked", [](const Fixture& f) { return RemoveMediaTrackedTarget(f.m, 4); },
       LawOutcome::NothingToDo},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
  EXPECT_EQ(SetMediaLabelColor({10}, 10), nullptr);
  EXPECT_EQ(InterpretFootage({0}, {}, {}), nullptr);
}

TEST(MediaCommands, BackgroundResults) {
  Fixture f = MakeFixture();
  MediaTrackedTarget first;
  first.id = 1;
  first.samples = std::make_shared<const std::vector<TrackedTargetSample>>(2);
  MediaTrackedTarget second = first;
  second.id = 2;
  MediaTrackedTarget replacement = first;
  replacement.name = L"Face";
  ASSERT_TRUE(SetMediaTrackedTarget(f.m, first)->Apply(f.project));
  ASSERT_TRUE(SetMediaTrackedTarget(f.m, second)->Apply(f.project));
  ProjectCommandPtr replace = SetMediaTrackedTarget(f.m, replacement);
  ASSERT_TRUE(replace->Apply(f.project));
  ASSERT_EQ(f.project.FindMedia(f.m)->trackedTargets.size(), 2u);
  EXPECT_EQ(f.project.FindMedia(f.m)->trackedTargets[0].name, L"Face") << "replaced in place";
  ASSERT_TRUE(replace->Revert(f.project));
  EXPECT_EQ(f.project.FindMedia(f.m)->trackedTargets[0].name, L"");
  EXPECT_EQ(SetMediaTrackedTarget(f.m, MediaTrackedTarget{}), nullptr) << "no samples";

  MediaStabilization result;
  result.frameCount = 3;
  ProjectCommandPtr stabilize = SetMediaStabilization(f.m, StabilizationState::Ready, result, L"");
  ASSERT_TRUE(stabilize->Apply(f.project));
  EXPECT_TRUE(stabilize->AffectsDerivedOutput());
  ProjectCommandPtr again = SetMediaStabilization(f.m, StabilizationState::Ready, result, L"done");
  ASSERT_TRUE(again->Apply(f.project));
  EXPECT_FALSE(again->AffectsDerivedOutput()) << "the same result";

  ProjectCommandPtr optimized =
      SetOptimizedMedia(f.m, "/cache/m.mov", OptimizedMediaState::Ready, -4, 540, L"prores", L"");
  ASSERT_TRUE(optimized->Apply(f.project));
  EXPECT_EQ(f.project.FindMedia(f.m)->optimizedWidth, 0);
  ASSERT_TRUE(optimized->Revert(f.project));
  EXPECT_EQ(f.project.FindMedia(f.m)->optimizedState, OptimizedMediaState::NotRequested);
}

TEST(MediaRefresh, GeometryAvailabilityAndIdentity) {
  Fixture f = MakeFixture();
  auto result = std::make_shared<MediaRefreshResult>();
  result->changedCount = 9;
  ProjectCommandPtr nothing = RefreshMediaGeometry({}, result);
  ASSERT_NE(nothing, nullptr);
  EXPECT_FALSE(nothing->Apply(f.project));
  EXPECT_EQ(result->changedCount, 0u);
  EXPECT_EQ(RefreshMediaGeometry({}, nullptr), nullptr);

  MediaGeometryUpdate turn{f.m, {1, 1}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight, -90, 640, 360, {}};
  MediaGeometryUpdate stale = turn;
  stale.mediaId = f.q;
  stale.expectedIdentity = ExpectedMediaIdentity{"/media/q.wav", 0, 0, 1234, 0, 0};
  ASSERT_TRUE(RefreshMediaGeometry({turn, stale}, result)->Apply(f.project));
  EXPECT_EQ(result->changedCount, 1u);
  EXPECT_EQ(f.project.FindMedia(f.m)->rotationDegrees, 270);
  EXPECT_EQ(f.project.FindMedia(f.m)->width, 1920) << "a known size is kept";
  EXPECT_FALSE(RefreshMediaGeometry({turn}, nullptr)->Revert(f.project));

  ASSERT_TRUE(RefreshMediaAvailability({{f.m, true, MediaOfflineReason::Missing, {}}}, result)->Apply(f.project));
  EXPECT_EQ(result->changedCount, 1u);
  EXPECT_EQ(result->cameOnlineCount, 0u);
  ASSERT_TRUE(RefreshMediaAvailability({{f.m, false, MediaOfflineReason::None, {}}}, result)->Apply(f.project));
  EXPECT_EQ(result->cameOnlineCount, 1u);

  f.project.FindMedia(f.q)->offline = true;
  MediaIdentityUpdate identity{f.q, 7, 8, 100, 1, 2, 5 * kSecond, 0, 0};
  ASSERT_TRUE(RefreshMediaIdentity(identity)->Apply(f.project));
  EXPECT_EQ(f.project.FindMedia(f.q)->sampleRate, 48000) << "a rate of 0 keeps the stored one";
  EXPECT_FALSE(f.project.FindMedia(f.q)->offline);
  EXPECT_EQ(RefreshMediaIdentity({}), nullptr);
}

}  // namespace
}  // namespace mt::project::commands
