#include "project/commands/clip/AddGraphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "project/commands/timeline/GraphicSoundCues.h"
#include "support/BundledSoundFiles.h"
#include "support/CommandLaw.h"
#include "support/GraphicFixtures.h"
#include "support/RefusalTesting.h"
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

constexpr uint64_t kMedia = 10;

// A lower third of five seconds (125 frames at 25 fps).
GraphicDefinition LowerThird() {
  GraphicDefinition definition = support::ValidGraphicDefinition(0, "lower-third");
  definition.defaultDuration = F(125);
  return definition;
}

// V1: a video clip [0, F(50)). V2: locked, empty. A1: empty audio track. The project
// holds no graphic definition yet.
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, v2 = 0, a1 = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50), 0, kMedia);
  f.v1 = b.LastTrackId();
  b.Video(L"V2");
  f.v2 = b.LastTrackId();
  b.TrackSettings().locked = true;
  b.Audio(L"A1");
  f.a1 = b.LastTrackId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

// The one graphic clip of the sequence, or null.
const Clip* GraphicIn(const Project& p, const Fixture& f, uint64_t* trackId = nullptr) {
  for (const Track* track : SequenceOf(p, f.seq).AllTracks()) {
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (clip->kind != ClipKind::Graphic) continue;
      if (trackId != nullptr) *trackId = track->Id();
      return clip.get();
    }
  }
  return nullptr;
}

using Case = FixtureCommandCase<Fixture>;

TEST(AddGraphic, PlacesTheClipOnTheChosenTrack) {
  const auto add = [](int64_t time, uint64_t trackId = 0, bool addTrack = false, int64_t duration = 0,
                      int32_t index = -1) {
    return [=](const Fixture& f) {
      return AddGraphic(f.seq,
                        trackId == 1   ? f.v1
                        : trackId == 2 ? f.v2
                        : trackId == 3 ? f.a1
                                       : 0,
                        time, LowerThird(), EditMode::Overwrite, nullptr, addTrack, duration, {}, index);
    };
  };
  const std::vector<Case> cases = {
      {"a negative time: at 0, on the overlay row, centred", add(-F(3)), LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         uint64_t track = 0;
         const Clip* clip = GraphicIn(p, f, &track);
         ASSERT_NE(clip, nullptr);
         EXPECT_EQ(clip->timelineStart, 0);
         EXPECT_EQ(clip->timelineDuration, F(125));
         EXPECT_EQ(clip->sourceIn, 0);
         EXPECT_EQ(clip->sourceOut, F(125));
         EXPECT_EQ(clip->name, L"Lower Third");
         EXPECT_NE(track, f.v1) << "V1 is occupied there";
         EXPECT_NE(track, f.v2) << "V2 is locked";
         EXPECT_EQ(clip->motion.positionX.Evaluate(0), 960.0);
         EXPECT_EQ(clip->motion.positionY.Evaluate(0), 540.0);
         ASSERT_EQ(p.GraphicDefinitions().size(), 1u);
         EXPECT_EQ(clip->Extras().graphic.definitionId, p.GraphicDefinitions()[0].id);
         EXPECT_NE(p.GraphicDefinitions()[0].id, 0u) << "a definition without id is given one";
       }},
      {"a time inside a frame: that frame's start", add(F(60) + 5, 1), LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         uint64_t track = 0;
         const Clip* clip = GraphicIn(p, f, &track);
         ASSERT_NE(clip, nullptr);
         EXPECT_EQ(clip->timelineStart, F(60));
         EXPECT_EQ(track, f.v1);
       }},
      {"a track id with the add-track flag: a new track at the index", add(F(60), 1, true, 0, 0), LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         uint64_t track = 0;
         ASSERT_NE(GraphicIn(p, f, &track), nullptr);
         const std::vector<Track>& video = SequenceOf(p, f.seq).TracksOfKind(TrackKind::Vuzer);
         ASSERT_EQ(video.size(), 3u);
         EXPECT_EQ(video[0].Id(), track) << "the first video track";
       }},
      {"an index past the end appends the track", add(F(60), 0, true, 0, 99), LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         uint64_t track = 0;
         ASSERT_NE(GraphicIn(p, f, &track), nullptr);
         EXPECT_EQ(SequenceOf(p, f.seq).TracksOfKind(TrackKind::Vuzer).back().Id(), track);
       }},
      {"a requested duration: whole frames, down", add(F(60), 1, false, F(10) + 5), LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip* clip = GraphicIn(p, f);
         ASSERT_NE(clip, nullptr);
         EXPECT_EQ(clip->timelineDuration, F(10));
         EXPECT_EQ(clip->sourceOut, F(10));
       }},
      {"a requested duration under one frame", add(F(60), 1, false, F(1) - 1), LawOutcome::Fails, nullptr,
       RefusalCode::ClipTooShort, [](const Fixture& f) { return SequenceRef(f.seq); }},
      {"an audio track", add(F(60), 3), LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip,
       [](const Fixture& f) { return TrackRef(f.a1); }},
      {"a locked video track", add(F(60), 2), LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const Fixture& f) { return TrackRef(f.v2); }},
      {"no such sequence",
       [](const Fixture& f) { return AddGraphic(f.seq + 999, 0, 0, LowerThird(), EditMode::Overwrite); },
       LawOutcome::Fails},
      {"an invalid definition",
       [](const Fixture& f) {
         GraphicDefinition broken = LowerThird();
         broken.defaultDuration = 0;
         return AddGraphic(f.seq, 0, 0, broken, EditMode::Overwrite);
       },
       LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);

  EXPECT_EQ(AddGraphic(0, 0, 0, LowerThird(), EditMode::Overwrite), nullptr);
  GraphicDefinition unnamed = LowerThird();
  unnamed.presetId.clear();
  EXPECT_EQ(AddGraphic(1, 0, 0, unnamed, EditMode::Overwrite), nullptr);
  EXPECT_EQ(AddGraphic(1, 0, 0, LowerThird(), EditMode::Overwrite)->Label(), L"Add Graphic");
  EXPECT_EQ(AddGraphic(1, 0, 0, LowerThird(), EditMode::Overwrite, nullptr, true)->Label(), L"Add Track and Graphic");
  EXPECT_EQ(AddGraphic(1, 0, 0, LowerThird(), EditMode::Overwrite, nullptr, true, 0, L"Drop")->Label(), L"Drop");
}

