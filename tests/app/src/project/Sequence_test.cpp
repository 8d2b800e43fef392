#include "project/Sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <vector>

#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

TEST(SequenceRecord, Defaults) {
  const Sequence sequence;
  const Sequence::Data& d = sequence.Read();
  EXPECT_EQ(d.settings.frameRate, (zk::Rational{25, 1}));
  EXPECT_EQ(d.settings.width, 1920);
  EXPECT_EQ(d.settings.height, 1080);
  EXPECT_EQ(d.settings.pixelAspect, (zk::Rational{1, 1}));
  EXPECT_EQ(d.settings.sampleRate, 48000);
  EXPECT_EQ(d.settings.channelCount, 2);
  EXPECT_EQ(d.kind, SequenceKind::Timeline);
  EXPECT_TRUE(d.videoTracks.empty() && d.transcriptTracks.empty() && d.audioTracks.empty());
  EXPECT_EQ(d.activeVideoTrack | d.activeTranscriptTrack | d.activeAudioTrack, 0u);
  EXPECT_EQ(d.inPoint, kUnsetMark);
  EXPECT_EQ(d.outPoint, kUnsetMark);
  EXPECT_EQ(d.workAreaIn, 0);
  EXPECT_EQ(d.workAreaOut, 0);
  EXPECT_FALSE(d.readingRules.has_value());
  EXPECT_EQ(sequence.Duration(), 0);
  EXPECT_TRUE(sequence.CheckInvariants());
  const TranscriptRules rules;
  EXPECT_EQ(rules.minDuration, zk::kTicksPerSecond);
  EXPECT_EQ(rules.maxDuration, 7 * zk::kTicksPerSecond);
  EXPECT_EQ(rules.minGap, zk::kTicksPerSecond / 10);
}

// V1: two clips, V2: one clip, T1: a transcript, A1: one clip; clip 2 and the audio clip
// are linked.
struct Built {
  Sequence sequence;
  uint64_t v1a = 0, v1b = 0, v2 = 0, transcript = 0, audio = 0;
};

Built Build() {
  SequenceBuilder b;
  Built out;
  b.Video(L"V1").Clip(0, F(10));
  out.v1a = b.LastClipId();
  b.Clip(F(10), F(10)).Linked(77);
  out.v1b = b.LastClipId();
  b.Video(L"V2").Clip(F(5), F(5));
  out.v2 = b.LastClipId();
  b.Transcript(L"T1").Clip(0, F(40));
  out.transcript = b.LastClipId();
  b.Audio(L"A1").Clip(F(10), F(10)).Linked(77);
  out.audio = b.LastClipId();
  b.Marker(F(33));
  out.sequence = b.Build();
  return out;
}

TEST(SequenceCopyOnWrite, ConstFindClipNeverCopies) {
  Built built = Build();
  const Sequence copy = built.sequence;
  const Clip* clip = copy.FindClip(built.v1b);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip, built.sequence.Read().videoTracks[0].Clips()[1].get());
  EXPECT_EQ(copy.DataIdentity(), built.sequence.DataIdentity());
  EXPECT_NE(copy.FindTrack(built.sequence.Read().audioTracks[0].Id()), nullptr);
  EXPECT_NE(copy.FindTrackOfClip(built.audio), nullptr);
  EXPECT_EQ(copy.LinkedClips(built.v1b).size(), 2u);
  EXPECT_EQ(copy.DataIdentity(), built.sequence.DataIdentity());
}

TEST(SequenceCopyOnWrite, MutableFindClipDetachesSequenceTrackAndClipOnly) {
  Built built = Build();
  const Sequence& original = built.sequence;
  Sequence copy = original;
  Clip* clip = copy.FindClip(built.v1b);
  ASSERT_NE(clip, nullptr);
  clip->name = L"edited";

  EXPECT_NE(copy.DataIdentity(), original.DataIdentity());
  const Track& copiedTrack = copy.Read().videoTracks[0];
  const Track& originalTrack = original.Read().videoTracks[0];
  EXPECT_NE(copiedTrack.DataIdentity(), originalTrack.DataIdentity());
  EXPECT_EQ(copiedTrack.Clips()[0].get(), originalTrack.Clips()[0].get());  // the other clip stays shared
  EXPECT_EQ(copy.Read().videoTracks[1].DataIdentity(), original.Read().videoTracks[1].DataIdentity());
  EXPECT_EQ(copy.Read().audioTracks[0].DataIdentity(), original.Read().audioTracks[0].DataIdentity());
  EXPECT_EQ(&copy.Markers(), &original.Markers());
  EXPECT_EQ(original.FindClip(built.v1b)->name, L"");
  EXPECT_EQ(std::as_const(copy).FindClip(built.v1b)->name, L"edited");
  EXPECT_EQ(copy.FindClip(123456), nullptr);
}

