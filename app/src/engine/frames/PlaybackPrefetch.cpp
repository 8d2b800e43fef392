#include "engine/frames/PlaybackPrefetch.h"

#include <algorithm>
#include <cmath>

#include "engine/frames/FramePlanBuilder.h"
#include "project/effects/Transition.h"

namespace mt::engine {

namespace {

constexpr int64_t kHalfSecond = 127008000000;
constexpr int64_t kEightSeconds = 2032128000000;

bool IsMediaLayer(const ProgramVideoLayerPlan& layer) {
  return !layer.solid && !layer.blank && !layer.adjustment && !layer.title && !layer.graphic && !layer.backdrop &&
         !layer.particle && layer.role != ProgramLayerRole::Generated && !layer.issue && layer.clip.id != 0;
}

template <typename Visit>
void WalkMediaLayers(const ProgramFramePlan& plan, const Visit& visit) {
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.smartTransition) {
      if (layer.smartTransition->outgoingPlan) WalkMediaLayers(*layer.smartTransition->outgoingPlan, visit);
      if (layer.smartTransition->incomingPlan) WalkMediaLayers(*layer.smartTransition->incomingPlan, visit);
    } else if (layer.nestedPlan) {
      WalkMediaLayers(*layer.nestedPlan, visit);
    } else if (IsMediaLayer(layer)) {
      visit(plan, layer);
    }
  }
}

struct Interval {
  int64_t start;  // exclusive
  int64_t end;    // inclusive
  bool wrap;
};

}  // namespace

int64_t PrefetchHorizon(double renderOpenSeconds, double prefetchOpenSeconds, double speed) {
  const double g = std::isnormal(renderOpenSeconds) && renderOpenSeconds > 0 ? renderOpenSeconds : 0.0;
  const double f = prefetchOpenSeconds;
  const double cost = std::isfinite(f) && f > g ? f : g;
  const double rate = std::fabs(speed) > 0.01 ? std::fabs(speed) : 1.0;
  const double seconds = rate * std::max(3.0 * cost, 1.5);
  const double ticks = seconds * 254016000000.0;
  const int64_t horizon = ticks >= 9.2e18 ? kEightSeconds : static_cast<int64_t>(ticks);
  return std::clamp(horizon, kHalfSecond, kEightSeconds);
}

