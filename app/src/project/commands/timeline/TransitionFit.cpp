#include "project/commands/timeline/TransitionFit.h"

#include <algorithm>
#include <optional>

#include "framework/core/Time.h"

namespace mt::project::commands {
namespace {

using Limit = TransitionFitLimit;

// A bound on a duration with the limit that names it. Unbounded bounds carry `none`.
struct Bound {
  int64_t value = kUnboundedTicks;
  Limit limit = Limit::none;

  bool Unbounded() const { return value == kUnboundedTicks; }
};

constexpr Bound kNoBound{};

// A handle or a clip length as a bound: unbounded stays unbounded, negatives count as 0.
Bound BoundOf(int64_t ticks, Limit limit) {
  if (ticks == kUnboundedTicks) return kNoBound;
  return {std::max<int64_t>(ticks, 0), limit};
}

// The smaller bound: a bounded one beats an unbounded one and the first wins a tie.
Bound Smaller(const Bound& a, const Bound& b) {
  if (a.Unbounded()) return b;
  if (b.Unbounded()) return a;
  return b.value < a.value ? b : a;
}

// Twice the bound, saturating: from 2^62 on the double no longer fits and counts as
// unbounded.
Bound Doubled(const Bound& b) {
  constexpr int64_t kHalfRange = int64_t{1} << 62;
  if (b.Unbounded() || b.value >= kHalfRange) return kNoBound;
  return {b.value * 2, b.limit};
}

// How much source the clip offers beyond its In point (head) or its Out point, in
// timeline ticks; kUnboundedTicks for generated pictures and unknown source lengths.
int64_t TransitionHandle(const Project& project, const Clip& clip, bool head) {
  switch (clip.kind) {
    case ClipKind::Title:
    case ClipKind::Adjustment:
    case ClipKind::Transcript:
    case ClipKind::Graphic:
    case ClipKind::Blank:
    case ClipKind::Backdrop:
    case ClipKind::Particle:
    case ClipKind::Caption:
      return kUnboundedTicks;
    case ClipKind::Vuzer:
      if (const MediaItem* media = project.FindMedia(clip.sourceId); media != nullptr && media->stillImage) {
        return kUnboundedTicks;
      }
      break;
    case ClipKind::Nested: {
      const Sequence* nested = project.FindSequence(clip.sourceId);
      if (nested == nullptr || nested->Duration() < 1) return 0;
      break;
    }
    default:
      break;
  }
  const int64_t sourceDuration = project.KnownSourceDurationFor(clip);
  return head ? clip.HeadHandle(sourceDuration) : clip.TailHandle(sourceDuration);
}

struct ClipsAtCut {
  const Clip* outgoing = nullptr;
  const Clip* incoming = nullptr;
};

// The clips are sorted and never overlap or last less than a tick, so at most one clip
// starts at the cut (the first at or after it) and at most one ends there (the one just
// before): a binary search finds both.
ClipsAtCut FindClipsAtCut(const Track& track, int64_t cut) {
  ClipsAtCut found;
  const Track::ClipList& clips = track.Clips();
  const size_t i = track.LowerBound(cut);
  if (i < clips.size() && clips[i]->timelineStart == cut) found.incoming = clips[i].get();
  if (i > 0 && ClipTimelineEnd(*clips[i - 1]) == cut) found.outgoing = clips[i - 1].get();
  return found;
}

TransitionFit Refused(Limit limit) {
  TransitionFit fit;
  fit.limit = limit;
  return fit;
}

bool TrackHasTransitionAt(const Track& track, int64_t cut, uint64_t excludeId) {
  for (const Transition& transition : track.Transitions()) {
    if (transition.cutPoint == cut && transition.id != excludeId) return true;
  }
  return false;
}

void AddOnce(std::vector<uint64_t>& ids, uint64_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

bool TransitionSuitsTrack(TransitionType type, const Track& track) {
  return IsAudioTransition(type) == (track.Kind() == TrackKind::Audio);
}

TransitionFit EvaluateTransitionFit(const Project& project, const Sequence& /*sequence*/, const Track& track,
                                    int64_t cutPoint, TransitionType type, int64_t duration,
                                    TransitionAlignment alignment, uint64_t excludeTransitionId) {
  if (duration < 1) return Refused(Limit::invalidTransitionDuration);
  if (track.Read().locked) return Refused(Limit::lockedTrack);
  if (!TransitionSuitsTrack(type, track)) return Refused(Limit::wrongTrackDomain);
  const ClipsAtCut clips = FindClipsAtCut(track, cutPoint);
  if (clips.outgoing == nullptr && clips.incoming == nullptr) return Refused(Limit::noEditPoint);
  if (TrackHasTransitionAt(track, cutPoint, excludeTransitionId)) return Refused(Limit::occupiedEditPoint);

  // A missing clip contributes nothing to the bounds.
  Bound incomingHead, incomingLength, outgoingTail, outgoingLength;
  if (clips.outgoing != nullptr) {
    outgoingTail = BoundOf(TransitionHandle(project, *clips.outgoing, false), Limit::outgoingHandleExhausted);
    outgoingLength = BoundOf(clips.outgoing->timelineDuration, Limit::outgoingClipTooShort);
  }
  if (clips.incoming != nullptr) {
    incomingHead = BoundOf(TransitionHandle(project, *clips.incoming, true), Limit::incomingHandleExhausted);
    incomingLength = BoundOf(clips.incoming->timelineDuration, Limit::incomingClipTooShort);
  }
  const Bound before = Smaller(incomingHead, outgoingLength);  // room before the cut
  const Bound after = Smaller(outgoingTail, incomingLength);   // room after the cut

  Bound real, held;
  switch (alignment) {
    case TransitionAlignment::startAtCut:
      real = after;
      held = incomingLength;
      break;
    case TransitionAlignment::endAtCut:
      real = before;
      held = outgoingLength;
      break;
    case TransitionAlignment::centered:
      real = Doubled(Smaller(before, after));
      held = Doubled(Smaller(outgoingLength, incomingLength));
      break;
    default:
      break;
  }

  TransitionFit fit;
  fit.fits = held.Unbounded() || duration <= held.value;
  fit.maxDuration = real.value;
  fit.maxHoldDuration = held.value;
  fit.holdsFrames = fit.fits && !real.Unbounded() && duration > real.value;
  fit.limit = fit.fits ? real.limit : held.limit;
  return fit;
}

TransitionFit EvaluateAddTransitionFit(const Project& project, const Sequence& sequence, uint64_t trackId,
                                       int64_t cutPoint, TransitionType type, int64_t duration,
                                       TransitionAlignment alignment) {
  const int64_t cut = zk::SnapToFrame(cutPoint, sequence.FrameRate());
  const int64_t length = duration > 0 ? duration : zk::kTicksPerSecond;

  bool anyFits = false;
  bool holdsFrames = false;
  bool tookPart = false;
  std::optional<TransitionFit> failure;
  std::vector<uint64_t> linked;
  for (const Track* track : sequence.AllTracks()) {
    if (trackId != 0 ? track->Id() != trackId : !track->Read().targeted) continue;
    tookPart = true;
    if (!TransitionSuitsTrack(type, *track)) {
      if (!failure) failure = Refused(Limit::wrongTrackDomain);
      continue;
    }
    const TransitionFit fit = EvaluateTransitionFit(project, sequence, *track, cut, type, length, alignment, 0);
    if (!fit.fits) {
      if (!failure) failure = fit;
      continue;
    }
    anyFits = true;
    holdsFrames = holdsFrames || fit.holdsFrames;
    if (!IsAudioTransition(type)) {
      for (uint64_t id : LinkedAudioTracksAtCut(sequence, *track, cut)) AddOnce(linked, id);
    }
  }
  if (!anyFits) return tookPart && failure ? *failure : Refused(Limit::noEditPoint);

  for (uint64_t id : linked) {
    const Track* track = sequence.FindTrack(id);
    if (track == nullptr || TrackHasTransitionAt(*track, cut, 0)) continue;
    const TransitionFit fit =
        EvaluateTransitionFit(project, sequence, *track, cut, TransitionType::constantPower, length, alignment, 0);
    if (!fit.fits) return fit;
    holdsFrames = holdsFrames || fit.holdsFrames;
  }
  return TransitionFit{true, kUnboundedTicks, Limit::none, kUnboundedTicks, holdsFrames};
}

std::vector<uint64_t> LinkedAudioTracksAtCut(const Sequence& sequence, const Track& track, int64_t cut) {
  std::vector<uint64_t> ids;
  const ClipsAtCut here = FindClipsAtCut(track, cut);
  // The clip ending at the cut first, then the one starting there, as in track order.
  for (const bool ending : {true, false}) {
    const Clip* clip = ending ? here.outgoing : here.incoming;
    if (clip == nullptr || clip->linkGroupId == 0) continue;
    for (const Track* other : sequence.AllTracks()) {
      if (other->Kind() != TrackKind::Audio) continue;
      const ClipsAtCut there = FindClipsAtCut(*other, cut);
      const Clip* partner = ending ? there.outgoing : there.incoming;
      if (partner != nullptr && partner->linkGroupId == clip->linkGroupId) AddOnce(ids, other->Id());
    }
  }
  return ids;
}

const wchar_t* TransitionFitMessage(TransitionFitLimit limit) {
  switch (limit) {
    case Limit::none:
      return L"";
    case Limit::invalidTransitionDuration:
      return L"Transition duration must be greater than zero";
    case Limit::lockedTrack:
      return L"The track is locked";
    case Limit::wrongTrackDomain:
      return L"This transition belongs on a different track type";
    case Limit::noEditPoint:
      return L"There is no edit point here";
    case Limit::occupiedEditPoint:
      return L"This edit point already has a transition";
    case Limit::outgoingClipTooShort:
      return L"The outgoing clip is too short before the edit point";
    case Limit::incomingClipTooShort:
      return L"The incoming clip is too short after the edit point";
    case Limit::outgoingHandleExhausted:
      return L"The outgoing clip has no more source after its Out point";
    case Limit::incomingHandleExhausted:
      return L"The incoming clip has no more source before its In point";
  }
  return L"The transition does not fit at this edit point";
}

const char* TransitionFitCode(TransitionFitLimit limit) {
  switch (limit) {
    case Limit::none:
      break;
    case Limit::invalidTransitionDuration:
      return "invalid_transition_duration";
    case Limit::lockedTrack:
      return "locked_track";
    case Limit::wrongTrackDomain:
      return "wrong_track_domain";
    case Limit::noEditPoint:
      return "no_edit_point";
    case Limit::occupiedEditPoint:
      return "occupied_edit_point";
    case Limit::outgoingClipTooShort:
      return "outgoing_clip_too_short";
    case Limit::incomingClipTooShort:
      return "incoming_clip_too_short";
    case Limit::outgoingHandleExhausted:
      return "outgoing_handle_exhausted";
    case Limit::incomingHandleExhausted:
      return "incoming_handle_exhausted";
  }
  return "transition_fit_rejected";
}

AutoCrossfadePlan PlanAutoCrossfade(const Track& track, uint64_t clipId, int64_t start, int64_t duration) {
  AutoCrossfadePlan none;
  if (duration <= 0) return none;
  const int64_t end = zk::SaturatingAdd(start, duration);
  const Clip* neighbour = nullptr;
  for (const Track::ClipPtr& clip : track.Clips()) {
    if (clip->id == clipId) continue;
    const int64_t clipEnd = ClipTimelineEnd(*clip);
    if (clipEnd <= start || clip->timelineStart >= end) continue;
    if (neighbour != nullptr) return none;
    neighbour = clip.get();
  }
  if (neighbour == nullptr) return none;
  const int64_t neighbourEnd = ClipTimelineEnd(*neighbour);
  if (neighbour->timelineStart < start && neighbourEnd <= end) {
    return {start, neighbourEnd - start, TransitionAlignment::startAtCut};
  }
  if (neighbour->timelineStart >= start && neighbourEnd > end) {
    return {end, end - neighbour->timelineStart, TransitionAlignment::endAtCut};
  }
  return none;
}

}  // namespace mt::project::commands