TEST(SequenceCopyOnWrite, MarkersAndGroupsDetachOnTheirOwn) {
  Built built = Build();
  Sequence copy = built.sequence;
  copy.Write().settings.name = L"renamed";  // the record only
  EXPECT_EQ(&copy.Markers(), &built.sequence.Markers());
  copy.MutableMarkers().front().name = L"moved";
  EXPECT_NE(&copy.Markers(), &built.sequence.Markers());
  EXPECT_EQ(built.sequence.Markers().front().name, L"");
  EXPECT_EQ(&copy.TranscriptGroups(), &built.sequence.TranscriptGroups());
  copy.MutableTranscriptGroups().push_back(TranscriptGroup{});
  EXPECT_TRUE(built.sequence.TranscriptGroups().empty());
  // Tracks in the detached record are still shared.
  EXPECT_EQ(copy.Read().videoTracks[0].DataIdentity(), built.sequence.Read().videoTracks[0].DataIdentity());
}

// Equality compares what the record holds, not where: a copy whose every shared part was
// detached (clip objects aside, which are shared by pointer) is still equal.
TEST(SequenceEquality, EqualValuesInOtherStorageAreEqual) {
  const Built built = Build();
  Sequence detached = built.sequence;
  detached.EnsureUniqueMarkers();
  detached.EnsureUniqueTranscriptGroups();
  for (Track* track : detached.AllTracks()) {
    track->EnsureUniqueClips();
    track->EnsureUniqueClipIndex();
    track->EnsureUniqueTransitions();
  }
  ASSERT_NE(&detached.Markers(), &built.sequence.Markers());
  ASSERT_NE(detached.Read().videoTracks[0].DataIdentity(), built.sequence.Read().videoTracks[0].DataIdentity());
  EXPECT_EQ(detached, built.sequence);
  EXPECT_TRUE(detached.Content() == built.sequence.Content());
}

