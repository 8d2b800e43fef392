#include "project/commands/timeline/Paste.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "project/commands/timeline/Ripple.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/ProjectRange.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

uint64_t ActiveTrackOf(const Sequence& sequence, TrackKind kind) {
  const Sequence::Data& d = sequence.Read();
  switch (kind) {
    case TrackKind::Audio:
      return d.activeAudioTrack;
    case TrackKind::Transcript:
      return d.activeTranscriptTrack;
    default:
      return d.activeVideoTrack;
  }
}

const wchar_t* KindWord(TrackKind kind) {
  switch (kind) {
    case TrackKind::Audio:
      return L"Audio";
    case TrackKind::Transcript:
      return L"Transcript";
    default:
      return L"Vuzer";
  }
}

struct Destination {
  TrackKind kind;
  int32_t index;     // the active track's position among tracks of its kind
  int32_t minEntry;  // lowest trackIndex of the entries of the kind
};

struct Placed {
  Clip clip;
  uint64_t trackId;
};

bool IsMediaClip(ClipKind kind) {
  return kind == ClipKind::Vuzer || kind == ClipKind::Audio || kind == ClipKind::Visualization;
}

uint64_t Mapped(const std::unordered_map<uint64_t, uint64_t>& map, uint64_t id) {
  const auto it = map.find(id);
  return it == map.end() ? id : it->second;
}

// A pasted clip that could not be placed: the failure ends the paste.
bool RefusePaste(Refusal* why, RefusalCode code, ObjectRef object) {
  Refuse(why, code, object);
  return false;
}

EditResult PasteCarried(Project& project, uint64_t sequenceId, ClipboardContents contents, int64_t at, EditMode mode,
                        PasteClipsResult* result, Refusal& why) {
  if (result != nullptr) result->addedMediaCount = 0;
  const Project& read = project;
  uint64_t added = 0;
  std::unordered_map<uint64_t, uint64_t> mediaMap;
  for (const MediaItem& item : contents.media) {
    const MediaItem* found = nullptr;
    if (!item.path.empty()) {
      found = read.FindMediaByPath(item.path);
    } else if (!item.bundledSoundId.empty()) {
      for (const auto& candidate : read.Media()) {
        if (candidate->bundledSoundId == item.bundledSoundId) {
          found = candidate.get();
          break;
        }
      }
    }
    if (found != nullptr) {
      mediaMap[item.id] = found->id;
      continue;
    }
    MediaItem copy = item;
    copy.id = 0;
    copy.relativePath.clear();
    const MediaItem* stored = project.AddMedia(std::move(copy), 0);
    if (stored == nullptr) return EditResult::Failed;
    mediaMap[item.id] = stored->id;
    ++added;
  }
  std::unordered_map<uint64_t, uint64_t> definitionMap;
  for (const GraphicDefinition& definition : contents.graphicDefinitions) {
    GraphicDefinition copy = definition;
    copy.id = 0;
    const GraphicDefinition* stored = project.AddGraphicDefinition(std::move(copy));
    if (stored == nullptr) return EditResult::Failed;
    definitionMap[definition.id] = stored->id;
  }
  for (ClipboardContents::Entry& entry : contents.entries) {
    Clip& clip = entry.clip;
    if (IsMediaClip(clip.kind)) clip.sourceId = Mapped(mediaMap, clip.sourceId);
    // The kind's record is detached only when a reference in it changes.
    const uint64_t fontMedia = Mapped(mediaMap, clip.Extras().title.fontMediaId);
    if (fontMedia != clip.Extras().title.fontMediaId) clip.MutableExtras().title.fontMediaId = fontMedia;
    for (Effect& effect : clip.effects) {
      for (EffectParam& param : effect.params) {
        if (param.Kind() == EffectParamKind::Reference) param.reference = Mapped(mediaMap, param.reference);
      }
    }
    if (!clip.Extras().graphic.overrides.empty()) {
      for (GraphicParameterOverride& override : clip.MutableExtras().graphic.overrides) {
        override.value.mediaId = Mapped(mediaMap, override.value.mediaId);
      }
    }
    if (clip.kind == ClipKind::Graphic) {
      const auto it = definitionMap.find(clip.Extras().graphic.definitionId);
      if (it == definitionMap.end()) return EditResult::Failed;
      clip.MutableExtras().graphic.definitionId = it->second;
    }
  }
  Sequence* sequence = project.FindSequence(sequenceId);
  if (sequence == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
  if (!detail::PasteIntoSequence(project, *sequence, contents, at, mode, result, &why)) return EditResult::Failed;
  for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
  DropBondsWithOneMember(*sequence);
  if (result != nullptr) result->addedMediaCount = added;
  return EditResult::Changed;
}

}  // namespace

