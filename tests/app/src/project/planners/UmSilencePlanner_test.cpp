#include "project/planners/UmSilencePlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/audio/NativeAudioReader.h"
#include "framework/audio/NativeAudioWriter.h"
#include "support/AudioTestSignals.h"
#include "support/TempDir.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project {
namespace {

using commands::AutoEditRange;
using commands::AutoEditReason;
using commands::AutoEditSettings;
using commands::SilenceDetection;
using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::Burst;
using testing::FeaturesOf;
using testing::FixedEnvelopes;
using testing::SequenceBuilder;
using testing::SpeechBursts;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t kFrame30 = kSecond / 30;
int64_t S(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1000)) * (kSecond / 1000);
}

constexpr uint32_t kRate = 16000;
const std::vector<Burst> kTalk = {{0.0, 2.0}, {3.0, 5.5}, {6.5, 10.0}};  // gaps [2, 3) and [5.5, 6.5)

// Analysed once: the feature builder is the slow part of these tests.
std::shared_ptr<const zk::audio::FeatureTrack> TalkFeatures() {
  static const std::shared_ptr<const zk::audio::FeatureTrack> track = FeaturesOf(SpeechBursts(kRate, 10, kTalk), kRate);
  return track;
}

AutoEditSettings LevelSettings() {
  AutoEditSettings s;
  s.detection = SilenceDetection::Level;
  s.silence.leadInSeconds = 0;
  s.silence.leadOutSeconds = 0;
  s.silence.minimumKeepSeconds = 0;
  return s;
}

// At 30 fps. V1: picture 0-10 s linked (5) to A1: talk 0-10 s of media 10. A2: a second
// microphone (media 11) 0-10 s. V2: a title 0-10 s. A3 (locked): media 12, linked (7)
// to nothing else.
struct Fixture {
  Project project;
  FixedEnvelopes envelopes;
  uint64_t seq = 0, picture = 0, talk = 0, second = 0, title = 0, locked = 0, a1 = 0;
  Fixture() {
    for (uint64_t id : {10, 11, 12}) AddTestMedia(project, id, "/media/" + std::to_string(id) + ".wav");
    SequenceBuilder b({30, 1});
    b.Video(L"V1").Clip(0, S(10), 0, 10).Linked(5);
    picture = b.LastClipId();
    b.Video(L"V2").Clip(0, S(10));
    b.With([](Clip& c) { c.kind = ClipKind::Title; });
    title = b.LastClipId();
    b.Audio(L"A1").Clip(0, S(10), 0, 10).Linked(5);
    talk = b.LastClipId();
    a1 = b.LastTrackId();
    b.Audio(L"A2").Clip(0, S(10), 0, 11);
    second = b.LastClipId();
    b.Audio(L"A3").Clip(0, S(10), 0, 12);
    locked = b.LastClipId();
    b.TrackSettings().locked = true;
    seq = AddTestSequence(project, b.Build());
    envelopes.features[10] = TalkFeatures();
  }
  const Sequence& Seq() const { return *project.FindSequence(seq); }
  AutoEditPlan Plan(const std::vector<uint64_t>& ids, const AutoEditSettings& s) const {
    return PlanUmSilenceRemoval(Seq(), project, ids, s, envelopes);
  }
};

// Within one frame of the gaps.
void ExpectRangesNear(const std::vector<AutoEditRange>& ranges, const std::vector<Burst>& gaps) {
  ASSERT_EQ(ranges.size(), gaps.size());
  for (size_t i = 0; i < gaps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(std::llabs(ranges[i].start - S(gaps[i].start)), kFrame30);
    EXPECT_LE(std::llabs(ranges[i].end - S(gaps[i].end)), kFrame30);
    EXPECT_EQ(ranges[i].reason, AutoEditReason::Silence);
  }
}

