#include "project/commands/text/TranscriptCutCommands.h"

#include <algorithm>
#include <set>

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

std::vector<TimeRange> Normalize(std::span<const TimeRange> ranges, zk::Rational rate) {
  std::vector<TimeRange> snapped;
  for (const TimeRange& range : ranges) {
    const int64_t start = std::max<int64_t>(0, zk::FrameToTicks(zk::TicksToFrame(range.first, rate), rate));
    const int64_t end = std::max(start, zk::FrameToTicks(zk::TicksToFrame(range.second, rate), rate));
    snapped.emplace_back(start, end);
  }
  return MergeTimeRanges(std::move(snapped));
}

int64_t SnapDestination(int64_t destination, zk::Rational rate) {
  return std::max<int64_t>(0, zk::FrameToTicks(zk::TicksToFrame(destination, rate), rate));
}

// The removed time before t: the parts of the sorted, disjoint ranges lying before it.
int64_t RemovedBefore(int64_t t, std::span<const TimeRange> ranges) {
  int64_t removed = 0;
  for (const TimeRange& range : ranges) {
    if (range.first >= t) break;
    removed += std::min(range.second, t) - range.first;
  }
  return removed;
}

std::vector<uint64_t> DirectTracksFor(const Sequence& sequence, uint64_t* lockedCount) {
  std::vector<uint64_t> ids;
  uint64_t locked = 0;
  for (const Track* track : sequence.AllTracks()) {
    if (track->Read().locked) {
      locked += track->ClipCount() > 0 ? 1 : 0;
    } else {
      ids.push_back(track->Id());
    }
  }
  if (lockedCount != nullptr) *lockedCount = locked;
  return ids;
}

TranscriptCutPlan ResolvePlan(const Sequence& sequence, std::span<const TimeRange> ranges) {
  TranscriptCutPlan plan;
  plan.resultingDuration = sequence.Duration();
  if (ranges.empty()) return plan;
  plan.ranges = Normalize(ranges, sequence.FrameRate());
  if (plan.ranges.empty()) {
    plan.status = TranscriptCutStatus::NothingToRemove;
    return plan;
  }
  if (DirectTracksFor(sequence, &plan.lockedTracksKept).empty()) {
    plan.status = TranscriptCutStatus::Locked;
    return plan;
  }
  for (const TimeRange& range : plan.ranges) plan.removedDuration += range.second - range.first;
  int64_t resulting = 0;
  for (const Track* track : sequence.AllTracks()) {
    if (track->Kind() == TrackKind::Transcript || track->ClipCount() == 0) continue;
    if (track->Read().locked) {
      resulting = std::max(resulting, ClipTimelineEnd(*track->Clips().back()));
      continue;
    }
    for (const auto& clip : track->Clips()) {
      const int64_t end = ClipTimelineEnd(*clip);
      resulting = std::max(resulting, std::max(end - RemovedBefore(end, plan.ranges),
                                               clip->timelineStart - RemovedBefore(clip->timelineStart, plan.ranges)));
    }
  }
  plan.resultingDuration = resulting;
  plan.status = TranscriptCutStatus::Ready;
  return plan;
}

// Removes the clips lying wholly inside [start, end) from the tracks.
bool RemoveInside(Sequence& sequence, const std::vector<uint64_t>& trackIds, const TimeRange& range) {
  bool removed = false;
  for (uint64_t id : trackIds) {
    Track* track = sequence.FindTrack(id);
    if (track == nullptr) continue;
    std::vector<uint64_t> inside;
    for (const auto& clip : std::as_const(*track).Clips())
      if (clip->timelineStart >= range.first && ClipTimelineEnd(*clip) <= range.second) inside.push_back(clip->id);
    for (uint64_t clipId : inside) removed |= track->Remove(clipId);
  }
  return removed;
}

// Closes [start, end) on the tracks: what starts at or after its end moves left.
bool CloseRange(Sequence& sequence, const std::vector<uint64_t>& trackIds, const TimeRange& range) {
  RippleEvent close;
  close.position = range.second;
  close.amount = range.first - range.second;
  for (uint64_t id : trackIds) close.AddTrack(id);
  return ShiftRippleTracks(sequence, close);
}

