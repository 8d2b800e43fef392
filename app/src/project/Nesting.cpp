// Questions about the nesting graph: may a sequence be nested in another (no cycle, no
// broken edge, bounded depth), which sequences host it, is a nested clip in step with
// its sequence, does a sequence have sound or picture, how long is a clip's source.
//
// Edges: host H nests S when a clip of H has source id S and is a nested clip, or an
// audio clip while a sequence S exists. A nested clip naming no sequence is a broken edge.

#include <algorithm>
#include <map>
#include <unordered_map>

#include "project/Project.h"

namespace mt::project {
namespace {

// The deepest a nested sequence may be, so that no sequence is deeper than 8.
constexpr int kMaxNestedDepth = 7;
// Recursion levels after which a path is certainly too deep: a path of ten sequences
// means the second one has a depth of at least 8, which the rule refuses.
constexpr int kMaxPathLength = 10;

using SequenceMap = std::unordered_map<uint64_t, const Sequence*>;

SequenceMap MapSequences(const std::vector<Sequence>& sequences) {
  SequenceMap map;
  map.reserve(sequences.size());
  for (const Sequence& s : sequences) map.emplace(s.Id(), &s);  // the first of equal ids wins
  return map;
}

class NestingWalk {
 public:
  NestingWalk(const SequenceMap& sequences, uint64_t hostId, uint64_t nestedId)
      : sequences_(sequences), hostId_(hostId), nestedId_(nestedId) {}

  // The depth of the sequence, or -1 when the graph below it is not acceptable.
  int Depth(const Sequence& sequence, int level) {
    auto& visit = visits_[sequence.Id()];
    if (visit.state == 1) return -1;  // a cycle
    if (visit.state == 2) return visit.depth;
    if (level >= kMaxPathLength) return -1;
    visit.state = 1;
    int depth = 0;
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->sourceId == 0) continue;
        if (clip->kind != ClipKind::Audio && clip->kind != ClipKind::Nested) continue;
        const auto found = sequences_.find(clip->sourceId);
        if (found == sequences_.end()) {
          if (clip->kind == ClipKind::Nested) return -1;  // a broken edge
          continue;                                       // audio of a media item
        }
        if (!Take(*found->second, level, depth)) return -1;
      }
    }
    if (hostId_ != 0 && sequence.Id() == hostId_) {
      const auto found = sequences_.find(nestedId_);
      if (found == sequences_.end() || !Take(*found->second, level, depth)) return -1;
    }
    // `visit` may have moved while the map grew.
    auto& done = visits_[sequence.Id()];
    done.state = 2;
    done.depth = depth;
    return depth;
  }

 private:
  bool Take(const Sequence& child, int level, int& depth) {
    const int childDepth = Depth(child, level + 1);
    if (childDepth < 0 || childDepth > kMaxNestedDepth) return false;
    depth = std::max(depth, childDepth + 1);
    return true;
  }

  struct Visit {
    int state = 0;  // 0 not visited, 1 being visited, 2 done
    int depth = 0;
  };
  const SequenceMap& sequences_;
  uint64_t hostId_;
  uint64_t nestedId_;
  std::unordered_map<uint64_t, Visit> visits_;
};

bool HasAudio(const Project& project, uint64_t id, int32_t depth, std::map<std::pair<uint64_t, int32_t>, bool>& memo) {
  const auto key = std::make_pair(id, depth);
  if (const auto it = memo.find(key); it != memo.end()) return it->second;
  bool result = false;
  if (const Sequence* sequence = project.FindSequence(id)) {
    const auto& data = sequence->Read();
    for (const Track& track : data.videoTracks) {
      for (const Transition& transition : track.Transitions()) {
        if (!transition.soundId.empty()) result = true;
      }
    }
    for (const Track& track : data.audioTracks) {
      for (const auto& clip : track.Clips()) {
        if (clip->Extras().graphicHostId == 0) result = true;
      }
    }
    if (!result && depth <= kMaxNestedDepth) {
      for (const Track& track : data.videoTracks) {
        for (const auto& clip : track.Clips()) {
          if (result) break;
          if (clip->kind == ClipKind::Nested && clip->sourceId != id &&
              HasAudio(project, clip->sourceId, depth + 1, memo)) {
            result = true;
          }
        }
      }
    }
  }
  memo[key] = result;
  return result;
}

}  // namespace

