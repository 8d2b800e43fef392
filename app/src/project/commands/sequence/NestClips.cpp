#include "project/commands/sequence/NestClips.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>
#include <utility>

#include "project/commands/project/ProjectItemCommands.h"
#include "project/commands/sequence/NestSequences.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

constexpr TrackKind kLiftOrder[] = {TrackKind::Vuzer, TrackKind::Audio, TrackKind::Transcript};

// One clip taken out of the sequence, with the row it came from.
struct Lifted {
  TrackKind kind = TrackKind::Vuzer;
  int32_t index = 0;  // among the tracks of its kind
  uint64_t trackId = 0;
  Clip clip;
};

EffectParam* CaptionSource(Effect& effect) {
  return effect.type == EffectType::Captions ? effect.Find(L"Source Track") : nullptr;
}

// Captions may move only with their whole transcript track.
bool CaptionsTravelWithTranscript(const Sequence& host, const std::vector<Lifted>& lifted,
                                  const std::unordered_set<uint64_t>& selected) {
  for (const Lifted& l : lifted) {
    for (const Effect& effect : l.clip.effects) {
      const EffectParam* source = effect.type == EffectType::Captions ? effect.Find(L"Source Track") : nullptr;
      if (source == nullptr || source->reference == 0) continue;
      if (source->referenceScope != 0 && source->referenceScope != host.Id()) return false;
      const Track* transcript = host.FindTrack(source->reference);
      if (transcript == nullptr || transcript->Kind() != TrackKind::Transcript) return false;
      for (const Track::ClipPtr& clip : transcript->Clips()) {
        if (!selected.contains(clip->id)) return false;
      }
    }
  }
  return true;
}

