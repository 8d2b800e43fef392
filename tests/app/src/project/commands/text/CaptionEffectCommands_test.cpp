#include "project/commands/text/CaptionEffectCommands.h"

#include <gtest/gtest.h>

#include "project/CaptionEffect.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/effects/MakeEffect.h"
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

struct Captioned {
  Project project;
  uint64_t sequence = 0;
  uint64_t picture = 0;     // a video clip of a 1920 x 1080 item, no effects
  uint64_t second = 0;      // another video clip
  uint64_t captioned = 0;   // a video clip with one Captions effect reading `transcriptTrack`
  uint64_t captionsId = 0;  // that effect
  uint64_t threeLike = 0;   // three Captions or Music Visualization effects
  uint64_t fourLike = 0;    // four
  uint64_t still = 0;       // a still of a 1080 x 1350 item
  uint64_t nested = 0;      // a nested clip of a sequence with height 0
  uint64_t audio = 0;       // an audio clip
  uint64_t lockedClip = 0;  // a video clip on a locked track
  uint64_t transcriptTrack = 0;
  uint64_t otherTranscriptTrack = 0;
  uint64_t audioTrack = 0;
};

Effect Made(EffectType type, uint64_t id) {
  return MakeEffect(type, id);
}

Captioned MakeCaptioned() {
  Captioned f;
  AddTestMedia(f.project, 1, "/media/a.mov");
  MediaItem tall = testing::TestMedia(2, "/media/tall.png");
  tall.width = 1080;
  tall.height = 1350;
  f.project.AddMedia(tall, 0);
  SequenceBuilder flat({25, 1}, 500);
  Sequence flatSequence = flat.Build();
  flatSequence.Write().settings.height = 0;
  const uint64_t flatId = AddTestSequence(f.project, std::move(flatSequence));

  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S);
  f.picture = b.LastClipId();
  b.Clip(10 * S, 10 * S);
  f.second = b.LastClipId();
  b.Clip(20 * S, 10 * S);
  f.captioned = b.LastClipId();
  b.Clip(30 * S, 10 * S);
  f.threeLike = b.LastClipId();
  const uint64_t e1 = b.NextId(), e2 = b.NextId(), e3 = b.NextId();
  b.With([&](Clip& c) {
    c.effects = {Made(EffectType::Captions, e1), Made(EffectType::MusicVisualization, e2),
                 Made(EffectType::Captions, e3)};
  });
  b.Clip(40 * S, 10 * S);
  f.fourLike = b.LastClipId();
  const uint64_t e4 = b.NextId(), e5 = b.NextId(), e6 = b.NextId(), e7 = b.NextId();
  b.With([&](Clip& c) {
    c.effects = {Made(EffectType::Captions, e4), Made(EffectType::MusicVisualization, e5),
                 Made(EffectType::Captions, e6), Made(EffectType::MusicVisualization, e7)};
  });
  b.Clip(50 * S, 10 * S, 0, 2);
  f.still = b.LastClipId();
  b.Clip(60 * S, 10 * S, 0, flatId).With([](Clip& c) { c.kind = ClipKind::Nested; });
  f.nested = b.LastClipId();
  b.Video(L"V2").Clip(0, 10 * S);
  f.lockedClip = b.LastClipId();
  b.TrackSettings().locked = true;
  b.Audio(L"A1").Clip(0, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; });
  f.audio = b.LastClipId();
  f.audioTrack = b.LastTrackId();
  b.Transcript(L"Words");
  f.transcriptTrack = b.LastTrackId();
  b.Transcript(L"Other");
  f.otherTranscriptTrack = b.LastTrackId();
  Sequence sequence = b.Build();
  // The captioned clip reads the transcript track with the Broadcast look already.
  f.sequence = AddTestSequence(f.project, std::move(sequence));
  ProjectCommandPtr setup = ApplyCaptionEffects(f.sequence, {{f.captioned, 0, false}}, f.transcriptTrack,
                                                MakeCaptionStyle(CaptionStylePreset{}), TranscriptRules{});
  EXPECT_TRUE(setup->Apply(f.project));
  f.captionsId = f.project.FindSequence(f.sequence)->FindClip(f.captioned)->effects.back().id;
  return f;
}

