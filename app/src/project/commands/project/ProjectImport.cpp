// Import of another project's content. Ids are drawn from the target's counter; maps from
// the source's ids to the new ones rewrite every reference between imported objects.

#include "project/commands/project/ProjectImport.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "project/edit/PreparedProjectEdit.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project {

namespace {

using IdMap = std::unordered_map<uint64_t, uint64_t>;

constexpr TrackKind kKindOrder[] = {TrackKind::Vuzer, TrackKind::Audio, TrackKind::Transcript};

const wchar_t* GrownTrackName(TrackKind kind) {
  switch (kind) {
    case TrackKind::Audio:
      return L"Audio";
    case TrackKind::Transcript:
      return L"Transcript";
    default:
      return L"Vuzer";
  }
}

// The mapped id; `missing` when the id is not in the map.
uint64_t Mapped(const IdMap& map, uint64_t id, uint64_t missing = 0) {
  const auto at = map.find(id);
  return at == map.end() ? missing : at->second;
}

// A non-zero id through the map, 0 when missing.
uint64_t MappedOrZero(const IdMap& map, uint64_t id) {
  return id == 0 ? 0 : Mapped(map, id);
}

// Maps one id of the clip's extras (picked by `field`) like MappedOrZero, detaching the
// shared record only when the id changes.
template <class Field>
void MapExtrasId(Clip& clip, const IdMap& map, Field field) {
  const uint64_t mapped = MappedOrZero(map, field(clip.Extras()));
  if (mapped != field(clip.Extras())) field(clip.MutableExtras()) = mapped;
}

bool IsCaptions(const Effect& effect) {
  return effect.type == EffectType::Captions;
}

class Importer {
 public:
  Importer(Project& target, const Project& source) : target_(target), source_(source) {}

  bool Run(std::wstring binName) {
    if (binName.empty()) binName = source_.Name();
    if (binName.empty()) binName = L"Import";
    const Bin* root = target_.RootBin();
    const Bin* bin = target_.AddBin(std::move(binName), root ? root->id : 0);
    if (bin == nullptr) return false;
    binId_ = bin->id;

    for (const GraphicDefinition& definition : source_.GraphicDefinitions()) {
      GraphicDefinition copy = definition;
      copy.id = 0;
      if (const GraphicDefinition* added = target_.AddGraphicDefinition(std::move(copy))) {
        graphics_[definition.id] = added->id;
      }
    }
    for (const CaptionStyle& style : source_.CaptionStyles()) {
      CaptionStyle copy = style;
      copy.id = 0;
      if (const CaptionStyle* added = target_.AddCaptionStyle(std::move(copy))) styles_[style.id] = added->id;
    }
    for (const auto& item : source_.Media()) {
      if (const MediaItem* existing = std::as_const(target_).FindMediaByPath(item->path)) {
        media_[item->id] = existing->id;
        continue;
      }
      MediaItem copy = *item;
      copy.id = 0;
      if (target_.AddMedia(std::move(copy), binId_) == nullptr) continue;
      if (const MediaItem* added = std::as_const(target_).FindMediaByPath(item->path)) {
        media_[item->id] = added->id;
      }
    }
    for (const Sequence& sequence : source_.Sequences()) {
      const Sequence::Data& s = sequence.Read();
      Sequence* created = target_.CreateSequence(s.settings.name, s.settings.frameRate, s.settings.width,
                                                 s.settings.height, s.settings.sampleRate, s.kind, binId_);
      if (created == nullptr) return false;
      Sequence::Data& d = created->Write();
      d.settings.channelCount = std::clamp(s.settings.channelCount, 1, 8);
      d.settings.pixelAspect = s.settings.pixelAspect;
      d.settings.blendSpace = s.settings.blendSpace;
      sequences_[sequence.Id()] = created->Id();
    }
    for (const Sequence& sequence : source_.Sequences()) CopySequence(sequence, sequences_.at(sequence.Id()));
    return true;
  }

 private:
  uint64_t Fresh() { return target_.AllocateId(); }

  // An old link or group id: the same new id for every clip of the import sharing it.
  uint64_t GroupId(uint64_t old) {
    if (old == 0) return 0;
    auto [at, inserted] = groups_.try_emplace(old, 0);
    if (inserted) at->second = Fresh();
    return at->second;
  }

