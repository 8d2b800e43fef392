#include "project/commands/text/CaptionDraftApply.h"

#include <gtest/gtest.h>

#include "project/CaptionEffect.h"
#include "project/Project.h"
#include "project/Track.h"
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

CaptionTranscriptSource Srt(uint64_t draftId, const char* path, int64_t start) {
  return {draftId, path, std::make_shared<const CaptionTrack>(CaptionTrack{{start, start + S, L"hello there"}})};
}

Transcript Words(const wchar_t* text) {
  Transcript t;
  t.locale = L"en";
  t.words = {{0, S, text, 1.0f, false}};
  return t;
}

struct Draft {
  Project project;
  uint64_t sequence = 0;
  uint64_t picture = 0;
  uint64_t audio = 0;        // recognized; no transcript yet
  uint64_t bondedAudio = 0;  // bonded to `transcript`
  uint64_t transcript = 0;
  uint64_t transcriptTrack = 0;
};

Draft MakeDraft() {
  Draft f;
  AddTestMedia(f.project, 1, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 30 * S);
  f.picture = b.LastClipId();
  b.Audio(L"A1").Clip(0, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; });
  f.audio = b.LastClipId();
  b.Clip(20 * S, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; }).Linked(66);
  f.bondedAudio = b.LastClipId();
  b.Transcript(L"T1").Clip(20 * S, 10 * S).With([](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.MutableExtras().transcript = Words(L"old");
  });
  b.Linked(66);
  f.transcript = b.LastClipId();
  f.transcriptTrack = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.SetTranscriptLocale(L"en");
  f.sequence = AddTestSequence(f.project, std::move(sequence));
  return f;
}

CaptionRecognizedSource Recognized(const Draft& f, uint64_t draftId, uint64_t clipId, const wchar_t* text) {
  const Sequence& s = *f.project.FindSequence(f.sequence);
  return {draftId, {clipId, Words(text)}, SnapshotCaptionClip(*s.FindClip(clipId)), BondedTranscriptsOf(s, clipId)};
}

uint64_t SourceOfPicture(const Project& p, const Draft& f) {
  const Clip& clip = *p.FindSequence(f.sequence)->FindClip(f.picture);
  EXPECT_EQ(clip.effects.size(), 1u);
  return clip.effects.empty() ? 0 : CaptionEffectSourceTrack(clip.effects.back());
}

ProjectCommandPtr Apply(const Draft& f, uint64_t source, std::vector<CaptionTranscriptSource> srts,
                        std::vector<CaptionRecognizedSource> recognized) {
  return ApplyCaptionEffectsWithSources(f.sequence, {{f.picture, 0, false}}, source,
                                        MakeCaptionStyle(CaptionStylePreset{}), {}, std::move(srts), {},
                                        std::move(recognized));
}