EditResult NestClips(Project& project, uint64_t hostId, const std::vector<uint64_t>& clipIds, const std::wstring& name,
                     Refusal& why) {
  const Project& reader = project;
  const Sequence* found = reader.FindSequence(hostId);
  if (found == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(hostId));
  // The sequence as it was (a shared copy): creating the new sequence below moves the
  // live sequences in memory.
  const Sequence original = *found;
  const Sequence* host = &original;
  const std::unordered_set<uint64_t> selected(clipIds.begin(), clipIds.end());

  std::vector<Lifted> lifted;
  for (TrackKind kind : kLiftOrder) {
    const std::vector<Track>& tracks = host->TracksOfKind(kind);
    for (size_t i = 0; i < tracks.size(); ++i) {
      if (tracks[i].Read().locked) continue;
      for (const Track::ClipPtr& clip : tracks[i].Clips()) {
        if (selected.contains(clip->id)) lifted.push_back({kind, static_cast<int32_t>(i), tracks[i].Id(), *clip});
      }
    }
  }
  if (lifted.size() != clipIds.size()) {
    for (uint64_t id : clipIds) {
      const Track* track = host->FindTrackOfClip(id);
      if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(id));
      if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    }
    return Refuse(why, RefusalCode::Refused, SequenceRef(hostId));
  }
  if (!CaptionsTravelWithTranscript(*host, lifted, selected)) {
    return Refuse(&why, RefusalCode::Refused, SequenceRef(hostId),
                  L"Captions can be nested only together with every clip of their transcript track. Select the whole "
                  L"transcript track as well.");
  }

  int64_t begin = std::numeric_limits<int64_t>::max();
  int64_t end = std::numeric_limits<int64_t>::min();
  for (const Lifted& l : lifted) {
    begin = std::min(begin, l.clip.timelineStart);
    end = std::max(end, ClipTimelineEnd(l.clip));
  }
  int64_t extent = 0;
  if (!zk::CheckedSub(end, begin, &extent) || extent < 1) {
    return Refuse(why, RefusalCode::EmptyRange, SequenceRef(hostId));
  }

  // The nested clip's row: the lowest video row that gave up a clip, else the first video
  // track; a sequence without video tracks has nowhere to show the nested clip.
  uint64_t nestTrackId = 0;
  int32_t lowest = std::numeric_limits<int32_t>::max();
  for (const Lifted& l : lifted) {
    if (l.kind == TrackKind::Vuzer && l.index < lowest) {
      lowest = l.index;
      nestTrackId = l.trackId;
    }
  }
  if (nestTrackId == 0) {
    const std::vector<Track>& video = host->TracksOfKind(TrackKind::Vuzer);
    if (video.empty()) return Refuse(why, RefusalCode::NoDestinationTrack, SequenceRef(hostId));
    nestTrackId = video.front().Id();
  }

  const SequenceSettings hostSettings = host->Settings();
  uint64_t hostBin = 0;
  for (const Bin& bin : reader.Bins()) {
    if (std::find(bin.sequenceIds.begin(), bin.sequenceIds.end(), hostId) != bin.sequenceIds.end()) {
      hostBin = bin.id;
      break;
    }
  }
  Sequence* created = project.CreateSequence(name, hostSettings.frameRate, hostSettings.width, hostSettings.height,
                                             hostSettings.sampleRate, SequenceKind::Timeline, 0);
  if (created == nullptr) return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(hostId));
  const uint64_t nestedId = created->Id();
  const Bin* root = reader.RootBin();
  if (hostBin != 0 && root != nullptr && hostBin != root->id && !project.MoveSequenceToBin(nestedId, hostBin)) {
    return Refuse(why, RefusalCode::Refused, SequenceRef(hostId));
  }

  Sequence& inner = *project.FindSequence(nestedId);
  for (const Lifted& l : lifted) {
    while (inner.TracksOfKind(l.kind).size() <= static_cast<size_t>(l.index)) {
      if (AppendTrack(project, inner, l.kind) == nullptr) return Refuse(why, RefusalCode::IdsExhausted);
    }
  }
  for (const Lifted& l : lifted) {
    Clip copy = l.clip;
    copy.id = project.AllocateId();
    if (copy.id == 0) return Refuse(why, RefusalCode::IdsExhausted);
    copy.timelineStart -= begin;
    copy.linkGroupId = 0;
    for (Effect& effect : copy.effects) {
      EffectParam* source = CaptionSource(effect);
      if (source == nullptr || source->reference == 0) continue;
      const int32_t row = host->IndexInKind(source->reference);
      const std::vector<Track>& transcripts = inner.TracksOfKind(TrackKind::Transcript);
      const bool liftedFromIt = std::any_of(lifted.begin(), lifted.end(),
                                            [&](const Lifted& other) { return other.trackId == source->reference; });
      if (row < 0 || static_cast<size_t>(row) >= transcripts.size() || !liftedFromIt) {
        return Refuse(why, RefusalCode::Refused, ClipRef(l.clip.id));
      }
      source->reference = transcripts[static_cast<size_t>(row)].Id();
      source->referenceScope = nestedId;
    }
    if (!inner.TracksOfKind(l.kind)[static_cast<size_t>(l.index)].Insert(std::move(copy))) {
      return Refuse(why, RefusalCode::ClipsWouldOverlap, ClipRef(l.clip.id));
    }
  }

  // Transitions inside the extent follow the rows that gave up clips, where the new
  // track has a cut for them.
  std::unordered_set<uint64_t> rowsDone;
  for (const Lifted& l : lifted) {
    if (!rowsDone.insert(l.trackId).second) continue;
    const Track* from = host->FindTrack(l.trackId);
    Track& to = inner.TracksOfKind(l.kind)[static_cast<size_t>(l.index)];
    for (const Transition& transition : from->Transitions()) {
      const int64_t start = transition.Start();
      if (start < begin || zk::SaturatingAdd(start, transition.duration) > end) continue;
      const int64_t cut = transition.cutPoint - begin;
      if (to.TransitionAt(cut) != nullptr) continue;
      if (!to.CanAddTransition(cut, transition.type, transition.duration, transition.alignment)) continue;
      const uint64_t id = project.AllocateId();
      if (id == 0) return Refuse(why, RefusalCode::IdsExhausted);
      to.AddTransition(cut, transition.type, transition.duration, transition.alignment, id);
    }
  }
  if (inner.Duration() > extent) return Refuse(why, RefusalCode::Refused, SequenceRef(hostId));

  Sequence& outer = *project.FindSequence(hostId);
  for (const Lifted& l : lifted) {
    Track* track = outer.FindTrack(l.trackId);
    if (track == nullptr || !track->Remove(l.clip.id)) return Refuse(why, RefusalCode::ClipMissing, ClipRef(l.clip.id));
  }
  const Track* nestTrack = std::as_const(outer).FindTrack(nestTrackId);
  if (nestTrack == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(nestTrackId));
  if (nestTrack->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(nestTrackId));
  if (!reader.CanNestSequence(hostId, nestedId)) return Refuse(why, RefusalCode::NestingRefused, SequenceRef(hostId));

  const Sequence& nestedSequence = *reader.FindSequence(nestedId);
  const int64_t at = zk::SnapToFrame(begin, hostSettings.frameRate);
  Clip picture = MakeNestedClip(project, outer, nestedSequence, ClipKind::Nested, at, extent);
  picture.sourceOut = extent;
  picture.MutableExtras().nestedSourceDuration = extent;
  std::vector<ClipPlacement> placements;
  if (reader.SequenceHasAudioContent(nestedId, 0)) {
    uint64_t preferred = 0;
    int32_t lowestAudio = std::numeric_limits<int32_t>::max();
    for (const Lifted& l : lifted) {
      if (l.kind == TrackKind::Audio && l.index < lowestAudio) {
        lowestAudio = l.index;
        preferred = l.trackId;
      }
    }
    const Track* soundTrack = EligibleNestAudioTrack(project, outer, preferred);
    if (soundTrack == nullptr) return Refuse(why, RefusalCode::NoDestinationTrack, SequenceRef(hostId));
    const uint64_t soundTrackId = soundTrack->Id();
    picture.MutableExtras().nestedAudioOnTrack = true;
    Clip sound = picture;
    sound.id = project.AllocateId();
    sound.kind = ClipKind::Audio;
    sound.MutableExtras().nestedAudioOnTrack = false;
    sound.motion = Motion();
    placements.push_back({nestTrackId, std::move(picture)});
    placements.push_back({soundTrackId, std::move(sound)});
  } else {
    placements.push_back({nestTrackId, std::move(picture)});
  }
  const bool link = placements.size() == 2;
  const EditResult placed = ApplyPlacements(project, outer, placements, EditMode::Overwrite, link, false, &why);
  if (placed != EditResult::Changed) return EditResult::Failed;
  for (const Lifted& l : lifted) {
    if (Track* track = outer.FindTrack(l.trackId)) track->ReanchorTransitions();
  }
  DropBondsWithOneMember(outer);
  DropBondsWithOneMember(*project.FindSequence(nestedId));
  return EditResult::Changed;
}

}  // namespace

