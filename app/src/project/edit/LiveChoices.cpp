#include "project/edit/LiveChoices.h"

#include <vector>

namespace mt::project {
namespace {

constexpr TrackKind kKinds[] = {TrackKind::Vuzer, TrackKind::Transcript, TrackKind::Audio};

// The item with the id in `items`: the one at `index` when it matches, else the first by scan.
template <typename List, typename IdOf>
auto MatchById(const List& items, size_t index, uint64_t id, IdOf idOf) -> decltype(&items[0]) {
  if (index < items.size() && idOf(items[index]) == id) return &items[index];
  for (const auto& item : items) {
    if (idOf(item) == id) return &item;
  }
  return nullptr;
}

const Track* MatchTrack(const std::vector<Track>& tracks, size_t index, uint64_t id) {
  return MatchById(tracks, index, id, [](const Track& t) { return t.Id(); });
}

uint64_t ActiveId(const Sequence::Data& data, TrackKind kind) {
  switch (kind) {
    case TrackKind::Audio:
      return data.activeAudioTrack;
    case TrackKind::Transcript:
      return data.activeTranscriptTrack;
    default:
      return data.activeVideoTrack;
  }
}

uint64_t& ActiveId(Sequence::Data& data, TrackKind kind) {
  switch (kind) {
    case TrackKind::Audio:
      return data.activeAudioTrack;
    case TrackKind::Transcript:
      return data.activeTranscriptTrack;
    default:
      return data.activeVideoTrack;
  }
}

// Whether the live active id of the kind should replace the restored one.
bool TakeLiveActive(const Sequence& restored, const Sequence& other, const Sequence& live, TrackKind kind) {
  const uint64_t r = ActiveId(restored.Read(), kind);
  const uint64_t o = ActiveId(other.Read(), kind);
  const uint64_t l = ActiveId(live.Read(), kind);
  if (r != o || r == l) return false;
  if (l == 0) return true;
  const Track* track = restored.FindTrack(l);
  return track && track->Kind() == kind;
}

// Calls take(i, liveTargeted) for each restored track of the kind whose flag comes from live.
template <typename Take>
void ForEachLiveTarget(const Sequence& restored, const Sequence& other, const Sequence& live, TrackKind kind,
                       Take take) {
  const auto& tracks = restored.TracksOfKind(kind);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const Track* o = MatchTrack(other.TracksOfKind(kind), i, tracks[i].Id());
    const Track* l = o ? MatchTrack(live.TracksOfKind(kind), i, tracks[i].Id()) : nullptr;
    if (!o || !l) continue;
    const bool flag = tracks[i].Read().targeted;
    if (o->Read().targeted == flag && l->Read().targeted != flag) {
      if (!take(i, l->Read().targeted)) return;
    }
  }
}

const MediaItem* MatchMedia(const Project::MediaList& items, size_t index, uint64_t id) {
  const auto* slot = MatchById(items, index, id, [](const std::shared_ptr<MediaItem>& m) { return m->id; });
  return slot ? slot->get() : nullptr;
}

bool SameFile(const MediaItem& a, const MediaItem& b) {
  return a.path == b.path && a.identityHigh == b.identityHigh && a.identityLow == b.identityLow &&
         a.fileSize == b.fileSize && a.sourceWriteStamp == b.sourceWriteStamp &&
         a.sourceChangeStamp == b.sourceChangeStamp;
}

}  // namespace

bool LiveTrackChoicesDiffer(const Sequence& restored, const Sequence& other, const Sequence& live) {
  for (TrackKind kind : kKinds) {
    bool differs = false;
    ForEachLiveTarget(restored, other, live, kind, [&](size_t, bool) {
      differs = true;
      return false;
    });
    if (differs) return true;
  }
  for (TrackKind kind : kKinds) {
    if (TakeLiveActive(restored, other, live, kind)) return true;
  }
  return false;
}

void KeepLiveTrackChoices(Sequence& restored, const Sequence& other, const Sequence& live) {
  for (TrackKind kind : kKinds) {
    std::vector<std::pair<size_t, bool>> changes;
    ForEachLiveTarget(restored, other, live, kind, [&](size_t i, bool targeted) {
      changes.emplace_back(i, targeted);
      return true;
    });
    if (changes.empty()) continue;
    auto& tracks = restored.TracksOfKind(kind);  // detaches the sequence record
    for (const auto& [i, targeted] : changes) tracks[i].Write().targeted = targeted;
  }
  for (TrackKind kind : kKinds) {
    if (TakeLiveActive(restored, other, live, kind)) {
      ActiveId(restored.Write(), kind) = ActiveId(live.Read(), kind);
    }
  }
}

void KeepLiveTrackChoices(Project& restored, const Project& other, const Project& live) {
  if (&restored.Sequences() == &live.Sequences()) return;  // the same shared list
  const auto& sequences = restored.Sequences();
  const auto& liveSequences = live.Sequences();
  const auto& otherSequences = other.Sequences();
  const auto idOf = [](const Sequence& s) { return s.Id(); };
  struct Pending {
    size_t index;
    const Sequence* other;
    const Sequence* live;
  };
  std::vector<Pending> pending;
  for (size_t i = 0; i < sequences.size(); ++i) {
    const uint64_t id = sequences[i].Id();
    const Sequence* l = MatchById(liveSequences, i, id, idOf);
    if (!l || l->DataIdentity() == sequences[i].DataIdentity()) continue;
    const Sequence* o = MatchById(otherSequences, i, id, idOf);
    if (!o) continue;
    if (LiveTrackChoicesDiffer(sequences[i], *o, *l)) pending.push_back({i, o, l});
  }
  if (pending.empty()) return;
  auto& mutableSequences = restored.MutableSequences();
  for (const Pending& p : pending) KeepLiveTrackChoices(mutableSequences[p.index], *p.other, *p.live);
}

bool OperationalMediaNeedsLiveMerge(const MediaItem& restored, const MediaItem& other, const MediaItem& live) {
  bool needs = false;
  ForEachOperationalMediaField([&](auto field) {
    if (needs) return;
    needs =
        OperationalFieldEqual(restored.*field, other.*field) && !OperationalFieldEqual(restored.*field, live.*field);
  });
  return needs;
}

void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& other, const MediaItem& live) {
  ForEachOperationalMediaField([&](auto field) {
    if (OperationalFieldEqual(restored.*field, other.*field) && !OperationalFieldEqual(restored.*field, live.*field)) {
      restored.*field = live.*field;
    }
  });
}

void KeepLiveOperationalMedia(Project& restored, const Project& other, const Project& live) {
  const auto& media = restored.Media();
  if (media.empty()) return;
  std::vector<uint64_t> ids;
  for (size_t i = 0; i < media.size(); ++i) {
    const MediaItem& m = *media[i];
    const MediaItem* l = MatchMedia(live.Media(), i, m.id);
    if (!l || l == &m) continue;
    const MediaItem* o = MatchMedia(other.Media(), i, m.id);
    if (!o) continue;
    // An edit that pointed the item at another file owns all of its state.
    if (SameFile(m, *o) && OperationalMediaNeedsLiveMerge(m, *o, *l)) ids.push_back(m.id);
  }
  for (uint64_t id : ids) {
    const MediaItem* o = other.FindMedia(id);
    const MediaItem* l = live.FindMedia(id);
    if (!o || !l) continue;
    if (MediaItem* r = restored.FindMedia(id)) KeepLiveOperationalMediaFields(*r, *o, *l);
  }
}

}  // namespace mt::project