// Every field of the record takes part in equality, and the content (what undo puts
// back) holds exactly the fields an edit may change: a field put on the wrong side of
// SequenceContent shows up here.
TEST(SequenceEquality, EveryFieldCountsAndTheContentHoldsTheEditableOnes) {
  struct Case {
    const char* name;
    std::function<void(Sequence&)> change;
    bool inContent;
  };
  const Case cases[] = {
      {"a clip moved",
       [](Sequence& s) { s.Write().videoTracks[0].MoveTo(s.Read().videoTracks[0].Clips()[1]->id, F(12)); }, true},
      {"a track renamed", [](Sequence& s) { s.Write().audioTracks[0].Write().name = L"Music"; }, true},
      {"a video track added", [](Sequence& s) { s.AddVideoTrack(900, L"V3"); }, true},
      {"a transcript track added", [](Sequence& s) { s.AddTranscriptTrack(900, L"T2"); }, true},
      {"a transition added",
       [](Sequence& s) {
         Track& v1 = s.Write().videoTracks[0];
         ASSERT_TRUE(v1.AddTransition(F(10), TransitionType::crossDissolve, F(2), TransitionAlignment::centered, 901));
       },
       true},
      {"active video track", [](Sequence& s) { s.Write().activeVideoTrack = s.Read().videoTracks[1].Id(); }, true},
      {"active transcript track", [](Sequence& s) { s.Write().activeTranscriptTrack = 12345; }, true},
      {"active audio track", [](Sequence& s) { s.Write().activeAudioTrack = 12345; }, true},
      {"transcript locale", [](Sequence& s) { s.SetTranscriptLocale(L"fr"); }, true},
      {"captions", [](Sequence& s) { s.Write().captions.enabled = true; }, true},
      {"reading rules", [](Sequence& s) { s.Write().readingRules = TranscriptRules{}; }, true},
      {"a marker's comment", [](Sequence& s) { s.MutableMarkers().front().comment = L"Note"; }, true},
      {"a marker added", [](Sequence& s) { s.MutableMarkers().push_back(Marker{}); }, true},
      {"a transcript group", [](Sequence& s) { s.MutableTranscriptGroups().push_back(TranscriptGroup{}); }, true},
      {"in point", [](Sequence& s) { s.Write().inPoint = F(1); }, true},
      {"out point", [](Sequence& s) { s.Write().outPoint = F(9); }, true},
      {"work area in", [](Sequence& s) { s.Write().workAreaIn = F(1); }, true},
      {"work area out", [](Sequence& s) { s.Write().workAreaOut = F(9); }, true},
      {"id", [](Sequence& s) { s.Write().id = 4242; }, false},
      {"name", [](Sequence& s) { s.Write().settings.name = L"Cut"; }, false},
      {"frame rate",
       [](Sequence& s) {
         s.Write().settings.frameRate = {30, 1};
       },
       false},
      {"paused divisor", [](Sequence& s) { s.Write().settings.pausedDivisor = 4; }, false},
      {"kind", [](Sequence& s) { s.Write().kind = SequenceKind::TranscriptCut; }, false},
      {"playhead", [](Sequence& s) { s.SetPlayhead(F(3)); }, false},
      {"selection", [](Sequence& s) { s.SetSelection(std::vector<uint64_t>{7}); }, false},
  };
  const Built built = Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sequence changed = built.sequence;
    c.change(changed);
    EXPECT_NE(changed, built.sequence);
    EXPECT_EQ(changed.Content() == built.sequence.Content(), !c.inContent);
  }
}

TEST(SequenceTracks, AllTracksAreVideoThenTranscriptThenAudio) {
  Built built = Build();
  const Sequence& s = built.sequence;
  std::vector<TrackKind> kinds;
  for (const Track* track : s.AllTracks()) kinds.push_back(track->Kind());
  EXPECT_EQ(kinds,
            (std::vector<TrackKind>{TrackKind::Vuzer, TrackKind::Vuzer, TrackKind::Transcript, TrackKind::Audio}));
  EXPECT_EQ(s.FindTrackOfClip(built.transcript)->Kind(), TrackKind::Transcript);
  EXPECT_EQ(s.IndexInKind(s.Read().audioTracks[0].Id()), 0);
  EXPECT_EQ(s.IndexInKind(s.Read().videoTracks[1]), 1);
  EXPECT_EQ(s.IndexInKind(uint64_t{999999}), -1);
  EXPECT_EQ(s.TracksOfKind(static_cast<TrackKind>(9)).size(), 2u);  // unknown kinds mean video

  // An id held by tracks of two kinds is found in all-tracks order (video first).
  Sequence twice = s;
  Clip stray = *s.FindClip(built.audio);
  stray.timelineStart = F(50);
  ASSERT_TRUE(twice.TracksOfKind(TrackKind::Transcript)[0].Insert(stray));
  EXPECT_EQ(twice.FindTrackOfClip(built.audio)->Kind(), TrackKind::Transcript);
  EXPECT_FALSE(twice.CheckInvariants());
}

TEST(SequenceTracks, CompositeOrderAndIndexOfSeveralTracks) {
  SequenceBuilder b;
  for (int i = 1; i <= 5; ++i) b.Video(L"V" + std::to_wstring(i));
  b.Audio(L"A1").Audio(L"A2");
  const Sequence s = b.Build();
  std::vector<std::wstring> names;
  for (const Track* track : s.CompositeOrder()) names.push_back(track->Read().name);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"V1", L"V2", L"V3", L"V4", L"V5"}));
  EXPECT_EQ(s.IndexInKind(s.Read().audioTracks[1].Id()), 1);
}

