#include "project/commands/timeline/Visualizations.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ClipOf;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;
using testing::Spans;
using testing::SpansOf;

// 25 fps. V1 holds a picture [0, 30); A1 holds three songs one after another, the first
// linked (group 7) to nothing else; A2 holds a song overlapping the first of A1. V1 also
// holds a picture clip id to pass in by mistake.
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, picture = 0;
  uint64_t a = 0, b = 0, c = 0, overlapping = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(0, F(30), 0, 10);
  f.v1 = s.LastTrackId();
  f.picture = s.LastClipId();
  s.Audio(L"A1").Clip(0, F(10), 0, 10).Linked(7);
  f.a = s.LastClipId();
  s.Clip(F(10), F(10), F(10), 10);
  f.b = s.LastClipId();
  s.Clip(F(20), F(10), F(20), 10);
  f.c = s.LastClipId();
  s.Audio(L"A2").Clip(F(5), F(10), 0, 10);
  f.overlapping = s.LastClipId();
  Sequence sequence = s.Build();
  sequence.Write().activeVideoTrack = f.v1;
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

// The project after one visualization of `a` was added on a new track.
Fixture MakeVisualized() {
  Fixture f = MakeFixture();
  VisualizationPlacement placement;
  placement.onNewTrack = true;
  EXPECT_TRUE(AddVisualization(f.seq, {f.a}, placement)->Apply(f.project));
  return f;
}

VisualizationPlacement OnNewTracks() {
  VisualizationPlacement p;
  p.onNewTrack = true;
  return p;
}

using Case = FixtureCommandCase<Fixture>;

TEST(Visualizations, AddedBesideTheirSound) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"three songs in a row share one new track",
           [](const Fixture& f) {
             return AddVisualization(f.seq, {f.a, f.b, f.c}, OnNewTracks());
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const std::vector<Track>& video = SequenceOf(p, f.seq).TracksOfKind(TrackKind::Vuzer);
             ASSERT_EQ(video.size(), 2u);
             EXPECT_EQ(SpansOf(video[1]), (Spans{{0, F(10)}, {F(10), F(10)}, {F(20), F(10)}}));
             const Sequence& s = SequenceOf(p, f.seq);
             for (uint64_t audio : {f.a, f.b, f.c}) {
               const uint64_t viz = LinkedVisualizationOf(s, audio);
               ASSERT_NE(viz, 0u);
               EXPECT_EQ(LinkedAudioOf(s, viz), audio);
               EXPECT_EQ(s.FindClip(viz)->effects.front().type, EffectType::MusicVisualization);
             }
             EXPECT_EQ(s.FindClip(f.a)->linkGroupId, 7u) << "an existing link group is shared";
           }},
          {"overlapping songs open a second new track",
           [](const Fixture& f) {
             return AddVisualization(f.seq, {f.a, f.overlapping}, OnNewTracks());
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SequenceOf(p, f.seq).TracksOfKind(TrackKind::Vuzer).size(), 3u);
           }},
          {"an occupied named track fails the whole edit",
           [](const Fixture& f) {
             VisualizationPlacement p;
             p.trackId = f.v1;
             return AddVisualization(f.seq, {f.a}, p);
           },
           LawOutcome::Fails, nullptr, RefusalCode::NoDestinationTrack,
           [](const Fixture& f) { return TrackRef(f.v1); }},
          {"a picture clip is skipped",
           [](const Fixture& f) {
             return AddVisualization(f.seq, {f.picture, f.b}, OnNewTracks());
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(LinkedVisualizationOf(SequenceOf(p, f.seq), f.picture), 0u);
             EXPECT_NE(LinkedVisualizationOf(SequenceOf(p, f.seq), f.b), 0u);
           }},
          {"only a picture clip", [](const Fixture& f) { return AddVisualization(f.seq, {f.picture}, OnNewTracks()); },
           LawOutcome::Fails},
          {"no clips", [](const Fixture& f) { return AddVisualization(f.seq, {}, OnNewTracks()); }, LawOutcome::Fails},
      },
      &MakeFixture);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a second visualization of one song",
           [](const Fixture& f) { return AddVisualization(f.seq, {f.a}, OnNewTracks()); }, LawOutcome::Fails},
          {"a song without a link group gets one",
           [](const Fixture& f) { return AddVisualization(f.seq, {f.b}, VisualizationPlacement{}); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Sequence& s = SequenceOf(p, f.seq);
             EXPECT_NE(s.FindClip(f.b)->linkGroupId, 0u);
             EXPECT_EQ(LinkedAudioOf(s, LinkedVisualizationOf(s, f.b)), f.b);
           }},
      },
      &MakeVisualized);
}

}  // namespace
}  // namespace mt::project::commands