TEST(UmSilencePlanner, PlansTheLinkedAudioOfASelectedPicture) {
  const Fixture f;
  const AutoEditPlan plan = f.Plan({f.picture}, LevelSettings());
  EXPECT_EQ(plan.status, AutoEditStatus::Ready);
  EXPECT_EQ(plan.targetClipIds, (std::vector<uint64_t>{f.picture, f.talk}));
  ExpectRangesNear(plan.ranges, {{2.0, 3.0}, {5.5, 6.5}});
  EXPECT_EQ(plan.totalRemoved, plan.ranges[0].end - plan.ranges[0].start + plan.ranges[1].end - plan.ranges[1].start);
  EXPECT_EQ(plan.resultingDuration, S(10)) << "the unselected tracks keep the sequence at 10 s";
  EXPECT_EQ(plan.mediaId, 10u);
  EXPECT_DOUBLE_EQ(plan.mediaSeconds, 60.0);
  EXPECT_EQ(AutoEditStatusText(plan.status), L"Ready");

  // The resulting duration counts only the rippled tracks.
  EXPECT_EQ(ResultingSequenceDuration(f.Seq(), {f.a1}, {{S(1), S(2), AutoEditReason::Silence, L""}}), S(10));
  std::set<uint64_t> all;
  for (const Track* t : f.Seq().AllTracks()) all.insert(t->Id());
  EXPECT_EQ(
      ResultingSequenceDuration(
          f.Seq(), all, {{S(1), S(2), AutoEditReason::Silence, L""}, {S(9), S(10), AutoEditReason::Silence, L""}}),
      S(8));
}

TEST(UmSilencePlanner, StatusesStopThePlanning) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> prepare;
    std::function<std::vector<uint64_t>(const Fixture&)> ids;
    std::function<void(AutoEditSettings&)> settings;
    AutoEditStatus status;
    const char* token;
  } cases[] = {
      {"nothing selected",
       {},
       [](const Fixture&) { return std::vector<uint64_t>{}; },
       {},
       AutoEditStatus::NoSelection,
       "no_selection"},
      {"only a title",
       {},
       [](const Fixture& f) { return std::vector<uint64_t>{f.title}; },
       {},
       AutoEditStatus::NoAudio,
       "no_audio"},
      {"only a locked clip",
       {},
       [](const Fixture& f) { return std::vector<uint64_t>{f.locked}; },
       {},
       AutoEditStatus::Locked,
       "locked"},
      {"no removal chosen",
       {},
       [](const Fixture& f) { return std::vector<uint64_t>{f.talk}; },
       [](AutoEditSettings& s) { s.removeSilence = false; },
       AutoEditStatus::NothingToDo,
       "nothing_to_do"},
      {"analysis running",
       [](Fixture& f) { f.envelopes.analyzing.insert(11); },
       [](const Fixture& f) { return std::vector<uint64_t>{f.second}; },
       {},
       AutoEditStatus::Analyzing,
       "analyzing"},
      {"analysis failed",
       [](Fixture& f) {
         f.envelopes.analyzing.insert(11);
         f.envelopes.errors[11] = L"The file could not be decoded.";
       },
       [](const Fixture& f) { return std::vector<uint64_t>{f.second}; },
       {},
       AutoEditStatus::NoAnalysis,
       "no_analysis"},
      {"entirely silent where the clip plays",
       [](Fixture& f) {
         // The media speaks in its first second only; the clip plays 2 s to 10 s.
         f.envelopes.features[11] = FeaturesOf(SpeechBursts(kRate, 10, {{0.0, 1.0}}), kRate);
         Clip* clip = f.project.FindSequence(f.seq)->FindClip(f.second);
         clip->sourceIn = S(2);
         clip->timelineDuration = S(8);
       },
       [](const Fixture& f) { return std::vector<uint64_t>{f.second}; },
       {},
       AutoEditStatus::AllSilent,
       "all_silent"},
      {"fillers without a transcript",
       {},
       [](const Fixture& f) { return std::vector<uint64_t>{f.talk}; },
       [](AutoEditSettings& s) {
         s.removeSilence = false;
         s.removeFillers = true;
         s.fillerWords = {L"um"};
       },
       AutoEditStatus::NoTranscript,
       "no_transcript"},
      {"speech detection waits for voice activity", [](Fixture& f) { f.envelopes.analyzingVad.insert(10); },
       [](const Fixture& f) { return std::vector<uint64_t>{f.talk}; },
       [](AutoEditSettings& s) { s.detection = SilenceDetection::Speech; }, AutoEditStatus::Analyzing, "analyzing"},
      {"speech detection without voice activity falls back to level",
       {},
       [](const Fixture& f) { return std::vector<uint64_t>{f.talk}; },
       [](AutoEditSettings& s) { s.detection = SilenceDetection::Speech; },
       AutoEditStatus::Ready,
       "ready"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.envelopes.progress = 4.5;
    if (c.prepare) c.prepare(f);
    AutoEditSettings settings = LevelSettings();
    if (c.settings) c.settings(settings);
    const AutoEditPlan plan = f.Plan(c.ids(f), settings);
    EXPECT_EQ(plan.status, c.status);
    EXPECT_STREQ(AutoEditStatusToken(plan.status), c.token);
    if (plan.status != AutoEditStatus::Ready) {
      EXPECT_TRUE(plan.ranges.empty());
    }
    if (plan.status == AutoEditStatus::Analyzing) {
      EXPECT_DOUBLE_EQ(plan.analysisSeconds, 4.5);
    }
  }
  EXPECT_EQ(AutoEditStatusText(static_cast<AutoEditStatus>(12)), L"Nothing to do");
  EXPECT_EQ(AutoEditStatusText(AutoEditStatus::AllSilent), L"The selected clip is entirely silent");
}

