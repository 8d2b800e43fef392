#pragma once
// Lookups shared by the timeline edit tests: read a clip or track of a project after an
// edit, and the clips of one track in order. Everything answers null or empty for what
// is not there, so a test states what it expects instead of crashing. Also the runner of
// a table of commands made on a fresh fixture each, which also checks why a command
// refused when the row says.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "project/Project.h"
#include "project/edit/Refusal.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"

namespace mt::project::testing {

inline const Sequence& SequenceOf(const Project& project, uint64_t sequenceId) {
  const Sequence* sequence = project.FindSequence(sequenceId);
  if (sequence == nullptr) {
    ADD_FAILURE() << "sequence " << sequenceId << " is missing";
    static const Sequence empty;
    return empty;
  }
  return *sequence;
}

inline const Clip* ClipOf(const Project& project, uint64_t sequenceId, uint64_t clipId) {
  return SequenceOf(project, sequenceId).FindClip(clipId);
}

// (start, duration) of every clip of a track, in order.
using Spans = std::vector<std::pair<int64_t, int64_t>>;

inline Spans SpansOf(const Track& track) {
  Spans spans;
  for (const Track::ClipPtr& clip : track.Clips()) spans.emplace_back(clip->timelineStart, clip->timelineDuration);
  return spans;
}

// Empty, and a test failure, when the track is not in the sequence.
inline Spans SpansOf(const Sequence& sequence, uint64_t trackId) {
  const Track* track = sequence.FindTrack(trackId);
  if (track == nullptr) {
    ADD_FAILURE() << "track " << trackId << " is missing";
    return {};
  }
  return SpansOf(*track);
}

inline Spans SpansOf(const Project& project, uint64_t sequenceId, uint64_t trackId) {
  return SpansOf(SequenceOf(project, sequenceId), trackId);
}

inline int64_t StartOf(const Project& project, uint64_t sequenceId, uint64_t clipId) {
  const Clip* clip = ClipOf(project, sequenceId, clipId);
  EXPECT_NE(clip, nullptr) << "clip " << clipId << " is missing";
  return clip ? clip->timelineStart : -1;
}

inline int64_t EndOf(const Project& project, uint64_t sequenceId, uint64_t clipId) {
  const Clip* clip = ClipOf(project, sequenceId, clipId);
  EXPECT_NE(clip, nullptr) << "clip " << clipId << " is missing";
  return clip ? clip->timelineStart + clip->timelineDuration : -1;
}

// The clip of the half-speed rows: rate 1/2, showing [F(1400) + 1, F(1500)) of a 60 s
// test media item (TestProject.h). Its in-point lies one tick past a frame and its
// out-point at the media's end, so its source does not fill its last frame: 100 frames
// less a tick of source last 200 frames on the timeline. Use it through
// SequenceBuilder::With on a clip of 200 frames.
inline constexpr int64_t kOddInPoint = F(1400) + 1;
inline constexpr int64_t kTestMediaEnd = F(1500);
inline void MakeHalfSpeedAtOddOffset(Clip& clip) {
  clip.speed.rate = {1, 2};
  clip.sourceIn = kOddInPoint;
  clip.sourceOut = kTestMediaEnd;
  clip.timelineDuration = F(200);
}

// Expects the clip's source to lie inside [0, mediaEnd) and to be the range given.
inline void ExpectSource(const Clip* clip, int64_t in, int64_t out, int64_t mediaEnd = kTestMediaEnd) {
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sourceIn, in);
  EXPECT_EQ(clip->sourceOut, out);
  EXPECT_GE(clip->sourceIn, 0) << "source before the media's start";
  EXPECT_LE(clip->sourceOut, mediaEnd) << "source past the media's end";
}

// One row of a command table: the command made on a fresh fixture, the outcome the
// command law must see, an optional check of the project after the command, and for a
// command that refuses when applied the refusal it must give (not checked while None)
// with the object it names.
template <typename Fixture>
struct FixtureCommandCase {
  const char* name;
  std::function<ProjectCommandPtr(const Fixture&)> make;
  LawOutcome outcome;
  std::function<void(const Fixture&, const Project&)> check;
  RefusalCode refusal = RefusalCode::None;
  std::function<ObjectRef(const Fixture&)> concerns = nullptr;
};

// Runs the command law over every row, each on its own `makeFixture()`, and checks the
// refusal of the rows that name one.
template <typename Fixture>
void ExpectCommandLawForEach(const std::vector<FixtureCommandCase<Fixture>>& cases, Fixture (*makeFixture)()) {
  for (const FixtureCommandCase<Fixture>& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = makeFixture();
    ExpectCommandLaw(
        f.project, [&](const Project&) { return c.make(f); }, c.outcome,
        [&](const Project& after) {
          if (c.check) c.check(f, after);
        });
    if (c.refusal != RefusalCode::None) {
      ExpectRefusal(RefusalOfApply(f.project, c.make(f)), c.refusal, c.concerns ? c.concerns(f) : ObjectRef{});
    }
  }
}

}  // namespace mt::project::testing
