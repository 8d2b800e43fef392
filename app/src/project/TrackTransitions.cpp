// The transitions of a track: lookups, the rules for placing one at a cut, and
// re-anchoring after clip edits.

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/core/Time.h"
#include "project/Track.h"
#include "project/effects/SmartTransition.h"

namespace mt::project {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

int64_t EndOf(const Clip& clip) noexcept {
  return ClipTimelineEnd(clip);
}
int64_t EndOf(const Transition& transition) noexcept {
  return zk::SaturatingAdd(transition.Start(), transition.duration);
}

void SortByStart(Track::TransitionList& transitions) {
  std::stable_sort(transitions.begin(), transitions.end(),
                   [](const Transition& a, const Transition& b) { return a.Start() < b.Start(); });
}

// The clips at a cut: the last clip ending there and the last clip starting there.
struct CutClips {
  const Clip* outgoing = nullptr;
  const Clip* incoming = nullptr;
};

CutClips ClipsAtCut(const Track::ClipList& clips, int64_t cut) {
  CutClips found;
  for (const Track::ClipPtr& clip : clips) {
    if (clip->timelineStart == cut) found.incoming = clip.get();
    if (EndOf(*clip) == cut) found.outgoing = clip.get();
  }
  return found;
}

}  // namespace

const Transition* Track::FindTransition(uint64_t transitionId) const noexcept {
  for (const Transition& transition : *data_->transitions) {
    if (transition.id == transitionId) return &transition;
  }
  return nullptr;
}

Transition* Track::FindTransition(uint64_t transitionId) {
  EnsureUniqueTransitions();
  for (Transition& transition : *data_->transitions) {
    if (transition.id == transitionId) return &transition;
  }
  return nullptr;
}

std::pair<size_t, size_t> Track::TransitionRange(int64_t a, int64_t b) const noexcept {
  const TransitionList& transitions = *data_->transitions;
  if (a >= b || transitions.empty()) return {0, 0};
  auto firstIt =
      std::partition_point(transitions.begin(), transitions.end(), [a](const Transition& t) { return t.Start() < a; });
  size_t first = static_cast<size_t>(firstIt - transitions.begin());
  while (first > 0 && EndOf(transitions[first - 1]) > a) --first;
  auto lastIt = std::partition_point(transitions.begin() + static_cast<std::ptrdiff_t>(first), transitions.end(),
                                     [b](const Transition& t) { return t.Start() < b; });
  return {first, static_cast<size_t>(lastIt - transitions.begin())};
}

const Transition* Track::TransitionAt(int64_t t) const noexcept {
  if (t == kMax) return nullptr;
  const auto [first, last] = TransitionRange(t, t + 1);
  const TransitionList& transitions = *data_->transitions;
  for (size_t i = first; i < last; ++i) {
    if (transitions[i].Start() <= t && t < EndOf(transitions[i])) return &transitions[i];
  }
  return nullptr;
}

bool Track::CanAddTransition(int64_t cut, TransitionType type, int64_t duration, TransitionAlignment alignment) const {
  if (duration <= 0) return false;
  const TrackKind kind = data_->kind;
  if (kind == TrackKind::Transcript) return false;
  if (IsAudioTransition(type) ? kind != TrackKind::Audio : kind != TrackKind::Vuzer) return false;
  const ClipList& clips = *data_->clips;
  if (clips.empty()) return false;
  const CutClips at = ClipsAtCut(clips, cut);
  if (at.outgoing == nullptr && at.incoming == nullptr) return false;
  // Room each side must give; only a clip that exists is asked for it.
  int64_t outgoingNeeds = duration / 2;
  int64_t incomingNeeds = duration / 2;
  if (alignment == TransitionAlignment::startAtCut) {
    outgoingNeeds = 0;
    incomingNeeds = duration;
  } else if (alignment == TransitionAlignment::endAtCut) {
    outgoingNeeds = duration;
    incomingNeeds = 0;
  }
  if (at.outgoing != nullptr && at.outgoing->timelineDuration < outgoingNeeds) return false;
  if (at.incoming != nullptr && at.incoming->timelineDuration < incomingNeeds) return false;
  for (const Transition& existing : *data_->transitions) {
    if (existing.cutPoint == cut) return false;
  }
  return true;
}

