#include <gtest/gtest.h>

#include "project/CaptionEffect.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/commands/text/CaptionEffectCommands.h"
#include "project/commands/text/TranscriptCommands.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;

struct Recording {
  Project project;
  uint64_t sequence = 0;
  uint64_t first = 0;        // audio clip at 0 s, no transcript
  uint64_t second = 0;       // audio clip at 20 s on the same track, no transcript
  uint64_t bondedAudio = 0;  // audio clip at 40 s bonded to `transcript`
  uint64_t transcript = 0;   // its transcript clip
  uint64_t transcriptTrack = 0;
  uint64_t picture = 0;  // video clip over 0..30 s
  uint64_t reader = 0;   // video clip at 40 s carrying Captions that read `transcriptTrack`
  uint64_t lockedPicture = 0;
};

Transcript Spoken(const wchar_t* text) {
  Transcript t;
  t.locale = L"en";
  t.origin = TranscriptOrigin::Whisper;
  t.words = {{0, S, text, 0.9f, false}};
  return t;
}

Recording MakeRecording() {
  Recording f;
  AddTestMedia(f.project, 1, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 30 * S);
  f.picture = b.LastClipId();
  b.Clip(40 * S, 10 * S);
  f.reader = b.LastClipId();
  b.Video(L"V2").Clip(0, 30 * S);
  f.lockedPicture = b.LastClipId();
  b.TrackSettings().locked = true;
  b.Audio(L"A1").Clip(0, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; });
  f.first = b.LastClipId();
  b.Clip(20 * S, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; });
  f.second = b.LastClipId();
  b.Clip(40 * S, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; }).Linked(88);
  f.bondedAudio = b.LastClipId();
  b.Transcript(L"Spoken").Clip(40 * S, 10 * S).With([](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.MutableExtras().transcript = Spoken(L"old");
  });
  b.Linked(88);
  f.transcript = b.LastClipId();
  f.transcriptTrack = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.SetTranscriptLocale(L"en");
  f.sequence = AddTestSequence(f.project, std::move(sequence));
  EXPECT_TRUE(ApplyCaptionEffects(f.sequence, {{f.reader, 0, false}}, f.transcriptTrack,
                                  MakeCaptionStyle(CaptionStylePreset{}), TranscriptRules{})
                  ->Apply(f.project));
  return f;
}

const Sequence& Seq(const Project& p, const Recording& f) {
  return *p.FindSequence(f.sequence);
}

TEST(TranscriptionResults, KeepsTheCommandLaw) {
  const std::vector<FixtureCommandCase<Recording>> cases = {
      {"two clips of one audio track share one new transcript track",
       [](const Recording& f) {
         return ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"one")}, {f.second, Spoken(L"two")}}, {});
       },
       LawOutcome::Changes,
       [](const Recording& f, const Project& p) {
         const auto& tracks = Seq(p, f).TracksOfKind(TrackKind::Transcript);
         ASSERT_EQ(tracks.size(), 2u) << "the second new track was deleted";
         EXPECT_EQ(tracks[1].ClipCount(), 2u);
       }},
      {"an existing transcript clip is replaced in place",
       [](const Recording& f) {
         return ApplyTranscriptionResults(f.sequence, {{f.bondedAudio, Spoken(L"new")}}, {});
       },
       LawOutcome::Changes,
       [](const Recording& f, const Project& p) {
         EXPECT_EQ(Seq(p, f).TracksOfKind(TrackKind::Transcript).size(), 1u);
         EXPECT_EQ(Seq(p, f).FindClip(f.transcript)->Extras().transcript.words.at(0).text, L"new");
       }},
      {"the stored transcript again is nothing to do",
       [](const Recording& f) {
         return ApplyTranscriptionResults(f.sequence, {{f.bondedAudio, Spoken(L"old")}}, {});
       },
       LawOutcome::NothingToDo},
      {"a clip no longer in the sequence fails everything",
       [](const Recording& f) {
         return ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"one")}, {999999, Spoken(L"gone")}}, {});
       },
       LawOutcome::Fails},
      {"captions on a locked track fail everything",
       [](const Recording& f) {
         return ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"one")}},
                                          {{f.first, f.lockedPicture, nullptr}});
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const Recording& f) {
         return TrackRef(f.project.FindSequence(f.sequence)->FindTrackOfClip(f.lockedPicture)->Id());
       }},
      {"a caption target whose source was not transcribed is ignored",
       [](const Recording& f) {
         return ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"one")}}, {{f.second, f.picture, nullptr}});
       },
       LawOutcome::Changes,
       [](const Recording& f, const Project& p) { EXPECT_TRUE(Seq(p, f).FindClip(f.picture)->effects.empty()); }},
      {"two targets with one caption clip and source give one effect",
       [](const Recording& f) {
         return ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"one")}},
                                          {{f.first, f.picture, nullptr}, {f.first, f.picture, nullptr}});
       },
       LawOutcome::Changes,
       [](const Recording& f, const Project& p) {
         const Sequence& s = Seq(p, f);
         const auto& clip = *s.FindClip(f.picture);
         ASSERT_EQ(clip.effects.size(), 1u);
         EXPECT_EQ(CaptionEffectSourceTrack(clip.effects[0]), s.TracksOfKind(TrackKind::Transcript).back().Id());
       }},
  };
  testing::ExpectCommandLawForEach(cases, &MakeRecording);
}

