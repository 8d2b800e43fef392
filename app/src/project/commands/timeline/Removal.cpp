#include "project/commands/timeline/Removal.h"

#include <algorithm>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

bool Contains(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// One gap a ripple delete closes: a ripple from the latest end of the clips that made it,
// by minus the longest of their durations, and the bonds that gather more clips into it.
struct ClosingGap {
  RippleEvent ripple;
  uint64_t linkGroupId = 0;  // first non-zero seen
  uint64_t groupId = 0;
};

bool WithinTolerance(int64_t a, int64_t b, int64_t tolerance) {
  int64_t d = 0;
  if (!zk::CheckedSub(a, b, &d)) return false;
  return d < tolerance && d > -tolerance;
}

bool Matches(const ClosingGap& gap, const Clip& clip, int64_t end, int64_t tolerance) {
  if (clip.linkGroupId != 0 && gap.linkGroupId == clip.linkGroupId) return true;
  if (clip.groupId != 0 && gap.groupId == clip.groupId) return true;
  return WithinTolerance(gap.ripple.position, end, tolerance);
}

EditResult RemoveClipsEdit(Sequence& sequence, const std::vector<uint64_t>& clipIds, DeleteMode mode, Refusal& why) {
  const Sequence& seq = sequence;
  const int64_t tolerance = std::max<int64_t>(FrameLengthTicks(seq.FrameRate()), 1);

  std::vector<std::pair<uint64_t, uint64_t>> removals;  // (track, clip)
  std::vector<ClosingGap> gaps;
  std::vector<uint64_t> seen;
  for (uint64_t clipId : clipIds) {
    if (Contains(seen, clipId)) continue;
    seen.push_back(clipId);
    const Track* track = seq.FindTrackOfClip(clipId);
    const Clip* clip = track != nullptr ? track->FindClip(clipId) : nullptr;
    if (clip == nullptr || track->Read().locked) {
      // Skipped; the first reason stands for the edit when nothing is removed.
      if (why.code == RefusalCode::None) {
        Refuse(why, clip == nullptr ? RefusalCode::ClipMissing : RefusalCode::TrackLocked,
               clip == nullptr ? ClipRef(clipId) : TrackRef(track->Id()));
      }
      continue;
    }
    removals.emplace_back(track->Id(), clipId);
    if (mode != DeleteMode::Ripple) continue;
    int64_t end = 0;
    if (!zk::CheckedAdd(clip->timelineStart, clip->timelineDuration, &end)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clipId));
    }
    auto it = std::find_if(gaps.begin(), gaps.end(),
                           [&](const ClosingGap& gap) { return Matches(gap, *clip, end, tolerance); });
    if (it == gaps.end()) {
      gaps.push_back({RippleEvent{end, -clip->timelineDuration, {track->Id()}, {}}, clip->linkGroupId, clip->groupId});
      continue;
    }
    it->ripple.AddTrack(track->Id());
    it->ripple.position = std::max(it->ripple.position, end);
    it->ripple.amount = std::min(it->ripple.amount, -clip->timelineDuration);
    if (it->linkGroupId == 0) it->linkGroupId = clip->linkGroupId;
    if (it->groupId == 0) it->groupId = clip->groupId;
  }

  bool removed = false;
  for (const auto& [trackId, clipId] : removals) {
    Track* track = sequence.FindTrack(trackId);
    if (track != nullptr && track->Remove(clipId)) removed = true;
  }
  if (!removed) return EditResult::Failed;
  why = Refusal{};  // a skipped clip does not refuse an edit that removed others

  // Gaps ending together close in the order they were first seen in.
  std::vector<RippleEvent> ripples;
  ripples.reserve(gaps.size());
  for (ClosingGap& gap : gaps) ripples.push_back(std::move(gap.ripple));
  RippleEvent failed;
  if (!ShiftRippleTracksLatestFirst(sequence, std::move(ripples), &failed)) {
    return Refuse(why, RefusalCode::OutsideProjectRange, TrackRef(failed.trackIds.front()));
  }
  return EditResult::Changed;
}

