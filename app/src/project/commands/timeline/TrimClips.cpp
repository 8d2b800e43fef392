#include "project/commands/timeline/TrimClips.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "project/commands/timeline/GraphicSoundCues.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/ProjectRange.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

struct PreparedTrim {
  uint64_t trackId = 0;
  uint64_t clipId = 0;
  ClipEdge edge = ClipEdge::Head;
  int64_t position = 0;
  int64_t oldStart = 0;
  int64_t oldEnd = 0;
  int64_t target = 0;
  uint64_t linkGroupId = 0;

  int64_t EdgeBefore() const { return edge == ClipEdge::Head ? oldStart : oldEnd; }
};

// Replaces the clip with the same id on `track` (its position in start order is kept,
// so the caller must not move its start past a neighbour's).
bool ReplaceClip(Track& track, const Clip& clip) {
  const int32_t index = track.IndexOf(clip.id);
  if (index < 0) return false;
  Clip* slot = track.MutableClipAt(static_cast<size_t>(index));
  if (slot == nullptr) return false;
  *slot = clip;
  return true;
}

// Trims a copy of `clip` on an empty track like `track`, so no neighbour limits it.
std::optional<Clip> TrimOnScratchTrack(const Track& track, const Clip& clip, ClipEdge edge, int64_t target,
                                       zk::Rational frameRate) {
  Track scratch(track.Id(), track.Kind(), std::wstring());
  if (!scratch.Insert(clip)) return std::nullopt;
  const bool trimmed = edge == ClipEdge::Head ? scratch.TrimHead(clip.id, target, frameRate)
                                              : scratch.TrimTail(clip.id, target, frameRate);
  if (!trimmed) return std::nullopt;
  const Clip* result = scratch.FindClip(clip.id);
  if (result == nullptr) return std::nullopt;
  return *result;
}

// Where a ripple trim of `trim` pushes from: its own old end, or, for a clip trimmed
// together with its linked partners (same edge, target and old start), the latest old
// end among them, so that picture and sound of one source make one ripple.
int64_t RipplePosition(const PreparedTrim& trim, const std::vector<PreparedTrim>& prepared) {
  int64_t position = trim.oldEnd;
  if (trim.linkGroupId == 0) return position;
  for (const PreparedTrim& other : prepared) {
    if (other.linkGroupId == trim.linkGroupId && other.edge == trim.edge && other.target == trim.target &&
        other.oldStart == trim.oldStart) {
      position = std::max(position, other.oldEnd);
    }
  }
  return position;
}

// The sentence of a trim whose clip would run into its neighbour on the track.
constexpr const wchar_t* kTrimIntoNeighbour =
    L"The clip would run into the clip next to it. Trim less, or use a ripple trim to move what follows.";

