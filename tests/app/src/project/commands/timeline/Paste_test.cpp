#include "project/commands/timeline/Paste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "project/commands/timeline/Clipboard.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::RefusalOfApply;
using testing::SequenceBuilder;
using testing::Spans;
using testing::SpansOf;

constexpr uint64_t kMedia = 10;

ClipboardContents::Entry Entry(ClipKind kind, int64_t start, int64_t duration, TrackKind trackKind, int32_t index,
                               uint64_t link = 0) {
  ClipboardContents::Entry entry;
  entry.clip.id = 500 + static_cast<uint64_t>(index) * 10 + static_cast<uint64_t>(start % 7);
  entry.clip.kind = kind;
  entry.clip.sourceId = kMedia;
  entry.clip.sourceOut = duration;
  entry.clip.timelineStart = start;
  entry.clip.timelineDuration = duration;
  entry.clip.linkGroupId = link;
  entry.trackKind = trackKind;
  entry.trackIndex = index;
  return entry;
}

// Three video tracks and one audio track; V2 active unless a test says otherwise.
struct Fixture {
  Project project;
  uint64_t seq = 0;
  std::vector<uint64_t> video;
  uint64_t audio = 0;

  explicit Fixture(size_t videoTracks = 3, bool withAudio = true, bool withMedia = true) {
    if (withMedia) AddTestMedia(project, kMedia, "/media/a.mov");
    SequenceBuilder b;
    for (size_t i = 0; i < videoTracks; ++i) {
      b.Video(L"V");
      video.push_back(b.LastTrackId());
    }
    if (withAudio) {
      b.Audio(L"A1");
      audio = b.LastTrackId();
    }
    Sequence s = b.Build();
    s.Write().activeVideoTrack = video[videoTracks > 1 ? 1 : 0];
    seq = AddTestSequence(project, std::move(s));
  }
  const Sequence& S(const Project& p) const { return *p.FindSequence(seq); }
};