TEST(CaptionDraftApply, BudgetCountsAndChecksSources) {
  const auto srts = [](size_t n) {
    std::vector<CaptionTranscriptSource> list;
    for (size_t k = 0; k < n; ++k) list.push_back(Srt(100 + k, "a.srt", 0));
    return list;
  };
  const auto recognized = [](size_t n) {
    std::vector<CaptionRecognizedSource> list(n);
    for (size_t k = 0; k < n; ++k) list[k].draftTrackId = 500 + k;
    return list;
  };
  auto huge = std::make_shared<CaptionTrack>(CaptionTrack{{0, S, std::wstring(10'000'000, L'x')}});
  struct Case {
    const char* name;
    std::vector<CaptionTranscriptSource> srts;
    std::vector<CaptionRecognizedSource> recognized;
    bool within;
  };
  const std::vector<Case> cases = {
      {"16 files", srts(16), {}, true},
      {"17 files", srts(17), {}, false},
      {"4096 recognized clips", {}, recognized(4096), true},
      {"4097 recognized clips", {}, recognized(4097), false},
      {"one draft track id twice", {Srt(7, "a.srt", 0), Srt(7, "b.srt", 0)}, {}, false},
      {"draft track id 0", {Srt(0, "a.srt", 0)}, {}, false},
      {"no cues", {{8, "a.srt", std::make_shared<const CaptionTrack>()}}, {}, false},
      {"missing cues", {{8, "a.srt", nullptr}}, {}, false},
      {"40 MB of cue text", {{9, "big.srt", huge}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CaptionTranscriptSourcesWithinBudget(c.srts, c.recognized), c.within);
  }
}

TEST(CaptionDraftApply, KeepsTheCommandLaw) {
  const std::vector<FixtureCommandCase<Draft>> cases = {
      {"no sources is the plain command", [](const Draft& f) { return Apply(f, f.transcriptTrack, {}, {}); },
       LawOutcome::Changes,
       [](const Draft& f, const Project& p) { EXPECT_EQ(SourceOfPicture(p, f), f.transcriptTrack); }},
      {"the second file's draft track routes to its real track",
       [](const Draft& f) {
         return Apply(f, 901, {Srt(900, "one.srt", 0), Srt(901, "two.srt", 40 * S)}, {});
       },
       LawOutcome::Changes,
       [](const Draft& f, const Project& p) {
         const auto& tracks = p.FindSequence(f.sequence)->TracksOfKind(TrackKind::Transcript);
         ASSERT_EQ(tracks.size(), 3u);
         EXPECT_EQ(SourceOfPicture(p, f), tracks[2].Id());
         EXPECT_EQ(tracks[2].Clips().front()->name, L"two");
       }},
      {"a recognized clip's draft track routes to its transcript's track",
       [](const Draft& f) { return Apply(f, 902, {}, {Recognized(f, 902, f.audio, L"new")}); }, LawOutcome::Changes,
       [](const Draft& f, const Project& p) {
         const Sequence& s = *p.FindSequence(f.sequence);
         ASSERT_EQ(s.TracksOfKind(TrackKind::Transcript).size(), 2u);
         EXPECT_EQ(SourceOfPicture(p, f), s.TracksOfKind(TrackKind::Transcript).back().Id());
       }},
      {"a recognized clip with a bonded transcript routes to it",
       [](const Draft& f) { return Apply(f, 903, {}, {Recognized(f, 903, f.bondedAudio, L"fresh")}); },
       LawOutcome::Changes,
       [](const Draft& f, const Project& p) {
         EXPECT_EQ(SourceOfPicture(p, f), f.transcriptTrack);
         EXPECT_EQ(p.FindSequence(f.sequence)->FindClip(f.transcript)->Extras().transcript.words[0].text, L"fresh");
       }},
      {"a recognized clip that moved since",
       [](const Draft& f) {
         CaptionRecognizedSource r = Recognized(f, 904, f.audio, L"x");
         r.clip.timelineStart += S;
         return Apply(f, 904, {}, {r});
       },
       LawOutcome::Fails, nullptr, RefusalCode::DocumentMovedOn, [](const Draft& f) { return ClipRef(f.audio); }},
      {"a rate equal as a ratio",
       [](const Draft& f) {
         CaptionRecognizedSource r = Recognized(f, 905, f.audio, L"x");
         r.clip.rate = {2, 2};
         return Apply(f, 905, {}, {r});
       },
       LawOutcome::Changes},
      {"a rate that differs",
       [](const Draft& f) {
         CaptionRecognizedSource r = Recognized(f, 906, f.audio, L"x");
         r.clip.rate = {2, 1};
         return Apply(f, 906, {}, {r});
       },
       LawOutcome::Fails},
      {"a clip that gained a bonded transcript",
       [](const Draft& f) {
         CaptionRecognizedSource r = Recognized(f, 907, f.bondedAudio, L"x");
         r.bondedTranscripts.clear();
         return Apply(f, 907, {}, {r});
       },
       LawOutcome::Fails, nullptr, RefusalCode::DocumentMovedOn, [](const Draft& f) { return ClipRef(f.bondedAudio); }},
      {"over budget makes no command",
       [](const Draft& f) {
         std::vector<CaptionTranscriptSource> many;
         for (uint64_t k = 0; k < 17; ++k) many.push_back(Srt(800 + k, "a.srt", 0));
         return Apply(f, 0, many, {});
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeDraft);
}

TEST(CaptionDraftApply, WithoutSourcesNothingToDoStaysNothingToDo) {
  Draft f = MakeDraft();
  ASSERT_TRUE(Apply(f, f.transcriptTrack, {}, {})->Apply(f.project));
  const uint64_t effect = f.project.FindSequence(f.sequence)->FindClip(f.picture)->effects.at(0).id;
  testing::ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return ApplyCaptionEffectsWithSources(f.sequence, {{f.picture, effect, false}}, f.transcriptTrack,
                                              MakeCaptionStyle(CaptionStylePreset{}), {}, {}, {}, {});
      },
      LawOutcome::NothingToDo);
}

}  // namespace
}  // namespace mt::project::commands