EditResult ApplyRateStretches(Sequence& sequence, const std::vector<ClipTrim>& trims, Refusal& why) {
  const zk::Rational rate = sequence.FrameRate();
  const int64_t frame = FrameLengthTicks(rate);
  struct Stretched {
    uint64_t trackId = 0;
    Clip clip;
  };
  std::vector<Stretched> copies;
  bool changed = false;
  for (const ClipTrim& trim : trims) {
    const Sequence& view = sequence;
    const Track* track = view.FindTrackOfClip(trim.clipId);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(trim.clipId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const Clip* clip = track->FindClip(trim.clipId);
    if (clip == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(trim.clipId));

    int64_t oldEnd = 0;
    if (!zk::CheckedAdd(clip->timelineStart, clip->timelineDuration, &oldEnd)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clip->id));
    }
    const int64_t target = zk::SnapToNearestFrame(trim.position, rate);
    int64_t duration = 0;
    const bool measured = trim.edge == ClipEdge::Head ? zk::CheckedSub(oldEnd, target, &duration)
                                                      : zk::CheckedSub(target, clip->timelineStart, &duration);
    if (!measured) return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clip->id));
    if (duration < 1 || (frame > 0 && duration < frame)) {
      return Refuse(why, RefusalCode::ClipTooShort, ClipRef(clip->id));
    }

    Clip copy = *clip;
    int64_t span = 0;
    if (!zk::CheckedSub(clip->sourceOut, clip->sourceIn, &span)) return EditResult::Failed;
    if (span > 0) {
      const int64_t g = std::gcd(span, duration);
      copy.speed.rate = zk::Rational{span / g, duration / g};
    }
    if (copy.speed.rate.num == 0 || copy.speed.rate.den == 0) return EditResult::Failed;
    copy.SyncDurationToSource(rate);
    copy.RetimeAnimation(clip->timelineDuration);
    if (trim.edge == ClipEdge::Head && !zk::CheckedSub(oldEnd, copy.timelineDuration, &copy.timelineStart)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clip->id));
    }
    if (!SpanInProjectRange(copy.timelineStart, copy.timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clip->id));
    }

    const bool sameRate = zk::EqualRatio(copy.speed.rate, clip->speed.rate);
    if (!sameRate || copy.speed.reverse != clip->speed.reverse ||
        copy.speed.preservePitch != clip->speed.preservePitch || copy.timelineStart != clip->timelineStart ||
        copy.timelineDuration != clip->timelineDuration) {
      changed = true;
    }
    copies.push_back({track->Id(), std::move(copy)});
  }
  if (!changed) return EditResult::Unchanged;
  for (const Stretched& entry : copies) {
    Track* track = sequence.FindTrack(entry.trackId);
    if (track == nullptr || !track->Remove(entry.clip.id)) return EditResult::Failed;
  }
  for (Stretched& entry : copies) {
    Track* track = sequence.FindTrack(entry.trackId);
    if (track == nullptr) return EditResult::Failed;
    const uint64_t clipId = entry.clip.id;
    if (!track->Insert(std::move(entry.clip))) {
      return Refuse(&why, RefusalCode::ClipsWouldOverlap, ClipRef(clipId), kTrimIntoNeighbour);
    }
  }
  return EditResult::Changed;
}

std::wstring TrimLabel(bool ripple) {
  return ripple ? L"Ripple Trim" : L"Trim";
}

}  // namespace

Speed SpeedForDuration(const Clip& clip, int64_t duration) {
  int64_t span = 0;
  if (duration <= 0 || !zk::CheckedSub(clip.sourceOut, clip.sourceIn, &span) || span <= 0) return clip.speed;
  const int64_t g = std::gcd(span, duration);
  Speed speed = clip.speed;
  speed.rate = zk::Rational{span / g, duration / g};
  return speed;
}

std::optional<Clip> ClipAfterTrim(const Project& project, const Clip& clip, ClipEdge edge, int64_t target,
                                  zk::Rational frameRate) {
  int64_t end = 0;
  if (!zk::CheckedAdd(clip.timelineStart, clip.timelineDuration, &end)) return std::nullopt;
  int64_t duration = 0;
  const bool measured = edge == ClipEdge::Tail ? zk::CheckedSub(target, clip.timelineStart, &duration)
                                               : zk::CheckedSub(end, target, &duration);
  if (!measured) return std::nullopt;
  Clip copy = clip;
  if (!copy.FitSourceToDuration(duration, edge, frameRate)) return std::nullopt;
  if (edge == ClipEdge::Head) copy.timelineStart = end - copy.timelineDuration;
  if (copy.sourceIn < 0 || copy.sourceIn >= copy.sourceOut) return std::nullopt;
  const int64_t known = project.KnownSourceDurationFor(clip);
  if (known > 0 && copy.sourceOut > known) return std::nullopt;
  if (!SpanInProjectRange(copy.timelineStart, copy.timelineDuration)) return std::nullopt;
  return copy;
}

RefusalCode WhyTrimFails(const Clip& clip, ClipEdge edge, int64_t target, zk::Rational frameRate) {
  int64_t end = 0;
  int64_t duration = 0;
  if (target < 0 || !zk::CheckedAdd(clip.timelineStart, clip.timelineDuration, &end) ||
      !(edge == ClipEdge::Tail ? zk::CheckedSub(target, clip.timelineStart, &duration)
                               : zk::CheckedSub(end, target, &duration))) {
    return RefusalCode::OutsideProjectRange;
  }
  const int64_t shortest = clip.kind == ClipKind::Audio ? 1 : std::max<int64_t>(FrameLengthTicks(frameRate), 1);
  if (duration < shortest) return RefusalCode::ClipTooShort;
  if (edge == ClipEdge::Tail && !TimeInProjectRange(target)) return RefusalCode::OutsideProjectRange;
  return RefusalCode::SourceExhausted;
}

