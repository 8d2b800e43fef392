#include "project/commands/timeline/TransitionFit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/SequenceBuilder.h"

namespace mt::project::commands {
namespace {

using testing::F;
using testing::SequenceBuilder;

struct CrossfadeCase {
  const char* name;
  int64_t start;
  int64_t duration;
  AutoCrossfadePlan expected;
};

// V1: n [0, 40), m [60, 100); the placed clip is id 7 (not on the track).
TEST(PlanAutoCrossfade, OneOverlappedNeighbourGivesTheOverlap) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(40)).Clip(F(60), F(40));
  const Sequence sequence = b.Build();
  const Track& track = sequence.Read().videoTracks.front();
  const std::vector<CrossfadeCase> cases = {
      {"overlapping the last 10 frames of the neighbour before",
       F(30),
       F(20),
       {F(30), F(10), TransitionAlignment::startAtCut}},
      {"overlapping the first 5 frames of the neighbour after",
       F(45),
       F(20),
       {F(65), F(5), TransitionAlignment::endAtCut}},
      {"two neighbours give none", F(30), F(40), {0, 0, TransitionAlignment::startAtCut}},
      {"a neighbour covering the range gives none", F(10), F(10), {0, 0, TransitionAlignment::startAtCut}},
      {"a neighbour inside the range gives none", F(55), F(50), {0, 0, TransitionAlignment::startAtCut}},
      {"touching is not overlapping", F(40), F(20), {0, 0, TransitionAlignment::startAtCut}},
      {"no duration gives none", F(30), 0, {0, 0, TransitionAlignment::startAtCut}},
      {"a range up to the largest tick is cut off there",
       F(90),
       std::numeric_limits<int64_t>::max(),
       {F(90), F(10), TransitionAlignment::startAtCut}},
  };
  for (const CrossfadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AutoCrossfadePlan plan = PlanAutoCrossfade(track, 7, c.start, c.duration);
    EXPECT_EQ(plan.cutPoint, c.expected.cutPoint);
    EXPECT_EQ(plan.duration, c.expected.duration);
    EXPECT_EQ(plan.alignment, c.expected.alignment);
  }
  // The clip itself is ignored: re-planning a clip already on the track.
  const uint64_t first = track.Clips().front()->id;
  EXPECT_EQ(PlanAutoCrossfade(track, first, 0, F(70)).duration, F(10));
}

}  // namespace
}  // namespace mt::project::commands