bool Track::AddTransition(int64_t cut, TransitionType type, int64_t duration, TransitionAlignment alignment,
                          uint64_t transitionId) {
  if (!CanAddTransition(cut, type, duration, alignment)) return false;
  const CutClips at = ClipsAtCut(*data_->clips, cut);
  Transition transition = MakeTransition(type, transitionId);
  transition.cutPoint = cut;
  transition.duration = duration;
  transition.alignment = alignment;
  transition.outgoingClipId = at.outgoing ? at.outgoing->id : 0;
  transition.incomingClipId = at.incoming ? at.incoming->id : 0;
  EnsureUniqueTransitions();
  data_->transitions->push_back(std::move(transition));
  SortByStart(*data_->transitions);
  return true;
}

bool Track::AddSmartTransition(int64_t cut, std::string_view presetKey, int64_t duration, TransitionAlignment alignment,
                               uint64_t transitionId) {
  const TransitionPackage* preset = FindSmartTransition(presetKey);
  if (preset == nullptr) return false;
  if (!AddTransition(cut, TransitionType::smartTransition, duration, alignment, transitionId)) return false;
  Transition* placed = FindTransition(transitionId);
  if (placed == nullptr) return false;
  placed->package = preset->id;
  placed->packageVersion = preset->version;
  placed->packageSeed = MakeSmartTransitionSeed(presetKey, transitionId, cut);
  placed->params = preset->params;
  return true;
}

bool Track::RemoveTransition(uint64_t transitionId) {
  const TransitionList& transitions = *data_->transitions;
  auto it = std::find_if(transitions.begin(), transitions.end(),
                         [transitionId](const Transition& t) { return t.id == transitionId; });
  if (it == transitions.end()) return false;
  const auto pos = it - transitions.begin();
  EnsureUniqueTransitions();
  data_->transitions->erase(data_->transitions->begin() + pos);
  return true;
}

void Track::ReanchorTransitions() {
  // Works on a copy and installs it only when something moved, so that the tracks an
  // edit did not touch stay shared with undo snapshots.
  const TransitionList& current = *data_->transitions;
  if (current.empty()) return;
  const Track& self = *this;  // const lookups: re-anchoring reads clips, never detaches them
  TransitionList kept;
  kept.reserve(current.size());
  for (const Transition& original : current) {
    const Clip* outgoing = original.outgoingClipId ? self.FindClip(original.outgoingClipId) : nullptr;
    const Clip* incoming = original.incomingClipId ? self.FindClip(original.incomingClipId) : nullptr;
    if ((original.outgoingClipId != 0 && outgoing == nullptr) ||
        (original.incomingClipId != 0 && incoming == nullptr)) {
      continue;
    }
    if (outgoing == nullptr && incoming == nullptr) continue;
    if (outgoing != nullptr && incoming != nullptr && EndOf(*outgoing) != incoming->timelineStart) continue;

    Transition transition = original;
    transition.cutPoint = outgoing ? EndOf(*outgoing) : incoming->timelineStart;

    auto doubled = [](int64_t d) -> int64_t {
      if (d <= 0) return 0;
      return d > kMax / 2 ? kMax : d * 2;
    };
    std::optional<int64_t> limit;
    switch (transition.alignment) {
      case TransitionAlignment::centered:
        if (outgoing) limit = doubled(outgoing->timelineDuration);
        if (incoming)
          limit = limit ? std::min(*limit, doubled(incoming->timelineDuration)) : doubled(incoming->timelineDuration);
        break;
      case TransitionAlignment::startAtCut:
        if (incoming) limit = incoming->timelineDuration;
        break;
      case TransitionAlignment::endAtCut:
        if (outgoing) limit = outgoing->timelineDuration;
        break;
      default:
        transition.duration = 0;
        break;
    }
    if (limit) {
      if (*limit <= 0) {
        transition.duration = 0;
      } else if (*limit < transition.duration) {
        transition.duration = *limit;
      }
    }
    if (transition.duration > 0) kept.push_back(std::move(transition));
  }
  SortByStart(kept);

  bool same = kept.size() == current.size();
  for (size_t i = 0; same && i < kept.size(); ++i) {
    same = kept[i].id == current[i].id && kept[i].cutPoint == current[i].cutPoint &&
           kept[i].duration == current[i].duration;
  }
  if (same) return;
  EnsureUniqueTransitions();
  *data_->transitions = std::move(kept);
}

}  // namespace mt::project