EditResult ApplyClipTrims(Project& project, Sequence& sequence, const std::vector<ClipTrim>& trims, bool ripple,
                          Refusal* why) {
  const Project& readOnly = project;
  const Sequence& view = sequence;
  const zk::Rational rate = sequence.FrameRate();

  // 1-2. Graphic hosts trimmed together with their cues: the cues are laid out again
  // afterwards instead of being trimmed on their own.
  std::unordered_set<uint64_t> listed;
  for (const ClipTrim& trim : trims) listed.insert(trim.clipId);
  std::vector<std::pair<uint64_t, GraphicCueLayout>> hosts;
  std::unordered_set<uint64_t> capturedHosts;
  for (const ClipTrim& trim : trims) {
    const Clip* clip = view.FindClip(trim.clipId);
    if (clip == nullptr || clip->Extras().graphicHostId == 0 || listed.count(clip->Extras().graphicHostId) == 0)
      continue;
    if (capturedHosts.count(clip->Extras().graphicHostId) != 0) continue;
    const Clip* host = view.FindClip(clip->Extras().graphicHostId);
    if (host == nullptr || host->kind != ClipKind::Graphic) continue;
    capturedHosts.insert(host->id);
    GraphicCueLayout layout = CaptureGraphicCueLayout(readOnly, view, *host);
    if (layout.locked) return Refuse(why, RefusalCode::LinkedClipLocked, ClipRef(host->id));
    hosts.emplace_back(host->id, layout);
  }

  // Prepare every trim before changing anything: its edge, old span and snapped target.
  std::vector<PreparedTrim> prepared;
  std::unordered_set<uint64_t> seen;
  for (const ClipTrim& trim : trims) {
    if (!seen.insert(trim.clipId).second) return Refuse(why, RefusalCode::ClipNamedTwice, ClipRef(trim.clipId));
    const Track* track = view.FindTrackOfClip(trim.clipId);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(trim.clipId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const Clip* clip = track->FindClip(trim.clipId);
    if (clip == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(trim.clipId));
    if (clip->Extras().graphicHostId != 0 && capturedHosts.count(clip->Extras().graphicHostId) != 0) continue;
    PreparedTrim p;
    p.trackId = track->Id();
    p.clipId = clip->id;
    p.edge = trim.edge;
    p.position = trim.position;
    p.oldStart = clip->timelineStart;
    if (!zk::CheckedAdd(clip->timelineStart, clip->timelineDuration, &p.oldEnd)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clip->id));
    }
    p.target = zk::SnapToNearestFrame(trim.position, rate);
    p.linkGroupId = clip->linkGroupId;
    if (p.target != p.EdgeBefore() && !ClipAfterTrim(readOnly, *clip, p.edge, p.target, rate)) {
      return Refuse(why, WhyTrimFails(*clip, p.edge, p.target, rate), ClipRef(clip->id));
    }
    prepared.push_back(p);
  }

  // Trim the clips. Ripple events keep the order in which they first appear, so two events at
  // one position are always applied in the same order.
  bool changed = false;
  std::vector<uint64_t> trimmedTracks;
  std::vector<RippleEvent> events;
  for (const PreparedTrim& p : prepared) {
    if (p.target == p.EdgeBefore()) continue;
    Track* track = sequence.FindTrack(p.trackId);
    if (track == nullptr) return EditResult::Failed;
    changed = true;
    if (!ripple) {
      const bool trimmed = p.edge == ClipEdge::Head ? track->TrimHead(p.clipId, p.target, rate)
                                                    : track->TrimTail(p.clipId, p.target, rate);
      if (!trimmed) return Refuse(why, RefusalCode::ClipsWouldOverlap, ClipRef(p.clipId), kTrimIntoNeighbour);
      if (std::find(trimmedTracks.begin(), trimmedTracks.end(), p.trackId) == trimmedTracks.end()) {
        trimmedTracks.push_back(p.trackId);
      }
      continue;
    }
    const Clip* clip = static_cast<const Track*>(track)->FindClip(p.clipId);
    if (clip == nullptr) return EditResult::Failed;
    std::optional<Clip> trimmed = TrimOnScratchTrack(*track, *clip, p.edge, p.target, rate);
    if (!trimmed) return EditResult::Failed;
    const int64_t position = RipplePosition(p, prepared);
    int64_t shift = 0;
    if (p.edge == ClipEdge::Head) {
      // The clip stays anchored at its start; its end (and what follows) moves instead.
      if (!zk::CheckedSub(p.oldStart, trimmed->timelineStart, &shift)) {
        return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(p.clipId));
      }
      trimmed->timelineStart = p.oldStart;
    } else {
      int64_t newEnd = 0;
      if (!zk::CheckedAdd(trimmed->timelineStart, trimmed->timelineDuration, &newEnd) ||
          !zk::CheckedSub(newEnd, position, &shift)) {
        return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(p.clipId));
      }
    }
    if (!SpanInProjectRange(trimmed->timelineStart, trimmed->timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(p.clipId));
    }
    if (!ReplaceClip(*track, *trimmed)) return EditResult::Failed;
    if (shift == 0) continue;
    // Trims that push from one position by one amount make one ripple, in which each
    // trimmed clip keeps its place on its track.
    auto same = std::find_if(events.begin(), events.end(),
                             [&](const RippleEvent& e) { return e.position == position && e.amount == shift; });
    if (same == events.end()) same = events.insert(events.end(), RippleEvent{position, shift, {}, {}});
    if (!same->AddTrack(p.trackId, p.clipId)) return Refuse(why, RefusalCode::RippleConflict, TrackRef(p.trackId));
  }

  // Settle the tracks: sort and check them, or ripple what follows the trimmed edges.
  if (!ripple) {
    for (uint64_t trackId : trimmedTracks) {
      Track* track = sequence.FindTrack(trackId);
      if (track == nullptr) return EditResult::Failed;
      track->SortClips();
      if (const InvariantRule broken = track->BrokenInvariant(rate); broken != InvariantRule::None) {
        if (why != nullptr) *why = BrokenInvariantRefusal(broken, TrackRef(trackId));
        return EditResult::Failed;
      }
    }
  } else {
    // Ties keep their order of first appearance.
    RippleEvent failed;
    if (!ShiftRippleTracksLatestFirst(sequence, std::move(events), &failed)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, TrackRef(failed.trackIds.front()));
    }
  }

  // Cues follow their trimmed graphics.
  if (changed) {
    for (const auto& [hostId, layout] : hosts) {
      Clip* host = sequence.FindClip(hostId);
      if (host == nullptr) continue;
      const CuePlacement placed = PlaceGraphicSoundCues(project, sequence, *host, layout);
      if (placed != CuePlacement::Placed) return RefuseCuePlacement(why, placed, hostId);
    }
  }

  // A ripple can push clips of other tracks onto each other.
  if (ripple) {
    for (const Track* track : view.AllTracks()) {
      if (!track->CheckInvariants(rate)) {
        return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(track->Id()),
                      L"The ripple would move clips of another track onto each other. Make room on that track, or "
                      L"turn off its sync lock.");
      }
    }
  }
  return changed ? EditResult::Changed : EditResult::Unchanged;
}