EditResult DeleteEdit(Project& project, Sequence& sequence, const std::vector<TimeRange>& ranges) {
  const TranscriptCutPlan plan = ResolvePlan(sequence, ranges);
  if (plan.status != TranscriptCutStatus::Ready) return EditResult::Failed;
  const std::vector<uint64_t> direct = DirectTracksFor(sequence, nullptr);
  const int64_t before = sequence.Duration();
  bool changed = false;
  for (auto it = plan.ranges.rbegin(); it != plan.ranges.rend(); ++it) {
    if (!SplitDirectAt(project, sequence, direct, it->second) || !SplitDirectAt(project, sequence, direct, it->first))
      return EditResult::Failed;
    changed |= RemoveInside(sequence, direct, *it);
    if (!CloseRange(sequence, direct, *it)) return EditResult::Failed;
  }
  if (!changed && sequence.Duration() == before) return EditResult::Unchanged;
  sequence.MutableTranscriptGroups() = GroupsAfterRemoval(sequence.TranscriptGroups(), plan.ranges);
  return EditResult::Changed;
}

struct LiftedClip {
  uint64_t trackId = 0;
  Clip clip;
  int64_t offset = 0;  // in the moved block
};

EditResult MoveEdit(Project& project, Sequence& sequence, const std::vector<TimeRange>& ranges, int64_t destination) {
  const TranscriptCutPlan plan = PlanMoveTranscriptLines(sequence, ranges, destination);
  if (plan.status == TranscriptCutStatus::NothingToRemove) return EditResult::Unchanged;
  if (plan.status != TranscriptCutStatus::Ready) return EditResult::Failed;
  const std::vector<uint64_t> direct = DirectTracksFor(sequence, nullptr);
  const int64_t d = SnapDestination(destination, sequence.FrameRate());

  for (auto it = plan.ranges.rbegin(); it != plan.ranges.rend(); ++it) {
    if (!SplitDirectAt(project, sequence, direct, it->second) || !SplitDirectAt(project, sequence, direct, it->first))
      return EditResult::Failed;
  }
  std::vector<LiftedClip> lifted;
  int64_t blockOffset = 0;
  for (const TimeRange& range : plan.ranges) {
    for (uint64_t id : direct) {
      const Track* track = std::as_const(sequence).FindTrack(id);
      if (track == nullptr) continue;
      for (const auto& clip : track->Clips()) {
        if (clip->timelineStart >= range.first && ClipTimelineEnd(*clip) <= range.second)
          lifted.push_back({id, *clip, blockOffset + clip->timelineStart - range.first});
      }
    }
    blockOffset += range.second - range.first;
  }
  if (lifted.empty()) return EditResult::Unchanged;
  for (auto it = plan.ranges.rbegin(); it != plan.ranges.rend(); ++it) {
    RemoveInside(sequence, direct, *it);
    if (!CloseRange(sequence, direct, *it)) return EditResult::Failed;
  }
  const int64_t landing = d - RemovedBefore(d, plan.ranges);
  RippleEvent gap;
  gap.position = landing;
  gap.amount = blockOffset;
  for (uint64_t id : direct) gap.AddTrack(id);
  if (!InsertGapOnRippleTracks(project, sequence, gap)) return EditResult::Failed;
  for (LiftedClip& entry : lifted) {
    Track* track = sequence.FindTrack(entry.trackId);
    entry.clip.timelineStart = landing + entry.offset;
    if (track == nullptr || !track->Insert(std::move(entry.clip))) return EditResult::Failed;
  }
  sequence.MutableTranscriptGroups() = GroupsAfterMove(sequence.TranscriptGroups(), plan.ranges, d);
  return EditResult::Changed;
}

using GroupEdit = std::function<EditResult(TranscriptGroup&)>;

ProjectCommandPtr EditGroup(uint64_t sequenceId, uint64_t groupId, std::wstring label, bool affectsDerivedOutput,
                            GroupEdit edit) {
  if (groupId == 0) return nullptr;
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [groupId, edit = std::move(edit)](Project&, Sequence& sequence) {
        const auto& groups = sequence.TranscriptGroups();
        const auto found =
            std::find_if(groups.begin(), groups.end(), [&](const TranscriptGroup& g) { return g.id == groupId; });
        if (found == groups.end()) return EditResult::Failed;
        const auto index = static_cast<size_t>(found - groups.begin());
        TranscriptGroup changed = *found;
        const EditResult result = edit(changed);
        if (result == EditResult::Changed) sequence.MutableTranscriptGroups()[index] = std::move(changed);
        return result;
      },
      affectsDerivedOutput);
}

}  // namespace

