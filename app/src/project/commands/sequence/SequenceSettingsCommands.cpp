#include "project/commands/sequence/SequenceSettingsCommands.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "project/commands/sequence/SequenceCommands.h"
#include "project/commands/sequence/SequenceMarks.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

void ScaleTitleText(TitleText& text, double sx, double sy) {
  for (double* value : {&text.boxX, &text.boxWidth, &text.paddingLeft, &text.paddingRight, &text.shadowOffsetX}) {
    *value *= sx;
  }
  for (double* value : {&text.boxY, &text.boxHeight, &text.paddingTop, &text.paddingBottom, &text.shadowOffsetY,
                        &text.fontSize, &text.tracking, &text.strokeWidth, &text.shadowBlur, &text.backgroundRadius}) {
    *value *= sy;
  }
}

void RescalePlacement(Clip& clip, int32_t oldWidth, int32_t oldHeight, double sx, double sy) {
  Motion& motion = clip.motion;
  const bool framedByDefault = motion.IsDefaultFor(oldWidth, oldHeight);
  motion.positionX.ScaleValues(sx);
  motion.positionY.ScaleValues(sy);
  if (!motion.positionSpatial.empty()) {
    motion.positionSpatialAspect *= sx / sy;
    for (SpatialPositionKey& key : motion.positionSpatial) {
      key.outTangentX *= sx;
      key.outTangentY *= sy;
      key.inTangentX *= sx;
      key.inTangentY *= sy;
    }
  }
  // A media picture placed by hand keeps its anchor on the same source pixel; anything
  // framed by default, or drawn in frame pixels, follows the frame.
  if (framedByDefault || (clip.kind != ClipKind::Vuzer && clip.kind != ClipKind::Nested)) {
    motion.anchorX.ScaleValues(sx);
    motion.anchorY.ScaleValues(sy);
  }
  if (clip.kind == ClipKind::Title) ScaleTitleText(clip.MutableExtras().title, sx, sy);
}

void RescaleFrame(Sequence& sequence, int32_t oldWidth, int32_t oldHeight, int32_t width, int32_t height) {
  const double sx = static_cast<double>(width) / oldWidth;
  const double sy = static_cast<double>(height) / oldHeight;
  for (Track& track : sequence.TracksOfKind(TrackKind::Vuzer)) {
    for (size_t i = 0; i < track.ClipCount(); ++i) {
      const ClipKind kind = track.Clips()[i]->kind;
      if (kind == ClipKind::Audio || kind == ClipKind::Transcript) continue;
      RescalePlacement(*track.MutableClipAt(i), oldWidth, oldHeight, sx, sy);
    }
  }
}

struct OldSpan {
  uint64_t clipId = 0;
  int64_t start = 0;
  int64_t end = 0;
};

// Walks one track's clips in start order, giving each its new start (from `place`) no
// earlier than the end of the one before and its duration at the new rate; `placed`
// sees each clip once it has its new start.
template <typename Place, typename Placed>
void Retime(Track& track, zk::Rational rate, Place place, Placed placed) {
  int64_t end = 0;
  bool moved = false;
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    Clip& clip = *track.MutableClipAt(i);
    const int64_t oldStart = clip.timelineStart;
    const int64_t oldDuration = clip.timelineDuration;
    clip.timelineStart = std::max(place(clip), end);
    placed(clip);
    clip.SyncDurationToSource(rate);
    end = ClipTimelineEnd(clip);
    moved = moved || clip.timelineStart != oldStart || clip.timelineDuration != oldDuration;
  }
  if (moved) {
    track.SortClips();
    track.ReanchorTransitions();
  }
}

void MoveMarkers(Sequence& sequence, const std::vector<OldSpan>& spans) {
  if (sequence.Markers().empty()) return;
  for (Marker& marker : sequence.MutableMarkers()) {
    const int64_t t = marker.time;
    const OldSpan* first = nullptr;
    const Clip* firstClip = nullptr;
    for (const OldSpan& span : spans) {
      if (t < span.start || t > span.end) continue;
      const Clip* clip = std::as_const(sequence).FindClip(span.clipId);
      if (clip == nullptr) continue;
      if (span.start == t) {
        first = &span;
        firstClip = clip;
        break;
      }
      if (first == nullptr) {
        first = &span;
        firstClip = clip;
      }
    }
    if (first == nullptr) continue;
    marker.time = std::max<int64_t>(0, zk::SaturatingAdd(firstClip->timelineStart, t - first->start));
  }
}

void RetimeToRate(Sequence& sequence, zk::Rational rate) {
  std::vector<OldSpan> spans;
  for (const Track* track : std::as_const(sequence).AllTracks()) {
    for (const Track::ClipPtr& clip : track->Clips()) {
      spans.push_back({clip->id, clip->timelineStart, ClipTimelineEnd(*clip)});
    }
  }
  std::unordered_map<uint64_t, int64_t> linkStarts;
  for (TrackKind kind : {TrackKind::Vuzer, TrackKind::Transcript}) {
    for (Track& track : sequence.TracksOfKind(kind)) {
      Retime(
          track, rate, [&](const Clip& clip) { return FrameStartAtRate(clip.timelineStart, rate); },
          [&](const Clip& clip) {
            // The first picture met leads its sound.
            if (clip.linkGroupId != 0 && clip.kind != ClipKind::Audio && clip.kind != ClipKind::Transcript) {
              linkStarts.emplace(clip.linkGroupId, clip.timelineStart);
            }
          });
    }
  }
  for (Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    Retime(
        track, rate,
        [&](const Clip& clip) {
          const auto linked = clip.linkGroupId != 0 ? linkStarts.find(clip.linkGroupId) : linkStarts.end();
          return linked != linkStarts.end() ? linked->second : clip.timelineStart;
        },
        [](const Clip&) {});
  }
  MoveMarkers(sequence, spans);
  sequence.SetPlayhead(sequence.Read().playhead);
}

