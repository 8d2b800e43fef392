#include "project/commands/sequence/PhotoSequence.h"

#include <memory>
#include <unordered_set>
#include <utility>

#include "project/commands/project/ProjectItemCommands.h"
#include "project/commands/sequence/NestSequences.h"
#include "project/commands/sequence/SequenceMarks.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/PreparedProjectEdit.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {
namespace {

const wchar_t* Label(PhotoSequenceMode mode) {
  return mode == PhotoSequenceMode::Timelapse ? L"Create Timelapse" : L"Add Slideshow";
}

bool IsAudioCrossfade(TransitionType type) {
  return type == TransitionType::constantPower || type == TransitionType::constantGain;
}

// The time down to the start of its frame; 0 without a rate.
int64_t WholeFrames(int64_t ticks, zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::FrameToTicks(zk::TicksToFrame(ticks, rate), rate);
}

const Track* FirstOpenVideoTrack(const Sequence& sequence) {
  for (const Track& track : sequence.TracksOfKind(TrackKind::Vuzer)) {
    if (track.Read().targeted && !track.Read().locked) return &track;
  }
  return nullptr;
}

Clip PhotoClip(Project& project, const MediaItem& media, const SequenceSettings& frame, int64_t start,
               int64_t duration) {
  Clip clip;
  clip.id = project.AllocateId();
  clip.kind = ClipKind::Vuzer;
  clip.sourceId = media.id;
  clip.sourceIn = 0;
  clip.sourceOut = duration;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.name = media.name;
  clip.motion.FitIn(frame.width, frame.height, media.width, media.height);
  return clip;
}

EditResult MakePhotoSequence(Project& project, uint64_t sequenceId, const std::vector<uint64_t>& mediaIds, int64_t time,
                             PhotoSequenceMode mode, const PhotoSequenceSettings& settings, Refusal& why) {
  const Project& reader = project;
  const Sequence* found = reader.FindSequence(sequenceId);
  if (found == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
  const Track* target = FirstOpenVideoTrack(*found);
  if (target == nullptr) return Refuse(why, RefusalCode::NoDestinationTrack, SequenceRef(sequenceId));
  const uint64_t targetId = target->Id();
  const SequenceSettings frame = found->Settings();

  std::vector<MediaItem> photos;
  for (uint64_t id : mediaIds) {
    const MediaItem* media = reader.FindMedia(id);
    if (media == nullptr || media->videoStreams < 1 || media->offline) {
      return Refuse(why, RefusalCode::TrackRefusesClip, MediaRef(id));
    }
    photos.push_back(*media);
  }

  const zk::Rational rate = frame.frameRate;
  if (rate.num == 0 || rate.den == 0) return Refuse(why, RefusalCode::NoFrameRate, SequenceRef(sequenceId));
  const int64_t photo = WholeFrames(settings.photo_duration, rate);
  if (photo <= 0) return Refuse(why, RefusalCode::ClipTooShort, SequenceRef(sequenceId));
  const int64_t fade = settings.transitions ? WholeFrames(settings.transition_duration, rate) : 0;
  if (settings.transitions && (fade < 1 || fade > photo)) {
    return Refuse(why, RefusalCode::TransitionDoesNotFit, SequenceRef(sequenceId));
  }
  int64_t total = 0;
  if (!zk::CheckedMul(static_cast<int64_t>(photos.size()), photo, &total)) {
    return Refuse(why, RefusalCode::OutsideProjectRange, SequenceRef(sequenceId));
  }
  const int64_t start = FrameStartAtRate(time, rate);

  if (mode != PhotoSequenceMode::Timelapse) {
    std::vector<ClipPlacement> placements;
    int64_t at = start;
    for (const MediaItem& media : photos) {
      placements.push_back({targetId, PhotoClip(project, media, frame, at, photo)});
      at += photo;
    }
    Sequence& sequence = *project.FindSequence(sequenceId);
    if (ApplyPlacements(project, sequence, placements, EditMode::Insert, false, false, &why) != EditResult::Changed) {
      return EditResult::Failed;
    }
    if (settings.transitions) {
      Track* track = sequence.FindTrack(targetId);
      for (size_t i = 1; i < placements.size(); ++i) {
        const uint64_t id = project.AllocateId();
        if (!track->AddTransition(placements[i].clip.timelineStart, settings.transition_type, fade,
                                  settings.transition_alignment, id)) {
          return Refuse(why, RefusalCode::TransitionDoesNotFit, TrackRef(targetId));
        }
      }
    }
    return EditResult::Changed;
  }

  Sequence* created = project.CreateSequence(settings.name, rate, frame.width, frame.height, frame.sampleRate,
                                             SequenceKind::Timeline, 0);
  if (created == nullptr) return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(sequenceId));
  const uint64_t timelapseId = created->Id();
  const Bin* root = reader.RootBin();
  // A bin that went away meanwhile is no reason to lose the work: the sequence stays
  // where new sequences go.
  if (settings.bin_id != 0 && reader.FindBin(settings.bin_id) != nullptr && root != nullptr &&
      settings.bin_id != root->id && !project.MoveSequenceToBin(timelapseId, settings.bin_id)) {
    return Refuse(why, RefusalCode::Refused, SequenceRef(sequenceId));
  }
  Sequence& timelapse = *project.FindSequence(timelapseId);
  Track& first = timelapse.TracksOfKind(TrackKind::Vuzer).front();
  int64_t at = 0;
  for (size_t i = 0; i < photos.size(); ++i) {
    if (!first.Insert(PhotoClip(project, photos[i], frame, at, photo))) {
      return Refuse(why, RefusalCode::ClipsWouldOverlap, SequenceRef(timelapseId));
    }
    at += photo;
    if (settings.transitions && i + 1 < photos.size()) {
      if (!first.AddTransition(at, settings.transition_type, fade, settings.transition_alignment,
                               project.AllocateId())) {
        return Refuse(why, RefusalCode::TransitionDoesNotFit, SequenceRef(timelapseId));
      }
    }
  }
  const Sequence* host = reader.FindSequence(sequenceId);
  const Track* hostTrack = host ? host->FindTrack(targetId) : nullptr;
  if (timelapse.Duration() != total || hostTrack == nullptr || hostTrack->Read().locked ||
      !reader.CanNestSequence(sequenceId, timelapseId)) {
    return Refuse(why, RefusalCode::NestingRefused, SequenceRef(sequenceId));
  }
  Sequence& live = *project.FindSequence(sequenceId);
  std::vector<ClipPlacement> placements;
  placements.push_back({targetId, MakeNestedClip(project, live, *reader.FindSequence(timelapseId), ClipKind::Nested,
                                                 zk::SnapToFrame(time, rate), total)});
  return ApplyPlacements(project, live, placements, EditMode::Insert, false, false, &why);
}

std::vector<uint64_t> VideoClipIds(const Sequence& sequence) {
  std::vector<uint64_t> ids;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Vuzer)) {
    for (const Track::ClipPtr& clip : track.Clips()) ids.push_back(clip->id);
  }
  return ids;
}

}  // namespace