TEST(PasteClips, KeepsTheCopiedLayoutFromTheActiveTrackAppendingTracks) {
  struct Case {
    const char* name;
    int32_t activeIndex;
    std::vector<int32_t> copiedIndices;
    std::vector<size_t> landOn;  // video track positions
    size_t videoTracksAfter;
  } cases[] = {
      {"from positions 1 and 2 onto active 0", 0, {1, 2}, {0, 1}, 3},
      {"from positions 0 and 2 onto active 1 appends a fourth", 1, {0, 2}, {1, 3}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.project.FindSequence(f.seq)->Write().activeVideoTrack = f.video[static_cast<size_t>(c.activeIndex)];
    ClipboardContents contents;
    for (int32_t index : c.copiedIndices)
      contents.entries.push_back(Entry(ClipKind::Vuzer, F(5), F(5), TrackKind::Vuzer, index));
    contents.rangeStart = F(5);
    auto result = std::make_shared<PasteClipsResult>();
    ExpectCommandLaw(
        f.project, [&](const Project&) { return PasteClips(f.seq, contents, F(20), EditMode::Overwrite, result); },
        LawOutcome::Changes,
        [&](const Project& after) {
          const std::vector<Track>& tracks = f.S(after).TracksOfKind(TrackKind::Vuzer);
          ASSERT_EQ(tracks.size(), c.videoTracksAfter);
          for (size_t i = 0; i < tracks.size(); ++i) {
            const bool expected = std::find(c.landOn.begin(), c.landOn.end(), i) != c.landOn.end();
            EXPECT_EQ(SpansOf(tracks[i]), expected ? (Spans{{F(20), F(5)}}) : Spans{}) << "video track " << i;
          }
          ASSERT_EQ(result->clipIds.size(), 2u);
          EXPECT_NE(result->clipIds[0], contents.entries[0].clip.id) << "pasted clips get new ids";
        });
  }
}

TEST(PasteClips, NoActiveAudioTrackFailsWithTheMessage) {
  Fixture f(1, false);
  ClipboardContents contents;
  contents.entries.push_back(Entry(ClipKind::Vuzer, 0, F(5), TrackKind::Vuzer, 0));
  contents.entries.push_back(Entry(ClipKind::Audio, 0, F(5), TrackKind::Audio, 0));
  auto result = std::make_shared<PasteClipsResult>();
  ExpectCommandLaw(
      f.project, [&](const Project&) { return PasteClips(f.seq, contents, 0, EditMode::Insert, result); },
      LawOutcome::Fails);
  const Refusal why = RefusalOfApply(f.project, PasteClips(f.seq, contents, 0, EditMode::Insert, result));
  EXPECT_EQ(why.code, RefusalCode::NoDestinationTrack);
  EXPECT_EQ(why.sentence, L"Select an unlocked Audio destination track, then paste again. Add one if none exists.");
  Refusal empty;
  EXPECT_EQ(PasteClips(f.seq, ClipboardContents{}, 0, EditMode::Insert, result, &empty), nullptr) << "nothing to paste";
  EXPECT_EQ(empty.code, RefusalCode::NoClipsGiven);
}

TEST(PasteClips, LinkGroupsAreRemappedTogetherAndOverwriteReportsReplacing) {
  Fixture f;
  {
    Clip existing;
    existing.id = 950;
    existing.sourceId = kMedia;
    existing.sourceOut = F(10);
    existing.timelineDuration = F(10);
    ASSERT_TRUE(f.project.FindSequence(f.seq)->FindTrack(f.video[1])->Insert(existing));
  }
  ClipboardContents contents;
  contents.entries.push_back(Entry(ClipKind::Vuzer, 0, F(5), TrackKind::Vuzer, 0, 33));
  contents.entries.push_back(Entry(ClipKind::Audio, 0, F(5), TrackKind::Audio, 0, 33));
  struct Case {
    const char* name;
    int64_t at;
    bool replaced;
  } cases[] = {{"onto a clip", F(2), true}, {"onto empty time", F(40), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = std::make_shared<PasteClipsResult>();
    ExpectCommandLaw(
        f.project, [&](const Project&) { return PasteClips(f.seq, contents, c.at, EditMode::Overwrite, result); },
        LawOutcome::Changes,
        [&](const Project& after) {
          ASSERT_EQ(result->clipIds.size(), 2u);
          const Clip* picture = f.S(after).FindClip(result->clipIds[0]);
          const Clip* sound = f.S(after).FindClip(result->clipIds[1]);
          ASSERT_TRUE(picture && sound);
          EXPECT_NE(picture->linkGroupId, 33u);
          EXPECT_NE(picture->linkGroupId, 0u);
          EXPECT_EQ(picture->linkGroupId, sound->linkGroupId);
          EXPECT_EQ(result->replacedExisting, c.replaced);
        });
  }
}

TEST(PasteClips, TimesSnapAndInsertOpensOneGap) {
  Fixture f;
  {
    Sequence* s = f.project.FindSequence(f.seq);
    Clip later;
    later.id = 960;
    later.kind = ClipKind::Audio;
    later.sourceId = kMedia;
    later.sourceOut = F(4);
    later.timelineStart = F(1);
    later.timelineDuration = F(4);
    ASSERT_TRUE(s->FindTrack(f.audio)->Insert(later));
  }
  ClipboardContents contents;
  contents.rangeStart = F(10);
  contents.entries.push_back(Entry(ClipKind::Vuzer, F(10), F(3), TrackKind::Vuzer, 0));
  contents.entries.push_back(Entry(ClipKind::Vuzer, F(12), F(4), TrackKind::Vuzer, 1));
  ExpectCommandLaw(
      f.project, [&](const Project&) { return PasteClips(f.seq, contents, -F(3), EditMode::Insert, nullptr); },
      LawOutcome::Changes,
      [&](const Project& after) {
        const Sequence& s = f.S(after);
        EXPECT_EQ(SpansOf(*s.FindTrack(f.video[1])), (Spans{{0, F(3)}}));
        EXPECT_EQ(SpansOf(*s.FindTrack(f.video[2])), (Spans{{F(2), F(4)}}));
        // The sync-locked audio track gets one gap of 6 frames at 0, splitting nothing.
        EXPECT_EQ(SpansOf(*s.FindTrack(f.audio)), (Spans{{F(7), F(4)}}));
      });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return PasteClips(f.seq, contents, F(30) + 7, EditMode::Overwrite, nullptr); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(SpansOf(*f.S(after).FindTrack(f.video[1])), (Spans{{F(30), F(3)}})) << "snapped down to the frame";
      });
}

