#include "project/commands/timeline/TransitionFit.h"

#include <limits>

namespace mt::project::commands {
namespace {

int64_t SaturatedEnd(int64_t start, int64_t duration) {
  int64_t end = 0;
  if (__builtin_add_overflow(start, duration, &end)) return std::numeric_limits<int64_t>::max();
  return end;
}

}  // namespace

AutoCrossfadePlan PlanAutoCrossfade(const Track& track, uint64_t clipId, int64_t start, int64_t duration) {
  AutoCrossfadePlan none;
  if (duration <= 0) return none;
  const int64_t end = SaturatedEnd(start, duration);
  const Clip* neighbour = nullptr;
  for (const Track::ClipPtr& clip : track.Clips()) {
    if (clip->id == clipId) continue;
    const int64_t clipEnd = SaturatedEnd(clip->timelineStart, clip->timelineDuration);
    if (clipEnd <= start || clip->timelineStart >= end) continue;
    if (neighbour != nullptr) return none;
    neighbour = clip.get();
  }
  if (neighbour == nullptr) return none;
  const int64_t neighbourEnd = SaturatedEnd(neighbour->timelineStart, neighbour->timelineDuration);
  if (neighbour->timelineStart < start && neighbourEnd <= end) {
    return {start, neighbourEnd - start, TransitionAlignment::startAtCut};
  }
  if (neighbour->timelineStart >= start && neighbourEnd > end) {
    return {end, end - neighbour->timelineStart, TransitionAlignment::endAtCut};
  }
  return none;
}

}  // namespace mt::project::commands
