#include "project/commands/timeline/SlipSlide.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "project/Project.h"
#include "project/edit/ProjectRange.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

constexpr int64_t kUnknownHandle = std::numeric_limits<int64_t>::min();

bool PlaysReversed(const Clip& clip) {
  return clip.speed.reverse && clip.animatedImage.cycleDuration <= 0;
}

// Room left after the source out for a media of known duration `known` (> 0), never
// below 0.
int64_t RoomAfterSource(const Clip& clip, int64_t known) {
  int64_t room = 0;
  if (!zk::CheckedSub(known, clip.sourceOut, &room)) return 0;
  return std::max<int64_t>(room, 0);
}

// The source shift can never take the source in below 0.
int64_t LowestShift(const Clip& clip) {
  return clip.sourceIn > 0 ? -clip.sourceIn : 0;
}

EditResult ApplySlip(const Project& project, Sequence& sequence, const std::vector<uint64_t>& ids, int64_t delta,
                     bool inTimeline, Refusal& why) {
  const Sequence& view = sequence;
  // The amount every clip can follow.
  int64_t amount = delta;
  uint64_t limiting = 0;  // the clip that last narrowed the amount
  for (uint64_t id : ids) {
    const Track* track = view.FindTrackOfClip(id);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(id));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const Clip* clip = track->FindClip(id);
    if (clip == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(id));
    const int64_t before = amount;
    const int64_t known = project.KnownSourceDurationFor(*clip);
    if (!inTimeline) {
      if (amount < 0) amount = std::max(amount, LowestShift(*clip));
      if (amount > 0 && known > 0) amount = std::min(amount, RoomAfterSource(*clip, known));
    } else {
      if (amount > 0) {
        const int64_t head = clip->HeadHandle(known);
        if (head != kUnknownHandle) amount = std::min(amount, std::max<int64_t>(head, 0));
      } else if (amount < 0) {
        const int64_t tail = clip->TailHandle(known);
        if (tail != kUnknownHandle) amount = std::max(amount, -std::max<int64_t>(tail, 0));
      }
    }
    if (amount != before) limiting = id;
  }
  if (amount == 0) return Refuse(why, RefusalCode::SourceExhausted, ClipRef(limiting));

  // Slip every clip by that amount.
  bool changed = false;
  for (uint64_t id : ids) {
    Track* track = sequence.FindTrackOfClip(id);
    if (track == nullptr) continue;
    const Clip* current = static_cast<const Track*>(track)->FindClip(id);
    if (current == nullptr) continue;
    const int64_t known = project.KnownSourceDurationFor(*current);
    int64_t shift = amount;
    if (inTimeline) {
      shift = current->SourceOffsetFor(amount);
      if (!PlaysReversed(*current)) shift = shift == kUnknownHandle ? std::numeric_limits<int64_t>::max() : -shift;
      shift = std::max(shift, LowestShift(*current));
      if (known > 0) shift = std::min(shift, RoomAfterSource(*current, known));
    }
    if (shift == 0) continue;
    int64_t newIn = 0;
    int64_t newOut = 0;
    if (!zk::CheckedAdd(current->sourceIn, shift, &newIn) || !zk::CheckedAdd(current->sourceOut, shift, &newOut)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(id));
    }
    Clip* clip = track->FindClip(id);
    if (clip == nullptr) return EditResult::Failed;
    clip->sourceIn = newIn;
    clip->sourceOut = newOut;
    changed = true;
  }
  return changed ? EditResult::Changed : Refuse(why, RefusalCode::SourceExhausted, ClipRef(ids.front()));
}

struct Placement {
  uint64_t trackId = 0;
  Clip clip;
};

struct NeighbourAdjustment {
  uint64_t trackId = 0;
  int64_t newStart = 0;
  int64_t newEnd = 0;
};

