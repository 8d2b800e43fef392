#include "project/commands/timeline/Ripple.h"

#include <algorithm>
#include <utility>

#include "project/TranscriptClips.h"
#include "project/edit/ProjectRange.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

bool Contains(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The tracks a ripple reaches, in all-tracks order: unlocked tracks that are listed or
// sync-locked.
std::vector<Track*> RippleTracks(Sequence& sequence, const std::vector<uint64_t>& trackIds) {
  std::vector<Track*> tracks;
  for (Track* track : sequence.AllTracks()) {
    const Track::Data& d = track->Read();
    if (d.locked) continue;
    if (d.syncLocked || Contains(trackIds, d.id)) tracks.push_back(track);
  }
  return tracks;
}

std::vector<uint64_t> RippleTrackIds(const Sequence& sequence, const std::vector<uint64_t>& trackIds) {
  std::vector<uint64_t> ids;
  for (const Track* track : sequence.AllTracks()) {
    const Track::Data& d = track->Read();
    if (d.locked) continue;
    if (d.syncLocked || Contains(trackIds, d.id)) ids.push_back(d.id);
  }
  return ids;
}

// Whether every clip ending after `at` (those a gap at `at` moves, split or not) and
// every transition cut at or after it can move right by `length`.
bool GapFits(const Track& track, int64_t at, int64_t length) {
  for (const Track::ClipPtr& clip : track.Clips()) {
    int64_t end = 0;
    if (!zk::CheckedAdd(clip->timelineStart, clip->timelineDuration, &end)) return false;
    if (end <= at) continue;
    int64_t moved = 0;
    if (!zk::CheckedAdd(end, length, &moved) || !TimeInProjectRange(moved)) return false;
  }
  for (const Transition& transition : track.Transitions()) {
    if (transition.cutPoint < at) continue;
    int64_t moved = 0;
    if (!zk::CheckedAdd(transition.cutPoint, length, &moved) || !TimeInProjectRange(moved)) return false;
  }
  return true;
}

bool ShiftFits(const Track& track, int64_t at, int64_t delta, uint64_t keepId) {
  for (const Track::ClipPtr& clip : track.Clips()) {
    if (clip->id == keepId || clip->timelineStart < at) continue;
    int64_t start = 0;
    if (!zk::CheckedAdd(clip->timelineStart, delta, &start) || !SpanInProjectRange(start, clip->timelineDuration)) {
      return false;
    }
  }
  for (const Transition& transition : track.Transitions()) {
    if (transition.cutPoint < at) continue;
    int64_t moved = 0;
    if (!zk::CheckedAdd(transition.cutPoint, delta, &moved) || !TimeInProjectRange(moved)) return false;
  }
  return true;
}

uint64_t StayingOn(const RippleEvent& event, uint64_t trackId) {
  const auto it = event.staying.find(trackId);
  return it == event.staying.end() ? 0 : it->second;
}

}  // namespace

bool RippleEvent::AddTrack(uint64_t trackId, uint64_t stayingClipId) {
  if (stayingClipId != 0) {
    if (staying.count(trackId) != 0) return false;
    staying.emplace(trackId, stayingClipId);
  }
  if (!Contains(trackIds, trackId)) trackIds.push_back(trackId);
  return true;
}

void RippleEvent::Cover(uint64_t trackId, int64_t start, int64_t end) {
  if (amount == 0) {
    position = start;
    amount = end - start;
  } else {
    const int64_t gapEnd = position + amount;  // both ends lie in the project range
    position = std::min(position, start);
    amount = std::max(gapEnd, end) - position;
  }
  if (trackId != 0) AddTrack(trackId);
}

Track* InsertTrack(Project& project, Sequence& sequence, TrackKind kind, int32_t index) {
  if (kind != TrackKind::Vuzer && kind != TrackKind::Audio && kind != TrackKind::Transcript) return nullptr;
  const size_t count = sequence.TracksOfKind(kind).size();
  Track* appended = AppendTrack(project, sequence, kind);
  if (appended == nullptr) return nullptr;
  const uint64_t id = appended->Id();
  if (index >= 0 && static_cast<size_t>(index) < count) {
    std::vector<Track>& tracks = sequence.TracksOfKind(kind);
    std::rotate(tracks.begin() + index, tracks.end() - 1, tracks.end());
  }
  return sequence.FindTrack(id);
}