  // The copy of a source clip for the target, or false when its source did not come
  // over and the clip is dropped.
  bool PrepareClip(Clip& clip) {
    clip.id = Fresh();
    switch (clip.kind) {
      case ClipKind::Vuzer:
      case ClipKind::Visualization:
        clip.sourceId = Mapped(media_, clip.sourceId);
        if (clip.sourceId == 0) return false;
        break;
      case ClipKind::Audio:
        // The sound of a media item or of a whole sequence.
        clip.sourceId = Mapped(media_, clip.sourceId, Mapped(sequences_, clip.sourceId));
        if (clip.sourceId == 0) return false;
        break;
      case ClipKind::Nested:
        clip.sourceId = Mapped(sequences_, clip.sourceId);
        if (clip.sourceId == 0) return false;
        break;
      case ClipKind::Graphic:
        MapExtrasId(
            clip, graphics_, [](auto& x) -> auto& { return x.graphic.definitionId; });
        if (clip.Extras().graphic.definitionId == 0) return false;
        break;
      case ClipKind::Transcript:
        // Timed against a media item; a transcript of media that did not come
        // over keeps its words but no source.
        clip.sourceId = MappedOrZero(media_, clip.sourceId);
        break;
      default:
        break;
    }
    MapExtrasId(
        clip, media_, [](auto& x) -> auto& { return x.title.fontMediaId; });
    for (Effect& effect : clip.effects) {
      if (!IsCaptions(effect)) continue;
      if (EffectParam* font = effect.Find(L"Font Media")) font->reference = MappedOrZero(media_, font->reference);
    }
    MapExtrasId(
        clip, styles_, [](auto& x) -> auto& { return x.caption.style; });
    clip.linkGroupId = GroupId(clip.linkGroupId);
    clip.groupId = GroupId(clip.groupId);
    IdMap masks;
    for (Mask& mask : clip.masks) {
      const uint64_t id = Fresh();
      masks[mask.id] = id;
      mask.id = id;
      for (MaskContour& contour : mask.contours) {
        contour.id = Fresh();
        for (MaskPoint& point : contour.points) point.id = Fresh();
      }
    }
    clip.alphaMaskId = MappedOrZero(masks, clip.alphaMaskId);
    for (Effect& effect : clip.effects) {
      effect.id = Fresh();
      effect.maskId = MappedOrZero(masks, effect.maskId);
    }
    return true;
  }

  // Rewrites the references of one placed clip that point at other clips and tracks.
  void RewriteClipReferences(Clip& clip, const IdMap& clips, const IdMap& tracks, uint64_t sourceSequenceId,
                             uint64_t newSequenceId) {
    MapExtrasId(
        clip, clips, [](auto& x) -> auto& { return x.caption.transcriptClip; });
    MapExtrasId(
        clip, clips, [](auto& x) -> auto& { return x.graphicHostId; });
    for (Effect& effect : clip.effects) {
      if (!IsCaptions(effect)) continue;
      EffectParam* source = effect.Find(L"Source Track");
      if (source == nullptr) continue;
      const uint64_t trackId = source->reference;
      const uint64_t sequenceId = source->referenceScope;
      if (trackId == 0) {
        source->referenceScope = 0;
        continue;
      }
      if ((sequenceId == 0 || sequenceId == sourceSequenceId) && tracks.contains(trackId)) {
        source->reference = tracks.at(trackId);
      } else {
        // A track of another sequence: one placeholder id per (sequence, track).
        auto [at, inserted] = sourceTracks_.try_emplace({sequenceId, trackId}, 0);
        if (inserted) at->second = Fresh();
        source->reference = at->second;
      }
      source->referenceScope = newSequenceId;
    }
  }

  Sequence& Target(uint64_t id) { return *target_.FindSequence(id); }