TEST(CopyRange, CutsOnAPrivateCopyAndKeepsTheSequence) {
  Project project;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(20), 0, kMedia);
  const uint64_t v1 = b.LastTrackId();
  const uint64_t whole = b.LastClipId();
  b.Video(L"V2").Clip(F(5), F(5), 0, kMedia);
  const uint64_t v2 = b.LastTrackId();
  b.Audio(L"A1").Clip(F(30), F(5), 0, kMedia);
  const uint64_t a1 = b.LastTrackId();
  const Sequence sequence = b.Build();

  const ClipboardContents contents = CopyRange(sequence, F(8) + 3, F(15), {a1, v1});
  ASSERT_EQ(contents.entries.size(), 1u) << "V2 is not listed; A1 has nothing in the range";
  const ClipboardContents::Entry& piece = contents.entries[0];
  EXPECT_EQ(piece.clip.id, kFirstProvisionalClipId);
  EXPECT_EQ(piece.clip.timelineStart, F(8));
  EXPECT_EQ(piece.clip.timelineDuration, F(7));
  EXPECT_EQ(piece.clip.sourceIn, F(8));
  EXPECT_EQ(piece.sourceTrackId, v1);
  EXPECT_EQ(contents.rangeStart, F(8));
  EXPECT_EQ(sequence.FindClip(whole)->timelineDuration, F(20)) << "the sequence keeps the clip whole";
  EXPECT_TRUE(CopyRange(sequence, F(40), F(50), {v1, v2, a1}).entries.empty());
  EXPECT_TRUE(CopyRange(sequence, F(10), F(10), {v1}).entries.empty());
}

