#include "project/commands/sequence/PhotoSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "project/commands/sequence/SequenceMarks.h"
#include "project/edit/Refusal.h"
#include "support/CommandLaw.h"
#include "support/SameDocument.h"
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
using testing::SequenceOf;
using testing::Spans;
using testing::SpansOf;

// Main at 25 fps, 1920 x 1080: V1 holds [0, 10) and [10, 20) in frames. Photos 21, 22 and
// 23 are 1080 x 1080 stills; 24 is offline. The bin "Albums".
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, albums = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  for (uint64_t id : {21, 22, 23, 24}) {
    MediaItem photo = testing::TestMedia(id, "/photos/" + std::to_string(id) + ".jpg");
    photo.stillImage = true;
    photo.audioStreams = 0;
    photo.width = 1080;
    photo.offline = id == 24;
    f.project.AddMedia(photo, 0);
  }
  f.albums = f.project.AddBin(L"Albums", 0)->id;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10), 0, 10).Clip(F(10), F(10), 0, 10);
  f.v1 = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.Write().settings.name = L"Main";
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

PhotoSequenceSettings Settings(int64_t photo, bool transitions = false, int64_t fade = 0) {
  PhotoSequenceSettings s;
  s.name = L"Lapse";
  s.photo_duration = photo;
  s.transitions = transitions;
  s.transition_duration = fade;
  return s;
}

using Case = FixtureCommandCase<Fixture>;

void RunCases(const std::vector<Case>& cases) {
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(PhotoSequence, SlideshowsAndTimelapses) {
  RunCases(std::vector<Case>{
      {"three photos with transitions at the inner cuts",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21, 22, 23}, F(10), PhotoSequenceMode::Slideshow,
                                    Settings(F(25), true, F(5)));
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(SpansOf(p, f.seq, f.v1),
                   (Spans{{0, F(10)}, {F(10), F(25)}, {F(35), F(25)}, {F(60), F(25)}, {F(85), F(10)}}));
         const Track* v1 = SequenceOf(p, f.seq).FindTrack(f.v1);
         ASSERT_EQ(v1->Transitions().size(), 2u);
         EXPECT_EQ(v1->Transitions()[0].cutPoint, F(35));
         EXPECT_EQ(v1->Transitions()[1].cutPoint, F(60));
         const Clip& photo = *v1->Clips()[1];
         EXPECT_EQ(photo.sourceId, 21u);
         EXPECT_EQ(photo.motion.positionX.constant, 960);
         EXPECT_EQ(photo.motion.anchorX.constant, 540) << "framed to fit the photo";
       }},
      {"a photo of 1.5 frames lasts one",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21, 22}, F(20), PhotoSequenceMode::Slideshow, Settings(F(1) + F(1) / 2));
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(SpansOf(p, f.seq, f.v1), (Spans{{0, F(10)}, {F(10), F(10)}, {F(20), F(1)}, {F(21), F(1)}}));
       }},
      {"a transition as long as a photo",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21, 22}, F(20), PhotoSequenceMode::Slideshow, Settings(F(10), true, F(10)));
       },
       LawOutcome::Changes},
      {"a transition a frame longer than a photo",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21, 22}, F(20), PhotoSequenceMode::Slideshow, Settings(F(10), true, F(11)));
       },
       LawOutcome::Fails, nullptr, RefusalCode::TransitionDoesNotFit,
       [](const Fixture& f) { return SequenceRef(f.seq); }},
      {"a photo shorter than a frame",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21, 22}, F(20), PhotoSequenceMode::Slideshow, Settings(F(1) - 1));
       },
       LawOutcome::Fails},
      {"an offline photo",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21, 24}, 0, PhotoSequenceMode::Slideshow, Settings(F(10)));
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip, [](const Fixture&) { return MediaRef(24); }},
      {"a timelapse into a bin",
       [](const Fixture& f) {
         PhotoSequenceSettings s = Settings(F(5));
         s.bin_id = f.albums;
         return CreatePhotoSequence(f.seq, {21, 22, 23}, F(20), PhotoSequenceMode::Timelapse, s);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Track* v1 = SequenceOf(p, f.seq).FindTrack(f.v1);
         ASSERT_EQ(v1->ClipCount(), 3u);
         const Clip& nested = *v1->Clips()[2];
         EXPECT_EQ(nested.kind, ClipKind::Nested);
         EXPECT_EQ(nested.timelineStart, F(20));
         EXPECT_EQ(nested.timelineDuration, F(15));
         const Sequence* lapse = p.FindSequence(nested.sourceId);
         ASSERT_NE(lapse, nullptr);
         EXPECT_EQ(lapse->Read().settings.name, L"Lapse");
         EXPECT_EQ(SpansOf(lapse->TracksOfKind(TrackKind::Vuzer)[0]), (Spans{{0, F(5)}, {F(5), F(5)}, {F(10), F(5)}}));
         const Bin* albums = p.FindBin(f.albums);
         EXPECT_NE(std::find(albums->sequenceIds.begin(), albums->sequenceIds.end(), lapse->Id()),
                   albums->sequenceIds.end());
       }},
      {"a timelapse into a bin that went away stays where new sequences go",
       [](const Fixture& f) {
         PhotoSequenceSettings s = Settings(F(5));
         s.bin_id = 9999;
         return CreatePhotoSequence(f.seq, {21, 22}, 0, PhotoSequenceMode::Timelapse, s);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         ASSERT_EQ(p.Sequences().size(), 2u);
         const uint64_t lapse = p.Sequences()[1].Id();
         const Bin* root = p.RootBin();
         EXPECT_NE(std::find(root->sequenceIds.begin(), root->sequenceIds.end(), lapse), root->sequenceIds.end());
         EXPECT_EQ(SequenceOf(p, f.seq).FindTrack(f.v1)->Clips().front()->sourceId, lapse);
       }},
      {"one photo",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21}, 0, PhotoSequenceMode::Slideshow, Settings(F(10)));
       },
       LawOutcome::Fails},
      {"an audio crossfade",
       [](const Fixture& f) {
         PhotoSequenceSettings s = Settings(F(10), true, F(2));
         s.transition_type = TransitionType::constantPower;
         return CreatePhotoSequence(f.seq, {21, 22}, 0, PhotoSequenceMode::Slideshow, s);
       },
       LawOutcome::Fails},
      {"a blank timelapse name",
       [](const Fixture& f) {
         PhotoSequenceSettings s = Settings(F(10));
         s.name = L"  ";
         return CreatePhotoSequence(f.seq, {21, 22}, 0, PhotoSequenceMode::Timelapse, s);
       },
       LawOutcome::Fails},
      {"a photo given twice",
       [](const Fixture& f) {
         return CreatePhotoSequence(f.seq, {21, 21}, 0, PhotoSequenceMode::Slideshow, Settings(F(10)));
       },
       LawOutcome::Fails},
  });
}