TEST(SequenceTracks, NormalizeActiveTracksPrefersTargetedUnlocked) {
  struct Case {
    const char* name;
    bool locked[3];
    bool targeted[3];
    int active;    // index of the stored active track, -1 for none
    int expected;  // index of the result, -1 for none
  };
  const Case cases[] = {
      {"stored unlocked stays", {false, false, false}, {true, true, true}, 2, 2},
      {"stored locked: first targeted unlocked", {true, false, false}, {true, false, true}, 0, 2},
      {"no targeted unlocked: first unlocked", {true, false, false}, {true, false, false}, 0, 1},
      {"all locked: none", {true, true, true}, {true, true, true}, 1, -1},
      {"unknown id", {false, false, false}, {false, true, false}, -1, 1},
  };
  for (const Case& c : cases) {
    Sequence s;
    for (int i = 0; i < 3; ++i) {
      Track* track = s.AddVideoTrack(100 + static_cast<uint64_t>(i), L"V");
      track->Write().locked = c.locked[i];
      track->Write().targeted = c.targeted[i];
    }
    s.Write().activeVideoTrack = c.active < 0 ? 42 : 100 + static_cast<uint64_t>(c.active);
    s.Write().activeAudioTrack = 7;  // no audio tracks: becomes 0
    s.NormalizeActiveTracks();
    EXPECT_EQ(s.Read().activeVideoTrack, c.expected < 0 ? 0u : 100 + static_cast<uint64_t>(c.expected)) << c.name;
    EXPECT_EQ(s.Read().activeAudioTrack, 0u) << c.name;
  }
}

TEST(SequenceTracks, LinkedClipsAndLoneBonds) {
  Built built = Build();
  EXPECT_EQ(built.sequence.LinkedClips(built.v1b), (std::vector<uint64_t>{built.v1b, built.audio}));
  EXPECT_EQ(built.sequence.LinkedClips(built.v1a), (std::vector<uint64_t>{built.v1a}));
  EXPECT_TRUE(built.sequence.LinkedClips(424242).empty());

  Sequence edited = built.sequence;
  ASSERT_TRUE(edited.FindTrackOfClip(built.audio)->Remove(built.audio));
  const Sequence beforeDrop = edited;
  DropBondsWithOneMember(edited);
  EXPECT_EQ(std::as_const(edited).FindClip(built.v1b)->linkGroupId, 0u);
  EXPECT_EQ(beforeDrop.FindClip(built.v1b)->linkGroupId, 77u);
  // Tracks without lone bonds are left shared.
  EXPECT_EQ(edited.Read().videoTracks[1].DataIdentity(), beforeDrop.Read().videoTracks[1].DataIdentity());

  Sequence intact = built.sequence;
  DropBondsWithOneMember(intact);
  EXPECT_EQ(intact.DataIdentity(), built.sequence.DataIdentity());

  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(5)).Grouped(5).Linked(6).Clip(F(5), F(5)).Grouped(5);
  Sequence grouped = b.Build();
  const uint64_t second = b.LastClipId();
  DropBondsWithOneMember(grouped);
  const Clip* first = grouped.Read().videoTracks[0].Clips()[0].get();
  EXPECT_EQ(first->groupId, 5u);
  EXPECT_EQ(first->linkGroupId, 0u);
  EXPECT_EQ(grouped.LinkedClips(first->id), (std::vector<uint64_t>{first->id, second}));
}

TEST(SequenceTimes, DurationIgnoresTranscriptsButViewExtentDoesNot) {
  Built built = Build();
  EXPECT_EQ(built.sequence.Duration(), F(20));
  EXPECT_EQ(built.sequence.ViewExtent(), F(40));
}

TEST(SequenceTimes, EditPointsAndAdjacentEdits) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(250), F(50));
  b.Audio(L"A1").Clip(F(260), F(10));
  b.TrackSettings().targeted = false;
  const Sequence s = b.Build();
  EXPECT_EQ(s.EditPoints(false), (std::vector<int64_t>{0, F(250), F(260), F(270), F(300)}));
  EXPECT_EQ(s.EditPoints(true), (std::vector<int64_t>{0, F(250), F(300)}));
  EXPECT_EQ(s.AdjacentEdit(F(125), false, false), 0);  // nothing earlier: the sequence start
  EXPECT_EQ(s.AdjacentEdit(F(255), true, false), F(260));
  EXPECT_EQ(s.AdjacentEdit(F(255), true, true), F(300));
  EXPECT_EQ(s.AdjacentEdit(F(265), false, false), F(260));
  EXPECT_EQ(s.AdjacentEdit(F(400), true, false), std::nullopt);
  EXPECT_EQ(Sequence().AdjacentEdit(0, false, false), std::nullopt);
}