TEST(CarryClipboard, DropsWhatCannotTravelAndCarriesMediaOnce) {
  Project source;
  AddTestMedia(source, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1");
  const uint64_t nestedSeq = AddTestSequence(source, b.Build());

  ClipboardContents contents;
  contents.entries.push_back(Entry(ClipKind::Vuzer, 0, F(5), TrackKind::Vuzer, 0));
  contents.entries.push_back(Entry(ClipKind::Audio, 0, F(5), TrackKind::Audio, 0));
  ClipboardContents::Entry nested = Entry(ClipKind::Nested, F(5), F(5), TrackKind::Vuzer, 0);
  nested.clip.sourceId = nestedSeq;
  contents.entries.push_back(nested);
  ClipboardContents::Entry missing = Entry(ClipKind::Vuzer, F(10), F(5), TrackKind::Vuzer, 0);
  missing.clip.sourceId = 4040;
  contents.entries.push_back(missing);
  ClipboardContents::Entry title = Entry(ClipKind::Title, F(15), F(5), TrackKind::Vuzer, 0);
  title.clip.sourceId = 0;
  title.clip.MutableExtras().title.fontMediaId = 4041;
  contents.entries.push_back(title);

  const ClipboardContents carried = CarryClipboardToAnotherProject(source, contents);
  EXPECT_TRUE(carried.carried);
  EXPECT_EQ(carried.droppedCount, 2u) << "the nested clip and the clip without media";
  ASSERT_EQ(carried.entries.size(), 3u);
  EXPECT_EQ(carried.entries[2].clip.Extras().title.fontMediaId, 0u) << "a missing font is cleared, the title kept";
  ASSERT_EQ(carried.media.size(), 1u) << "two clips of one item carry one copy";
  const ClipboardContents again = CarryClipboardToAnotherProject(source, carried);
  EXPECT_EQ(again.entries.size(), carried.entries.size());
  EXPECT_EQ(again.droppedCount, carried.droppedCount);

  // Pasting into a project that has the file already reuses the item.
  Fixture target;
  auto result = std::make_shared<PasteClipsResult>();
  ExpectCommandLaw(
      target.project, [&](const Project&) { return PasteClips(target.seq, carried, 0, EditMode::Overwrite, result); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(result->addedMediaCount, 0u);
        EXPECT_EQ(after.Media().size(), 1u);
      });
  Fixture other(3, true, false);
  ExpectCommandLaw(
      other.project, [&](const Project&) { return PasteClips(other.seq, carried, 0, EditMode::Overwrite, result); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(result->addedMediaCount, 1u);
        ASSERT_EQ(after.Media().size(), 1u);
        const uint64_t added = after.Media()[0]->id;
        ASSERT_EQ(result->clipIds.size(), 3u);
        EXPECT_EQ(after.FindSequence(other.seq)->FindClip(result->clipIds[0])->sourceId, added);
      });
}

TEST(PasteClips, LabelsByMode) {
  ClipboardContents contents;
  contents.entries.push_back(Entry(ClipKind::Vuzer, 0, F(5), TrackKind::Vuzer, 0));
  EXPECT_EQ(PasteClips(1, contents, 0, EditMode::Insert, nullptr)->Label(), L"Paste Insert");
  EXPECT_EQ(PasteClips(1, contents, 0, EditMode::Overwrite, nullptr)->Label(), L"Paste");
  EXPECT_EQ(PasteClips(1, contents, 0, static_cast<EditMode>(5), nullptr)->Label(), L"Paste") << "acts as overwrite";
}

// Sequence A: V1 a picture whose Captions effect reads A's transcript track; T1 a
// transcript clip. Sequence B: V1 and T1, both active. Copying both tracks of A and
// pasting into B points the captions at B's track that received the transcript clip;
// pasting the picture alone keeps the reference, scoped to A.
TEST(PasteClips, CaptionsFollowTheirTranscriptTrackIntoAnotherSequence) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder a({25, 1}, 1000);
  a.Video(L"V1").Clip(0, F(10), 0, kMedia);
  const uint64_t aVideo = a.LastTrackId();
  a.Transcript(L"T1").Clip(0, F(10), 0, kMedia);
  const uint64_t aTranscript = a.LastTrackId();
  Sequence aSequence = a.Build();
  const uint64_t seqA = AddTestSequence(project, std::move(aSequence));
  {
    Sequence* s = project.FindSequence(seqA);
    Clip* picture = s->FindTrack(aVideo)->MutableClipAt(0);
    Effect captions;
    captions.id = 1500;
    captions.type = EffectType::Captions;
    EffectParam source;
    source.WriteDescriptor().name = L"Source Track";
    source.WriteDescriptor().kind = EffectParamKind::Reference;
    source.reference = aTranscript;
    source.referenceScope = seqA;
    captions.params.push_back(source);
    picture->effects.push_back(captions);
  }
  SequenceBuilder b({25, 1}, 2000);
  b.Video(L"V1");
  b.Transcript(L"T1");
  const uint64_t bTranscript = b.LastTrackId();
  const uint64_t seqB = AddTestSequence(project, b.Build());

  struct Case {
    const char* name;
    std::vector<uint64_t> copied;
    uint64_t reference, scope;
  } cases[] = {
      {"with its transcript track", {aVideo, aTranscript}, bTranscript, seqB},
      {"without it", {aVideo}, aTranscript, seqA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipboardContents contents = CopyRange(*project.FindSequence(seqA), 0, F(10), c.copied);
    ASSERT_EQ(contents.entries.size(), c.copied.size());
    auto result = std::make_shared<PasteClipsResult>();
    ExpectCommandLaw(
        project, [&](const Project&) { return PasteClips(seqB, contents, 0, EditMode::Overwrite, result); },
        LawOutcome::Changes,
        [&](const Project& after) {
          ASSERT_FALSE(result->clipIds.empty());
          const Clip* picture = after.FindSequence(seqB)->FindClip(result->clipIds[0]);
          ASSERT_NE(picture, nullptr);
          ASSERT_EQ(picture->effects.size(), 1u);
          const EffectParam* source = picture->effects[0].Find(L"Source Track");
          ASSERT_NE(source, nullptr);
          EXPECT_EQ(source->reference, c.reference);
          EXPECT_EQ(source->referenceScope, c.scope);
        });
  }
}

TEST(CarryClipboard, AnyClipWhoseSourceIsASequenceIsDropped) {
  Project source;
  SequenceBuilder b;
  b.Video(L"V1");
  const uint64_t other = AddTestSequence(source, b.Build());
  ClipboardContents contents;
  ClipboardContents::Entry entry = Entry(ClipKind::Vuzer, 0, F(5), TrackKind::Vuzer, 0);
  entry.clip.sourceId = other;  // not a nested clip, yet it shows a sequence
  contents.entries.push_back(entry);
  const ClipboardContents carried = CarryClipboardToAnotherProject(source, contents);
  EXPECT_TRUE(carried.entries.empty());
  EXPECT_EQ(carried.droppedCount, 1u);
  EXPECT_TRUE(carried.media.empty());
}

TEST(CopyRange, ExtremeBoundsCopyEverythingOrNothing) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const int64_t lastFrame = zk::SnapToFrame(kMax, {25, 1});
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(20), 0, kMedia).Clip(lastFrame - F(2), F(2), 0, kMedia);
  const uint64_t v1 = b.LastTrackId();
  const Sequence sequence = b.Build();
  struct Case {
    const char* name;
    int64_t in, out;
    size_t entries;
  } cases[] = {
      {"every tick", kMin, kMax, 2},
      {"reversed", kMax, kMin, 0},
      {"both smallest", kMin, kMin, 0},
      {"both largest", kMax, kMax, 0},
      {"inside the last frame", kMax - 1, kMax, 0},
      {"from the middle of the first clip to the largest tick", F(10), kMax, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipboardContents contents = CopyRange(sequence, c.in, c.out, {v1});
    EXPECT_EQ(contents.entries.size(), c.entries);
    if (c.entries > 0) {
      EXPECT_EQ(contents.rangeStart, std::max<int64_t>(zk::SnapToFrame(c.in, {25, 1}), 0));
      EXPECT_EQ(contents.entries.back().clip.timelineStart, lastFrame - F(2));
    }
  }
}

