#include "project/commands/timeline/TrackCommands.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace mt::project::commands {
namespace {

using EditFunction = SequenceEdit::ExplainedEditFunction;

ProjectCommandPtr Edit(std::wstring label, uint64_t sequenceId, bool affectsDerivedOutput, EditFunction edit) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId, std::move(edit), affectsDerivedOutput);
}

uint64_t& ActiveTrackOf(Sequence& sequence, TrackKind kind) {
  SequenceContent& content = sequence.Write();
  switch (kind) {
    case TrackKind::Audio:
      return content.activeAudioTrack;
    case TrackKind::Transcript:
      return content.activeTranscriptTrack;
    default:
      return content.activeVideoTrack;
  }
}

const wchar_t* FlagLabel(TrackFlag flag, bool value) {
  switch (flag) {
    case TrackFlag::enabled:
      return value ? L"Enable Track" : L"Disable Track";
    case TrackFlag::locked:
      return value ? L"Lock Track" : L"Unlock Track";
    case TrackFlag::syncLocked:
      return value ? L"Enable Sync Lock" : L"Disable Sync Lock";
    case TrackFlag::muted:
      return value ? L"Mute Track" : L"Unmute Track";
    case TrackFlag::solo:
      return value ? L"Solo Track" : L"Unsolo Track";
    case TrackFlag::targeted:
      return value ? L"Target Track" : L"Untarget Track";
  }
  return L"Track State";
}

// Sets one plain flag: nothing to do when it already holds the value.
EditResult SetPlain(bool& flag, bool value) {
  if (flag == value) return EditResult::Unchanged;
  flag = value;
  return EditResult::Changed;
}

// Takes the track out of `tracks` when it is there and more than `keep` tracks remain.
bool TakeOut(std::vector<Track>& tracks, uint64_t trackId, size_t keep) {
  const auto it = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.Id() == trackId; });
  if (it == tracks.end() || tracks.size() <= keep) return false;
  tracks.erase(it);
  return true;
}

}  // namespace

TrackHeightEdit::TrackHeightEdit(std::wstring label, uint64_t sequenceId, uint64_t trackId, ExplainedEditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), false), trackId_(trackId) {}

bool TrackHeightEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const TrackHeightEdit*>(&newer);
  if (other == nullptr || other->trackId_ != trackId_) return false;
  AbsorbNewer(*other);
  return true;
}

ProjectCommandPtr SetTrackShowSceneColors(uint64_t sequenceId, uint64_t trackId, bool show) {
  return Edit(show ? L"Show Scene Colors" : L"Show Thumbnails", sequenceId, false,
              [trackId, show](Project&, Sequence& sequence, Refusal& why) {
                Track* track = sequence.FindTrack(trackId);
                if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
                if (track->Kind() != TrackKind::Vuzer) return Refuse(why, RefusalCode::Refused, TrackRef(trackId));
                if (track->Read().showSceneColors == show) return EditResult::Unchanged;
                track->Write().showSceneColors = show;
                return EditResult::Changed;
              });
}

ProjectCommandPtr SetTrackHeight(uint64_t sequenceId, uint64_t trackId, float height) {
  return std::make_unique<TrackHeightEdit>(L"Set Track Height", sequenceId, trackId,
                                           [trackId, height](Project&, Sequence& sequence, Refusal& why) {
                                             Track* track = sequence.FindTrack(trackId);
                                             if (track == nullptr) {
                                               return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
                                             }
                                             if (track->Read().height == height) return EditResult::Unchanged;
                                             track->Write().height = height;
                                             return EditResult::Changed;
                                           });
}