std::vector<ProgramPrefetchTarget> BuildProgramPrefetchTargets(const project::Project& project,
                                                               const project::Sequence& sequence, int64_t position,
                                                               int64_t horizon, double speed, bool loop,
                                                               int64_t loopStart, int64_t loopEnd,
                                                               bool originalMediaOnly, bool softwareDecodeOptimized) {
  std::vector<ProgramPrefetchTarget> targets;
  if (horizon <= 0) return targets;
  const bool forward = !(speed < 0.0);
  const bool looping = loop && loopStart < loopEnd;
  std::vector<Interval> intervals;
  if (forward) {
    if (looping && loopEnd >= position && loopEnd < position + horizon) {
      intervals.push_back({position, loopEnd, false});
      intervals.push_back({loopStart, std::min(position + horizon + loopStart - loopEnd, loopEnd), true});
    } else {
      intervals.push_back({position, position + horizon, false});
    }
  } else {
    if (looping && position >= loopStart && position - horizon < loopStart) {
      intervals.push_back({loopStart, position, false});
      intervals.push_back({std::max(loopEnd + position - horizon - loopStart, loopStart), loopEnd, true});
    } else {
      intervals.push_back({position - horizon, position, false});
    }
  }
  std::vector<int64_t> cuts;
  for (const Interval& interval : intervals) {
    std::vector<int64_t> times;
    auto consider = [&](int64_t t) {
      if (interval.start < t && t <= interval.end) times.push_back(t);
    };
    for (const project::Track* track : sequence.CompositeOrder()) {
      if (!track || !track->Read().enabled) continue;
      const auto [first, last] = track->ClipRange(interval.start, interval.end + 1);
      for (size_t i = first; i < last; ++i) {
        const project::Clip& clip = *track->Clips()[i];
        consider(forward ? clip.timelineStart : project::ClipTimelineEnd(clip));
      }
      for (const project::Transition& transition : track->Transitions())
        consider(forward ? transition.Start() : transition.Start() + transition.duration);
    }
    if (interval.wrap) times.push_back(forward ? loopStart : loopEnd);
    std::sort(times.begin(), times.end());
    if (!forward) {
      std::reverse(times.begin(), times.end());
      for (int64_t& t : times) t = t < 2 ? 0 : t - 1;  // the last frame before the cut
    }
    for (int64_t t : times)
      if (std::find(cuts.begin(), cuts.end(), t) == cuts.end()) cuts.push_back(t);
  }
  FramePlanOptions options;
  options.originalMediaOnly = originalMediaOnly;
  options.softwareDecodeOptimized = softwareDecodeOptimized;
  for (int64_t t : cuts) {
    const ProgramFramePlan plan = BuildProgramFramePlan(project, sequence, t, options);
    std::vector<uint64_t> ids;
    WalkMediaLayers(plan, [&](const ProgramFramePlan&, const ProgramVideoLayerPlan& layer) {
      if (std::find(ids.begin(), ids.end(), layer.clip.id) == ids.end()) ids.push_back(layer.clip.id);
    });
    WalkMediaLayers(plan, [&](const ProgramFramePlan& owner, const ProgramVideoLayerPlan& layer) {
      if (LayerSourcePath(layer.media).empty()) return;
      for (const ProgramPrefetchTarget& existing : targets)
        if (existing.clipId == layer.clip.id) return;
      ProgramPrefetchTarget target;
      target.media = layer.media;
      target.clipId = layer.clip.id;
      target.time = t;
      target.sourceTime = layer.sourceTime;
      target.clipEnd = project::ClipTimelineEnd(layer.clip);
      target.motion = layer.clip.motion;
      target.clipTime = std::clamp<int64_t>(owner.time - layer.clip.timelineStart, 0,
                                            std::max<int64_t>(layer.clip.timelineDuration, 0));
      target.canvasWidth = owner.canvasWidth > 0 ? owner.canvasWidth : owner.outputWidth;
      target.canvasHeight = owner.canvasHeight > 0 ? owner.canvasHeight : owner.outputHeight;
      target.visibleClipIds = ids;
      targets.push_back(std::move(target));
    });
  }
  return targets;
}

int PrefetchCoverFor(const ProgramPrefetchTarget& target, const std::vector<PrefetchDecoderPosition>& positions,
                     int64_t playhead, int64_t maxForward) {
  const std::filesystem::path path = LayerSourcePath(target.media);
  for (size_t i = 0; i < positions.size(); ++i) {
    const PrefetchDecoderPosition& p = positions[i];
    if (p.key == target.clipId) return static_cast<int>(i);
    if (p.path != path || p.sourcePosition == kNoTime || p.freeAt > target.time) continue;
    if (std::find(target.visibleClipIds.begin(), target.visibleClipIds.end(), p.key) != target.visibleClipIds.end())
      continue;
    int64_t v = 0;
    if (p.anchor != kNoTime && p.anchor < p.freeAt) v = p.freeAt - std::max(p.anchor, playhead);
    const int64_t projected = p.sourcePosition + v;
    const int64_t gap = target.sourceTime - projected;
    if (gap >= 0 && gap <= maxForward) return static_cast<int>(i);
  }
  return -1;
}

PrefetchDecoderPosition AdvancePrefetchPosition(const PrefetchDecoderPosition& position,
                                                const ProgramPrefetchTarget& target) {
  PrefetchDecoderPosition next;
  next.key = target.clipId;
  next.path = position.path;
  next.sourcePosition = target.sourceTime + std::max<int64_t>(target.clipEnd - target.time, 0);
  next.freeAt = target.clipEnd;
  next.anchor = kNoTime;
  return next;
}

}  // namespace mt::engine