TEST(SequenceTimes, SnapPrefersClipEdgesThenStartPlayheadAndMarkers) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(10), F(10)).Clip(F(20), F(10));
  const uint64_t second = b.LastClipId();
  b.Marker(F(41));
  Sequence s = b.Build();
  s.SetPlayhead(F(35));
  struct Case {
    const char* name;
    int64_t time, tolerance;
    uint64_t ignore;
    int64_t expected;
  };
  const Case cases[] = {
      {"nearest edge", F(21), F(2), 0, F(20)},
      {"out of reach", F(25), F(2), 0, F(25)},
      {"leaving out a clip", F(29), F(2), second, F(29)},
      {"sequence start", F(1), F(2), 0, 0},
      {"playhead", F(34), F(2), 0, F(35)},
      {"marker", F(42), F(2), 0, F(41)},
      {"negative tolerance is exact", F(20), -5, 0, F(20)},
      {"the smallest tick", std::numeric_limits<int64_t>::min(), F(2), 0, std::numeric_limits<int64_t>::min()},
      {"the smallest tick with any tolerance", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
       0, std::numeric_limits<int64_t>::min()},
      {"the largest tick", std::numeric_limits<int64_t>::max(), F(2), 0, std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Snap(c.time, c.tolerance, c.ignore), c.expected) << c.name;
}

TEST(SequenceState, PlayheadSelectionAndSettings) {
  Sequence s;
  s.SetPlayhead(F(3) + 17);
  EXPECT_EQ(s.Read().playhead, F(3));
  s.SetPlayhead(-100);
  EXPECT_EQ(s.Read().playhead, 0);
  s.Write().settings.frameRate = {0, 1};
  s.SetPlayhead(F(3));
  EXPECT_EQ(s.Read().playhead, 0);

  const std::vector<uint64_t> ids{4, 5};
  s.SetSelection(ids);
  const Sequence copy = s;
  s.SetSelection(ids);  // unchanged: nothing written, nothing copied
  EXPECT_EQ(s.DataIdentity(), copy.DataIdentity());
  s.SetSelection(std::vector<uint64_t>{5});
  EXPECT_NE(s.DataIdentity(), copy.DataIdentity());
  EXPECT_EQ(copy.Read().selection, ids);

  SequenceSettings settings = Sequence().Settings();
  SequenceSettings other = settings;
  other.frameRate = {50, 2};  // equal as a ratio
  EXPECT_EQ(settings, other);
  other.pixelAspect = {2, 1};
  EXPECT_FALSE(settings == other);
  other = settings;
  other.name = L"Cut";
  other.width = 1280;
  Sequence applied;
  applied.Write().kind = SequenceKind::TranscriptCut;
  applied.ApplySettings(other);
  EXPECT_EQ(applied.Settings(), other);
  EXPECT_EQ(applied.Read().kind, SequenceKind::TranscriptCut);
}

