#include "project/commands/timeline/ClipPlacement.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "project/commands/timeline/Ripple.h"
#include "project/edit/ProjectRange.h"
#include "project/edit/SequenceEdit.h"
#include "project/graphics/LottieImport.h"

namespace mt::project::commands {
namespace {

bool MotionIsAnimated(const Motion& motion) {
  for (const zk::Curve* curve : {&motion.positionX, &motion.positionY, &motion.scale, &motion.scaleWidth,
                                 &motion.rotation, &motion.anchorX, &motion.anchorY}) {
    if (!curve->keys.empty()) return true;
  }
  return !motion.positionSpatial.empty();
}

void SetConstant(zk::Curve& curve, double value) {
  curve.keys.clear();
  curve.constant = value;
}

void FrameByDefault(const Project& project, const Sequence& sequence, Clip& clip) {
  Motion& motion = clip.motion;
  if (MotionIsAnimated(motion) || motion.positionX.constant != 0.0 || motion.positionY.constant != 0.0) return;
  const Sequence::Data& s = sequence.Read();
  const MediaItem* media = clip.kind == ClipKind::Vuzer ? project.FindMedia(clip.sourceId) : nullptr;
  const bool still = media != nullptr && media->stillImage;
  if (still && motion.scaleMode == ScaleMode::None) {
    motion.FitIn(s.settings.width, s.settings.height, media->width, media->height);
    return;
  }
  motion.CenterIn(s.settings.width, s.settings.height);
  if (still && media->width >= 1 && media->height >= 1) {
    SetConstant(motion.anchorX, media->width / 2.0);
    SetConstant(motion.anchorY, media->height / 2.0);
  }
}

bool IsLottieMedia(const MediaItem& media) {
  return media.codec == L"lottie" || LooksLikeLottieFile(media.path);
}

// A video clip of a Lottie file becomes a graphic clip of its definition. A sequence
// edit may not add to the project's definitions (undo would not take it back), so the
// clip converts only when the project already holds the same definition; otherwise it
// stays a video clip, as it does when the import fails.
void ConvertLottie(Project& project, Clip& clip) {
  if (clip.kind != ClipKind::Vuzer) return;
  const Project& read = project;
  const MediaItem* media = read.FindMedia(clip.sourceId);
  if (media == nullptr || !IsLottieMedia(*media)) return;
  const LottieImport imported = ImportLottieFile(media->path);
  if (!imported.error.empty() || imported.definition.presetId.empty()) return;
  const GraphicDefinition& wanted = imported.definition;
  project.AllocateId();  // the id the definition would take
  const GraphicDefinition* existing = nullptr;
  for (const GraphicDefinition& definition : read.GraphicDefinitions()) {
    if (definition.presetId == wanted.presetId && definition.presetVersion == wanted.presetVersion &&
        definition.sourceHash == wanted.sourceHash) {
      existing = &definition;
      break;
    }
  }
  if (existing == nullptr) return;
  clip.kind = ClipKind::Graphic;
  clip.sourceId = 0;
  GraphicInstance& graphic = clip.MutableExtras().graphic;
  graphic = GraphicInstance{};
  graphic.definitionId = existing->id;
  clip.sourceIn = 0;
  clip.sourceOut = existing->defaultDuration;
  clip.motion.scaleMode = ScaleMode::AspectFit;
}

struct Span {
  int64_t start;
  int64_t end;
};

}  // namespace

EditResult ApplyPlacements(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements, EditMode mode,
                           bool linkSameSource, bool linkAll, Refusal* why) {
  if (placements.empty()) return EditResult::Unchanged;
  const Project& read = project;
  const Sequence& seq = sequence;
  const zk::Rational rate = seq.FrameRate();

  // Check and normalize the placements; the gap an insert opens covers every placement.
  RippleEvent gap;
  std::vector<std::pair<uint64_t, std::vector<Span>>> spans;  // per target track
  for (ClipPlacement& placement : placements) {
    const Track* track = seq.FindTrack(placement.trackId);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(placement.trackId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(placement.trackId));
    const auto onTrack = [&](const auto& entry) { return entry.first == placement.trackId; };
    if (std::none_of(spans.begin(), spans.end(), onTrack)) spans.push_back({placement.trackId, {}});
    Clip& clip = placement.clip;
    if (!TrackAcceptsClip(track->Kind(), clip.kind)) {
      return Refuse(why, RefusalCode::TrackRefusesClip, TrackRef(placement.trackId));
    }
    if (read.FindSequence(clip.sourceId) != nullptr && !read.CanNestSequence(seq.Id(), clip.sourceId)) {
      return Refuse(why, RefusalCode::NestingRefused, SequenceRef(clip.sourceId));
    }
    clip.timelineStart = (rate.num == 0 || rate.den == 0) ? 0 : zk::SnapToFrame(clip.timelineStart, rate);
    int64_t sourceSpan = 0;
    if (!zk::CheckedSub(clip.sourceOut, clip.sourceIn, &sourceSpan)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, MediaRef(clip.sourceId));
    }
    clip.SyncDurationToSource(rate);
    if (clip.timelineDuration < 1) return Refuse(why, RefusalCode::ClipTooShort, MediaRef(clip.sourceId));
    if (!SpanInProjectRange(clip.timelineStart, clip.timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, TrackRef(placement.trackId));
    }
    const int64_t end = clip.timelineStart + clip.timelineDuration;  // checked just above
    for (auto& [id, list] : spans) {
      if (id == placement.trackId) list.push_back({clip.timelineStart, end});
    }
    gap.Cover(placement.trackId, clip.timelineStart, end);
  }

