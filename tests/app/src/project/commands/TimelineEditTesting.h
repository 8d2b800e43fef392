#pragma once
// Lookups shared by the timeline edit tests: read a clip or track of a project after an
// edit, and the clips of one track in order. Everything answers null or empty for what
// is not there, so a test states what it expects instead of crashing.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "project/Project.h"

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

// (start, duration) of every clip of the track, in order.
inline std::vector<std::pair<int64_t, int64_t>> Spans(const Project& project, uint64_t sequenceId, uint64_t trackId) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  const Track* track = SequenceOf(project, sequenceId).FindTrack(trackId);
  if (track == nullptr) return spans;
  for (const Track::ClipPtr& clip : track->Clips()) spans.emplace_back(clip->timelineStart, clip->timelineDuration);
  return spans;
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

}  // namespace mt::project::testing