bool SplitDirectAt(Project& project, Sequence& sequence, const std::vector<uint64_t>& trackIds, int64_t at) {
  struct Record {
    uint64_t trackId;
    uint64_t linkGroupId;
  };
  std::vector<Record> records;
  std::vector<uint64_t> seen;
  for (uint64_t trackId : trackIds) {
    if (Contains(seen, trackId)) continue;
    seen.push_back(trackId);
    const Track* track = std::as_const(sequence).FindTrack(trackId);
    if (track == nullptr) continue;
    const Clip* clip = track->ClipAt(at);
    if (clip == nullptr || clip->timelineStart >= at) continue;
    int64_t end = 0;
    if (!zk::CheckedAdd(clip->timelineStart, clip->timelineDuration, &end) || end <= at) continue;
    records.push_back({trackId, clip->linkGroupId});
  }

  // Groups cut on two or more tracks draw their new ids in order of first appearance.
  std::vector<std::pair<uint64_t, uint64_t>> newGroups;  // old -> new (0: cut once)
  for (const Record& record : records) {
    if (record.linkGroupId == 0) continue;
    const auto it =
        std::find_if(newGroups.begin(), newGroups.end(), [&](const auto& g) { return g.first == record.linkGroupId; });
    if (it == newGroups.end()) {
      newGroups.emplace_back(record.linkGroupId, 0);
    } else if (it->second == 0) {
      it->second = project.AllocateId();
    }
  }

  const zk::Rational rate = sequence.FrameRate();
  for (const Record& record : records) {
    Track* track = sequence.FindTrack(record.trackId);
    if (track == nullptr) return false;
    const uint64_t rightId = project.AllocateId();
    if (track->SplitAt(at, rightId, rate) == 0) continue;
    Clip* right = track->FindClip(rightId);
    if (right == nullptr) continue;
    for (Effect& effect : right->effects) effect.id = project.AllocateId();
    if (Clip* left = track->ClipAt(at - 1); left != nullptr && left->id != rightId) {
      right = track->FindClip(rightId);  // ClipAt may have detached the array
      PartitionTranscriptAcrossSplit(*left, *right);
    }
    if (record.linkGroupId != 0) {
      uint64_t group = 0;
      for (const auto& g : newGroups) {
        if (g.first == record.linkGroupId) group = g.second;
      }
      track->FindClip(rightId)->linkGroupId = group;
    }
  }
  return true;
}

bool InsertGapOnRippleTracks(Project& project, Sequence& sequence, const RippleEvent& gap) {
  const int64_t at = gap.position;
  const int64_t length = gap.amount;
  if (length < 1) return true;
  const std::vector<uint64_t>& trackIds = gap.trackIds;
  const std::vector<uint64_t> ripple = RippleTrackIds(sequence, trackIds);
  for (uint64_t id : ripple) {
    if (!GapFits(*std::as_const(sequence).FindTrack(id), at, length)) return false;
  }
  if (!SplitDirectAt(project, sequence, ripple, at)) return false;
  const zk::Rational rate = sequence.FrameRate();
  for (Track* track : RippleTracks(sequence, trackIds)) {
    track->InsertGap(at, length, project.AllocateId(), rate);
  }
  return true;
}

bool ShiftRippleTracks(Sequence& sequence, const RippleEvent& event) {
  const int64_t at = event.position;
  const int64_t delta = event.amount;
  if (delta == 0) return true;
  const std::vector<uint64_t> ripple = RippleTrackIds(sequence, event.trackIds);
  for (uint64_t id : ripple) {
    if (!ShiftFits(*std::as_const(sequence).FindTrack(id), at, delta, StayingOn(event, id))) return false;
  }
  for (Track* track : RippleTracks(sequence, event.trackIds)) {
    track->ShiftClips(at, delta, StayingOn(event, track->Id()), true);
    track->EnsureUniqueTransitions();
    for (Transition& transition : *track->Write().transitions) {
      if (transition.cutPoint >= at) transition.cutPoint += delta;
    }
    track->SortClips();
  }
  return true;
}

bool ShiftRippleTracksLatestFirst(Sequence& sequence, std::vector<RippleEvent> events, RippleEvent* failed) {
  std::stable_sort(events.begin(), events.end(),
                   [](const RippleEvent& a, const RippleEvent& b) { return a.position > b.position; });
  for (RippleEvent& event : events) {
    if (ShiftRippleTracks(sequence, event)) continue;
    if (failed != nullptr) *failed = std::move(event);
    return false;
  }
  return true;
}

}  // namespace mt::project::commands