TEST(PhotoSequence, PreparedEditCommitsOnlyOverTheStateItWasPreparedFrom) {
  const Fixture f = MakeFixture();
  Project live = f.project;
  std::optional<PreparedPhotoSequence> prepared =
      PreparePhotoSequence(live, f.seq, {21, 22}, F(20) + 3, PhotoSequenceMode::Slideshow, Settings(F(5)));
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->label, L"Add Slideshow");
  EXPECT_EQ(prepared->start, F(20));
  EXPECT_EQ(prepared->total_duration, F(10));
  EXPECT_EQ(prepared->added_clip_ids.size(), 2u);
  EXPECT_TRUE(testing::SameDocument(live, f.project)) << "preparing changed the live project";

  // Reverting before applying changes nothing.
  ProjectCommandPtr unused = CommitPreparedPhotoSequence(*prepared);
  ASSERT_NE(unused, nullptr);
  EXPECT_FALSE(unused->Revert(live));
  EXPECT_TRUE(testing::SameDocument(live, f.project));

  ProjectCommandPtr command = CommitPreparedPhotoSequence(*prepared);
  ASSERT_TRUE(command->Apply(live));
  EXPECT_EQ(SpansOf(live, f.seq, f.v1), (Spans{{0, F(10)}, {F(10), F(10)}, {F(20), F(5)}, {F(25), F(5)}}));
  const uint64_t highest = live.IdCounter();
  ASSERT_TRUE(command->Revert(live));
  EXPECT_GE(live.IdCounter(), highest) << "ids handed out before the undo are never handed out again";
  ASSERT_TRUE(command->Apply(live));
  EXPECT_TRUE(testing::SameDocument(live, prepared->project));
}

TEST(PhotoSequence, PreparedEditRefusesOverNewerWork) {
  const Fixture f = MakeFixture();
  Project live = f.project;
  std::optional<PreparedPhotoSequence> prepared =
      PreparePhotoSequence(live, f.seq, {21, 22}, 0, PhotoSequenceMode::Slideshow, Settings(F(5)));
  ASSERT_TRUE(prepared.has_value());
  // The user edits while the photos are being prepared.
  ASSERT_TRUE(SetSequenceMark(f.seq, SequenceMarkEdit::MarkIn, F(3))->Apply(live));
  const Project edited = live;
  ProjectCommandPtr command = CommitPreparedPhotoSequence(std::move(*prepared));
  ASSERT_NE(command, nullptr);
  EXPECT_FALSE(command->Apply(live));
  const Refusal* refusal = LastRefusalOf(*command);
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->code, RefusalCode::DocumentMovedOn);
  EXPECT_TRUE(testing::SameDocument(live, edited)) << "the newer work was replaced";
}

TEST(PhotoSequence, NothingToPrepareGivesNothing) {
  const Fixture f = MakeFixture();
  EXPECT_FALSE(PreparePhotoSequence(f.project, f.seq + 999, {21, 22}, 0, PhotoSequenceMode::Slideshow, Settings(F(5))));
  EXPECT_FALSE(PreparePhotoSequence(f.project, f.seq, {21}, 0, PhotoSequenceMode::Slideshow, Settings(F(5))));
  EXPECT_FALSE(PreparePhotoSequence(f.project, f.seq, {21, 24}, 0, PhotoSequenceMode::Slideshow, Settings(F(5))));
  PreparedPhotoSequence empty{f.project, PhotoSequenceMode::Slideshow, f.seq, 0, 0, {}, {}, L"Add Slideshow",
                              f.project};
  EXPECT_EQ(CommitPreparedPhotoSequence(empty), nullptr) << "a total duration of 0";
}

}  // namespace
}  // namespace mt::project::commands