  void CopySequence(const Sequence& source, uint64_t newId) {
    // Grow the new sequence to the source's track counts.
    for (TrackKind kind : kKindOrder) {
      while (Target(newId).TracksOfKind(kind).size() < source.TracksOfKind(kind).size()) {
        const uint64_t id = Fresh();
        Sequence& sequence = Target(newId);
        if (kind == TrackKind::Audio) {
          sequence.AddAudioTrack(id, GrownTrackName(kind));
        } else if (kind == TrackKind::Transcript) {
          sequence.AddTranscriptTrack(id, GrownTrackName(kind));
        } else {
          sequence.AddVideoTrack(id, GrownTrackName(kind));
        }
      }
    }
    IdMap tracks;
    for (TrackKind kind : kKindOrder) {
      const std::vector<Track>& from = source.TracksOfKind(kind);
      const std::vector<Track>& to = std::as_const(Target(newId)).TracksOfKind(kind);
      for (size_t i = 0; i < std::min(from.size(), to.size()); ++i) tracks[from[i].Id()] = to[i].Id();
    }

    // Clips.
    IdMap clips;
    for (TrackKind kind : kKindOrder) {
      const std::vector<Track>& from = source.TracksOfKind(kind);
      for (size_t i = 0; i < from.size(); ++i) {
        const uint64_t trackId = tracks.at(from[i].Id());
        Target(newId).FindTrack(trackId)->Write().name = from[i].Read().name;
        for (const Track::ClipPtr& original : from[i].Clips()) {
          Clip clip = *original;
          if (!PrepareClip(clip)) continue;
          clips[original->id] = clip.id;
          Target(newId).FindTrack(trackId)->Insert(std::move(clip));
        }
      }
    }

    // References between clips, and caption sources.
    for (Track* track : Target(newId).AllTracks()) {
      std::vector<uint64_t> ids;
      for (const Track::ClipPtr& clip : track->Clips()) ids.push_back(clip->id);
      for (uint64_t id : ids) {
        RewriteClipReferences(*track->FindClip(id), clips, tracks, source.Id(), newId);
      }
    }

    // Transitions, then the track flags.
    for (TrackKind kind : kKindOrder) {
      const std::vector<Track>& from = source.TracksOfKind(kind);
      for (size_t i = 0; i < from.size(); ++i) {
        Track& track = *Target(newId).FindTrack(tracks.at(from[i].Id()));
        if (!from[i].Transitions().empty()) {
          // Detach the record before the list: the list written below must be
          // this track's own.
          track.Write();
          track.EnsureUniqueTransitions();
          Track::TransitionList& list = *track.Write().transitions;
          for (const Transition& original : from[i].Transitions()) {
            Transition copy = original;
            copy.id = Fresh();
            copy.soundMediaId = MappedOrZero(media_, copy.soundMediaId);
            copy.outgoingClipId = MappedOrZero(clips, copy.outgoingClipId);
            copy.incomingClipId = MappedOrZero(clips, copy.incomingClipId);
            list.push_back(std::move(copy));
          }
          std::stable_sort(list.begin(), list.end(),
                           [](const Transition& a, const Transition& b) { return a.Start() < b.Start(); });
        }
        const Track::Data& flags = from[i].Read();
        Track::Data& d = track.Write();
        d.enabled = flags.enabled;
        d.muted = flags.muted;
        d.soloed = flags.soloed;
        d.syncLocked = flags.syncLocked;
        d.locked = flags.locked;
      }
    }

    for (const Marker& marker : source.Markers()) {
      Marker copy = marker;
      copy.id = Fresh();
      Target(newId).MutableMarkers().push_back(std::move(copy));
    }
    const SequenceCaptions& captions = source.Read().captions;
    SequenceCaptions& written = Target(newId).Write().captions;
    written.enabled = captions.enabled;
    written.sourceTrack = MappedOrZero(tracks, captions.sourceTrack);
    written.style = MappedOrZero(styles_, captions.style);
  }

  Project& target_;
  const Project& source_;
  uint64_t binId_ = 0;
  IdMap graphics_;
  IdMap styles_;
  IdMap media_;
  IdMap sequences_;
  IdMap groups_;  // shared by all sequences of the import
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> sourceTracks_;
};

void SetError(std::string* error, const char* message) {
  if (error) *error = message;
}

}  // namespace

bool ImportProjectContent(Project& target, const Project& source, std::wstring binName, std::string* error) {
  if (source.Media().empty() && source.Sequences().empty()) {
    SetError(error, "The imported project has no media or sequences.");
    return false;
  }
  Importer importer(target, source);
  if (!importer.Run(std::move(binName)) || !target.CheckInvariants()) {
    SetError(error, "Importing the project produced an invalid document.");
    return false;
  }
  return true;
}

namespace commands {

ProjectCommandPtr ImportProjectContentEdit(const Project& open, const Project& source, std::wstring binName,
                                           std::string* error) {
  Project merged = open;
  if (!ImportProjectContent(merged, source, std::move(binName), error)) return nullptr;
  // Prepared from `open`: committing refuses when the live project has moved on since.
  return std::make_unique<PreparedProjectEdit>(L"Import Project", open, std::move(merged));
}

}  // namespace commands
}  // namespace mt::project