Track* EligibleNestAudioTrack(Project& project, Sequence& sequence, uint64_t preferredTrackId) {
  if (preferredTrackId != 0) {
    const Track* preferred = std::as_const(sequence).FindTrack(preferredTrackId);
    if (preferred != nullptr && preferred->Kind() == TrackKind::Audio && !preferred->Read().locked) {
      return sequence.FindTrack(preferredTrackId);
    }
  }
  const std::vector<Track>& audio = std::as_const(sequence).TracksOfKind(TrackKind::Audio);
  for (const Track& track : audio) {
    if (!track.Read().locked) return sequence.FindTrack(track.Id());
  }
  if (audio.empty()) return AppendTrack(project, sequence, TrackKind::Audio);
  return nullptr;
}

ProjectCommandPtr CreateNestedSequence(uint64_t sequenceId, std::vector<uint64_t> clipIds, std::wstring name) {
  std::wstring cleaned = CleanProjectItemName(name);
  if (sequenceId == 0 || clipIds.empty() || cleaned.empty()) return nullptr;
  std::unordered_set<uint64_t> seen;
  for (uint64_t id : clipIds) {
    if (id == 0 || !seen.insert(id).second) return nullptr;
  }
  return std::make_unique<ProjectEdit>(
      L"Nest Clips",
      [sequenceId, clipIds = std::move(clipIds), cleaned = std::move(cleaned)](Project& project, Refusal& why) {
        return NestClips(project, sequenceId, clipIds, cleaned, why);
      },
      true);
}

}  // namespace mt::project::commands
