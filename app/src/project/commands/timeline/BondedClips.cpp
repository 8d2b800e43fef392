#include "project/commands/timeline/BondedClips.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "framework/core/Time.h"
#include "project/Snap.h"

namespace mt::project::commands {
namespace {

// Union-find over slots, with path compression on lookup.
class Slots {
 public:
  explicit Slots(size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), size_t{0}); }
  size_t Root(size_t i) {
    size_t root = i;
    while (parent_[root] != root) root = parent_[root];
    while (parent_[i] != root) {
      const size_t next = parent_[i];
      parent_[i] = root;
      i = next;
    }
    return root;
  }
  void Join(size_t a, size_t b) {
    const size_t ra = Root(a);
    const size_t rb = Root(b);
    if (ra != rb) parent_[rb] = ra;
  }

 private:
  std::vector<size_t> parent_;
};

}  // namespace

std::vector<uint64_t> ExpandBondedClips(const Sequence& sequence, std::span<const uint64_t> clipIds) {
  std::vector<uint64_t> stack(clipIds.begin(), clipIds.end());
  std::unordered_set<uint64_t> taken;
  std::vector<uint64_t> result;
  std::unordered_map<uint64_t, std::vector<uint64_t>> groups;
  bool groupsBuilt = false;
  while (!stack.empty()) {
    const uint64_t id = stack.back();
    stack.pop_back();
    const Clip* clip = sequence.FindClip(id);
    if (clip == nullptr || taken.contains(id)) continue;
    taken.insert(id);
    result.push_back(id);
    for (uint64_t partner : sequence.LinkedClips(id)) {
      if (!taken.contains(partner)) stack.push_back(partner);
    }
    if (clip->groupId == 0) continue;
    if (!groupsBuilt) {
      for (const Track* track : sequence.AllTracks()) {
        for (const Track::ClipPtr& c : track->Clips()) {
          if (c->groupId != 0) groups[c->groupId].push_back(c->id);
        }
      }
      groupsBuilt = true;
    }
    for (uint64_t member : groups[clip->groupId]) {
      if (!taken.contains(member)) stack.push_back(member);
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<BeatUnit> BuildBeatUnits(const Sequence& sequence, std::span<const uint64_t> clipIds) {
  Slots slots(clipIds.size());
  std::unordered_map<uint64_t, size_t> linkAnchor;
  std::unordered_map<uint64_t, size_t> groupAnchor;
  for (size_t i = 0; i < clipIds.size(); ++i) {
    const Clip* clip = sequence.FindClip(clipIds[i]);
    if (clip == nullptr) continue;
    if (clip->linkGroupId != 0) {
      const auto [at, added] = linkAnchor.emplace(clip->linkGroupId, i);
      if (!added) slots.Join(at->second, i);
    }
    if (clip->groupId != 0) {
      const auto [at, added] = groupAnchor.emplace(clip->groupId, i);
      if (!added) slots.Join(at->second, i);
    }
  }

  std::unordered_map<uint64_t, int32_t> trackNumber;
  int32_t number = 0;
  for (const Track* track : sequence.AllTracks()) trackNumber[track->Id()] = number++;

  std::vector<BeatUnit> units;
  std::unordered_map<size_t, size_t> unitOfRoot;
  for (size_t i = 0; i < clipIds.size(); ++i) {
    const Track* track = sequence.FindTrackOfClip(clipIds[i]);
    if (track == nullptr) continue;
    const Clip* clip = track->FindClip(clipIds[i]);
    const int32_t order = trackNumber[track->Id()];
    const auto [at, added] = unitOfRoot.emplace(slots.Root(i), units.size());
    if (added) units.push_back({{}, clip->timelineStart, order, false});
    BeatUnit& unit = units[at->second];
    unit.clipIds.push_back(clip->id);
    unit.start = std::min(unit.start, clip->timelineStart);
    unit.trackOrder = std::min(unit.trackOrder, order);
    unit.locked = unit.locked || track->Read().locked;
  }
  std::sort(units.begin(), units.end(), [](const BeatUnit& a, const BeatUnit& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.trackOrder != b.trackOrder) return a.trackOrder < b.trackOrder;
    return a.clipIds.front() < b.clipIds.front();
  });
  return units;
}

BeatSource CollectBeatSource(const Sequence& sequence, const Project& project,
                             std::span<const uint64_t> excludedClipIds) {
  BeatSource source;
  for (const Track* track : sequence.AllTracks()) {
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (clip->kind != ClipKind::Audio || !clip->Extras().showBeats) continue;
      const MediaItem* media = project.FindMedia(clip->sourceId);
      if (media == nullptr || media->offline || media->path.empty()) continue;
      if (!media->beats.present || media->beats.streamIndex != clip->streamIndex) {
        source.analysisMissing = true;
      } else if (media->beats.ticks.empty()) {
        source.noPulse = true;
      }
    }
  }
  std::vector<int64_t> times;
  AppendShownBeatTimes(sequence, project, excludedClipIds, times);
  const zk::Rational rate = sequence.FrameRate();
  for (int64_t& t : times) t = zk::SnapToFrame(t, rate);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  source.beats = std::move(times);
  return source;
}

}  // namespace mt::project::commands