// What SyncNestedClips does to one clip.
struct SyncPlan {
  uint64_t trackId = 0;
  uint64_t clipId = 0;
  int64_t sourceOut = 0;
  int64_t duration = 0;
  int64_t nestedDuration = 0;
};

std::unordered_set<uint64_t> SyncTargets(const Sequence& sequence, const std::vector<uint64_t>& clipIds) {
  std::unordered_set<uint64_t> targets;
  if (clipIds.empty()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) targets.insert(clip->id);
    }
    return targets;
  }
  for (uint64_t id : clipIds) {
    for (uint64_t linked : sequence.LinkedClips(id)) targets.insert(linked);
  }
  return targets;
}

}  // namespace

ProjectCommandPtr SetSequenceSettings(uint64_t sequenceId, SequenceSettings settings) {
  if (!NormalizeSequenceSettings(settings)) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"Change Sequence Settings",
      [sequenceId, settings = std::move(settings)](Project& project, Refusal& why) {
        const Sequence* current = std::as_const(project).FindSequence(sequenceId);
        if (current == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        const SequenceSettings old = current->Settings();
        if (old == settings) return EditResult::Unchanged;
        Sequence& sequence = *project.FindSequence(sequenceId);
        if (old.width > 0 && old.height > 0 && (old.width != settings.width || old.height != settings.height)) {
          RescaleFrame(sequence, old.width, old.height, settings.width, settings.height);
        }
        sequence.ApplySettings(settings);
        if (!zk::EqualRatio(old.frameRate, settings.frameRate)) RetimeToRate(sequence, settings.frameRate);
        project.SetModified(true);
        return EditResult::Changed;
      },
      true);
}

ProjectCommandPtr SyncNestedClips(uint64_t sequenceId, std::vector<uint64_t> clipIds) {
  if (sequenceId == 0) return nullptr;
  const wchar_t* label = clipIds.size() == 1 ? L"Update Nested Clip" : L"Update Nested Clips";
  return std::make_unique<SequenceEdit>(
      label, sequenceId,
      [clipIds = std::move(clipIds)](Project& project, Sequence& sequence, Refusal& why) {
        const Sequence& host = sequence;
        const std::unordered_set<uint64_t> targets = SyncTargets(host, clipIds);
        std::unordered_set<uint64_t> lockedBonds;
        for (const Track* track : host.AllTracks()) {
          if (!track->Read().locked) continue;
          for (const Track::ClipPtr& clip : track->Clips()) {
            if (!targets.contains(clip->id)) continue;
            if (clip->linkGroupId != 0) lockedBonds.insert(clip->linkGroupId);
            if (clip->groupId != 0) lockedBonds.insert(clip->groupId);
          }
        }
        const Project& reader = project;
        std::vector<SyncPlan> plans;
        for (const Track* track : host.AllTracks()) {
          if (track->Read().locked) continue;
          for (const Track::ClipPtr& held : track->Clips()) {
            const Clip& clip = *held;
            if (!targets.contains(clip.id) || lockedBonds.contains(clip.linkGroupId) ||
                lockedBonds.contains(clip.groupId)) {
              continue;
            }
            if (reader.NestSyncStateOf(host, clip) != NestSyncState::OutOfDate) continue;
            const Sequence* nested = reader.FindSequence(clip.sourceId);
            const int64_t nestedDuration = nested ? nested->Duration() : 0;
            if (nestedDuration < 1) continue;
            const int64_t recorded = clip.Extras().nestedSourceDuration;
            const bool showedAll = clip.sourceIn == 0 && recorded != 0 && recorded == clip.sourceOut;
            const int64_t spanEnd = showedAll ? nestedDuration : std::min(nestedDuration, clip.sourceOut);
            const int64_t sourceOut =
                clip.sourceIn < spanEnd ? spanEnd : std::min(zk::SaturatingAdd(clip.sourceIn, 1), nestedDuration);
            if (sourceOut <= clip.sourceIn) return Refuse(why, RefusalCode::SourceExhausted, ClipRef(clip.id));
            Clip resized = clip;
            resized.sourceOut = sourceOut;
            const int64_t duration = resized.SyncDurationToSource(host.FrameRate());
            if (duration < 1) return Refuse(why, RefusalCode::ClipTooShort, ClipRef(clip.id));
            if (duration > clip.timelineDuration && !track->IsRangeFree(clip.timelineStart, duration, clip.id)) {
              return Refuse(why, RefusalCode::ClipsWouldOverlap, ClipRef(clip.id));
            }
            plans.push_back({track->Id(), clip.id, sourceOut, duration, nestedDuration});
          }
        }
        if (plans.empty()) return EditResult::Unchanged;
        std::unordered_set<uint64_t> touched;
        for (const SyncPlan& plan : plans) {
          Track* track = sequence.FindTrack(plan.trackId);
          Clip* clip = track->FindClip(plan.clipId);
          clip->sourceOut = plan.sourceOut;
          clip->timelineDuration = plan.duration;
          clip->MutableExtras().nestedSourceDuration = plan.nestedDuration;
          clip->ClampFadesToDuration();
          touched.insert(plan.trackId);
        }
        for (uint64_t trackId : touched) {
          Track* track = sequence.FindTrack(trackId);
          track->SortClips();
          track->ReanchorTransitions();
        }
        return EditResult::Changed;
      },
      true);
}

}  // namespace mt::project::commands
