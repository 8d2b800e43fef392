#pragma once
// Builds small sequences for tests in one line per track and clip:
//
//   SequenceBuilder b;                       // 25 fps, ids from 1000
//   b.Video(L"V1").Clip(F(0), F(10)).Clip(F(10), F(5), F(100));
//   b.Audio(L"A1").Clip(F(0), F(15)).Linked(7);
//   Sequence s = b.Build();
//
// Times are ticks; F(n) is n frames at 25 fps. Each clip gets the next id, the kind of
// its track (video, audio or transcript), media 1 as its source and the source range
// [sourceIn, sourceIn + duration) at rate 1/1, so it passes the track's invariants when
// the duration is whole frames. With() edits the last clip in place. Every placement
// must succeed; a refused one fails the test that built it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "project/Sequence.h"

namespace mt::project::testing {

inline constexpr int64_t kFrame25 = 10160640000;  // one frame at 25 fps
inline constexpr int64_t F(int64_t frames) {
  return frames * kFrame25;
}

class SequenceBuilder {
 public:
  explicit SequenceBuilder(zk::Rational frameRate = {25, 1}, uint64_t firstId = 1000) : nextId_(firstId) {
    sequence_.Write().settings.frameRate = frameRate;
    sequence_.Write().id = nextId_++;
  }

  SequenceBuilder& Video(std::wstring name) { return AddTrack(TrackKind::Vuzer, std::move(name)); }
  SequenceBuilder& Audio(std::wstring name) { return AddTrack(TrackKind::Audio, std::move(name)); }
  SequenceBuilder& Transcript(std::wstring name) { return AddTrack(TrackKind::Transcript, std::move(name)); }

  // A clip on the current track at [start, start + duration) showing
  // [sourceIn, sourceIn + duration) of media `sourceId`.
  SequenceBuilder& Clip(int64_t start, int64_t duration, int64_t sourceIn = 0, uint64_t sourceId = 1) {
    mt::project::Clip clip;
    clip.id = nextId_++;
    clip.kind = currentKind_ == TrackKind::Audio        ? ClipKind::Audio
                : currentKind_ == TrackKind::Transcript ? ClipKind::Transcript
                                                        : ClipKind::Vuzer;
    clip.sourceId = sourceId;
    clip.sourceIn = sourceIn;
    clip.sourceOut = sourceIn + duration;
    clip.timelineStart = start;
    clip.timelineDuration = duration;
    lastClipId_ = clip.id;
    EXPECT_TRUE(CurrentTrack().Insert(std::move(clip))) << "clip at " << start << " was refused";
    return *this;
  }

  // Edits the last clip placed (through the track's copy-on-write path).
  SequenceBuilder& With(const std::function<void(mt::project::Clip&)>& edit) {
    mt::project::Clip* clip = CurrentTrack().FindClip(lastClipId_);
    EXPECT_NE(clip, nullptr);
    if (clip) edit(*clip);
    return *this;
  }
  SequenceBuilder& Linked(uint64_t linkGroupId) {
    return With([linkGroupId](mt::project::Clip& c) { c.linkGroupId = linkGroupId; });
  }
  SequenceBuilder& Grouped(uint64_t groupId) {
    return With([groupId](mt::project::Clip& c) { c.groupId = groupId; });
  }

  // A transition at `cut` on the current track; it must be accepted.
  SequenceBuilder& Transition(int64_t cut, int64_t duration,
                              TransitionAlignment alignment = TransitionAlignment::centered,
                              TransitionType type = TransitionType::crossDissolve) {
    lastTransitionId_ = nextId_++;
    EXPECT_TRUE(CurrentTrack().AddTransition(cut, type, duration, alignment, lastTransitionId_))
        << "transition at " << cut << " was refused";
    return *this;
  }

  SequenceBuilder& Marker(int64_t time) {
    mt::project::Marker marker;
    marker.id = nextId_++;
    marker.time = time;
    sequence_.MutableMarkers().push_back(marker);
    return *this;
  }

  // The current track's settings, for locked/targeted flags and the like.
  Track::Data& TrackSettings() { return CurrentTrack().Write(); }

  uint64_t LastClipId() const { return lastClipId_; }
  uint64_t LastTransitionId() const { return lastTransitionId_; }
  uint64_t LastTrackId() const { return lastTrackId_; }
  // A fresh id, e.g. for split remainders.
  uint64_t NextId() { return nextId_++; }

  Sequence Build() {
    sequence_.NormalizeActiveTracks();
    return sequence_;
  }

 private:
  SequenceBuilder& AddTrack(TrackKind kind, std::wstring name) {
    currentKind_ = kind;
    lastTrackId_ = nextId_++;
    if (kind == TrackKind::Audio) {
      sequence_.AddAudioTrack(lastTrackId_, std::move(name));
    } else if (kind == TrackKind::Transcript) {
      sequence_.AddTranscriptTrack(lastTrackId_, std::move(name));
    } else {
      sequence_.AddVideoTrack(lastTrackId_, std::move(name));
    }
    return *this;
  }

  Track& CurrentTrack() {
    Track* track = sequence_.FindTrack(lastTrackId_);
    if (track == nullptr) {
      ADD_FAILURE() << "add a track before its clips";
      static Track scratch;
      return scratch;
    }
    return *track;
  }

  Sequence sequence_;
  uint64_t nextId_ = 1000;
  uint64_t lastTrackId_ = 0;
  uint64_t lastClipId_ = 0;
  uint64_t lastTransitionId_ = 0;
  TrackKind currentKind_ = TrackKind::Vuzer;
};

}  // namespace mt::project::testing
