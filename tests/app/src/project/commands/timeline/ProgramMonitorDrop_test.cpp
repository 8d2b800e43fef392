#include "project/commands/timeline/ProgramMonitorDrop.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::Spans;
using testing::SpansOf;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr uint64_t kMovie = 10, kSong = 11, kPicture = 12;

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
      {"insert before the clip under the playhead",
       Request(kMovie, 2 * kSecond, 0, kSecond),
       ProgramDropMode::InsertBefore,
       LawOutcome::Changes,
       {{0, kSecond}, {kSecond, 4 * kSecond}},
       {{0, kSecond}, {kSecond, 4 * kSecond}}},
      {"insert after with nothing under the playhead inserts at the playhead",
       Request(kMovie, 6 * kSecond, 0, kSecond),
       ProgramDropMode::InsertAfter,
       LawOutcome::Changes,
       {{0, 4 * kSecond}, {6 * kSecond, kSecond}},
       {{0, 4 * kSecond}, {6 * kSecond, kSecond}}},
      {"an audio file places sound only",
       Request(kSong, 0, 0, kSecond),
       ProgramDropMode::Overwrite,
       LawOutcome::Changes,
       {{0, 4 * kSecond}},
       {{0, kSecond}, {kSecond, 3 * kSecond}}},
      {"replace under the playhead keeps start and duration",
       Request(kMovie, kSecond, 10 * kSecond),
       ProgramDropMode::Replace,
       LawOutcome::Changes,
       {{0, 4 * kSecond}},
       {{0, 4 * kSecond}}},
      {"a source out past the end is clamped",
       Request(kMovie, 0, 59 * kSecond, 90 * kSecond),
       ProgramDropMode::Overwrite,
       LawOutcome::Changes,
       {{0, kSecond}, {kSecond, 3 * kSecond}},
       {{0, kSecond}, {kSecond, 3 * kSecond}}},
      {"replace with too little media fails",
       Request(kMovie, kSecond, 58 * kSecond),
       ProgramDropMode::Replace,
       LawOutcome::Fails,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return ProgramMonitorDrop(f.seq, c.request, c.mode); }, c.outcome,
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
  ExpectCommandLaw(
      f.project, [&](const Project&) { return ProgramMonitorDrop(f.seq, songPicture, ProgramDropMode::Insert); },
      LawOutcome::Fails);
  EXPECT_EQ(ProgramMonitorDrop(f.seq, Request(kMovie, 0), ProgramDropMode::Overlay)->Label(), L"Overlay");

  // Every video track busy at the playhead: overlay appends V2 (and A2) for the media.
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return ProgramMonitorDrop(f.seq, Request(kMovie, kSecond, 0, kSecond), ProgramDropMode::Overlay);
      },
      LawOutcome::Changes,
      [&](const Project& after) {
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
      LawOutcome::Changes,
      [&](const Project& after) {
        const Clip& placed = *after.FindSequence(f.seq)->FindTrack(f.v1)->Clips()[0];
        EXPECT_EQ(placed.sourceId, kPicture);
        EXPECT_EQ(placed.timelineStart, 0);
      });
}

TEST(ProgramMonitorDrop, LabelsByMode) {
  struct Case {
    int32_t mode;
    const wchar_t* label;
  } cases[] = {{0, L"Insert Before"}, {1, L"Insert"},
               {2, L"Insert After"},  {3, L"Overlay"},
               {4, L"Replace"},       {5, L"Overwrite"},
               {6, L"Overwrite"},     {std::numeric_limits<int32_t>::max(), L"Overwrite"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ProgramMonitorDrop(1, Request(kMovie, 0), static_cast<ProgramDropMode>(c.mode))->Label(), c.label)
        << "mode " << c.mode;
  }
}