ProjectCommandPtr TrimClip(uint64_t sequenceId, uint64_t clipId, ClipEdge edge, int64_t position, bool ripple) {
  return TrimClips(sequenceId, {ClipTrim{clipId, edge, position}}, ripple);
}

ProjectCommandPtr TrimClips(uint64_t sequenceId, std::vector<ClipTrim> trims, bool ripple, Refusal* why) {
  if (trims.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  return std::make_unique<SequenceEdit>(
      TrimLabel(ripple), sequenceId,
      [trims = std::move(trims), ripple](Project& project, Sequence& sequence, Refusal& why) {
        return ApplyClipTrims(project, sequence, trims, ripple, &why);
      });
}

ProjectCommandPtr RateStretchClip(uint64_t sequenceId, uint64_t clipId, ClipEdge edge, int64_t position) {
  return RateStretchClips(sequenceId, {ClipTrim{clipId, edge, position}});
}

ProjectCommandPtr RateStretchClips(uint64_t sequenceId, std::vector<ClipTrim> trims, Refusal* why) {
  if (trims.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  return std::make_unique<SequenceEdit>(L"Time Stretch", sequenceId,
                                        [trims = std::move(trims)](Project&, Sequence& sequence, Refusal& why) {
                                          return ApplyRateStretches(sequence, trims, why);
                                        });
}

}  // namespace mt::project::commands