TEST(AddGraphic, ReusesAnEqualDefinitionAndReportsTheClip) {
  Fixture f = MakeFixture();
  auto id = std::make_shared<uint64_t>(0);
  ASSERT_TRUE(AddGraphic(f.seq, f.v1, F(60), LowerThird(), EditMode::Overwrite, id)->Apply(f.project));
  const uint64_t first = *id;
  ASSERT_NE(SequenceOf(f.project, f.seq).FindClip(first), nullptr);
  ExpectCommandLaw(
      f.project, [&](const Project&) { return AddGraphic(f.seq, f.v1, F(200), LowerThird(), EditMode::Overwrite, id); },
      LawOutcome::Changes,
      [&](const Project& p) {
        EXPECT_EQ(p.GraphicDefinitions().size(), 1u) << "the same preset, version and source: no second copy";
        const Clip* second = SequenceOf(p, f.seq).FindClip(*id);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(*id, first);
        EXPECT_EQ(second->Extras().graphic.definitionId,
                  SequenceOf(p, f.seq).FindClip(first)->Extras().graphic.definitionId);
      });
}

TEST(AddGraphic, LaysTheDefinitionsSoundCues) {
  zk::test::BundledSoundFiles::Shared().Install("whoosh-air");
  const Fixture f = MakeFixture();
  GraphicDefinition definition = LowerThird();
  GraphicSoundCue whoosh;
  whoosh.id = "in";
  whoosh.name = L"In";
  whoosh.soundId = "whoosh-air";
  whoosh.eventTime = F(10);
  definition.sounds = {whoosh};
  ExpectCommandLaw(
      f.project, [&](const Project&) { return AddGraphic(f.seq, f.v1, F(60), definition, EditMode::Overwrite); },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Clip* graphic = GraphicIn(p, f);
        ASSERT_NE(graphic, nullptr);
        EXPECT_TRUE(graphic->Extras().graphicAudioOnTrack);
        const Track& a1 = *SequenceOf(p, f.seq).FindTrack(f.a1);
        ASSERT_EQ(a1.ClipCount(), 1u);
        const Clip& cue = *a1.Clips().front();
        EXPECT_EQ(cue.Extras().graphicHostId, graphic->id);
        EXPECT_EQ(cue.Extras().graphicCueId, "in");
        EXPECT_NE(graphic->linkGroupId, 0u);
        EXPECT_EQ(cue.linkGroupId, graphic->linkGroupId);
        EXPECT_EQ(cue.timelineStart + BundledSoundAccentOffset(*FindBundledGraphicSound("whoosh-air")), F(70));
        EXPECT_EQ(p.Media().size(), f.project.Media().size() + 1) << "the whoosh's media item";
      });
}

}  // namespace
}  // namespace mt::project::commands
