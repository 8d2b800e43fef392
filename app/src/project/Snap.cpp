#include "project/Snap.h"

#include <algorithm>

#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"

namespace mt::project {
namespace {

bool IsExcluded(std::span<const uint64_t> excluded, uint64_t id) noexcept {
  return std::find(excluded.begin(), excluded.end(), id) != excluded.end();
}

// The candidate nearest `t` within `tolerance`, the earlier one on equal distances.
// Distances are unsigned so that no pair of int64 times can overflow them.
struct Nearest {
  const SnapCandidate* candidate = nullptr;
  uint64_t distance = 0;
};

Nearest FindNearest(const std::vector<SnapCandidate>& list, int64_t t, int64_t tolerance) noexcept {
  const uint64_t tol = static_cast<uint64_t>(tolerance);  // tolerance > 0 here
  auto it = std::lower_bound(list.begin(), list.end(), t,
                             [](const SnapCandidate& c, int64_t value) { return c.time < value; });
  Nearest next;
  uint64_t nextDistance = tol + 1;
  if (it != list.end()) {
    const uint64_t d = static_cast<uint64_t>(it->time) - static_cast<uint64_t>(t);
    if (d <= tol) {
      next = {&*it, d};
      nextDistance = d;
    }
  }
  if (it != list.begin()) {
    const SnapCandidate& before = *(it - 1);
    const uint64_t p = static_cast<uint64_t>(t) - static_cast<uint64_t>(before.time);
    if (p <= tol && p <= nextDistance) return {&before, p};
  }
  return next;
}

SnapMatch NoSnap(int64_t time) noexcept {
  SnapMatch m;
  m.time = time;
  return m;
}

// b - a for sorted times b >= a, exact in unsigned arithmetic whatever their signs.
double Gap(int64_t a, int64_t b) noexcept {
  return static_cast<double>(static_cast<uint64_t>(b) - static_cast<uint64_t>(a));
}

bool ShowsBeats(const Clip& clip, std::span<const uint64_t> excluded) {
  return clip.kind == ClipKind::Audio && clip.Extras().showBeats && !IsExcluded(excluded, clip.id);
}

// The beat list of the clip's media when it analyses the clip's stream, else null.
const MediaBeats* BeatsOf(const Clip& clip, const Project& project) {
  const MediaItem* media = project.FindMedia(clip.sourceId);
  if (!media || !media->beats.present || media->beats.streamIndex != clip.streamIndex) return nullptr;
  return &media->beats;
}

// [first, last) of the ticks inside the clip's source range.
std::pair<size_t, size_t> TicksInSource(const std::vector<int64_t>& ticks, const Clip& clip) {
  if (clip.sourceIn >= clip.sourceOut) return {0, 0};
  const auto first = std::lower_bound(ticks.begin(), ticks.end(), clip.sourceIn);
  const auto last = std::lower_bound(first, ticks.end(), clip.sourceOut);
  return {static_cast<size_t>(first - ticks.begin()), static_cast<size_t>(last - ticks.begin())};
}

}  // namespace

void SnapModel::Add(int64_t time, SnapKind kind) {
  if (time < 0) return;
  candidates_.push_back({time, kind});
}

void SnapModel::Finalize() {
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [](const SnapCandidate& a, const SnapCandidate& b) { return a.time < b.time; });
  size_t kept = 0;
  for (size_t i = 0; i < candidates_.size(); ++i) {
    if (kept > 0 && candidates_[kept - 1].time == candidates_[i].time) {
      candidates_[kept - 1].kinds |= candidates_[i].kinds;
    } else {
      candidates_[kept++] = candidates_[i];
    }
  }
  candidates_.resize(kept);
}

void SnapModel::Build(const Sequence& sequence, SnapKind kinds, std::span<const uint64_t> excludedClipIds) {
  candidates_.clear();
  const Sequence::Data& data = sequence.Read();
  if (HasSnapKind(kinds, SnapKind::SequenceStart)) Add(0, SnapKind::SequenceStart);
  if (HasSnapKind(kinds, SnapKind::Playhead)) Add(data.playhead, SnapKind::Playhead);
  if (HasSnapKind(kinds, SnapKind::Markers)) {
    for (const Marker& marker : sequence.Markers()) {
      Add(marker.time, SnapKind::Markers);
      // A marker that starts before 0 may still end on the timeline.
      if (marker.duration >= 1) Add(zk::SaturatingAdd(marker.time, marker.duration), SnapKind::Markers);
    }
  }
  if (HasSnapKind(kinds, SnapKind::PreviewRange) && data.workAreaIn < data.workAreaOut) {
    Add(data.workAreaIn, SnapKind::PreviewRange);
    Add(data.workAreaOut, SnapKind::PreviewRange);
  }
  if (HasSnapKind(kinds, SnapKind::ClipEdges)) {
    for (const Track* track : sequence.AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) {
        if (IsExcluded(excludedClipIds, clip->id)) continue;
        Add(clip->timelineStart, SnapKind::ClipEdges);
        Add(zk::SaturatingAdd(clip->timelineStart, clip->timelineDuration), SnapKind::ClipEdges);
      }
    }
  }
  Finalize();
}

void SnapModel::MergeTimes(std::span<const int64_t> times, SnapKind kind) {
  if (times.empty() || kind == SnapKind::None) return;
  candidates_.reserve(candidates_.size() + times.size());
  for (int64_t t : times) Add(t, kind);
  Finalize();
}