const Clip& ClipIn(const Project& p, const Captioned& f, uint64_t clip) {
  return *p.FindSequence(f.sequence)->FindClip(clip);
}

const EffectParam& SourceOf(const Effect& effect) {
  static const EffectParam none;
  const EffectParam* param = effect.Find(L"Source Track");
  EXPECT_NE(param, nullptr);
  return param ? *param : none;
}

TEST(ApplyCaptionEffects, KeepsTheCommandLaw) {
  const CaptionStyle broadcast = MakeCaptionStyle(CaptionStylePreset{});
  const std::vector<FixtureCommandCase<Captioned>> cases = {
      {"a new effect reads the source track",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.picture, 0, false}}, f.transcriptTrack, broadcast, {});
       },
       LawOutcome::Changes,
       [](const Captioned& f, const Project& p) {
         const Clip& c = ClipIn(p, f, f.picture);
         ASSERT_EQ(c.effects.size(), 1u);
         EXPECT_EQ(c.effects[0].type, EffectType::Captions);
         EXPECT_EQ(SourceOf(c.effects[0]).reference, f.transcriptTrack);
         EXPECT_EQ(SourceOf(c.effects[0]).referenceScope, f.sequence);
         EXPECT_EQ(SourceOf(c.effects[0]).text, L"Words");
       }},
      {"the same look and source again is nothing to do",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.captioned, f.captionsId, false}}, f.transcriptTrack, broadcast, {});
       },
       LawOutcome::NothingToDo},
      {"source 0 clears the source",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.captioned, f.captionsId, false}}, 0, broadcast, {});
       },
       LawOutcome::Changes,
       [](const Captioned& f, const Project& p) {
         const EffectParam& source = SourceOf(*ClipIn(p, f, f.captioned).FindEffect(f.captionsId));
         EXPECT_EQ(source.reference, 0u);
         EXPECT_EQ(source.referenceScope, 0u);
         EXPECT_EQ(source.text, L"");
       }},
      {"a fourth caption-like effect is accepted",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.threeLike, 0, false}}, f.transcriptTrack, broadcast, {});
       },
       LawOutcome::Changes,
       [](const Captioned& f, const Project& p) { EXPECT_EQ(ClipIn(p, f, f.threeLike).effects.size(), 4u); }},
      {"a fifth is refused",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.fourLike, 0, false}}, f.transcriptTrack, broadcast, {});
       },
       LawOutcome::Fails, nullptr, RefusalCode::EffectRefused, [](const Captioned& f) { return ClipRef(f.fourLike); }},
      {"restyling one of four still works",
       [&](const Captioned& f) {
         const uint64_t first = ClipIn(f.project, f, f.fourLike).effects[0].id;
         return ApplyCaptionEffects(f.sequence, {{f.fourLike, first, false}}, f.transcriptTrack, broadcast, {});
       },
       LawOutcome::Changes},
      {"a new effect that keeps its source fails the whole edit",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.picture, 0, false}, {f.second, 0, true}}, f.transcriptTrack,
                                    broadcast, {});
       },
       LawOutcome::Fails},
      {"one clip named twice",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.captioned, 0, false}, {f.captioned, f.captionsId, false}},
                                    f.transcriptTrack, broadcast, {});
       },
       LawOutcome::Fails, nullptr, RefusalCode::ClipNamedTwice,
       [](const Captioned& f) { return ClipRef(f.captioned); }},
      {"an audio track as source",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.picture, 0, false}}, f.audioTrack, broadcast, {});
       },
       LawOutcome::Fails},
      {"an audio track as source is ignored when every target keeps its source",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.captioned, f.captionsId, true}}, f.audioTrack,
                                    MakeCaptionStyle(static_cast<CaptionStylePreset>(3)), {});
       },
       LawOutcome::Changes,
       [](const Captioned& f, const Project& p) {
         EXPECT_EQ(SourceOf(*ClipIn(p, f, f.captioned).FindEffect(f.captionsId)).reference, f.transcriptTrack);
       }},
      {"a locked track",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.lockedClip, 0, false}}, f.transcriptTrack, broadcast, {});
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const Captioned& f) {
         return TrackRef(f.project.FindSequence(f.sequence)->FindTrackOfClip(f.lockedClip)->Id());
       }},
      {"an audio clip",
       [&](const Captioned& f) {
         return ApplyCaptionEffects(f.sequence, {{f.audio, 0, false}}, f.transcriptTrack, broadcast, {});
       },
       LawOutcome::Fails},
      {"no targets makes no command",
       [&](const Captioned& f) { return ApplyCaptionEffects(f.sequence, {}, f.transcriptTrack, broadcast, {}); },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeCaptioned);
}

