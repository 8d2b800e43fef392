#include "project/commands/ProgramMonitorDrop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/src/project/CommandLaw.h"
#include "app/src/project/SequenceBuilder.h"
#include "app/src/project/TestProject.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;
using Spans = std::vector<std::pair<int64_t, int64_t>>;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr uint64_t kMovie = 10, kSong = 11, kPicture = 12;

Spans SpansOf(const Project& p, uint64_t seq, uint64_t track) {
  Spans spans;
  for (const auto& c : p.FindSequence(seq)->FindTrack(track)->Clips()) spans.emplace_back(c->timelineStart, c->timelineDuration);
  return spans;
}

// V1 [0, 4 s) linked to A1 [0, 4 s); media: a 60 s movie, a 60 s song, a 2 s... still.
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, a1 = 0, picture = 0, sound = 0;
  Fixture() {
    testing::AddTestMedia(project, kMovie, "/media/movie.mov");
    MediaItem song = testing::TestMedia(kSong, "/media/song.wav");
    song.videoStreams = 0;
    project.AddMedia(song, 0);
    MediaItem still = testing::TestMedia(kPicture, "/media/still.png");
    still.audioStreams = 0;
    still.stillImage = true;
    still.duration = kSecond;
    project.AddMedia(still, 0);
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, 4 * kSecond, 0, kMovie).Linked(3);
    v1 = b.LastTrackId();
    picture = b.LastClipId();
    b.Audio(L"A1").Clip(0, 4 * kSecond, 0, kMovie).Linked(3);
    a1 = b.LastTrackId();
    sound = b.LastClipId();
    seq = AddTestSequence(project, b.Build());
  }
};

ProgramDropRequest Request(uint64_t media, int64_t time, int64_t in = kUnsetMark, int64_t out = kUnsetMark) {
  ProgramDropRequest request;
  request.mediaIds = {999, media};
  request.time = time;
  request.sourceIn = in;
  request.sourceOut = out;
  return request;
}

TEST(ProgramMonitorDrop, ModesPlaceAtTheRightTimeAndTracks) {
  Fixture f;
  struct Case {
    const char* name;
    ProgramDropRequest request;
    ProgramDropMode mode;
    LawOutcome outcome;
    Spans v1, a1;
  } cases[] = {
      {"insert before the clip under the playhead", Request(kMovie, 2 * kSecond, 0, kSecond), ProgramDropMode::InsertBefore,
       LawOutcome::Changes, {{0, kSecond}, {kSecond, 4 * kSecond}}, {{0, kSecond}, {kSecond, 4 * kSecond}}},
      {"insert after with nothing under the playhead inserts at the playhead", Request(kMovie, 6 * kSecond, 0, kSecond),
       ProgramDropMode::InsertAfter, LawOutcome::Changes, {{0, 4 * kSecond}, {6 * kSecond, kSecond}},
       {{0, 4 * kSecond}, {6 * kSecond, kSecond}}},
      {"an audio file places sound only", Request(kSong, 0, 0, kSecond), ProgramDropMode::Overwrite, LawOutcome::Changes,
       {{0, 4 * kSecond}}, {{0, kSecond}, {kSecond, 3 * kSecond}}},
      {"replace under the playhead keeps start and duration", Request(kMovie, kSecond, 10 * kSecond),
       ProgramDropMode::Replace, LawOutcome::Changes, {{0, 4 * kSecond}}, {{0, 4 * kSecond}}},
      {"a source out past the end is clamped", Request(kMovie, 0, 59 * kSecond, 90 * kSecond), ProgramDropMode::Overwrite,
       LawOutcome::Changes, {{0, kSecond}, {kSecond, 3 * kSecond}}, {{0, kSecond}, {kSecond, 3 * kSecond}}},
      {"replace with too little media fails", Request(kMovie, kSecond, 58 * kSecond), ProgramDropMode::Replace,
       LawOutcome::Fails, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(f.project, [&](const Project&) { return ProgramMonitorDrop(f.seq, c.request, c.mode); }, c.outcome,
                     [&](const Project& after) {
                       EXPECT_EQ(SpansOf(after, f.seq, f.v1), c.v1);
                       EXPECT_EQ(SpansOf(after, f.seq, f.a1), c.a1);
                     });
  }
}

TEST(ProgramMonitorDrop, RefusalsOverlayAndReplaceOfASelection) {
  Fixture f;
  ProgramDropRequest both = Request(kMovie, 0);
  both.videoOnly = both.audioOnly = true;
  EXPECT_EQ(ProgramMonitorDrop(f.seq, both, ProgramDropMode::Insert), nullptr);
  EXPECT_EQ(ProgramMonitorDrop(f.seq, ProgramDropRequest{}, ProgramDropMode::Insert), nullptr);
  ProgramDropRequest songPicture = Request(kSong, 0);
  songPicture.videoOnly = true;
  ExpectCommandLaw(f.project, [&](const Project&) { return ProgramMonitorDrop(f.seq, songPicture, ProgramDropMode::Insert); },
                   LawOutcome::Fails);
  EXPECT_EQ(ProgramMonitorDrop(f.seq, Request(kMovie, 0), ProgramDropMode::Overlay)->Label(), L"Overlay");

  // Every video track busy at the playhead: overlay appends V2 (and A2) for the media.
  ExpectCommandLaw(
      f.project, [&](const Project&) { return ProgramMonitorDrop(f.seq, Request(kMovie, kSecond, 0, kSecond), ProgramDropMode::Overlay); },
      LawOutcome::Changes, [&](const Project& after) {
        const Sequence& s = *after.FindSequence(f.seq);
        ASSERT_EQ(s.TracksOfKind(TrackKind::Vuzer).size(), 2u);
        EXPECT_EQ(SpansOf(after, f.seq, s.TracksOfKind(TrackKind::Vuzer)[1].Id()), (Spans{{kSecond, kSecond}}));
        EXPECT_EQ(SpansOf(after, f.seq, f.v1), (Spans{{0, 4 * kSecond}}));
      });

  // Replacing the selected picture also replaces its linked sound; a still may be
  // shorter than the clip.
  ProgramDropRequest still = Request(kPicture, 0);
  still.clipIds = {f.picture};
  ExpectCommandLaw(
      f.project, [&](const Project&) { return ProgramMonitorDrop(f.seq, still, ProgramDropMode::Replace); },
      LawOutcome::Changes, [&](const Project& after) {
        const Clip& placed = *after.FindSequence(f.seq)->FindTrack(f.v1)->Clips()[0];
        EXPECT_EQ(placed.sourceId, kPicture);
        EXPECT_EQ(placed.timelineStart, 0);
      });
}

}  // namespace
}  // namespace mt::project::commands
