#include "project/file/ProjectMigrations.h"

#include <gtest/gtest.h>

#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

Project WithSequences(std::initializer_list<Sequence> sequences) {
  Project project;
  for (const Sequence& s : sequences) project.MutableSequences().push_back(s);
  return project;
}

const Clip& OnlyClip(const Project& project, size_t clipIndex = 0) {
  return *project.Sequences()[0].Read().videoTracks[0].Clips()[clipIndex];
}

TEST(ProjectMigrationsTest, RepairMakesRatesPositive) {
  struct Case {
    const char* name;
    zk::Rational rate;
    zk::Rational expected;
    bool reverseToggled;
    int32_t corrected;
  };
  const Case cases[] = {
      {"negative denominator", {1, -2}, {1, 2}, true, 1},
      {"both negative", {-1, -2}, {1, 2}, false, 1},
      {"negative numerator", {-3, 2}, {3, 2}, true, 1},
      {"zero numerator left alone", {0, 1}, {0, 1}, false, 0},
      {"zero denominator left alone", {5, 0}, {5, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(10)).With([&](Clip& clip) { clip.speed.rate = c.rate; });
    Project project = WithSequences({b.Build()});
    int32_t trimmed = 0, untrimmable = 0;
    EXPECT_EQ(RepairLoadedProject(project, &trimmed, &untrimmable), c.corrected) << c.name;
    const Clip& clip = OnlyClip(project);
    EXPECT_EQ(clip.speed.rate.num, c.expected.num) << c.name;
    EXPECT_EQ(clip.speed.rate.den, c.expected.den) << c.name;
    EXPECT_EQ(clip.speed.reverse, c.reverseToggled) << c.name;
  }
}

TEST(ProjectMigrationsTest, RepairRefitsDurationsTrimsOrKeepsThem) {
  // A last clip whose stored duration is short of its source is lengthened.
  {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(10)).With([](Clip& c) { c.sourceOut = F(12); });
    Project project = WithSequences({b.Build()});
    int32_t trimmed = 0, untrimmable = 0;
    EXPECT_EQ(RepairLoadedProject(project, &trimmed, &untrimmable), 1);
    EXPECT_EQ(OnlyClip(project).timelineDuration, F(12));
    EXPECT_EQ(trimmed, 0);
  }
  // A clip followed too closely has its source trimmed to the room it has.
  {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(10)).With([](Clip& c) { c.sourceOut = F(14); }).Clip(F(10), F(5));
    Project project = WithSequences({b.Build()});
    int32_t trimmed = 0, untrimmable = 0;
    EXPECT_EQ(RepairLoadedProject(project, &trimmed, &untrimmable), 1);
    EXPECT_EQ(trimmed, 1);
    EXPECT_EQ(OnlyClip(project).timelineDuration, F(10));
    EXPECT_EQ(OnlyClip(project).sourceOut, F(10));
  }
  // A clip that can neither grow nor be trimmed (one source tick lasts longer than the
  // room) keeps its stored duration: lengthening it would overlap the next clip and
  // make a file that opened before unopenable.
  {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(1)).With([](Clip& c) {
      c.sourceOut = 1;
      c.speed.rate = {1, 1000000000000};
    });
    b.Clip(F(1), F(5));
    Project project = WithSequences({b.Build()});
    int32_t trimmed = 0, untrimmable = 0;
    EXPECT_EQ(RepairLoadedProject(project, &trimmed, &untrimmable), 0);
    EXPECT_EQ(untrimmable, 1);
    EXPECT_EQ(trimmed, 0);
    EXPECT_EQ(OnlyClip(project).timelineDuration, F(1));
  }
}

TEST(ProjectMigrationsTest, RepairClampsFadesAndCountsEachClipOnce) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10)).With([](Clip& c) {
    c.sourceOut = F(8);  // the duration needs correcting too
    c.fadeIn = F(6);
    c.fadeOut = F(6);
  });
  Project project = WithSequences({b.Build()});
  const Project before = project;
  int32_t trimmed = 0, untrimmable = 0;
  EXPECT_EQ(RepairLoadedProject(project, &trimmed, &untrimmable), 1);
  const Clip& clip = OnlyClip(project);
  EXPECT_EQ(clip.timelineDuration, F(8));
  EXPECT_LE(clip.fadeIn + clip.fadeOut, F(8));
  // The repair changed a copy: the snapshot taken before is as it was.
  EXPECT_EQ(OnlyClip(before).fadeIn, F(6));

  // A sound project is left shared.
  SequenceBuilder sound;
  sound.Video(L"V1").Clip(0, F(10));
  Project clean = WithSequences({sound.Build()});
  const Project snapshot = clean;
  EXPECT_EQ(RepairLoadedProject(clean, &trimmed, &untrimmable), 0);
  EXPECT_EQ(clean.Sequences()[0].DataIdentity(), snapshot.Sequences()[0].DataIdentity());
}