// Automation hands PasteClips any time, and contents from outside carry any starts and
// track positions. Each row ends as stated, keeping the command law, without
// overflowing on the way (the sanitizers watch); none of them blames the destination
// track.
TEST(PasteClips, ExtremeTimesStartsAndTrackPositionsFailCleanly) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int32_t kMaxIndex = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMinIndex = std::numeric_limits<int32_t>::min();
  Fixture f;
  struct Case {
    const char* name;
    int64_t at, rangeStart, entryStart;
    std::vector<int32_t> indices;  // one video entry per index
    EditMode mode;
    LawOutcome outcome;
  } cases[] = {
      {"at the largest tick", kMax, 0, 0, {0}, EditMode::Overwrite, LawOutcome::Fails},
      {"at the smallest tick pastes at 0", kMin, 0, 0, {0}, EditMode::Overwrite, LawOutcome::Changes},
      {"range start at the smallest tick", 0, kMin, 0, {0}, EditMode::Overwrite, LawOutcome::Fails},
      {"range start at the largest tick", 0, kMax, 0, {0}, EditMode::Overwrite, LawOutcome::Fails},
      {"entry at the largest tick", 0, 0, kMax, {0}, EditMode::Insert, LawOutcome::Fails},
      {"entry at the largest tick less the range start", F(1), F(2), kMax, {0}, EditMode::Overwrite, LawOutcome::Fails},
      {"track positions at both ends of their range",
       0,
       0,
       0,
       {kMinIndex, kMaxIndex},
       EditMode::Overwrite,
       LawOutcome::Fails},
      {"one track at the largest position lands on the active track",
       0,
       0,
       0,
       {kMaxIndex},
       EditMode::Overwrite,
       LawOutcome::Changes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipboardContents contents;
    contents.rangeStart = c.rangeStart;
    for (int32_t index : c.indices)
      contents.entries.push_back(Entry(ClipKind::Vuzer, c.entryStart, F(5), TrackKind::Vuzer, index));
    auto result = std::make_shared<PasteClipsResult>();
    ExpectCommandLaw(
        f.project, [&](const Project&) { return PasteClips(f.seq, contents, c.at, c.mode, result); }, c.outcome,
        [&](const Project& after) {
          EXPECT_EQ(f.S(after).TracksOfKind(TrackKind::Vuzer).size(), 3u) << "no track appended";
          EXPECT_EQ(SpansOf(*f.S(after).FindTrack(f.video[1])), (Spans{{0, F(5)}}));
        });
    if (c.outcome == LawOutcome::Fails) {
      const Refusal why = RefusalOfApply(f.project, PasteClips(f.seq, contents, c.at, c.mode, result));
      EXPECT_NE(why.code, RefusalCode::NoDestinationTrack) << "only a missing destination names it";
      EXPECT_NE(why.code, RefusalCode::None);
    }
  }

  // An insert paste that would push a clip sitting at the end of the timeline past it.
  Fixture late;
  {
    Clip last;
    last.id = 970;
    last.sourceId = kMedia;
    last.sourceOut = F(2);
    last.timelineStart = zk::SnapToFrame(kMax, {25, 1}) - F(2);
    last.timelineDuration = F(2);
    ASSERT_TRUE(late.project.FindSequence(late.seq)->FindTrack(late.video[0])->Insert(last));
  }
  ClipboardContents one;
  one.entries.push_back(Entry(ClipKind::Vuzer, 0, F(5), TrackKind::Vuzer, 0));
  ExpectCommandLaw(
      late.project, [&](const Project&) { return PasteClips(late.seq, one, 0, EditMode::Insert, nullptr); },
      LawOutcome::Fails);
  ExpectCommandLaw(
      late.project, [&](const Project&) { return PasteClips(late.seq, one, 0, EditMode::Overwrite, nullptr); },
      LawOutcome::Changes);
}