TEST(SequenceInvariants, Rules) {
  struct Case {
    const char* name;
    void (*edit)(Sequence&, const Built&);
    InvariantRule broken;
  };
  const Case cases[] = {
      {"unset in point with a negative out point", [](Sequence& s, const Built&) { s.Write().outPoint = -5; },
       InvariantRule::SequenceMarks},
      {"in point after out point",
       [](Sequence& s, const Built&) {
         s.Write().inPoint = 10;
         s.Write().outPoint = 10;
       },
       InvariantRule::SequenceMarks},
      {"two clips with one id on different tracks",
       [](Sequence& s, const Built& b) {
         Clip copy = *s.FindClip(b.v1a);
         copy.timelineStart = F(30);
         ASSERT_TRUE(s.TracksOfKind(TrackKind::Vuzer)[1].Insert(copy));
       },
       InvariantRule::SequenceIdsUnique},
      {"a clip sharing a track's id",
       [](Sequence& s, const Built& b) { s.FindClip(b.v2)->id = s.Read().videoTracks[0].Id(); },
       InvariantRule::TrackClipIndex},  // the track's index still holds the old id
      {"an audio clip on a video track", [](Sequence& s, const Built& b) { s.FindClip(b.v2)->kind = ClipKind::Audio; },
       InvariantRule::ClipTrackKind},
      {"a video clip on an audio track",
       [](Sequence& s, const Built& b) { s.FindClip(b.audio)->kind = ClipKind::Vuzer; }, InvariantRule::ClipTrackKind},
      {"a title on the transcript track",
       [](Sequence& s, const Built& b) { s.FindClip(b.transcript)->kind = ClipKind::Title; },
       InvariantRule::ClipTrackKind},
      {"a clip kind past the last",
       [](Sequence& s, const Built& b) { s.FindClip(b.v2)->kind = static_cast<ClipKind>(12); },
       InvariantRule::ClipKindKnown},
      {"an effect without id", [](Sequence& s, const Built& b) { s.FindClip(b.v2)->effects.emplace_back(); },
       InvariantRule::SequenceIdsUnique},
      {"an audio effect on a video clip",
       [](Sequence& s, const Built& b) {
         Effect effect;
         effect.id = 5000;
         effect.type = EffectType::Gain;
         s.FindClip(b.v2)->effects.push_back(effect);
       },
       InvariantRule::EffectDomain},
      {"an effect on a transcript clip",
       [](Sequence& s, const Built& b) {
         Effect effect;
         effect.id = 5000;
         s.FindClip(b.transcript)->effects.push_back(effect);
       },
       InvariantRule::TranscriptClipEffects},
      {"a constant-power transition on a video track",
       [](Sequence& s, const Built&) {
         Transition t = MakeTransition(TransitionType::constantPower, 5000);
         t.cutPoint = F(10);
         t.duration = F(2);
         t.outgoingClipId = s.Read().videoTracks[0].Clips()[0]->id;
         Track& track = s.TracksOfKind(TrackKind::Vuzer)[0];
         track.EnsureUniqueTransitions();
         track.Write().transitions->push_back(t);
       },
       InvariantRule::TransitionTrackKind},
      {"a transition naming a clip of another track",
       [](Sequence& s, const Built& b) {
         Transition t = MakeTransition(TransitionType::crossDissolve, 5000);
         t.cutPoint = F(10);
         t.duration = F(2);
         t.outgoingClipId = b.v2;
         Track& track = s.TracksOfKind(TrackKind::Vuzer)[0];
         track.EnsureUniqueTransitions();
         track.Write().transitions->push_back(t);
       },
       InvariantRule::TransitionClips},
      {"a transition longer than its incoming clip allows",
       [](Sequence& s, const Built& b) {
         Transition t = MakeTransition(TransitionType::crossDissolve, 5000);
         t.alignment = TransitionAlignment::startAtCut;
         t.cutPoint = F(10);
         t.duration = F(11);
         t.incomingClipId = b.v1b;
         Track& track = s.TracksOfKind(TrackKind::Vuzer)[0];
         track.EnsureUniqueTransitions();
         track.Write().transitions->push_back(t);
       },
       InvariantRule::TransitionRoom},
      {"a track id of 0", [](Sequence& s, const Built&) { s.TracksOfKind(TrackKind::Audio)[0].Write().id = 0; },
       InvariantRule::SequenceIdsUnique},
  };
  for (const Case& c : cases) {
    Built built = Build();
    ASSERT_TRUE(built.sequence.CheckInvariants()) << c.name;
    c.edit(built.sequence, built);
    EXPECT_FALSE(built.sequence.CheckInvariants()) << c.name;
    EXPECT_STREQ(InvariantRuleName(built.sequence.BrokenInvariant()), InvariantRuleName(c.broken)) << c.name;
  }
}