bool Project::CheckNestingGraph(uint64_t hostId, uint64_t nestedId) const {
  if ((hostId == 0) != (nestedId == 0)) return false;
  if (hostId != 0 && (!FindSequence(hostId) || !FindSequence(nestedId))) return false;
  const SequenceMap map = MapSequences(*data_->sequences);
  NestingWalk walk(map, hostId, nestedId);
  for (const Sequence& sequence : *data_->sequences) {
    if (walk.Depth(sequence, 0) < 0) return false;
  }
  return true;
}

bool Project::CanNestSequence(uint64_t hostId, uint64_t nestedId) const {
  if (hostId == nestedId || hostId == 0 || nestedId == 0) return false;
  return CheckNestingGraph(hostId, nestedId);
}

std::vector<Project::NestingHost> Project::NestingHosts(uint64_t id) const {
  std::vector<NestingHost> hosts;
  if (id == 0) return hosts;
  const bool isSequence = FindSequence(id) != nullptr;
  for (const Sequence& sequence : *data_->sequences) {
    if (sequence.Id() == id) continue;
    int32_t count = 0;
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->sourceId != id) continue;
        if (clip->kind == ClipKind::Nested || (clip->kind == ClipKind::Audio && isSequence)) ++count;
      }
    }
    if (count > 0) hosts.push_back(NestingHost{sequence.Id(), sequence.Read().settings.name, count});
  }
  return hosts;
}

NestSyncState Project::NestSyncStateOf(const Sequence& host, const Clip& clip) const {
  if (clip.sourceId == 0) return NestSyncState::NotNested;
  if (clip.kind != ClipKind::Nested && clip.kind != ClipKind::Audio) return NestSyncState::NotNested;
  const Sequence* nested = FindSequence(clip.sourceId);
  if (clip.kind == ClipKind::Audio && !nested) return NestSyncState::NotNested;
  if (clip.sourceId == host.Id()) return NestSyncState::NotNested;
  if (!nested) return NestSyncState::Missing;
  const int64_t duration = nested->Duration();
  if (clip.sourceOut > duration) return NestSyncState::OutOfDate;
  if (clip.Extras().nestedSourceDuration != 0 && clip.Extras().nestedSourceDuration != duration)
    return NestSyncState::OutOfDate;
  return NestSyncState::Current;
}

bool Project::SequenceHasAudioContent(uint64_t id, int32_t depth) const {
  // Remembering answers per (sequence, depth) keeps wide nesting from multiplying work.
  std::map<std::pair<uint64_t, int32_t>, bool> memo;
  return HasAudio(*this, id, depth, memo);
}

bool Project::SequenceHasVideoContent(uint64_t id) const {
  const Sequence* sequence = FindSequence(id);
  if (!sequence) return false;
  for (const Track& track : sequence->Read().videoTracks) {
    if (track.ClipCount() > 0) return true;
  }
  return false;
}

int64_t Project::KnownSourceDurationFor(const Clip& clip) const {
  if (const Sequence* sequence = FindSequence(clip.sourceId)) return sequence->Duration();
  switch (clip.kind) {
    case ClipKind::Audio:
    case ClipKind::Visualization: {
      const MediaItem* item = FindMedia(clip.sourceId);
      return item ? item->duration : 0;
    }
    case ClipKind::Vuzer: {
      if (clip.animatedImage.cycleDuration > 0) return 0;
      const MediaItem* item = FindMedia(clip.sourceId);
      if (!item || item->stillImage) return 0;
      return item->videoDuration > 0 ? item->videoDuration : item->duration;
    }
    default:
      return 0;
  }
}

bool Project::ClipReferencesSequence(const Clip& clip) const {
  if (clip.sourceId == 0) return false;
  return clip.kind == ClipKind::Nested || (clip.kind == ClipKind::Audio && FindSequence(clip.sourceId));
}

bool Project::ClipPlaysNestedSound(const Clip& clip) const {
  if (clip.sourceId == 0) return false;
  if (clip.kind == ClipKind::Audio) return FindSequence(clip.sourceId) != nullptr;
  if (clip.kind != ClipKind::Nested || clip.Extras().nestedAudioOnTrack) return false;
  return SequenceHasAudioContent(clip.sourceId, 0);
}

}  // namespace mt::project