ProjectCommandPtr SetActiveTrack(uint64_t sequenceId, uint64_t trackId) {
  return Edit(L"Set Active Track", sequenceId, false, [trackId](Project&, Sequence& sequence, Refusal& why) {
    const Track* track = std::as_const(sequence).FindTrack(trackId);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
    const TrackKind kind = track->Kind();
    const SequenceContent& content = sequence.Content();
    const uint64_t active = kind == TrackKind::Audio        ? content.activeAudioTrack
                            : kind == TrackKind::Transcript ? content.activeTranscriptTrack
                                                            : content.activeVideoTrack;
    if (active == trackId) return EditResult::Unchanged;
    ActiveTrackOf(sequence, kind) = trackId;
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetTrackFlag(uint64_t sequenceId, uint64_t trackId, TrackFlag flag, bool value) {
  return Edit(FlagLabel(flag, value), sequenceId, flag == TrackFlag::enabled,
              [trackId, flag, value](Project&, Sequence& sequence, Refusal& why) {
                Track* track = sequence.FindTrack(trackId);
                if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
                const Track::Data& now = track->Read();
                switch (flag) {
                  case TrackFlag::enabled:
                    return SetPlain(track->Write().enabled, value);
                  case TrackFlag::syncLocked:
                    return SetPlain(track->Write().syncLocked, value);
                  case TrackFlag::muted:
                    return SetPlain(track->Write().muted, value);
                  case TrackFlag::solo:
                    return SetPlain(track->Write().soloed, value);
                  case TrackFlag::targeted:
                    if (value && now.locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
                    return SetPlain(track->Write().targeted, value);
                  case TrackFlag::locked: {
                    // Locking an already locked track that is still targeted untargets it.
                    if (now.locked == value && (!value || !now.targeted)) return EditResult::Unchanged;
                    Track::Data& data = track->Write();
                    data.locked = value;
                    if (value) data.targeted = false;
                    sequence.NormalizeActiveTracks();
                    return EditResult::Changed;
                  }
                }
                return EditResult::Unchanged;
              });
}

ProjectCommandPtr SetTrackSyncLock(uint64_t sequenceId, uint64_t trackId, bool syncLocked, bool wholeDomain) {
  return Edit(syncLocked ? L"Enable Sync Lock" : L"Disable Sync Lock", sequenceId, false,
              [trackId, syncLocked, wholeDomain](Project&, Sequence& sequence, Refusal& why) {
                const Track* named = std::as_const(sequence).FindTrack(trackId);
                if (named == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
                const bool audio = named->Kind() == TrackKind::Audio;
                bool changed = false;
                for (Track* track : sequence.AllTracks()) {
                  const bool considered =
                      wholeDomain ? (track->Kind() == TrackKind::Audio) == audio : track->Id() == trackId;
                  if (!considered || track->Read().syncLocked == syncLocked) continue;
                  track->Write().syncLocked = syncLocked;
                  changed = true;
                }
                return changed ? EditResult::Changed : EditResult::Unchanged;
              });
}

ProjectCommandPtr AddTrack(uint64_t sequenceId, TrackKind kind) {
  const wchar_t* label = kind == TrackKind::Vuzer        ? L"Add Vuzer Track"
                         : kind == TrackKind::Transcript ? L"Add Transcript Track"
                                                         : L"Add Audio Track";
  const TrackKind made = kind == TrackKind::Vuzer || kind == TrackKind::Transcript ? kind : TrackKind::Audio;
  return Edit(label, sequenceId, false, [made](Project& project, Sequence& sequence, Refusal& why) {
    if (AppendTrack(project, sequence, made) == nullptr) return Refuse(why, RefusalCode::IdsExhausted);
    return EditResult::Changed;
  });
}

ProjectCommandPtr AddTrackPair(uint64_t sequenceId) {
  return Edit(L"Add A/V Track", sequenceId, false, [](Project& project, Sequence& sequence, Refusal& why) {
    if (AppendTrack(project, sequence, TrackKind::Vuzer) == nullptr ||
        AppendTrack(project, sequence, TrackKind::Audio) == nullptr) {
      return Refuse(why, RefusalCode::IdsExhausted);
    }
    return EditResult::Changed;
  });
}

ProjectCommandPtr RemoveTrack(uint64_t sequenceId, uint64_t trackId) {
  return Edit(L"Delete Track", sequenceId, true, [trackId](Project&, Sequence& sequence, Refusal& why) {
    const Track* track = std::as_const(sequence).FindTrack(trackId);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
    SequenceContent& content = sequence.Write();
    const bool removed = TakeOut(content.videoTracks, trackId, 1) || TakeOut(content.transcriptTracks, trackId, 0) ||
                         TakeOut(content.audioTracks, trackId, 1);
    // The last video or audio track stays: a sequence always has somewhere to put clips.
    if (!removed) return Refuse(why, RefusalCode::Refused, TrackRef(trackId));
    if (content.captions.sourceTrack == trackId) content.captions.sourceTrack = 0;
    sequence.NormalizeActiveTracks();
    return EditResult::Changed;
  });
}

ProjectCommandPtr MoveTrack(uint64_t sequenceId, uint64_t trackId, int32_t newIndex) {
  return Edit(L"Move Track", sequenceId, true, [trackId, newIndex](Project&, Sequence& sequence, Refusal& why) {
    const Track* track = std::as_const(sequence).FindTrack(trackId);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
    std::vector<Track>& tracks = sequence.TracksOfKind(track->Kind());
    const auto it = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.Id() == trackId; });
    if (it == tracks.end()) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
    const auto from = static_cast<int32_t>(it - tracks.begin());
    const int32_t to = std::clamp(newIndex, 0, static_cast<int32_t>(tracks.size()) - 1);
    if (from == to) return EditResult::Unchanged;
    Track moving = std::move(*it);
    tracks.erase(it);
    tracks.insert(tracks.begin() + to, std::move(moving));
    return EditResult::Changed;
  });
}

}  // namespace mt::project::commands