TEST(SequenceInvariants, AcceptsMarksAndTransitionsThatKeepTheRules) {
  Built built = Build();
  Sequence& s = built.sequence;
  s.Write().inPoint = 0;
  s.Write().outPoint = F(5);
  Effect gain;
  gain.id = 5000;
  gain.type = EffectType::Gain;
  s.FindClip(built.audio)->effects.push_back(gain);
  ASSERT_TRUE(s.TracksOfKind(TrackKind::Audio)[0].AddTransition(F(20), TransitionType::constantPower, F(4),
                                                                TransitionAlignment::startAtCut, 5001));
  EXPECT_TRUE(s.CheckInvariants());
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

// Which parts of a sequence an edit detached from a snapshot taken before it: the
// record, its markers, its transcript groups, and which tracks (in all-tracks order).
struct SequenceParts {
  bool record = false;
  bool markers = false;
  bool groups = false;
  std::vector<size_t> tracks = {};
  bool operator==(const SequenceParts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SequenceParts& p) {
  out << "record " << p.record << " markers " << p.markers << " groups " << p.groups << " tracks {";
  for (size_t i : p.tracks) out << ' ' << i;
  return out << " }";
}

SequenceParts DetachedFrom(const Sequence& live, const Sequence& snapshot) {
  SequenceParts p;
  p.record = live.DataIdentity() != snapshot.DataIdentity();
  p.markers = &live.Markers() != &snapshot.Markers();
  p.groups = &live.TranscriptGroups() != &snapshot.TranscriptGroups();
  const auto now = live.AllTracks();
  const auto before = snapshot.AllTracks();
  for (size_t i = 0; i < before.size(); ++i) {
    if (i >= now.size() || now[i]->DataIdentity() != before[i]->DataIdentity()) p.tracks.push_back(i);
  }
  return p;
}

TEST(SequenceCopyOnWrite, EachEditDetachesOnlyWhatItChanges) {
  // All-tracks order: 0 V1, 1 V2, 2 T1, 3 A1.
  const Built built = Build();
  const uint64_t v1a = built.v1a;
  const uint64_t audio = built.audio;
  struct Case {
    const char* name;
    std::function<void(Sequence&)> edit;
    SequenceParts expected;
  };
  const Case cases[] = {
      {"const reads",
       [&](Sequence& s) {
         const Sequence& c = s;
         c.AllTracks();
         c.FindTrackOfClip(audio);
         c.FindClip(v1a);
         c.LinkedClips(v1a);
         c.EditPoints(false);
         c.AdjacentEdit(F(5), true, false);
         c.Snap(F(9), F(2), 0);
         c.CompositeOrder();
         (void)c.CheckInvariants();
       },
       {}},
      {"settings", [](Sequence& s) { s.Write().settings.name = L"Renamed"; }, {.record = true}},
      {"playhead", [](Sequence& s) { s.SetPlayhead(F(3)); }, {.record = true}},
      {"mutable AllTracks", [](Sequence& s) { s.AllTracks(); }, {.record = true}},
      {"mutable FindTrack", [&](Sequence& s) { s.FindTrackOfClip(audio); }, {.record = true}},
      {"mutable FindClip", [&](Sequence& s) { s.FindClip(audio); }, {.record = true, .tracks = {3}}},
      {"markers", [](Sequence& s) { s.MutableMarkers(); }, {.record = true, .markers = true}},
      {"transcript groups", [](Sequence& s) { s.MutableTranscriptGroups(); }, {.record = true, .groups = true}},
      {"a new track", [](Sequence& s) { s.AddAudioTrack(999, L"A2"); }, {.record = true}},
      {"normalizing settled active tracks", [](Sequence& s) { s.NormalizeActiveTracks(); }, {}},
      {"dropping bonds that all have two members", [](Sequence& s) { DropBondsWithOneMember(s); }, {}},
  };
  for (const Case& c : cases) {
    Sequence live = built.sequence;
    live.NormalizeActiveTracks();
    const Sequence snapshot = live;
    c.edit(live);
    EXPECT_EQ(DetachedFrom(live, snapshot), c.expected) << c.name;
    EXPECT_EQ(snapshot.Read().settings.name, built.sequence.Read().settings.name) << c.name;
    EXPECT_EQ(snapshot.AllTracks().size(), 4u) << c.name;
  }
}

}  // namespace
}  // namespace mt::project
