#pragma once
// Small projects for command tests: media items with fixed ids and sequences made with
// SequenceBuilder, added so that the id counter lies above every id they carry (later
// AllocateId calls never collide with them).
//
//   Project p;                                   // root bin 1
//   AddTestMedia(p, 10, "/media/a.mov");         // video + audio, 60 s
//   SequenceBuilder b;                           // ids from 1000
//   b.Video(L"V1").Clip(F(0), F(10), 0, 10);
//   const uint64_t seq = AddTestSequence(p, b.Build());

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "project/Project.h"
#include "support/SequenceBuilder.h"

namespace mt::project::testing {

inline MediaItem TestMedia(uint64_t id, const std::string& path) {
  MediaItem item;
  item.id = id;
  item.path = path;
  item.duration = 60 * zk::kTicksPerSecond;
  item.videoDuration = item.duration;
  item.frameRate = {25, 1};
  item.width = 1920;
  item.height = 1080;
  item.videoStreams = 1;
  item.audioStreams = 1;
  item.sampleRate = 48000;
  item.channelCount = 2;
  return item;
}

inline uint64_t AddTestMedia(Project& project, uint64_t id, const std::string& path, uint64_t binId = 0) {
  const MediaItem* added = project.AddMedia(TestMedia(id, path), binId);
  EXPECT_NE(added, nullptr);
  return added ? added->id : 0;
}

// The largest id the sequence or anything in it carries.
inline uint64_t LargestId(const Sequence& sequence) {
  uint64_t largest = sequence.Id();
  for (const Track* track : sequence.AllTracks()) {
    largest = std::max(largest, track->Id());
    for (const Track::ClipPtr& clip : track->Clips()) {
      largest = std::max(largest, clip->id);
      for (const Effect& effect : clip->effects) largest = std::max(largest, effect.id);
    }
    for (const Transition& transition : track->Transitions()) largest = std::max(largest, transition.id);
  }
  for (const Marker& marker : sequence.Markers()) largest = std::max(largest, marker.id);
  return largest;
}

inline uint64_t AddTestSequence(Project& project, Sequence sequence, uint64_t binId = 0) {
  const uint64_t largest = LargestId(sequence);
  const Sequence* added = project.AddSequence(std::move(sequence), binId);
  EXPECT_NE(added, nullptr);
  project.NoteId(largest);
  return added ? added->Id() : 0;
}

}  // namespace mt::project::testing