  // Placements on one track may touch but not overlap.
  for (auto& [id, list] : spans) {
    std::sort(list.begin(), list.end(),
              [](const Span& a, const Span& b) { return std::tie(a.start, a.end) < std::tie(b.start, b.end); });
    for (size_t i = 1; i < list.size(); ++i) {
      if (list[i].start < list[i - 1].end) {
        return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(id),
                      L"Two of the clips would lie on one another. Place them side by side.");
      }
    }
  }

  // One gap over the union of all placements.
  if (mode == EditMode::Insert && !InsertGapOnRippleTracks(project, sequence, gap)) {
    return Refuse(why, RefusalCode::OutsideProjectRange, SequenceRef(seq.Id()));
  }

  // Link groups; link sets draw their ids in order of first appearance.
  if (linkAll && placements.size() >= 2) {
    const uint64_t group = project.AllocateId();
    for (ClipPlacement& placement : placements) placement.clip.linkGroupId = group;
  } else if (linkSameSource) {
    using Key = std::tuple<uint64_t, int64_t, int64_t, int64_t>;
    const auto keyOf = [](const Clip& c) { return Key{c.sourceId, c.sourceIn, c.sourceOut, c.timelineStart}; };
    std::vector<std::pair<Key, std::vector<size_t>>> sets;
    for (size_t i = 0; i < placements.size(); ++i) {
      const Key key = keyOf(placements[i].clip);
      auto it = std::find_if(sets.begin(), sets.end(), [&](const auto& s) { return s.first == key; });
      if (it == sets.end()) {
        sets.push_back({key, {i}});
      } else {
        it->second.push_back(i);
      }
    }
    for (const auto& [key, members] : sets) {
      if (members.size() < 2) continue;
      const uint64_t group = project.AllocateId();
      for (size_t i : members) placements[i].clip.linkGroupId = group;
    }
  }

  // Place the clips in list order.
  for (ClipPlacement& placement : placements) {
    Clip& clip = placement.clip;
    if (clip.id == 0) clip.id = project.AllocateId();
    ConvertLottie(project, clip);
    if (clip.animatedImage.cycleDuration > 0) clip.SyncDurationToSource(rate);
    if (!SpanInProjectRange(clip.timelineStart, clip.timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, TrackRef(placement.trackId));
    }
    FrameByDefault(read, seq, clip);
    for (Effect& effect : clip.effects) {
      if (effect.id == 0) effect.id = project.AllocateId();
    }
    Track* track = sequence.FindTrack(placement.trackId);
    if (track == nullptr) return EditResult::Failed;
    if (mode == EditMode::Insert) {
      if (!track->Insert(clip)) return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(placement.trackId));
    } else {
      track->Overwrite(clip, project.AllocateId(), rate);
    }
  }
  return EditResult::Changed;
}

