#include "project/commands/timeline/LinksAndGroups.h"

#include <algorithm>
#include <utility>

#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

bool Contains(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether the list names exactly the members of one existing link group.
bool IsExactlyOneLinkGroup(const Sequence& sequence, const std::vector<uint64_t>& clipIds) {
  uint64_t group = 0;
  std::vector<uint64_t> seen;
  for (uint64_t id : clipIds) {
    const Clip* clip = sequence.FindClip(id);
    if (clip == nullptr || Contains(seen, id) || clip->linkGroupId == 0) return false;
    if (group != 0 && clip->linkGroupId != group) return false;
    group = clip->linkGroupId;
    seen.push_back(id);
  }
  for (const Track* track : sequence.AllTracks()) {
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (clip->linkGroupId == group && !Contains(clipIds, clip->id)) return false;
    }
  }
  return group != 0;
}

// Sets `field` of every listed clip that exists to `value`. Failed when one lies on a
// locked track; `changed` tells whether some value differed.
template <typename Field>
EditResult SetOnListed(Sequence& sequence, const std::vector<uint64_t>& clipIds, Field field, uint64_t value,
                       bool* changed, Refusal& why) {
  for (uint64_t id : clipIds) {
    const Track* track = std::as_const(sequence).FindTrackOfClip(id);
    if (track == nullptr) continue;
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    if (track->FindClip(id)->*field == value) continue;
    sequence.FindClip(id)->*field = value;
    *changed = true;
  }
  return EditResult::Changed;
}

EditResult Link(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds, Refusal& why) {
  if (IsExactlyOneLinkGroup(sequence, clipIds)) return EditResult::Unchanged;
  for (uint64_t id : clipIds) {
    const Track* track = std::as_const(sequence).FindTrackOfClip(id);
    if (track != nullptr && track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
  }
  const uint64_t group = project.AllocateId();
  bool changed = false;
  if (SetOnListed(sequence, clipIds, &Clip::linkGroupId, group, &changed, why) == EditResult::Failed) {
    return EditResult::Failed;
  }
  return changed ? EditResult::Changed : Refuse(why, RefusalCode::ClipMissing, ClipRef(clipIds.front()));
}

EditResult Unlink(Sequence& sequence, const std::vector<uint64_t>& clipIds, Refusal& why) {
  const Sequence& seq = sequence;
  std::vector<uint64_t> groups;
  for (uint64_t id : clipIds) {
    const Track* track = seq.FindTrackOfClip(id);
    if (track == nullptr || track->Read().locked) continue;
    const uint64_t group = track->FindClip(id)->linkGroupId;
    if (group != 0 && !Contains(groups, group)) groups.push_back(group);
  }
  if (groups.empty()) return EditResult::Unchanged;
  std::vector<uint64_t> members;
  for (const Track* track : seq.AllTracks()) {
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (!Contains(groups, clip->linkGroupId)) continue;
      if (track->Read().locked) return Refuse(why, RefusalCode::LinkedClipLocked, TrackRef(track->Id()));
      members.push_back(clip->id);
    }
  }
  bool changed = false;
  SetOnListed(sequence, members, &Clip::linkGroupId, 0, &changed, why);
  return changed ? EditResult::Changed : EditResult::Failed;
}

EditResult Group(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds, bool group, Refusal& why) {
  const uint64_t value = group ? project.AllocateId() : 0;
  bool changed = false;
  if (SetOnListed(sequence, clipIds, &Clip::groupId, value, &changed, why) == EditResult::Failed) {
    return EditResult::Failed;
  }
  return changed ? EditResult::Changed : EditResult::Unchanged;
}

}  // namespace

ProjectCommandPtr LinkClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool link, Refusal* why) {
  if (link ? clipIds.size() < 2 : clipIds.empty()) {
    return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  }
  return std::make_unique<SequenceEdit>(
      link ? L"Link" : L"Unlink", sequenceId,
      [clipIds = std::move(clipIds), link](Project& project, Sequence& sequence, Refusal& why) {
        return link ? Link(project, sequence, clipIds, why) : Unlink(sequence, clipIds, why);
      },
      true);
}

ProjectCommandPtr GroupClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool group, Refusal* why) {
  if (group ? clipIds.size() < 2 : clipIds.empty()) {
    return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  }
  return std::make_unique<SequenceEdit>(
      group ? L"Group" : L"Ungroup", sequenceId,
      [clipIds = std::move(clipIds), group](Project& project, Sequence& sequence, Refusal& why) {
        return Group(project, sequence, clipIds, group, why);
      },
      true);
}

}  // namespace mt::project::commands