EditResult RemoveRangeEdit(Project& project, Sequence& sequence, int64_t in, int64_t out, DeleteMode mode,
                           const std::vector<uint64_t>& trackIds, Refusal& why) {
  const Sequence& seq = sequence;
  const zk::Rational rate = seq.FrameRate();
  if (rate.num == 0 || rate.den == 0) return Refuse(why, RefusalCode::NoFrameRate, SequenceRef(seq.Id()));
  in = std::max<int64_t>(zk::SnapToFrame(in, rate), 0);
  out = zk::SnapToFrame(out, rate);
  if (in >= out) return Refuse(why, RefusalCode::EmptyRange, SequenceRef(seq.Id()));
  int64_t length = 0;
  if (!zk::CheckedSub(out, in, &length)) return Refuse(why, RefusalCode::OutsideProjectRange, SequenceRef(seq.Id()));

  std::vector<uint64_t> targets;
  for (const Track* track : seq.AllTracks()) {
    const Track::Data& d = track->Read();
    if (d.locked) continue;
    if (trackIds.empty() ? d.targeted : Contains(trackIds, d.id)) targets.push_back(d.id);
  }
  if (!SplitDirectAt(project, sequence, targets, in)) return EditResult::Failed;
  if (!SplitDirectAt(project, sequence, targets, out)) return EditResult::Failed;

  bool changed = false;
  for (uint64_t id : targets) {
    const Track* track = seq.FindTrack(id);
    if (track == nullptr) continue;
    std::vector<uint64_t> inside;
    bool clipAfter = false;
    for (const Track::ClipPtr& clip : track->Clips()) {
      int64_t end = 0;
      if (!zk::CheckedAdd(clip->timelineStart, clip->timelineDuration, &end)) {
        return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clip->id));
      }
      if (clip->timelineStart >= in && end <= out) inside.push_back(clip->id);
      if (clip->timelineStart >= out) clipAfter = true;
    }
    if (!inside.empty()) {
      Track* writable = sequence.FindTrack(id);
      for (uint64_t clipId : inside) changed = writable->Remove(clipId) || changed;
    }
    if (mode == DeleteMode::Ripple && clipAfter) changed = true;
  }
  if (!changed) return EditResult::Unchanged;
  if (mode == DeleteMode::Ripple && !ShiftRippleTracks(sequence, RippleEvent{out, -length, targets, {}})) {
    return Refuse(why, RefusalCode::OutsideProjectRange, SequenceRef(seq.Id()));
  }
  return EditResult::Changed;
}

// Moves the clips starting at or after `at`, and the transitions cut there or later, by
// `delta` on one track.
void ShiftTrack(Track& track, int64_t at, int64_t delta) {
  track.ShiftClips(at, delta, 0, true);
  track.EnsureUniqueTransitions();
  for (Transition& transition : *track.Write().transitions) {
    if (transition.cutPoint >= at) transition.cutPoint += delta;
  }
  track.SortClips();
}

EditResult DeleteGapEdit(Sequence& sequence, uint64_t trackId, int64_t gapStart, int64_t gapEnd, Refusal& why) {
  const Sequence& seq = sequence;
  const Track* track = seq.FindTrack(trackId);
  if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
  if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
  if (gapStart < 0 || gapStart >= gapEnd) return Refuse(why, RefusalCode::NoGapThere, TrackRef(trackId));
  const auto gap = track->BoundedGapAt(gapStart);
  if (!gap || gap->first != gapStart || gap->second != gapEnd) {
    return Refuse(why, RefusalCode::NoGapThere, TrackRef(trackId));
  }
  const int64_t length = gapEnd - gapStart;  // both within [0, max], start below end

  std::vector<uint64_t> moving{trackId};
  for (const Track* other : seq.AllTracks()) {
    const Track::Data& d = other->Read();
    if (d.id == trackId || d.locked || !d.syncLocked) continue;
    if (other->IsRangeFree(gapStart, length, 0)) moving.push_back(d.id);
  }
  // Moving left by the gap's length keeps every moved start at or after gapStart >= 0.
  for (uint64_t id : moving) ShiftTrack(*sequence.FindTrack(id), gapEnd, -length);
  return EditResult::Changed;
}

}  // namespace

ProjectCommandPtr RemoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, DeleteMode mode, std::wstring label,
                              Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  if (mode != DeleteMode::Ripple) mode = DeleteMode::Leave;
  if (label.empty()) label = mode == DeleteMode::Ripple ? L"Ripple Delete" : L"Clear";
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [clipIds = std::move(clipIds), mode](Project&, Sequence& sequence, Refusal& why) {
        return RemoveClipsEdit(sequence, clipIds, mode, why);
      },
      true);
}

ProjectCommandPtr RemoveRange(uint64_t sequenceId, int64_t in, int64_t out, DeleteMode mode,
                              std::vector<uint64_t> trackIds, std::wstring label) {
  if (mode != DeleteMode::Ripple) mode = DeleteMode::Leave;
  if (label.empty()) label = mode == DeleteMode::Ripple ? L"Extract" : L"Lift";
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [in, out, mode, trackIds = std::move(trackIds)](Project& project, Sequence& sequence, Refusal& why) {
        return RemoveRangeEdit(project, sequence, in, out, mode, trackIds, why);
      },
      true);
}

ProjectCommandPtr DeleteGap(uint64_t sequenceId, uint64_t trackId, int64_t gapStart, int64_t gapEnd) {
  return std::make_unique<SequenceEdit>(
      L"Delete Gap", sequenceId,
      [trackId, gapStart, gapEnd](Project&, Sequence& sequence, Refusal& why) {
        return DeleteGapEdit(sequence, trackId, gapStart, gapEnd, why);
      },
      true);
}

}  // namespace mt::project::commands
