#include "project/commands/timeline/AddEdit.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "framework/core/Time.h"
#include "project/TranscriptClips.h"
#include "project/commands/timeline/GraphicSoundCues.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

// The start of the frame holding `time`; 0 without a usable rate or when the frame
// start cannot be expressed in ticks.
int64_t FrameStart(int64_t time, zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  int64_t unit = 0;
  int64_t start = 0;
  if (!zk::CheckedMul(rate.den, zk::kTicksPerSecond, &unit) ||
      !zk::CheckedMulDivRound(zk::TicksToFrame(time, rate), unit, rate.num, &start)) {
    return 0;
  }
  return start;
}

bool Crosses(const Clip& clip, int64_t time) {
  int64_t end = 0;
  if (!zk::CheckedAdd(clip.timelineStart, clip.timelineDuration, &end)) return false;
  return clip.timelineStart < time && end > time;
}

struct Resolver {
  AddEditTargeting targeting;
  std::unordered_set<uint64_t> taken;
  std::vector<uint64_t> groups;  // remembered link groups, in order

  bool Take(const Clip& clip, const Track& track) {
    if (!taken.insert(clip.id).second) return false;
    targeting.targets.push_back({clip.id, track.Id(), clip.linkGroupId});
    return true;
  }
  void Remember(uint64_t group) {
    if (group != 0 && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  // One level of partners: clips sharing a group of the clips taken so far.
  void FollowLinks(const Sequence& sequence) {
    if (groups.empty()) return;
    for (const Track* track : sequence.AllTracks()) {
      const Clip* clip = track->ClipAt(targeting.time);
      if (clip == nullptr || clip->linkGroupId == 0 || !Crosses(*clip, targeting.time)) continue;
      if (std::find(groups.begin(), groups.end(), clip->linkGroupId) == groups.end()) continue;
      if (taken.count(clip->id) != 0) continue;
      if (track->Read().locked) targeting.linkedPartnerLocked = true;
      Take(*clip, *track);
    }
  }
};

struct CueRecord {
  uint64_t graphicId = 0;
  GraphicCueLayout layout;
  uint64_t rightId = 0;
};

}  // namespace

AddEditTargeting ResolveAddEditTargets(const Sequence& sequence, int64_t time, uint64_t trackId, bool allTracks,
                                       bool followLinks) {
  Resolver resolver;
  resolver.targeting.time = FrameStart(time, sequence.FrameRate());
  const int64_t at = resolver.targeting.time;
  for (const Track* track : sequence.AllTracks()) {
    if (track->Read().locked) continue;
    if (!allTracks && !(trackId != 0 ? track->Id() == trackId : track->Read().targeted)) continue;
    const Clip* clip = track->ClipAt(at);
    if (clip == nullptr || !Crosses(*clip, at)) continue;
    if (resolver.Take(*clip, *track)) resolver.Remember(clip->linkGroupId);
  }
  if (followLinks) resolver.FollowLinks(sequence);
  return std::move(resolver.targeting);
}

AddEditTargeting ResolveAddEditOnClips(const Sequence& sequence, int64_t time, const std::vector<uint64_t>& clipIds,
                                       bool followLinks) {
  Resolver resolver;
  resolver.targeting.time = FrameStart(time, sequence.FrameRate());
  const int64_t at = resolver.targeting.time;
  for (uint64_t id : clipIds) {
    const Track* track = sequence.FindTrackOfClip(id);
    const Clip* clip = track != nullptr ? track->FindClip(id) : nullptr;
    if (clip == nullptr || !Crosses(*clip, at)) continue;
    if (track->Read().locked) resolver.targeting.namedClipLocked = true;
    if (resolver.Take(*clip, *track)) resolver.Remember(clip->linkGroupId);
  }
  if (followLinks) resolver.FollowLinks(sequence);
  return std::move(resolver.targeting);
}

EditResult ApplyAddEditCuts(Project& project, Sequence& sequence, const AddEditTargeting& targeting, Refusal* why) {
  const Sequence& view = sequence;
  if (targeting.linkedPartnerLocked || targeting.namedClipLocked) {
    // Name the first target on a locked track.
    for (const AddEditTarget& target : targeting.targets) {
      const Track* track = view.FindTrack(target.trackId);
      if (track == nullptr || !track->Read().locked) continue;
      return Refuse(why, targeting.namedClipLocked ? RefusalCode::TrackLocked : RefusalCode::LinkedClipLocked,
                    TrackRef(target.trackId));
    }
    return Refuse(why, RefusalCode::TrackLocked);
  }
  if (targeting.targets.empty()) return Refuse(why, RefusalCode::NoClipAtTime, SequenceRef(view.Id()));
  const int64_t at = targeting.time;

  // Graphics whose linked cues are laid out again instead of being cut.
  std::vector<CueRecord> records;
  for (const AddEditTarget& target : targeting.targets) {
    const Clip* clip = view.FindClip(target.clipId);
    if (clip == nullptr || clip->kind != ClipKind::Graphic) continue;
    const GraphicCueLayout layout = CaptureGraphicCueLayout(project, view, *clip);
    if (!layout.hasCues || !layout.linked) continue;
    if (layout.locked) return Refuse(why, RefusalCode::LinkedClipLocked, ClipRef(clip->id));
    records.push_back({clip->id, layout, 0});
  }
  auto hostedByRecord = [&](uint64_t clipId) {
    const Clip* clip = view.FindClip(clipId);
    if (clip == nullptr || clip->Extras().graphicHostId == 0) return false;
    return std::any_of(records.begin(), records.end(),
                       [&](const CueRecord& r) { return r.graphicId == clip->Extras().graphicHostId; });
  };

  // Link groups cut on two or more clips give their right pieces one new group, drawn
  // in order of first appearance.
  std::vector<std::pair<uint64_t, int>> counts;
  for (const AddEditTarget& target : targeting.targets) {
    if (target.linkGroupId == 0 || hostedByRecord(target.clipId)) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == target.linkGroupId; });
    if (it == counts.end()) {
      counts.emplace_back(target.linkGroupId, 1);
    } else {
      ++it->second;
    }
  }
  std::unordered_map<uint64_t, uint64_t> rightGroups;
  for (const auto& [group, count] : counts) {
    if (count >= 2) rightGroups[group] = project.AllocateId();
  }

  const zk::Rational rate = sequence.FrameRate();
  for (const AddEditTarget& target : targeting.targets) {
    if (hostedByRecord(target.clipId)) continue;
    Track* track = sequence.FindTrack(target.trackId);
    if (track == nullptr) return EditResult::Failed;
    const uint64_t rightId = project.AllocateId();
    if (track->SplitAt(at, rightId, rate) == 0) return EditResult::Failed;
    Clip* right = track->FindClip(rightId);
    if (right == nullptr) return EditResult::Failed;
    for (Effect& effect : right->effects) effect.id = project.AllocateId();
    for (CueRecord& record : records) {
      if (record.graphicId == target.clipId) record.rightId = rightId;
    }
    if (target.linkGroupId != 0) {
      auto group = rightGroups.find(target.linkGroupId);
      right->linkGroupId = group != rightGroups.end() ? group->second : 0;
    }
    Clip* left = track->ClipAt(at - 1);
    if (left == nullptr) left = track->ClipAt(at);
    right = track->FindClip(rightId);
    if (left != nullptr && right != nullptr && left != right) PartitionTranscriptAcrossSplit(*left, *right);
  }

  for (const CueRecord& record : records) {
    if (Clip* left = sequence.FindClip(record.graphicId)) {
      const CuePlacement placed = PlaceGraphicSoundCues(project, sequence, *left, record.layout);
      if (placed != CuePlacement::Placed) return RefuseCuePlacement(why, placed, record.graphicId);
    }
    if (record.rightId == 0) continue;
    if (Clip* right = sequence.FindClip(record.rightId)) {
      GraphicCueLayout fresh = record.layout;
      fresh.hasCues = false;
      const CuePlacement placed = PlaceGraphicSoundCues(project, sequence, *right, fresh);
      if (placed != CuePlacement::Placed) return RefuseCuePlacement(why, placed, record.rightId);
    }
  }
  return EditResult::Changed;
}

ProjectCommandPtr AddEdit(uint64_t sequenceId, int64_t time, uint64_t trackId, bool allTracks, bool followLinks) {
  return std::make_unique<SequenceEdit>(
      L"Split", sequenceId,
      [time, trackId, allTracks, followLinks](Project& project, Sequence& sequence, Refusal& why) {
        const AddEditTargeting targeting = ResolveAddEditTargets(sequence, time, trackId, allTracks, followLinks);
        return ApplyAddEditCuts(project, sequence, targeting, &why);
      });
}

ProjectCommandPtr AddEditOnClips(uint64_t sequenceId, int64_t time, std::vector<uint64_t> clipIds, bool followLinks,
                                 Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  return std::make_unique<SequenceEdit>(
      L"Split", sequenceId,
      [time, ids = std::move(clipIds), followLinks](Project& project, Sequence& sequence, Refusal& why) {
        const AddEditTargeting targeting = ResolveAddEditOnClips(sequence, time, ids, followLinks);
        return ApplyAddEditCuts(project, sequence, targeting, &why);
      });
}

}  // namespace mt::project::commands
