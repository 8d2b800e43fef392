#include "project/Sequence.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "framework/core/Time.h"

namespace mt::project {

namespace {

int64_t EndOf(const Clip& clip) noexcept {
  return ClipTimelineEnd(clip);
}

uint64_t Distance(int64_t a, int64_t b) noexcept {
  return a >= b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

int64_t LastEnd(const Track& track) noexcept {
  const Track::ClipList& clips = track.Clips();
  return clips.empty() ? 0 : EndOf(*clips.back());
}

}  // namespace

bool operator==(const SequenceSettings& a, const SequenceSettings& b) {
  // The binding names every field, so a field added to the record fails to compile here
  // until it is compared.
  auto exactFields = [](const SequenceSettings& s) {
    const auto& [name, frameRate, width, height, pixelAspect, sampleRate, channelCount, blendSpace, previewDivisor,
                 pausedDivisor] = s;
    return std::tie(name, width, height, sampleRate, channelCount, blendSpace, previewDivisor, pausedDivisor);
  };
  return zk::EqualRatio(a.frameRate, b.frameRate) && zk::EqualRatio(a.pixelAspect, b.pixelAspect) &&
         exactFields(a) == exactFields(b);
}

Sequence::Sequence() : data_(std::make_shared<Data>()) {}

Sequence::Data& Sequence::Write() {
  EnsureUnique();
  return *data_;
}

void Sequence::EnsureUnique() {
  if (data_.use_count() != 1) data_ = std::make_shared<Data>(*data_);
}

void Sequence::EnsureUniqueMarkers() {
  EnsureUnique();
  if (data_->markers.use_count() != 1) data_->markers = std::make_shared<MarkerList>(*data_->markers);
}

void Sequence::EnsureUniqueTranscriptGroups() {
  EnsureUnique();
  if (data_->transcriptGroups.use_count() != 1) {
    data_->transcriptGroups = std::make_shared<TranscriptGroupList>(*data_->transcriptGroups);
  }
}

Sequence::MarkerList& Sequence::MutableMarkers() {
  EnsureUniqueMarkers();
  return *data_->markers;
}

Sequence::TranscriptGroupList& Sequence::MutableTranscriptGroups() {
  EnsureUniqueTranscriptGroups();
  return *data_->transcriptGroups;
}

// ---- Format and user state -----------------------------------------------------------

SequenceSettings Sequence::Settings() const {
  return data_->settings;
}

void Sequence::ApplySettings(const SequenceSettings& settings) {
  Write().settings = settings;
}

void Sequence::SetPlayhead(int64_t ticks) {
  const zk::Rational rate = data_->settings.frameRate;
  int64_t playhead = 0;
  if (rate.num != 0 && rate.den != 0) {
    playhead = std::max<int64_t>(zk::FrameToTicks(zk::TicksToFrame(ticks, rate), rate), 0);
  }
  if (playhead != data_->playhead) Write().playhead = playhead;
}

void Sequence::SetSelection(std::span<const uint64_t> clipIds) {
  const std::vector<uint64_t>& current = data_->selection;
  if (std::equal(current.begin(), current.end(), clipIds.begin(), clipIds.end())) return;
  Write().selection.assign(clipIds.begin(), clipIds.end());
}

void Sequence::SetTranscriptLocale(std::wstring locale) {
  if (locale == data_->transcriptLocale) return;
  Write().transcriptLocale = std::move(locale);
}

// ---- Tracks ------------------------------------------------------------------------

std::vector<const Track*> Sequence::AllTracks() const {
  const Data& d = *data_;
  std::vector<const Track*> tracks;
  tracks.reserve(d.videoTracks.size() + d.transcriptTracks.size() + d.audioTracks.size());
  for (const Track& track : d.videoTracks) tracks.push_back(&track);
  for (const Track& track : d.transcriptTracks) tracks.push_back(&track);
  for (const Track& track : d.audioTracks) tracks.push_back(&track);
  return tracks;
}

std::vector<Track*> Sequence::AllTracks() {
  Data& d = Write();
  std::vector<Track*> tracks;
  tracks.reserve(d.videoTracks.size() + d.transcriptTracks.size() + d.audioTracks.size());
  for (Track& track : d.videoTracks) tracks.push_back(&track);
  for (Track& track : d.transcriptTracks) tracks.push_back(&track);
  for (Track& track : d.audioTracks) tracks.push_back(&track);
  return tracks;
}

const std::vector<Track>& Sequence::TracksOfKind(TrackKind kind) const noexcept {
  switch (kind) {
    case TrackKind::Audio:
      return data_->audioTracks;
    case TrackKind::Transcript:
      return data_->transcriptTracks;
    default:
      return data_->videoTracks;
  }
}

std::vector<Track>& Sequence::TracksOfKind(TrackKind kind) {
  Data& d = Write();
  switch (kind) {
    case TrackKind::Audio:
      return d.audioTracks;
    case TrackKind::Transcript:
      return d.transcriptTracks;
    default:
      return d.videoTracks;
  }
}

int32_t Sequence::IndexInKind(const Track& track) const noexcept {
  const std::vector<Track>& tracks = TracksOfKind(track.Kind());
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].Id() == track.Id()) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t Sequence::IndexInKind(uint64_t trackId) const noexcept {
  const Track* track = FindTrack(trackId);
  return track ? IndexInKind(*track) : -1;
}

std::vector<const Track*> Sequence::CompositeOrder() const {
  std::vector<const Track*> tracks;
  tracks.reserve(data_->videoTracks.size());
  for (const Track& track : data_->videoTracks) tracks.push_back(&track);
  return tracks;
}

const Track* Sequence::FindTrack(uint64_t trackId) const noexcept {
  const Data& d = *data_;
  for (const std::vector<Track>* tracks : {&d.videoTracks, &d.transcriptTracks, &d.audioTracks}) {
    for (const Track& track : *tracks) {
      if (track.Id() == trackId) return &track;
    }
  }
  return nullptr;
}

Track* Sequence::FindTrack(uint64_t trackId) {
  EnsureUnique();
  return const_cast<Track*>(std::as_const(*this).FindTrack(trackId));
}

const Track* Sequence::FindTrackOfClip(uint64_t clipId) const {
  const Data& d = *data_;
  for (const std::vector<Track>* tracks : {&d.videoTracks, &d.transcriptTracks, &d.audioTracks}) {
    for (const Track& track : *tracks) {
      if (track.FindClip(clipId) != nullptr) return &track;
    }
  }
  return nullptr;
}

Track* Sequence::FindTrackOfClip(uint64_t clipId) {
  EnsureUnique();
  // The record is now this value's own, so its tracks may be handed out for writing.
  return const_cast<Track*>(std::as_const(*this).FindTrackOfClip(clipId));
}

const Clip* Sequence::FindClip(uint64_t clipId) const {
  const Track* track = FindTrackOfClip(clipId);
  return track ? track->FindClip(clipId) : nullptr;
}

Clip* Sequence::FindClip(uint64_t clipId) {
  Track* track = FindTrackOfClip(clipId);
  return track ? track->FindClip(clipId) : nullptr;
}

std::vector<uint64_t> Sequence::LinkedClips(uint64_t clipId) const {
  const Clip* clip = FindClip(clipId);
  if (clip == nullptr) return {};
  std::vector<uint64_t> linked{clipId};
  const uint64_t link = clip->linkGroupId;
  const uint64_t group = clip->groupId;
  if (link == 0 && group == 0) return linked;
  for (const Track* track : AllTracks()) {
    for (const Track::ClipPtr& other : track->Clips()) {
      if (other.get() == clip) continue;
      if ((link != 0 && other->linkGroupId == link) || (group != 0 && other->groupId == group)) {
        linked.push_back(other->id);
      }
    }
  }
  return linked;
}

Track* Sequence::AddVideoTrack(uint64_t id, std::wstring name) {
  std::vector<Track>& tracks = Write().videoTracks;
  tracks.emplace_back(id, TrackKind::Vuzer, std::move(name));
  return &tracks.back();
}

Track* Sequence::AddAudioTrack(uint64_t id, std::wstring name) {
  std::vector<Track>& tracks = Write().audioTracks;
  tracks.emplace_back(id, TrackKind::Audio, std::move(name));
  return &tracks.back();
}

Track* Sequence::AddTranscriptTrack(uint64_t id, std::wstring name) {
  std::vector<Track>& tracks = Write().transcriptTracks;
  tracks.emplace_back(id, TrackKind::Transcript, std::move(name));
  return &tracks.back();
}

void Sequence::NormalizeActiveTracks() {
  auto normalized = [](const std::vector<Track>& tracks, uint64_t active) -> uint64_t {
    if (tracks.empty()) return 0;
    for (const Track& track : tracks) {
      if (track.Id() == active && !track.Read().locked) return active;
    }
    for (const Track& track : tracks) {
      if (track.Read().targeted && !track.Read().locked) return track.Id();
    }
    for (const Track& track : tracks) {
      if (!track.Read().locked) return track.Id();
    }
    return 0;
  };
  const Data& d = *data_;
  const uint64_t video = normalized(d.videoTracks, d.activeVideoTrack);
  const uint64_t transcript = normalized(d.transcriptTracks, d.activeTranscriptTrack);
  const uint64_t audio = normalized(d.audioTracks, d.activeAudioTrack);
  if (video == d.activeVideoTrack && transcript == d.activeTranscriptTrack && audio == d.activeAudioTrack) return;
  Data& w = Write();
  w.activeVideoTrack = video;
  w.activeTranscriptTrack = transcript;
  w.activeAudioTrack = audio;
}

// ---- Times -------------------------------------------------------------------------

int64_t Sequence::Duration() const noexcept {
  int64_t duration = 0;
  for (const Track& track : data_->videoTracks) duration = std::max(duration, LastEnd(track));
  for (const Track& track : data_->audioTracks) duration = std::max(duration, LastEnd(track));
  return duration;
}

int64_t Sequence::ViewExtent() const noexcept {
  int64_t extent = Duration();
  for (const Track& track : data_->transcriptTracks) extent = std::max(extent, LastEnd(track));
  return extent;
}

std::vector<int64_t> Sequence::EditPoints(bool targetedOnly) const {
  std::vector<int64_t> points{0};
  for (const Track* track : AllTracks()) {
    if (targetedOnly && !track->Read().targeted) continue;
    track->CollectEdges(points);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

std::optional<int64_t> Sequence::AdjacentEdit(int64_t time, bool forward, bool targetedOnly) const {
  std::optional<int64_t> best;
  for (const Track* track : AllTracks()) {
    if (targetedOnly && !track->Read().targeted) continue;
    const std::optional<int64_t> edge = track->AdjacentEdge(time, forward);
    if (!edge) continue;
    if (!best || (forward ? *edge < *best : *edge > *best)) best = edge;
  }
  if (!forward && (!best || *best < 0) && time > 0) return 0;  // back to the sequence start
  return best;
}

int64_t Sequence::Snap(int64_t time, int64_t tolerance, uint64_t ignoreClipId) const {
  const int64_t tol = std::max<int64_t>(tolerance, 0);
  uint64_t best = static_cast<uint64_t>(tol) + 1;
  int64_t result = time;
  // Saturating: a time near the ends of the tick range must not overflow the window.
  const int64_t below = zk::SaturatingAdd(time, -tol);
  const int64_t low = below <= 1 ? 0 : below - 1;
  const int64_t high = zk::SaturatingAdd(zk::SaturatingAdd(time, tol), 1);
  for (const Track* track : AllTracks()) {
    const auto [first, last] = track->ClipRange(low, high);
    for (size_t i = first; i < last; ++i) {
      const Clip& clip = *track->Clips()[i];
      if (clip.id == ignoreClipId) continue;
      const int64_t end = EndOf(clip);
      const uint64_t s = Distance(clip.timelineStart, time);
      const uint64_t e = Distance(end, time);
      if (e < std::min(s, best)) {
        result = end;
        best = e;
      } else if (s < best) {
        result = clip.timelineStart;
        best = s;
      }
    }
  }
  const int64_t playhead = data_->playhead;
  const uint64_t z = Distance(time, 0);
  const uint64_t p = Distance(playhead, time);
  if (z < std::min(p, best)) {
    result = 0;
  } else if (p < best) {
    result = playhead;
  }
  best = std::min({z, p, best});
  for (const Marker& marker : *data_->markers) {
    const uint64_t d = Distance(marker.time, time);
    if (d < best) {
      best = d;
      result = marker.time;
    }
  }
  return best > static_cast<uint64_t>(tol) ? time : result;
}

// ---- Invariants --------------------------------------------------------------------

bool Sequence::CheckInvariants() const {
  return BrokenInvariant() == InvariantRule::None;
}

InvariantRule Sequence::BrokenInvariant() const {
  const Data& d = *data_;
  if (d.inPoint != kUnsetMark && d.inPoint < 0) return InvariantRule::SequenceMarks;
  if (d.outPoint != kUnsetMark && d.outPoint < 0) return InvariantRule::SequenceMarks;
  if (d.inPoint != kUnsetMark && d.outPoint != kUnsetMark && d.inPoint >= d.outPoint) {
    return InvariantRule::SequenceMarks;
  }

  // One id space for tracks, clips, effects and transitions of the sequence.
  std::unordered_set<uint64_t> seen;
  auto fresh = [&seen](uint64_t id) { return id != 0 && seen.insert(id).second; };

  for (const Track* track : AllTracks()) {
    if (const InvariantRule broken = track->BrokenInvariant(d.settings.frameRate); broken != InvariantRule::None)
      return broken;
    if (!fresh(track->Id())) return InvariantRule::SequenceIdsUnique;
    const TrackKind trackKind = track->Kind();
    for (const Track::ClipPtr& clipPtr : track->Clips()) {
      const Clip& clip = *clipPtr;
      if (!fresh(clip.id)) return InvariantRule::SequenceIdsUnique;
      const int32_t kind = static_cast<int32_t>(clip.kind);
      if (kind < 0 || kind > kLastClipKind) return InvariantRule::ClipKindKnown;
      const TrackKind wanted = clip.kind == ClipKind::Audio        ? TrackKind::Audio
                               : clip.kind == ClipKind::Transcript ? TrackKind::Transcript
                                                                   : TrackKind::Vuzer;
      if (trackKind != wanted) return InvariantRule::ClipTrackKind;
      if (clip.kind == ClipKind::Transcript && !clip.effects.empty()) return InvariantRule::TranscriptClipEffects;
      for (const Effect& effect : clip.effects) {
        if (!fresh(effect.id)) return InvariantRule::SequenceIdsUnique;
        const EffectDomain domain = DomainOf(effect.type);
        if ((clip.kind == ClipKind::Audio) != (domain == EffectDomain::Audio)) return InvariantRule::EffectDomain;
      }
    }
    for (const Transition& transition : track->Transitions()) {
      if (!fresh(transition.id)) return InvariantRule::SequenceIdsUnique;
      if (trackKind == TrackKind::Transcript) return InvariantRule::TransitionTrackKind;
      if (IsAudioTransition(transition.type) != (trackKind == TrackKind::Audio)) {
        return InvariantRule::TransitionTrackKind;
      }
      if (transition.duration < 1) return InvariantRule::TransitionDuration;
      if (transition.outgoingClipId == 0 && transition.incomingClipId == 0) return InvariantRule::TransitionClips;
      const Clip* outgoing = nullptr;
      const Clip* incoming = nullptr;
      if (transition.outgoingClipId != 0 && (outgoing = track->FindClip(transition.outgoingClipId)) == nullptr) {
        return InvariantRule::TransitionClips;
      }
      if (transition.incomingClipId != 0 && (incoming = track->FindClip(transition.incomingClipId)) == nullptr) {
        return InvariantRule::TransitionClips;
      }
      // Room is asked only of clips that exist, as the rule for adding a transition does:
      // a start-at-cut transition after the last clip has no incoming clip to measure.
      const int64_t duration = transition.duration;
      bool roomy = true;
      switch (transition.alignment) {
        case TransitionAlignment::startAtCut:
          roomy = !(incoming && incoming->timelineDuration < duration);
          break;
        case TransitionAlignment::endAtCut:
          roomy = !(outgoing && outgoing->timelineDuration < duration);
          break;
        default:
          roomy = !(outgoing && outgoing->timelineDuration < duration / 2) &&
                  !(incoming && incoming->timelineDuration < duration / 2);
          break;
      }
      if (!roomy) return InvariantRule::TransitionRoom;
    }
  }
  return InvariantRule::None;
}

void DropBondsWithOneMember(Sequence& sequence) {
  std::unordered_map<uint64_t, int> groupCount;
  std::unordered_map<uint64_t, int> linkCount;
  for (const Track* track : std::as_const(sequence).AllTracks()) {
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (clip->groupId != 0) ++groupCount[clip->groupId];
      if (clip->linkGroupId != 0) ++linkCount[clip->linkGroupId];
    }
  }
  auto lone = [](const std::unordered_map<uint64_t, int>& counts, uint64_t id) { return id != 0 && counts.at(id) < 2; };
  // Decide before detaching anything, so tracks whose bonds all hold stay shared.
  std::vector<std::pair<size_t, std::vector<uint64_t>>> work;  // all-tracks position -> clip ids
  const std::vector<const Track*> readTracks = std::as_const(sequence).AllTracks();
  for (size_t i = 0; i < readTracks.size(); ++i) {
    std::vector<uint64_t> ids;
    for (const Track::ClipPtr& clip : readTracks[i]->Clips()) {
      if (lone(groupCount, clip->groupId) || lone(linkCount, clip->linkGroupId)) ids.push_back(clip->id);
    }
    if (!ids.empty()) work.emplace_back(i, std::move(ids));
  }
  if (work.empty()) return;
  const std::vector<Track*> tracks = sequence.AllTracks();
  for (const auto& [position, ids] : work) {
    Track* track = tracks[position];
    for (uint64_t clipId : ids) {
      Clip* clip = track->FindClip(clipId);
      if (clip == nullptr) continue;
      if (lone(groupCount, clip->groupId)) clip->groupId = 0;
      if (lone(linkCount, clip->linkGroupId)) clip->linkGroupId = 0;
    }
  }
}

}  // namespace mt::project