TEST(ApplyCaptionEffects, NewIdsInTargetOrderAndResults) {
  Captioned f = MakeCaptioned();
  auto results = std::make_shared<std::vector<CaptionEffectTarget>>();
  const uint64_t counter = f.project.IdCounter();
  ProjectCommandPtr command =
      ApplyCaptionEffects(f.sequence, {{f.second, 0, false}, {f.picture, 0, false}}, f.transcriptTrack,
                          MakeCaptionStyle(CaptionStylePreset{}), {}, results);
  ASSERT_TRUE(command->Apply(f.project));
  EXPECT_EQ(*results,
            (std::vector<CaptionEffectTarget>{{f.second, counter + 1, false}, {f.picture, counter + 2, false}}));

  auto again = std::make_shared<std::vector<CaptionEffectTarget>>();
  ProjectCommandPtr same = ApplyCaptionEffects(f.sequence, {{f.captioned, f.captionsId, false}}, f.transcriptTrack,
                                               MakeCaptionStyle(CaptionStylePreset{}), {}, again);
  EXPECT_FALSE(same->Apply(f.project));
  EXPECT_TRUE(same->NothingToDo());
  EXPECT_EQ(*again, (std::vector<CaptionEffectTarget>{{f.captioned, f.captionsId, false}})) << "listed when unchanged";
}

// The rules are fitted to the frame the caption is drawn on: the media's, else the
// sequence's (a nested sequence of height 0 does not count).
TEST(ApplyCaptionEffects, RulesFitTheClipsFrame) {
  const CaptionStyle style = MakeCaptionStyle(CaptionStylePreset{});
  TranscriptRules wide;
  wide.charsPerLine = 200;
  struct Case {
    const char* name;
    uint64_t Captioned::*clip;
    int32_t width;
    int32_t height;
  };
  ASSERT_NE(FitReadingRulesToLook(wide, style, 1080, 1350), FitReadingRulesToLook(wide, style, 1920, 1080))
      << "the two frames must tell the sizes apart";
  const Case cases[] = {
      {"a tall still", &Captioned::still, 1080, 1350},
      {"a nested clip of a flat sequence", &Captioned::nested, 1920, 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Captioned f = MakeCaptioned();
    const uint64_t clip = f.*c.clip;
    ASSERT_TRUE(ApplyCaptionEffects(f.sequence, {{clip, 0, false}}, f.transcriptTrack, style, wide)->Apply(f.project));
    const Effect& effect = ClipIn(f.project, f, clip).effects.back();
    EXPECT_EQ(EvaluateCaptionEffect(effect, 0).rules.charsPerLine,
              FitReadingRulesToLook(wide, style, c.width, c.height).charsPerLine);
  }
}

}  // namespace
}  // namespace mt::project::commands