ProjectCommandPtr CreatePhotoSequence(uint64_t sequenceId, std::vector<uint64_t> mediaIds, int64_t time,
                                      PhotoSequenceMode mode, PhotoSequenceSettings settings) {
  if (sequenceId == 0 || time < 0 || mediaIds.size() < 2 || settings.photo_duration <= 0) return nullptr;
  if (settings.transitions && (IsAudioCrossfade(settings.transition_type) || settings.transition_duration <= 0)) {
    return nullptr;
  }
  settings.name = CleanProjectItemName(settings.name);
  if (mode == PhotoSequenceMode::Timelapse && settings.name.empty()) return nullptr;
  std::unordered_set<uint64_t> seen;
  for (uint64_t id : mediaIds) {
    if (id == 0 || !seen.insert(id).second) return nullptr;
  }
  return std::make_unique<ProjectEdit>(
      Label(mode),
      [sequenceId, mediaIds = std::move(mediaIds), time, mode, settings = std::move(settings)](Project& project,
                                                                                               Refusal& why) {
        return MakePhotoSequence(project, sequenceId, mediaIds, time, mode, settings, why);
      },
      true);
}

std::optional<PreparedPhotoSequence> PreparePhotoSequence(Project project, uint64_t sequenceId,
                                                          std::vector<uint64_t> mediaIds, int64_t time,
                                                          PhotoSequenceMode mode, PhotoSequenceSettings settings) {
  const Project preparedFrom = project;  // shares the record; the edit detaches `project`
  const Sequence* sequence = std::as_const(project).FindSequence(sequenceId);
  if (sequence == nullptr) return std::nullopt;
  const zk::Rational rate = sequence->FrameRate();
  const int64_t photo = WholeFrames(settings.photo_duration, rate);
  int64_t total = 0;
  if (photo <= 0 || !zk::CheckedMul(static_cast<int64_t>(mediaIds.size()), photo, &total)) return std::nullopt;
  const std::vector<uint64_t> before = VideoClipIds(*sequence);

  ProjectCommandPtr command = CreatePhotoSequence(sequenceId, mediaIds, time, mode, std::move(settings));
  if (command == nullptr) return std::nullopt;
  std::wstring label = command->Label();
  if (!command->Apply(project)) return std::nullopt;

  const std::unordered_set<uint64_t> old(before.begin(), before.end());
  std::vector<uint64_t> added;
  for (uint64_t id : VideoClipIds(*std::as_const(project).FindSequence(sequenceId))) {
    if (!old.contains(id)) added.push_back(id);
  }
  if (added.empty()) return std::nullopt;
  return PreparedPhotoSequence{project,
                               mode,
                               sequenceId,
                               FrameStartAtRate(time, rate),
                               total,
                               std::move(mediaIds),
                               std::move(added),
                               std::move(label),
                               preparedFrom};
}

ProjectCommandPtr CommitPreparedPhotoSequence(PreparedPhotoSequence prepared) {
  if (prepared.label.empty() || prepared.sequence_id == 0 || prepared.total_duration <= 0 ||
      std::as_const(prepared.project).FindSequence(prepared.sequence_id) == nullptr) {
    return nullptr;
  }
  return std::make_unique<PreparedProjectEdit>(std::move(prepared.label), std::move(prepared.prepared_from),
                                               std::move(prepared.project));
}

}  // namespace mt::project::commands