TEST(ProjectMigrationsTest, NestedAudioOnAnAudioTrackBelongsToTheTrack) {
  SequenceBuilder a({25, 1}, 100);
  a.Audio(L"A1").Clip(0, F(10));
  const Sequence nestedSource = a.Build();

  const auto host = [&](int64_t audioStart) {
    SequenceBuilder b({25, 1}, 500);
    b.Video(L"V1").Clip(0, F(10), 0, nestedSource.Id()).With([](Clip& c) { c.kind = ClipKind::Nested; });
    b.Audio(L"A1").Clip(audioStart, F(10), 0, nestedSource.Id());
    return b.Build();
  };
  struct Case {
    const char* name;
    bool sourceReadEarlier;
    int64_t audioStart;
    bool owned;
  };
  const Case cases[] = {
      {"overlapping audio of an earlier sequence", true, F(5), true},
      {"audio after the nested clip", true, F(10), false},
      {"source sequence comes later in the document", false, F(5), false},
  };
  for (const Case& c : cases) {
    Project project = c.sourceReadEarlier ? WithSequences({nestedSource}) : WithSequences({});
    Sequence sequence = host(c.audioStart);
    MigrateNestedAudioOwnership(sequence, project);
    EXPECT_EQ(sequence.Read().videoTracks[0].Clips()[0]->Extras().nestedAudioOnTrack, c.owned) << c.name;
  }
}

TEST(ProjectMigrationsTest, OlderVersionsMigrateTitleTracksAndGraphicAudio) {
  // A graphic clip with its own audio flag and a sound override, and an audio clip it
  // hosts, linked to the graphic clip.
  const auto build = [] {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(10)).With([](Clip& c) {
      c.kind = ClipKind::Graphic;
      c.MutableExtras().graphicAudioOnTrack = true;
      GraphicParameterOverride sound;
      sound.parameterId = "music";
      sound.value.type = GraphicParameterType::Sound;
      GraphicParameterOverride text;
      text.parameterId = "title";
      text.value.type = GraphicParameterType::Text;
      c.MutableExtras().graphic.overrides = {sound, text};
      c.linkGroupId = 77;
    });
    const uint64_t graphicId = b.LastClipId();
    b.Audio(L"A1").Clip(0, F(10)).With([&](Clip& c) {
      c.MutableExtras().graphicHostId = graphicId;
      c.linkGroupId = 77;
    });
    return WithSequences({b.Build()});
  };
  struct Case {
    const char* name;
    int32_t version;
    bool titleTracks;
    bool migrated;
    bool audioRemoved;
  };
  const Case cases[] = {
      {"current version changes nothing", 15, true, false, false},
      {"version 9 keeps graphic audio", 9, false, false, false},
      {"version 8 removes graphic audio", 8, false, true, true},
      {"version 7 removes graphic audio", 7, false, true, true},
      {"version 6 still loses graphic audio", 6, true, true, true},
      {"version 3 with title tracks", 3, true, true, true},
  };
  for (const Case& c : cases) {
    Project project = build();
    bool removed = false;
    EXPECT_EQ(ApplyProjectMigrations(c.version, project, c.titleTracks, &removed), c.migrated) << c.name;
    EXPECT_EQ(removed, c.audioRemoved) << c.name;
    const Sequence::Data& s = project.Sequences()[0].Read();
    const Clip& graphic = *s.videoTracks[0].Clips()[0];
    EXPECT_EQ(s.audioTracks[0].ClipCount(), c.audioRemoved ? 0u : 1u) << c.name;
    EXPECT_EQ(graphic.Extras().graphicAudioOnTrack, !c.audioRemoved) << c.name;
    EXPECT_EQ(graphic.Extras().graphic.overrides.size(), c.audioRemoved ? 1u : 2u) << c.name;
    // The link group left with one member is dissolved.
    EXPECT_EQ(graphic.linkGroupId, c.audioRemoved ? 0u : 77u) << c.name;
  }

  // Title tracks alone: a version-3 file migrates, a version-6 file does not.
  Project plain = WithSequences({});
  EXPECT_TRUE(ApplyProjectMigrations(3, plain, true, nullptr));
  EXPECT_FALSE(ApplyProjectMigrations(6, plain, true, nullptr));
  EXPECT_FALSE(ApplyProjectMigrations(3, plain, false, nullptr));
}

}  // namespace
}  // namespace mt::project
