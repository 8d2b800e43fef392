#include "project/commands/timeline/BondedClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/SequenceBuilder.h"
#include "support/TestProject.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::F;
using testing::SequenceBuilder;

constexpr int64_t kSecond = zk::kTicksPerSecond;

TEST(BondedClips, ExpandClosesOverLinksAndGroups) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10)).Linked(5).Grouped(8);
  const uint64_t picture = b.LastClipId();
  b.Clip(F(20), F(10)).Grouped(8).Linked(6);
  const uint64_t title = b.LastClipId();
  b.Clip(F(40), F(10));
  const uint64_t loose = b.LastClipId();
  b.Audio(L"A1").Clip(0, F(10)).Linked(5);
  const uint64_t sound = b.LastClipId();
  b.Clip(F(20), F(10)).Linked(6);
  const uint64_t titleSound = b.LastClipId();
  const Sequence s = b.Build();

  struct Case {
    const char* name;
    std::vector<uint64_t> given;
    std::vector<uint64_t> expected;
  } cases[] = {
      {"picture reaches its sound, its group and the group's link", {picture}, {picture, title, sound, titleSound}},
      {"an unbonded clip stays alone", {loose}, {loose}},
      {"unknown ids are dropped", {999999, loose}, {loose}},
      {"nothing given", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint64_t> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ExpandBondedClips(s, c.given), expected);
  }
}

TEST(BondedClips, UnitsJoinBondsAndSortByStartTrackAndId) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(10), F(10)).Linked(5);
  const uint64_t picture = b.LastClipId();
  b.Clip(F(30), F(10));
  const uint64_t later = b.LastClipId();
  b.Audio(L"A1").Clip(F(10), F(10)).Linked(5).Grouped(9);
  const uint64_t sound = b.LastClipId();
  b.Audio(L"A2").Clip(F(5), F(10)).Grouped(9);
  const uint64_t grouped = b.LastClipId();
  b.Clip(F(30), F(5));
  const uint64_t lockedClip = b.LastClipId();
  b.TrackSettings().locked = true;
  const Sequence s = b.Build();

  const std::vector<BeatUnit> units =
      BuildBeatUnits(s, std::vector<uint64_t>{picture, later, sound, grouped, lockedClip});
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].clipIds, (std::vector<uint64_t>{picture, sound, grouped}));
  EXPECT_EQ(units[0].start, F(5)) << "the earliest start of the three";
  EXPECT_EQ(units[0].trackOrder, 0);
  EXPECT_TRUE(units[0].locked) << "the grouped clip lies on the locked track";
  // Both at 30 frames: V1 comes before A2.
  EXPECT_EQ(units[1].clipIds, std::vector<uint64_t>{later});
  EXPECT_FALSE(units[1].locked);
  EXPECT_EQ(units[2].clipIds, std::vector<uint64_t>{lockedClip});
  EXPECT_TRUE(units[2].locked);
}

// A1 plays media 20 (beats at 1 s and 1.01 s, same 25 fps frame, and 3 s); A2 plays it
// reversed over [0, 4 s) of its source.
TEST(BondedClips, BeatSourceMergesFramesAndMirrorsReversedClips) {
  Project project;
  AddTestMedia(project, 20, "/media/music.wav");
  project.FindMedia(20)->beats = {.ticks = {kSecond, kSecond + kSecond / 100, 3 * kSecond}, .present = true};
  SequenceBuilder b;
  b.Audio(L"A1").Clip(0, 4 * kSecond, 0, 20).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  const uint64_t forward = b.LastClipId();
  b.Audio(L"A2").Clip(10 * kSecond, 4 * kSecond, 0, 20).With([](Clip& c) {
    c.MutableExtras().showBeats = true;
    c.speed.reverse = true;
  });
  const uint64_t seq = AddTestSequence(project, b.Build());
  const Sequence& s = *project.FindSequence(seq);

  const BeatSource all = CollectBeatSource(s, project, {});
  // Reversed: source tick b shows at 4 s - 1 tick - b, snapped to its frame.
  const int64_t frame = F(1);
  const auto mirrored = [&](int64_t beat) { return 10 * kSecond + (4 * kSecond - 1 - beat) / frame * frame; };
  ASSERT_EQ(mirrored(kSecond + kSecond / 100), mirrored(kSecond)) << "the fixture needs both in one frame";
  EXPECT_EQ(all.beats, (std::vector<int64_t>{kSecond, 3 * kSecond, mirrored(3 * kSecond), mirrored(kSecond)}));
  EXPECT_FALSE(all.analysisMissing);

  const std::vector<uint64_t> excluded{forward};
  EXPECT_EQ(CollectBeatSource(s, project, excluded).beats.front(), mirrored(3 * kSecond));

  // Analysis for another stream: no beats, and the flag says analysis is missing.
  project.FindMedia(20)->beats.streamIndex = 1;
  const BeatSource other = CollectBeatSource(*project.FindSequence(seq), project, {});
  EXPECT_TRUE(other.beats.empty());
  EXPECT_TRUE(other.analysisMissing);
  project.FindMedia(20)->beats = {.ticks = {}, .streamIndex = 0, .present = true};
  EXPECT_TRUE(CollectBeatSource(*project.FindSequence(seq), project, {}).noPulse);
}

}  // namespace
}  // namespace mt::project::commands