TEST(UmSilencePlanner, NestedSequencesWithoutSoundSayWhy) {
  Fixture f;
  SequenceBuilder empty({30, 1}, 5000);
  empty.Video(L"V1").Clip(0, S(2));
  const uint64_t silentSeq = AddTestSequence(f.project, empty.Build());
  SequenceBuilder voiced({30, 1}, 6000);
  voiced.Audio(L"A1").Clip(0, S(2), 0, 10);
  const uint64_t voicedSeq = AddTestSequence(f.project, voiced.Build());
  SequenceBuilder host({30, 1}, 7000);
  host.Video(L"V1").Clip(0, S(2), 0, silentSeq).With([](Clip& c) { c.kind = ClipKind::Nested; });
  const uint64_t silentNest = host.LastClipId();
  host.Clip(S(2), S(2), 0, voicedSeq).With([](Clip& c) { c.kind = ClipKind::Nested; });
  const uint64_t voicedNest = host.LastClipId();
  const uint64_t hostSeq = AddTestSequence(f.project, host.Build());
  f.envelopes.inaudible.insert(voicedSeq);
  const Sequence& s = *f.project.FindSequence(hostSeq);

  const AutoEditPlan none = PlanUmSilenceRemoval(s, f.project, {silentNest}, LevelSettings(), f.envelopes);
  EXPECT_EQ(none.status, AutoEditStatus::NestedNoAudio);
  const AutoEditPlan muted = PlanUmSilenceRemoval(s, f.project, {voicedNest}, LevelSettings(), f.envelopes);
  EXPECT_EQ(muted.status, AutoEditStatus::NestedSilent);
  EXPECT_EQ(muted.mediaId, voicedSeq);
}

TEST(UmSilencePlanner, APauseWhereAnotherMicrophoneSpeaksIsKept) {
  Fixture f;
  // The second microphone speaks through the first gap only.
  f.envelopes.features[11] = FeaturesOf(SpeechBursts(kRate, 10, {{1.8, 3.2}}), kRate);
  const AutoEditPlan plan = f.Plan({f.talk, f.second}, LevelSettings());
  EXPECT_EQ(plan.status, AutoEditStatus::Ready);
  EXPECT_TRUE(plan.overlappingAudioKept);
  ExpectRangesNear(plan.ranges, {{5.5, 6.5}});
}

TEST(UmSilencePlanner, KeepRangesAndTransitionsLeaveCandidatesOut) {
  Fixture f;
  AutoEditSettings keep = LevelSettings();
  keep.keepRanges = {{S(2.5), S(2.6), AutoEditReason::Silence, L""}};
  const AutoEditPlan kept = f.Plan({f.talk}, keep);
  ExpectRangesNear(kept.ranges, {{5.5, 6.5}});

  // A dissolve on the picture track at 6 s touches the second pause.
  Track* v1 = f.project.FindSequence(f.seq)->FindTrackOfClip(f.picture);
  ASSERT_NE(v1->SplitAt(S(6), 9000, {30, 1}), 0u);
  ASSERT_TRUE(v1->AddTransition(S(6), TransitionType::crossDissolve, S(0.2), TransitionAlignment::centered, 9001));
  const AutoEditPlan plan = f.Plan({f.talk}, LevelSettings());
  EXPECT_EQ(plan.transitions, 1u);
  ExpectRangesNear(plan.ranges, {{2.0, 3.0}});
}