EditResult ApplySlide(const Project& project, Sequence& sequence, const std::set<uint64_t>& ids, int64_t delta,
                      Refusal& why) {
  const Sequence& view = sequence;
  const zk::Rational rate = sequence.FrameRate();
  std::vector<Placement> placements;
  std::map<uint64_t, NeighbourAdjustment> neighbours;  // by clip id, for a fixed order
  bool moved = false;

  auto adjustmentFor = [&](const Track& track, const Clip& clip) -> NeighbourAdjustment& {
    auto [it, added] = neighbours.try_emplace(clip.id);
    if (added) {
      it->second.trackId = track.Id();
      it->second.newStart = clip.timelineStart;
      it->second.newEnd = clip.timelineStart + clip.timelineDuration;
    }
    return it->second;
  };

  for (uint64_t id : ids) {
    const Track* track = view.FindTrackOfClip(id);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(id));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const int32_t index = track->IndexOf(id);
    if (index < 0) return Refuse(why, RefusalCode::ClipMissing, ClipRef(id));
    const Clip& clip = *track->Clips()[static_cast<size_t>(index)];
    int64_t oldEnd = 0;
    int64_t unsnapped = 0;
    if (!zk::CheckedAdd(clip.timelineStart, clip.timelineDuration, &oldEnd) ||
        !zk::CheckedAdd(clip.timelineStart, delta, &unsnapped)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(id));
    }
    const int64_t newStart = zk::SnapToNearestFrame(unsnapped, rate);
    int64_t newEnd = 0;
    if (newStart < 0 || !zk::CheckedAdd(newStart, clip.timelineDuration, &newEnd) ||
        !SpanInProjectRange(newStart, clip.timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(id));
    }
    if (newStart != clip.timelineStart) moved = true;

    if (index > 0) {
      const Clip& before = *track->Clips()[static_cast<size_t>(index) - 1];
      if (before.timelineStart + before.timelineDuration == clip.timelineStart && ids.count(before.id) == 0) {
        adjustmentFor(*track, before).newEnd = newStart;
      }
    }
    if (static_cast<size_t>(index) + 1 < track->ClipCount()) {
      const Clip& after = *track->Clips()[static_cast<size_t>(index) + 1];
      if (after.timelineStart == oldEnd && ids.count(after.id) == 0) adjustmentFor(*track, after).newStart = newEnd;
    }
    Clip copy = clip;
    copy.timelineStart = newStart;
    placements.push_back({track->Id(), std::move(copy)});
  }
  if (!moved) return EditResult::Unchanged;

  for (const auto& entry : neighbours) {
    const uint64_t clipId = entry.first;
    const auto& adjustment = entry.second;
    const Track* track = view.FindTrack(adjustment.trackId);
    const Clip* clip = track != nullptr ? track->FindClip(clipId) : nullptr;
    if (clip == nullptr) return EditResult::Failed;
    Track scratch(track->Id(), track->Kind(), std::wstring());
    if (!scratch.Insert(*clip)) return EditResult::Failed;
    const int64_t end = clip->timelineStart + clip->timelineDuration;
    auto trimHead = [&] {
      return adjustment.newStart == clip->timelineStart || scratch.TrimHead(clipId, adjustment.newStart, rate);
    };
    auto trimTail = [&] {
      const Clip* now = static_cast<const Track&>(scratch).FindClip(clipId);
      return now != nullptr && (adjustment.newEnd == now->timelineStart + now->timelineDuration ||
                                scratch.TrimTail(clipId, adjustment.newEnd, rate));
    };
    // Shrink first, so that the other edge can grow into the freed time.
    const bool trimmed = adjustment.newEnd <= end ? trimHead() && trimTail() : trimTail() && trimHead();
    const int64_t frame = clip->kind == ClipKind::Audio ? 1 : std::max<int64_t>(FrameLengthTicks(rate), 1);
    if (!trimmed) {
      const bool tooShort = adjustment.newEnd - adjustment.newStart < frame;
      return Refuse(why, tooShort ? RefusalCode::ClipTooShort : RefusalCode::SourceExhausted, ClipRef(clipId));
    }
    const Clip* result = static_cast<const Track&>(scratch).FindClip(clipId);
    if (result == nullptr || result->sourceIn < 0 || result->sourceIn >= result->sourceOut) {
      return Refuse(why, RefusalCode::SourceExhausted, ClipRef(clipId));
    }
    const int64_t known = project.KnownSourceDurationFor(*result);
    if (known > 0 && result->sourceOut > known) return Refuse(why, RefusalCode::SourceExhausted, ClipRef(clipId));
    placements.push_back({adjustment.trackId, *result});
  }

  for (const Placement& placement : placements) {
    Track* track = sequence.FindTrack(placement.trackId);
    if (track == nullptr || !track->Remove(placement.clip.id)) return EditResult::Failed;
  }
  for (Placement& placement : placements) {
    Track* track = sequence.FindTrack(placement.trackId);
    if (track == nullptr) return EditResult::Failed;
    const uint64_t clipId = placement.clip.id;
    if (!track->Insert(std::move(placement.clip))) {
      return Refuse(why, RefusalCode::ClipsWouldOverlap, ClipRef(clipId));
    }
  }
  return EditResult::Changed;
}

// Why a slip or slide request cannot make an edit; None when it can.
RefusalCode RefusedRequest(const std::vector<uint64_t>& clipIds, int64_t delta) {
  if (clipIds.empty()) return RefusalCode::NoClipsGiven;
  return delta == 0 ? RefusalCode::NothingToDo : RefusalCode::None;
}

}  // namespace

ProjectCommandPtr SlipClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, Refusal* why) {
  return SlipClipsImpl(sequenceId, std::move(clipIds), delta, false, why);
}

ProjectCommandPtr SlipClipsInTimeline(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, Refusal* why) {
  return SlipClipsImpl(sequenceId, std::move(clipIds), delta, true, why);
}

ProjectCommandPtr SlipClipsImpl(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, bool inTimeline,
                                Refusal* why) {
  if (const RefusalCode refused = RefusedRequest(clipIds, delta); refused != RefusalCode::None) {
    return RefuseCommand(why, refused, SequenceRef(sequenceId));
  }
  std::sort(clipIds.begin(), clipIds.end());
  clipIds.erase(std::unique(clipIds.begin(), clipIds.end()), clipIds.end());
  return std::make_unique<SequenceEdit>(
      L"Slip", sequenceId,
      [ids = std::move(clipIds), delta, inTimeline](Project& project, Sequence& sequence, Refusal& why) {
        return ApplySlip(project, sequence, ids, delta, inTimeline, why);
      });
}

ProjectCommandPtr SlideClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, Refusal* why) {
  if (const RefusalCode refused = RefusedRequest(clipIds, delta); refused != RefusalCode::None) {
    return RefuseCommand(why, refused, SequenceRef(sequenceId));
  }
  std::set<uint64_t> ids(clipIds.begin(), clipIds.end());
  return std::make_unique<SequenceEdit>(
      L"Slide", sequenceId, [ids = std::move(ids), delta](Project& project, Sequence& sequence, Refusal& why) {
        return ApplySlide(project, sequence, ids, delta, why);
      });
}

}  // namespace mt::project::commands
