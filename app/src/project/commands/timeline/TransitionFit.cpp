#include "project/commands/timeline/TransitionFit.h"

#include "framework/core/Time.h"

namespace mt::project::commands {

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