TEST(UmSilencePlanner, CandidatesSnapSilenceDownAndWordsUp) {
  Clip clip;
  clip.kind = ClipKind::Audio;
  clip.sourceIn = 0;
  clip.sourceOut = S(10);
  clip.timelineStart = S(1);
  clip.timelineDuration = S(10);
  std::vector<AutoEditRange> list;
  AddCandidate(list, clip, kFrame30 + 1, 5 * kFrame30 + 7, AutoEditReason::Silence, L"", {30, 1});
  AddCandidate(list, clip, kFrame30 + 1, 5 * kFrame30 + 7, AutoEditReason::Filler, L"um", {30, 1});
  AddCandidate(list, clip, S(9.9), S(20), AutoEditReason::Silence, L"", {30, 1});  // clamped to the clip
  AddCandidate(list, clip, S(3), S(3), AutoEditReason::Silence, L"", {30, 1});     // empty
  const std::vector<AutoEditRange> expected = {
      {S(1) + kFrame30, S(1) + 5 * kFrame30, AutoEditReason::Silence, L""},
      {S(1) + 2 * kFrame30, S(1) + 5 * kFrame30, AutoEditReason::Filler, L"um"},
      {S(10.9), S(11), AutoEditReason::Silence, L""},
  };
  EXPECT_EQ(list, expected);
}

// End to end: the talk is written to a WAV file, read back and analysed by
// framework/audio; removing the silence cuts exactly the gaps.
TEST(UmSilencePlanner, SilenceRemovalOfAWavFileCutsTheGaps) {
  zk::test::TempDir dir;
  const std::filesystem::path wav = dir / "talk.wav";
  constexpr uint32_t kWavRate = 48000;
  const std::vector<Burst> bursts = {{0.0, 1.5}, {2.3, 4.0}, {5.2, 6.0}};
  {
    const std::vector<float> samples = SpeechBursts(kWavRate, 6.0, bursts);
    zk::audio::NativeAudioWriter writer;
    ASSERT_TRUE(writer.Open(
        wav, {zk::audio::NativeAudioContainer::Wav, zk::audio::NativeSampleEncoding::Integer, kWavRate, 1, 16}));
    ASSERT_TRUE(writer.WriteFrames(samples.data(), samples.size()));
    ASSERT_TRUE(writer.Finish()) << writer.LastError();
  }
  zk::audio::NativeAudioReader reader;
  ASSERT_TRUE(reader.Open(wav)) << reader.LastError();
  std::vector<float> read(reader.FrameCount());
  ASSERT_EQ(reader.ReadFrames(read.data(), read.size()), read.size());

  Fixture f;
  f.envelopes.features[10] = FeaturesOf(read, kWavRate);
  Project& p = f.project;
  p.FindSequence(f.seq)->FindTrackOfClip(f.talk)->TrimTail(f.talk, S(6), {30, 1});
  p.FindSequence(f.seq)->FindTrackOfClip(f.picture)->TrimTail(f.picture, S(6), {30, 1});
  const AutoEditSettings settings = LevelSettings();
  const AutoEditPlan plan = f.Plan({f.talk}, settings);
  ASSERT_EQ(plan.status, AutoEditStatus::Ready);
  ExpectRangesNear(plan.ranges, {{1.5, 2.3}, {4.0, 5.2}});

  ProjectCommandPtr command = commands::UmSilenceRemoval(f.seq, {f.talk}, settings, plan.ranges);
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->Apply(p));
  const testing::Spans pieces = testing::SpansOf(p, f.seq, f.a1);
  ASSERT_EQ(pieces.size(), 3u);
  int64_t at = 0;
  for (size_t i = 0; i < bursts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pieces[i].first, at) << "the pieces close up";
    EXPECT_LE(std::llabs(pieces[i].second - S(bursts[i].end - bursts[i].start)), 2 * kFrame30);
    at += pieces[i].second;
  }
  EXPECT_EQ(testing::SpansOf(p, f.seq, f.a1),
            testing::SpansOf(*p.FindSequence(f.seq), p.FindSequence(f.seq)->FindTrackOfClip(f.picture)->Id()))
      << "the linked picture is cut the same way";
}

}  // namespace
}  // namespace mt::project
