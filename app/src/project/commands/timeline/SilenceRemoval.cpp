#include "project/commands/timeline/SilenceRemoval.h"

#include <algorithm>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/timeline/BondedClips.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/Refusal.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

const wchar_t* RemovalLabel(const AutoEditSettings& settings) {
  const int kinds = int{settings.removeSilence} + int{settings.removeFillers} + int{settings.removeRepeats};
  if (kinds == 1 && settings.removeSilence) return L"Remove Silence";
  if (kinds == 1 && settings.removeFillers) return L"Remove Filler Words";
  if (kinds == 1 && settings.removeRepeats) return L"Remove Repeated Words";
  return L"Um/Silence Removal";
}

// Adds a centred cross dissolve at each place two sides of a removed range now meet, on
// the video ripple tracks that have no transition there; a track that refuses one (no
// clip meeting there, a clip too short) is left as it is.
void SoftenCuts(Project& project, Sequence& sequence, const std::set<uint64_t>& rippleTracks,
                const std::vector<AutoEditRange>& ranges, int64_t softenFrames) {
  const zk::Rational rate = sequence.FrameRate();
  const int64_t frame =
      rate.num == 0 || rate.den == 0 ? 0 : zk::detail::MulDivRound(1, rate.den * zk::kTicksPerSecond, rate.num);
  const int64_t length = zk::SaturatingMul(softenFrames, frame);
  int64_t removedBefore = 0;
  for (const AutoEditRange& range : ranges) {
    if (range.end <= range.start) continue;
    const int64_t cut = range.start - removedBefore;
    removedBefore += range.end - range.start;
    for (uint64_t trackId : rippleTracks) {
      Track* track = sequence.FindTrack(trackId);
      if (track == nullptr || track->Kind() != TrackKind::Vuzer) continue;
      const bool taken = std::any_of(track->Transitions().begin(), track->Transitions().end(),
                                     [cut](const Transition& t) { return t.cutPoint == cut; });
      if (taken) continue;
      track->AddTransition(cut, TransitionType::crossDissolve, length, TransitionAlignment::centered,
                           project.AllocateId());
    }
  }
}

EditResult ApplyRemoval(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds,
                        const AutoEditSettings& settings, const std::vector<AutoEditRange>& ranges, Refusal& why) {
  const std::vector<uint64_t> expanded = ExpandBondedClips(sequence, clipIds);
  if (expanded.empty()) return Refuse(why, RefusalCode::ClipMissing);
  std::set<uint64_t> rippleTracks;
  for (uint64_t id : expanded) {
    const Track* track = std::as_const(sequence).FindTrackOfClip(id);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, ClipRef(id));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    rippleTracks.insert(track->Id());
  }
  const RangeRemoval removal = RemoveSequenceRanges(project, sequence, rippleTracks, ranges);
  if (removal == RangeRemoval::Failed) return Refuse(why, RefusalCode::Refused);
  if (removal == RangeRemoval::NothingRemoved) return EditResult::Unchanged;
  if (settings.softenFrames > 0) SoftenCuts(project, sequence, rippleTracks, ranges, settings.softenFrames);
  return EditResult::Changed;
}

}  // namespace

const char* AutoEditReasonToken(AutoEditReason reason) noexcept {
  switch (reason) {
    case AutoEditReason::Filler:
      return "filler";
    case AutoEditReason::Repeat:
      return "repeat";
    default:
      return "silence";
  }
}

void MergeCandidates(std::vector<AutoEditRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const AutoEditRange& a, const AutoEditRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  std::vector<AutoEditRange> merged;
  for (AutoEditRange& range : ranges) {
    if (range.end <= range.start) continue;
    if (!merged.empty() && range.start <= merged.back().end) {
      AutoEditRange& last = merged.back();
      last.end = std::max(last.end, range.end);
      if (!range.text.empty()) last.text += last.text.empty() ? range.text : L", " + range.text;
      continue;
    }
    merged.push_back(std::move(range));
  }
  ranges = std::move(merged);
}

RangeRemoval RemoveSequenceRanges(Project& project, Sequence& sequence, const std::set<uint64_t>& rippleTracks,
                                  const std::vector<AutoEditRange>& ranges) {
  if (rippleTracks.empty()) return RangeRemoval::Failed;
  const std::vector<uint64_t> tracks(rippleTracks.begin(), rippleTracks.end());
  bool removed = false;
  // Last range first: material that moves never shifts a range still to be cut.
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    if (range->end <= range->start) continue;
    if (!SplitDirectAt(project, sequence, tracks, range->end) ||
        !SplitDirectAt(project, sequence, tracks, range->start)) {
      return RangeRemoval::Failed;
    }
    const int64_t length = range->end - range->start;
    for (uint64_t trackId : tracks) {
      Track* track = sequence.FindTrack(trackId);
      if (track == nullptr) return RangeRemoval::Failed;
      std::vector<uint64_t> inside;
      for (const Track::ClipPtr& clip : std::as_const(*track).Clips()) {
        if (clip->timelineStart >= range->start && ClipTimelineEnd(*clip) <= range->end) inside.push_back(clip->id);
      }
      for (uint64_t id : inside) track->Remove(id);
    }
    for (uint64_t trackId : tracks) {
      Track* track = sequence.FindTrack(trackId);
      if (track == nullptr || track->Read().locked) continue;
      track->ShiftClips(range->end, -length, 0, true);
      track->EnsureUniqueTransitions();
      for (Transition& transition : *track->Write().transitions) {
        if (transition.cutPoint >= range->end) transition.cutPoint -= length;
      }
      track->SortClips();
    }
    removed = true;
  }
  return removed ? RangeRemoval::Removed : RangeRemoval::NothingRemoved;
}

ProjectCommandPtr UmSilenceRemoval(uint64_t sequenceId, std::vector<uint64_t> clipIds, AutoEditSettings settings,
                                   std::vector<AutoEditRange> ranges) {
  if (clipIds.empty() || ranges.empty()) return nullptr;
  MergeCandidates(ranges);
  const wchar_t* label = RemovalLabel(settings);
  return std::make_unique<SequenceEdit>(
      label, sequenceId,
      SequenceEdit::ExplainedEditFunction(
          [ids = std::move(clipIds), settings = std::move(settings), ranges = std::move(ranges)](
              Project& p, Sequence& s, Refusal& why) { return ApplyRemoval(p, s, ids, settings, ranges, why); }));
}

}  // namespace mt::project::commands