TEST(PasteClips, EveryUnusableDestinationNamesItsKind) {
  struct Case {
    const char* name;
    TrackKind kind;
    ClipKind clipKind;
    std::function<void(Sequence&, const Fixture&)> spoil;
    const wchar_t* word;
  } cases[] = {
      {"no active video track", TrackKind::Vuzer, ClipKind::Vuzer,
       [](Sequence& s, const Fixture&) { s.Write().activeVideoTrack = 0; }, L"Vuzer"},
      {"the active video track is an audio track", TrackKind::Vuzer, ClipKind::Vuzer,
       [](Sequence& s, const Fixture& f) { s.Write().activeVideoTrack = f.audio; }, L"Vuzer"},
      {"the active audio track is locked", TrackKind::Audio, ClipKind::Audio,
       [](Sequence& s, const Fixture& f) { s.FindTrack(f.audio)->Write().locked = true; }, L"Audio"},
      {"no transcript track", TrackKind::Transcript, ClipKind::Transcript, [](Sequence&, const Fixture&) {},
       L"Transcript"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.spoil(*f.project.FindSequence(f.seq), f);
    ClipboardContents contents;
    contents.entries.push_back(Entry(c.clipKind, 0, F(5), c.kind, 0));
    auto result = std::make_shared<PasteClipsResult>();
    ExpectCommandLaw(
        f.project, [&](const Project&) { return PasteClips(f.seq, contents, 0, EditMode::Overwrite, result); },
        LawOutcome::Fails);
    const Refusal why = RefusalOfApply(f.project, PasteClips(f.seq, contents, 0, EditMode::Overwrite, result));
    EXPECT_EQ(why.code, RefusalCode::NoDestinationTrack);
    EXPECT_EQ(why.sentence, std::wstring(L"Select an unlocked ") + c.word +
                                L" destination track, then paste again. Add one if none exists.");
    ExpectCommandLaw(
        f.project, [&](const Project&) { return PasteClips(f.seq, contents, 0, EditMode::Overwrite, nullptr); },
        LawOutcome::Fails);
  }
}

}  // namespace
}  // namespace mt::project::commands