const wchar_t* TranscriptCutStatusText(TranscriptCutStatus status) noexcept {
  switch (status) {
    case TranscriptCutStatus::Ready:
      return L"Ready";
    case TranscriptCutStatus::NoSequence:
      return L"Open a sequence first";
    case TranscriptCutStatus::NoLines:
      return L"Select a line";
    case TranscriptCutStatus::NothingToRemove:
      return L"Nothing to remove";
    case TranscriptCutStatus::Locked:
      return L"Unlock a track to edit";
    case TranscriptCutStatus::BadDestination:
      return L"Move the lines somewhere outside themselves";
  }
  return L"Nothing to do";
}

const char* TranscriptCutStatusCode(TranscriptCutStatus status) noexcept {
  switch (status) {
    case TranscriptCutStatus::Ready:
      return "ready";
    case TranscriptCutStatus::NoSequence:
      return "no_sequence";
    case TranscriptCutStatus::NoLines:
      return "no_lines";
    case TranscriptCutStatus::Locked:
      return "locked";
    case TranscriptCutStatus::BadDestination:
      return "bad_destination";
    case TranscriptCutStatus::NothingToRemove:
    default:
      return "nothing_to_do";
  }
}

TranscriptCutPlan PlanDeleteTranscriptLines(const Sequence& sequence, std::span<const TimeRange> ranges) {
  return ResolvePlan(sequence, ranges);
}

TranscriptCutPlan PlanMoveTranscriptLines(const Sequence& sequence, std::span<const TimeRange> ranges,
                                          int64_t destination) {
  TranscriptCutPlan plan = ResolvePlan(sequence, ranges);
  if (plan.status != TranscriptCutStatus::Ready) return plan;
  const int64_t d = SnapDestination(destination, sequence.FrameRate());
  for (const TimeRange& range : plan.ranges) {
    if (range.first < d && d < range.second) {
      plan.status = TranscriptCutStatus::BadDestination;
      return plan;
    }
  }
  if (plan.ranges.size() == 1 && plan.ranges[0].first == d) plan.status = TranscriptCutStatus::NothingToRemove;
  plan.resultingDuration = sequence.Duration();
  return plan;
}

ProjectCommandPtr DeleteTranscriptLines(uint64_t sequenceId, std::vector<TimeRange> ranges) {
  if (ranges.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(L"Delete Lines", sequenceId,
                                        [ranges = std::move(ranges)](Project& project, Sequence& sequence) {
                                          return DeleteEdit(project, sequence, ranges);
                                        });
}

ProjectCommandPtr MoveTranscriptLines(uint64_t sequenceId, std::vector<TimeRange> ranges, int64_t destination) {
  if (ranges.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Move Lines", sequenceId, [ranges = std::move(ranges), destination](Project& project, Sequence& sequence) {
        return MoveEdit(project, sequence, ranges, destination);
      });
}

ProjectCommandPtr GroupTranscriptLines(uint64_t sequenceId, std::vector<TimeRange> ranges, std::wstring name,
                                       std::shared_ptr<uint64_t> createdGroupId) {
  if (ranges.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Group Lines", sequenceId,
      [ranges = std::move(ranges), name = std::move(name), createdGroupId](Project& project, Sequence& sequence) {
        const std::vector<TimeRange> normalized = Normalize(ranges, sequence.FrameRate());
        if (normalized.empty()) return EditResult::Failed;
        TranscriptGroup group;
        group.id = project.AllocateId();
        group.name = name.empty() ? L"Group" : name;
        group.start = normalized.front().first;
        group.end = normalized.back().second;
        if (group.id == 0 || group.start >= group.end) return EditResult::Failed;
        if (createdGroupId) *createdGroupId = group.id;
        sequence.MutableTranscriptGroups().push_back(std::move(group));
        return EditResult::Changed;
      });
}