ProjectCommandPtr AddClips(uint64_t sequenceId, std::vector<ClipPlacement> placements, EditMode mode,
                           bool linkSameSource, std::optional<NewTrackRequest> request, std::wstring label,
                           bool linkAll, Refusal* why) {
  if (placements.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  for (const ClipPlacement& placement : placements) {
    if (placement.trackId == 0 && !placement.onNewTrack) {
      return RefuseCommand(why, RefusalCode::NoDestinationTrack, SequenceRef(sequenceId));
    }
    if (placement.clip.timelineDuration < 1) {
      return RefuseCommand(why, RefusalCode::ClipTooShort, MediaRef(placement.clip.sourceId));
    }
    if (placement.onNewTrack && !request) {
      return RefuseCommand(why, RefusalCode::NewTrackRequestInvalid, SequenceRef(sequenceId));
    }
  }
  if (request && request->tracks.empty() && request->withSecond && request->kind == request->secondKind) {
    return RefuseCommand(why, RefusalCode::NewTrackRequestInvalid, SequenceRef(sequenceId));
  }
  if (mode != EditMode::Insert) mode = EditMode::Overwrite;
  if (label.empty()) label = request ? L"Add Track and Clip" : mode == EditMode::Insert ? L"Insert" : L"Overwrite";

  auto edit = [placements = std::move(placements), mode, linkSameSource, linkAll, request = std::move(request)](
                  Project& project, Sequence& sequence, Refusal& why) mutable -> EditResult {
    std::vector<ClipPlacement> work = placements;
    if (request) {
      if (!request->tracks.empty()) {
        std::vector<uint64_t> ids;
        for (const NewTrackRequest::Entry& entry : request->tracks) {
          Track* track = InsertTrack(project, sequence, entry.kind, entry.index);
          if (track == nullptr) return Refuse(why, RefusalCode::NewTrackRequestInvalid, SequenceRef(sequence.Id()));
          ids.push_back(track->Id());
        }
        for (ClipPlacement& placement : work) {
          if (!placement.onNewTrack) continue;
          if (placement.newTrackIndex < 0 || static_cast<size_t>(placement.newTrackIndex) >= ids.size()) {
            return Refuse(why, RefusalCode::NewTrackRequestInvalid, SequenceRef(sequence.Id()));
          }
          const uint64_t id = ids[static_cast<size_t>(placement.newTrackIndex)];
          const Track* track = std::as_const(sequence).FindTrack(id);
          if (track == nullptr || !TrackAcceptsClip(track->Kind(), placement.clip.kind)) {
            return Refuse(why, RefusalCode::TrackRefusesClip, TrackRef(id));
          }
          placement.trackId = id;
        }
      } else {
        std::vector<uint64_t> ids;
        Track* first = InsertTrack(project, sequence, request->kind, request->index);
        if (first == nullptr) return Refuse(why, RefusalCode::NewTrackRequestInvalid, SequenceRef(sequence.Id()));
        ids.push_back(first->Id());
        if (request->withSecond) {
          Track* second = InsertTrack(project, sequence, request->secondKind, request->secondIndex);
          if (second == nullptr) return Refuse(why, RefusalCode::NewTrackRequestInvalid, SequenceRef(sequence.Id()));
          ids.push_back(second->Id());
        }
        for (ClipPlacement& placement : work) {
          if (!placement.onNewTrack) continue;
          uint64_t chosen = 0;
          for (uint64_t id : ids) {
            const Track* track = std::as_const(sequence).FindTrack(id);
            if (track != nullptr && TrackAcceptsClip(track->Kind(), placement.clip.kind)) {
              chosen = id;
              break;
            }
          }
          if (chosen == 0) return Refuse(why, RefusalCode::TrackRefusesClip, MediaRef(placement.clip.sourceId));
          placement.trackId = chosen;
        }
      }
    }
    return ApplyPlacements(project, sequence, work, mode, linkSameSource, linkAll, &why);
  };
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId, std::move(edit), true);
}

ProjectCommandPtr AddClip(uint64_t sequenceId, uint64_t trackId, Clip clip, EditMode mode, Refusal* why) {
  std::vector<ClipPlacement> placements;
  placements.push_back(ClipPlacement{trackId, std::move(clip), false, -1});
  return AddClips(sequenceId, std::move(placements), mode, false, std::nullopt, {}, false, why);
}

}  // namespace mt::project::commands