TEST(ProgramMonitorDrop, PictureAndSoundArePlacedAsOneLinkedPair) {
  // Replacing the selected picture replaces its linked sound too, with the media from its
  // in point, at the replaced clip's start and for its duration; an insert at the
  // playhead links the new pair the same way.
  Fixture f;
  ProgramDropRequest replace = Request(kMovie, 0, 10 * kSecond);
  replace.clipIds = {f.picture};
  struct Case {
    const char* name;
    ProgramDropRequest request;
    ProgramDropMode mode;
    int64_t start, duration;
  } cases[] = {
      {"replace of a selected linked pair", replace, ProgramDropMode::Replace, 0, 4 * kSecond},
      {"insert at the playhead", Request(kMovie, 6 * kSecond, 10 * kSecond, 13 * kSecond), ProgramDropMode::Insert,
       6 * kSecond, 3 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return ProgramMonitorDrop(f.seq, c.request, c.mode); }, LawOutcome::Changes,
        [&](const Project& after) {
          const Sequence& s = *after.FindSequence(f.seq);
          const Clip* picture = s.FindTrack(f.v1)->ClipAt(c.start);
          const Clip* sound = s.FindTrack(f.a1)->ClipAt(c.start);
          ASSERT_TRUE(picture && sound);
          for (const Clip* clip : {picture, sound}) {
            EXPECT_EQ(clip->sourceIn, 10 * kSecond);
            EXPECT_EQ(clip->timelineStart, c.start);
            EXPECT_EQ(clip->timelineDuration, c.duration);
          }
          EXPECT_NE(picture->linkGroupId, 0u);
          EXPECT_NE(picture->linkGroupId, 3u) << "a new link group, not the replaced pair's";
          EXPECT_EQ(picture->linkGroupId, sound->linkGroupId);
        });
  }
}

// Automation hands the drop any 64-bit time and source range, and media items may claim
// any duration. Each row ends as stated, keeping the command law, without overflowing on
// the way (the sanitizers watch).
TEST(ProgramMonitorDrop, ExtremeTimesRangesAndDurationsFailCleanly) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr uint64_t kEndless = 13;
  Fixture f;
  MediaItem endless = testing::TestMedia(kEndless, "/media/endless.mov");
  endless.duration = kMax;
  f.project.AddMedia(endless, 0);
  struct Case {
    const char* name;
    uint64_t media;
    int64_t time, in, out;
    ProgramDropMode mode;
    LawOutcome outcome;
  } cases[] = {
      {"insert at the largest tick", kMovie, kMax, 0, kSecond, ProgramDropMode::Insert, LawOutcome::Fails},
      {"insert before at the largest tick", kMovie, kMax, 0, kSecond, ProgramDropMode::InsertBefore, LawOutcome::Fails},
      {"insert after at the largest tick", kMovie, kMax, 0, kSecond, ProgramDropMode::InsertAfter, LawOutcome::Fails},
      {"overwrite at the largest tick", kMovie, kMax, 0, kSecond, ProgramDropMode::Overwrite, LawOutcome::Fails},
      {"overlay at the largest tick", kMovie, kMax, 0, kSecond, ProgramDropMode::Overlay, LawOutcome::Fails},
      {"replace at the largest tick finds no clip", kMovie, kMax, 0, kSecond, ProgramDropMode::Replace,
       LawOutcome::Fails},
      {"overwrite at the smallest tick drops at 0", kMovie, kMin, 0, kSecond, ProgramDropMode::Overwrite,
       LawOutcome::Changes},
      {"a range past both ends is clamped to the media", kMovie, 10 * kSecond, kMin + 1, kMax,
       ProgramDropMode::Overwrite, LawOutcome::Changes},
      {"a range wholly past the media's end", kMovie, 0, kMax, kMax, ProgramDropMode::Overwrite, LawOutcome::Fails},
      {"endless media inserted before V1's clip", kEndless, 0, kUnsetMark, kUnsetMark, ProgramDropMode::Insert,
       LawOutcome::Fails},
      {"endless media overlaid from 1 s", kEndless, kSecond, kUnsetMark, kUnsetMark, ProgramDropMode::Overlay,
       LawOutcome::Fails},
      {"endless media inserted after the clip under the playhead", kEndless, kSecond, kUnsetMark, kUnsetMark,
       ProgramDropMode::InsertAfter, LawOutcome::Fails},
      {"endless media replacing with its last 4 s", kEndless, kSecond, kMax - 4 * kSecond, kUnsetMark,
       ProgramDropMode::Replace, LawOutcome::Changes},
      {"endless media replacing from its last tick is too short", kEndless, kSecond, kMax - 1, kUnsetMark,
       ProgramDropMode::Replace, LawOutcome::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project,
        [&](const Project&) { return ProgramMonitorDrop(f.seq, Request(c.media, c.time, c.in, c.out), c.mode); },
        c.outcome,
        [&](const Project& after) {
          for (const Track* track : after.FindSequence(f.seq)->AllTracks()) {
            for (const auto& clip : track->Clips()) {
              EXPECT_GE(clip->timelineStart, 0);
              EXPECT_LE(clip->timelineDuration, kMax - clip->timelineStart);
            }
          }
        });
  }
}

}  // namespace
}  // namespace mt::project::commands