SnapMatch SnapModel::SnapTime(int64_t time, int64_t tolerance) const {
  if (tolerance <= 0 || candidates_.empty()) return NoSnap(time);
  const Nearest n = FindNearest(candidates_, time, tolerance);
  if (!n.candidate) return NoSnap(time);
  SnapMatch m;
  m.time = n.candidate->time;
  // The distance is at most the tolerance, so the delta fits.
  m.delta = n.candidate->time >= time ? static_cast<int64_t>(n.distance) : -static_cast<int64_t>(n.distance);
  m.snapped = true;
  m.candidateTime = n.candidate->time;
  m.candidateKinds = n.candidate->kinds;
  return m;
}

SnapMatch SnapModel::SnapEdges(std::span<const int64_t> offsets, int64_t time, int64_t tolerance) const {
  if (candidates_.empty() || offsets.empty() || tolerance <= 0) return NoSnap(time);
  uint64_t best = static_cast<uint64_t>(tolerance) + 1;
  SnapMatch m = NoSnap(time);
  for (int64_t offset : offsets) {
    const int64_t edge = zk::SaturatingAdd(time, offset);
    const Nearest n = FindNearest(candidates_, edge, tolerance);
    if (!n.candidate || n.distance >= best) continue;
    best = n.distance;
    m.delta = n.candidate->time >= edge ? static_cast<int64_t>(n.distance) : -static_cast<int64_t>(n.distance);
    m.snapped = true;
    m.candidateTime = n.candidate->time;
    m.candidateKinds = n.candidate->kinds;
  }
  if (m.snapped) m.time = zk::SaturatingAdd(time, m.delta);
  return m;
}

int64_t BeatTimelineTime(const Clip& clip, int64_t beatTick) {
  const int64_t local = clip.speed.reverse ? clip.sourceOut - beatTick - 1 : beatTick - clip.sourceIn;
  return clip.timelineStart + clip.TimelineOffsetForSource(local);
}

void AppendShownBeatTimes(const Sequence& sequence, const Project& project, std::span<const uint64_t> excludedClipIds,
                          std::vector<int64_t>& out) {
  for (const Track* track : sequence.AllTracks()) {
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (!ShowsBeats(*clip, excludedClipIds)) continue;
      const MediaBeats* beats = BeatsOf(*clip, project);
      if (!beats) continue;
      const auto [first, last] = TicksInSource(beats->ticks, *clip);
      for (size_t i = first; i < last; ++i) out.push_back(BeatTimelineTime(*clip, beats->ticks[i]));
    }
  }
}

void AppendShownBeatTimesInRange(const Sequence& sequence, const Project& project,
                                 std::span<const uint64_t> excludedClipIds, int64_t start, int64_t end,
                                 std::vector<int64_t>& out) {
  if (start >= end) return;
  for (const Track* track : sequence.AllTracks()) {
    const auto [firstClip, lastClip] = track->ClipRange(start, end);
    for (size_t c = firstClip; c < lastClip; ++c) {
      const Clip& clip = *track->Clips()[c];
      if (!ShowsBeats(clip, excludedClipIds)) continue;
      const MediaBeats* beats = BeatsOf(clip, project);
      if (!beats) continue;
      const auto range = TicksInSource(beats->ticks, clip);
      const size_t first = range.first;
      const size_t last = range.second;
      const size_t count = last - first;
      // The k-th beat in timeline order: later ticks lie earlier on a reversed clip.
      auto tickAt = [&](size_t k) { return beats->ticks[clip.speed.reverse ? last - 1 - k : first + k]; };
      auto firstAtOrAfter = [&](int64_t t) {
        size_t lo = 0, hi = count;
        while (lo < hi) {
          const size_t mid = lo + (hi - lo) / 2;
          if (BeatTimelineTime(clip, tickAt(mid)) < t) {
            lo = mid + 1;
          } else {
            hi = mid;
          }
        }
        return lo;
      };
      const size_t from = firstAtOrAfter(start);
      const size_t to = firstAtOrAfter(end);
      for (size_t k = from; k < to; ++k) out.push_back(BeatTimelineTime(clip, tickAt(k)));
    }
  }
}

bool ShownBeatsReplaceTimeGrid(const Sequence& sequence, const Project& project, double ticksPerPixel,
                               double minSpacing, std::vector<int64_t>& out) {
  out.clear();
  AppendShownBeatTimes(sequence, project, {}, out);
  if (out.empty()) return false;
  std::sort(out.begin(), out.end());
  if (!(minSpacing > 0.0) || !(ticksPerPixel > 0.0)) return true;
  if (out.size() >= 2 && Gap(out[0], out[1]) / ticksPerPixel < minSpacing) {
    out.clear();
    return false;
  }
  return true;
}

bool ShownBeatsReplaceTimeGridInRange(const Sequence& sequence, const Project& project, int64_t start, int64_t end,
                                      double ticksPerPixel, double minSpacing, std::vector<int64_t>& out) {
  out.clear();
  AppendShownBeatTimesInRange(sequence, project, {}, start, end, out);
  if (out.empty()) return false;
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.size() == 1 || !(ticksPerPixel > 0.0) || !(minSpacing > 0.0)) return true;
  for (size_t i = 1; i < out.size(); ++i) {
    if (Gap(out[i - 1], out[i]) / ticksPerPixel < minSpacing) {
      out.clear();
      return false;
    }
  }
  return true;
}

}  // namespace mt::project