ProjectCommandPtr UngroupTranscriptGroup(uint64_t sequenceId, uint64_t groupId) {
  if (groupId == 0) return nullptr;
  return std::make_unique<SequenceEdit>(L"Ungroup Lines", sequenceId, [groupId](Project&, Sequence& sequence) {
    const auto& groups = sequence.TranscriptGroups();
    if (std::none_of(groups.begin(), groups.end(), [&](const TranscriptGroup& g) { return g.id == groupId; }))
      return EditResult::Failed;
    auto& list = sequence.MutableTranscriptGroups();
    list.erase(std::find_if(list.begin(), list.end(), [&](const TranscriptGroup& g) { return g.id == groupId; }));
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetTranscriptGroupName(uint64_t sequenceId, uint64_t groupId, std::wstring name) {
  return EditGroup(sequenceId, groupId, L"Rename Group", true, [name = std::move(name)](TranscriptGroup& group) {
    if (group.name == name) return EditResult::Unchanged;
    group.name = name;
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetTranscriptGroupColor(uint64_t sequenceId, uint64_t groupId, int32_t color) {
  return EditGroup(sequenceId, groupId, L"Set Group Color", true, [color](TranscriptGroup& group) {
    if (group.color == color) return EditResult::Unchanged;
    group.color = color;
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetTranscriptGroupCollapsed(uint64_t sequenceId, uint64_t groupId, bool collapsed) {
  return EditGroup(sequenceId, groupId, L"Collapse Group", false, [collapsed](TranscriptGroup& group) {
    if (group.collapsed == collapsed) return EditResult::Unchanged;
    group.collapsed = collapsed;
    return EditResult::Changed;
  });
}

ProjectCommandPtr CreateTranscriptCutSequence(uint64_t mediaId, uint64_t binId, std::wstring name,
                                              std::shared_ptr<uint64_t> createdSequenceId) {
  if (mediaId == 0) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"Create Transcript-Cut Sequence",
      [mediaId, binId, name = std::move(name), createdSequenceId](Project& project) {
        const MediaItem* media = std::as_const(project).FindMedia(mediaId);
        if (media == nullptr || media->videoStreams < 1 || media->audioStreams < 1 || media->duration < 1)
          return EditResult::Failed;
        const MediaItem item = *media;
        const zk::Rational rate =
            item.frameRate.num != 0 && item.frameRate.den != 0 ? item.frameRate : zk::Rational{30, 1};
        Sequence* sequence =
            project.CreateSequence(name.empty() ? item.name : name, rate, item.width >= 1 ? item.width : 1920,
                                   item.height >= 1 ? item.height : 1080,
                                   item.sampleRate >= 1 ? item.sampleRate : 48000, SequenceKind::TranscriptCut, binId);
        if (sequence == nullptr) return EditResult::Failed;
        if (createdSequenceId) *createdSequenceId = sequence->Id();
        const auto firstOrNew = [&](TrackKind kind, const wchar_t* trackName) -> Track* {
          std::vector<Track>& tracks = sequence->TracksOfKind(kind);
          if (!tracks.empty()) return &tracks.front();
          const uint64_t id = project.AllocateId();
          if (id == 0) return nullptr;
          return kind == TrackKind::Audio ? sequence->AddAudioTrack(id, trackName)
                                          : sequence->AddVideoTrack(id, trackName);
        };
        const uint64_t videoTrack =
            firstOrNew(TrackKind::Vuzer, L"V1") ? sequence->TracksOfKind(TrackKind::Vuzer).front().Id() : 0;
        const uint64_t audioTrack =
            firstOrNew(TrackKind::Audio, L"A1") ? sequence->TracksOfKind(TrackKind::Audio).front().Id() : 0;
        const uint64_t transcriptTrack = project.AllocateId();
        if (videoTrack == 0 || audioTrack == 0 || transcriptTrack == 0) return EditResult::Failed;
        sequence->AddTranscriptTrack(transcriptTrack, L"Transcript");
        const uint64_t link = project.AllocateId();
        const struct {
          ClipKind kind;
          uint64_t track;
          uint64_t source;
        } parts[] = {{ClipKind::Vuzer, videoTrack, item.id},
                     {ClipKind::Audio, audioTrack, item.id},
                     {ClipKind::Transcript, transcriptTrack, 0}};
        for (const auto& part : parts) {
          Clip clip;
          clip.id = project.AllocateId();
          clip.kind = part.kind;
          clip.sourceId = part.source;
          clip.sourceIn = 0;
          clip.sourceOut = item.duration;
          clip.timelineStart = 0;
          clip.linkGroupId = link;
          clip.SyncDurationToSource(sequence->FrameRate());
          Track* track = sequence->FindTrack(part.track);
          if (clip.id == 0 || track == nullptr || !track->Insert(std::move(clip))) return EditResult::Failed;
        }
        sequence->NormalizeActiveTracks();
        return EditResult::Changed;
      },
      true);
}

}  // namespace mt::project::commands