TEST(TranscriptionResults, LabelsAndResults) {
  Recording f = MakeRecording();
  EXPECT_EQ(ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"a")}}, {})->Label(), L"Transcribe");
  EXPECT_EQ(ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"a")}}, {{f.first, f.picture, nullptr}})->Label(),
            L"Transcribe and Add Captions");
  EXPECT_EQ(ApplyTranscriptionResults(f.sequence, {}, {}), nullptr);

  // A caption clip already reading the transcript track is listed and left alone.
  const uint64_t existing = Seq(f.project, f).FindClip(f.reader)->effects.at(0).id;
  auto results = std::make_shared<std::vector<CaptionEffectTarget>>();
  ProjectCommandPtr command = ApplyTranscriptionResults(f.sequence, {{f.bondedAudio, Spoken(L"fresh")}},
                                                        {{f.bondedAudio, f.reader, nullptr}}, results);
  ASSERT_TRUE(command->Apply(f.project));
  EXPECT_EQ(*results, (std::vector<CaptionEffectTarget>{{f.reader, existing, false}}));
  EXPECT_EQ(Seq(f.project, f).FindClip(f.reader)->effects.size(), 1u);
}

// New effects start from the plain rules, whatever script the words are in.
TEST(TranscriptionResults, NewEffectsStartFromThePlainRules) {
  Recording f = MakeRecording();
  Transcript cjk = Spoken(L"\u65E5\u672C\u8A9E\u306E\u5B57\u5E55");
  auto results = std::make_shared<std::vector<CaptionEffectTarget>>();
  ASSERT_TRUE(ApplyTranscriptionResults(f.sequence, {{f.first, cjk}}, {{f.first, f.picture, nullptr}}, results)
                  ->Apply(f.project));
  ASSERT_EQ(results->size(), 1u);
  const Effect& effect = *Seq(f.project, f).FindClip(f.picture)->FindEffect(results->at(0).effectId);
  const TranscriptRules rules = EvaluateCaptionEffect(effect, 0).rules;
  const CaptionStyle broadcast = MakeCaptionStyle(CaptionStylePreset{});
  EXPECT_EQ(rules.charsPerLine, FitReadingRulesToLook(TranscriptRules{}, broadcast, 1920, 1080).charsPerLine);
  EXPECT_EQ(rules.maxLines, 2);
}

// The copy's ids are adopted only when the project may hold them: a transcription that
// runs out of ids changes nothing and says why.
TEST(TranscriptionResults, RunningOutOfIdsIsRefused) {
  Recording f = MakeRecording();
  f.project.NoteId(kMaxProjectId - 1);
  const Project before = f.project;
  ProjectCommandPtr command = ApplyTranscriptionResults(f.sequence, {{f.first, Spoken(L"one")}}, {});
  ASSERT_FALSE(command->Apply(f.project));
  ASSERT_NE(LastRefusalOf(*command), nullptr);
  EXPECT_EQ(LastRefusalOf(*command)->code, RefusalCode::IdsExhausted);
  EXPECT_LE(f.project.IdCounter(), kMaxProjectId);
  EXPECT_TRUE(testing::SameDocument(f.project, before, {.idCounter = false}));
}

TEST(TranscriptionResults, ResolvePrefersBondedSources) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S).Linked(5);
  const uint64_t bondedPicture = b.LastClipId();
  b.Clip(20 * S, 10 * S);
  const uint64_t loosePicture = b.LastClipId();
  b.Audio(L"A1").Clip(0, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; });
  const uint64_t overlapping = b.LastClipId();
  b.Clip(10 * S, 15 * S).With([](Clip& c) { c.kind = ClipKind::Audio; }).Linked(5);
  const uint64_t bonded = b.LastClipId();
  b.Audio(L"A2").Clip(22 * S, 2 * S).With([](Clip& c) { c.kind = ClipKind::Audio; });
  const uint64_t inside = b.LastClipId();
  const Sequence s = b.Build();
  const auto pairs =
      ResolveTranscriptionCaptionTargets(s, {overlapping, bonded, inside}, {bondedPicture, 12345, loosePicture});
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].sourceClipId, bonded);
  EXPECT_EQ(pairs[0].captionClipId, bondedPicture);
  EXPECT_EQ(pairs[1].sourceClipId, bonded) << "overlap, source order";
  EXPECT_EQ(pairs[1].captionClipId, loosePicture);
  EXPECT_EQ(pairs[2].sourceClipId, inside);
  EXPECT_EQ(pairs[2].captionClipId, loosePicture);
}

}  // namespace
}  // namespace mt::project::commands