namespace detail {

bool PasteIntoSequence(Project& project, Sequence& sequence, const ClipboardContents& contents, int64_t at,
                       EditMode mode, PasteClipsResult* result, Refusal* why) {
  if (result != nullptr) result->clipIds.clear();
  const Project& read = project;
  const Sequence& seq = sequence;
  const zk::Rational rate = seq.FrameRate();
  for (const ClipboardContents::Entry& entry : contents.entries) {
    if (read.FindSequence(entry.clip.sourceId) != nullptr && !read.CanNestSequence(seq.Id(), entry.clip.sourceId)) {
      return RefusePaste(why, RefusalCode::NestingRefused, SequenceRef(entry.clip.sourceId));
    }
  }
  const int64_t time = zk::SnapToFrame(std::max<int64_t>(at, 0), rate);

  // Destinations per kind, in the order the kinds are met.
  std::vector<Destination> destinations;
  for (const ClipboardContents::Entry& entry : contents.entries) {
    auto it = std::find_if(destinations.begin(), destinations.end(),
                           [&](const Destination& d) { return d.kind == entry.trackKind; });
    if (it != destinations.end()) {
      it->minEntry = std::min(it->minEntry, entry.trackIndex);
      continue;
    }
    const Track* active = seq.FindTrack(ActiveTrackOf(seq, entry.trackKind));
    if (active == nullptr || active->Kind() != entry.trackKind || active->Read().locked) {
      Refuse(why, RefusalCode::NoDestinationTrack, active != nullptr ? TrackRef(active->Id()) : SequenceRef(seq.Id()),
             std::wstring(L"Select an unlocked ") + KindWord(entry.trackKind) +
                 L" destination track, then paste again. Add one if none exists.");
      return false;
    }
    destinations.push_back({entry.trackKind, seq.IndexInKind(active->Id()), entry.trackIndex});
  }

  // Each entry's destination track, appending tracks the layout needs.
  std::vector<uint64_t> entryTracks;
  std::unordered_map<uint64_t, uint64_t> transcriptTrackMap;
  for (const ClipboardContents::Entry& entry : contents.entries) {
    const auto it = std::find_if(destinations.begin(), destinations.end(),
                                 [&](const Destination& d) { return d.kind == entry.trackKind; });
    const int64_t offset = static_cast<int64_t>(entry.trackIndex) - it->minEntry;
    if (offset > kMaxPasteTrackSpan) return RefusePaste(why, RefusalCode::TooManyTracks, SequenceRef(seq.Id()));
    const size_t index = static_cast<size_t>(it->index + offset);
    while (seq.TracksOfKind(entry.trackKind).size() <= index) {
      if (AppendTrack(project, sequence, entry.trackKind) == nullptr) return false;
    }
    const uint64_t trackId = seq.TracksOfKind(entry.trackKind)[index].Id();
    entryTracks.push_back(trackId);
    if (entry.trackKind == TrackKind::Transcript && entry.sourceTrackId != 0) {
      transcriptTrackMap[entry.sourceTrackId] = trackId;
    }
  }

  const bool fromElsewhere =
      contents.carried || (contents.sourceSequenceId != 0 && contents.sourceSequenceId != seq.Id());
  std::unordered_map<uint64_t, uint64_t> bondMap;  // old link group or group -> new id
  const auto newBond = [&](uint64_t old) -> uint64_t {
    if (old == 0) return 0;
    auto [it, inserted] = bondMap.try_emplace(old, 0);
    if (inserted) it->second = project.AllocateId();
    return it->second;
  };
  std::vector<Placed> placed;
  RippleEvent gap;  // an insert paste opens room for every pasted clip at once
  for (size_t i = 0; i < contents.entries.size(); ++i) {
    const ClipboardContents::Entry& entry = contents.entries[i];
    const Track* track = seq.FindTrack(entryTracks[i]);
    if (track == nullptr) return RefusePaste(why, RefusalCode::TrackMissing, TrackRef(entryTracks[i]));
    if (track->Read().locked) return RefusePaste(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    if (!TrackAcceptsClip(track->Kind(), entry.clip.kind)) {
      return RefusePaste(why, RefusalCode::TrackRefusesClip, TrackRef(track->Id()));
    }
    Clip clip = entry.clip;
    clip.id = project.AllocateId();
    clip.linkGroupId = newBond(clip.linkGroupId);
    clip.groupId = newBond(clip.groupId);
    for (Effect& effect : clip.effects) effect.id = project.AllocateId();
    if (fromElsewhere) {
      for (Effect& effect : clip.effects) {
        if (effect.type != EffectType::Captions) continue;
        EffectParam* source = effect.Find(L"Source Track");
        if (source == nullptr || source->reference == 0) continue;
        if (source->referenceScope != 0 && source->referenceScope != contents.sourceSequenceId) continue;
        const auto mapped = transcriptTrackMap.find(source->reference);
        if (mapped != transcriptTrackMap.end()) {
          source->reference = mapped->second;
          source->referenceScope = seq.Id();
        } else if (contents.carried) {
          source->reference = 0;
          source->referenceScope = 0;
        } else {
          source->referenceScope = contents.sourceSequenceId;
        }
      }
    }
    zk::CheckedTicks ticks;
    const int64_t start = ticks.Add(ticks.Sub(clip.timelineStart, contents.rangeStart), time);
    if (!ticks.Ok()) return RefusePaste(why, RefusalCode::OutsideProjectRange, TrackRef(track->Id()));
    clip.timelineStart = zk::SnapToFrame(start, rate);
    clip.SyncDurationToSource(rate);
    if (!SpanInProjectRange(clip.timelineStart, clip.timelineDuration)) {
      return RefusePaste(why, RefusalCode::OutsideProjectRange, TrackRef(track->Id()));
    }
    gap.Cover(track->Id(), clip.timelineStart, clip.timelineStart + clip.timelineDuration);
    placed.push_back({std::move(clip), track->Id()});
  }
  if (placed.empty()) return false;

  if (mode == EditMode::Insert && !InsertGapOnRippleTracks(project, sequence, gap)) {
    return RefusePaste(why, RefusalCode::OutsideProjectRange, SequenceRef(seq.Id()));
  }
  std::vector<uint64_t> ids;
  bool replaced = false;
  for (const Placed& p : placed) {
    ids.push_back(p.clip.id);
    Track* track = sequence.FindTrack(p.trackId);
    if (track == nullptr) return false;
    if (mode == EditMode::Insert) {
      if (!track->Insert(p.clip)) return RefusePaste(why, RefusalCode::ClipsWouldOverlap, TrackRef(p.trackId));
    } else {
      if (!track->IsRangeFree(p.clip.timelineStart, p.clip.timelineDuration, 0)) replaced = true;
      track->Overwrite(p.clip, project.AllocateId(), rate);
    }
  }
  if (result != nullptr) {
    result->clipIds = std::move(ids);
    result->replacedExisting = replaced;
  }
  return true;
}

}  // namespace detail

ProjectCommandPtr PasteClips(uint64_t sequenceId, ClipboardContents contents, int64_t at, EditMode mode,
                             std::shared_ptr<PasteClipsResult> result, Refusal* why) {
  if (contents.entries.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  if (mode != EditMode::Insert) mode = EditMode::Overwrite;
  std::wstring label = mode == EditMode::Insert ? L"Paste Insert" : L"Paste";
  if (contents.carried) {
    return std::make_unique<ProjectEdit>(
        std::move(label),
        [sequenceId, contents = std::move(contents), at, mode, result](Project& project, Refusal& why) {
          return PasteCarried(project, sequenceId, contents, at, mode, result.get(), why);
        },
        true);
  }
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [contents = std::move(contents), at, mode, result](Project& project, Sequence& sequence, Refusal& why) {
        return detail::PasteIntoSequence(project, sequence, contents, at, mode, result.get(), &why)
                   ? EditResult::Changed
                   : EditResult::Failed;
      },
      true);
}

}  // namespace mt::project::commands
