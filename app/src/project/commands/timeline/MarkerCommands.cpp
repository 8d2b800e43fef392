#include "project/commands/timeline/MarkerCommands.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "framework/core/Time.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

ProjectCommandPtr Edit(std::wstring label, uint64_t sequenceId, SequenceEdit::ExplainedEditFunction edit) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId, std::move(edit), false);
}

// A marker time: never before 0, on the start of its frame.
int64_t MarkerTime(int64_t time, zk::Rational rate) {
  return zk::SnapToFrame(std::max<int64_t>(time, 0), rate);
}

// A marker length: 0 stays a point; a tick or more is snapped, and at least one frame.
int64_t MarkerLength(int64_t duration, zk::Rational rate) {
  if (duration < 1) return 0;
  const int64_t snapped = zk::SnapToFrame(duration, rate);
  return snapped > 0 ? snapped : FrameLengthTicks(rate);
}

// Stable, so that markers sharing a time keep their order and re-sorting an unchanged
// list never reads as a change.
void SortMarkers(Sequence::MarkerList& markers) {
  std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
}

bool Occupied(const Sequence::MarkerList& markers, MarkerKind kind, int64_t time, uint64_t ignoreId = 0) {
  return std::any_of(markers.begin(), markers.end(), [&](const Marker& m) {
    return m.id != 0 && m.id != ignoreId && m.kind == kind && m.time == time;
  });
}

// The editable (ordinary) marker of that id, or null with the refusal filled.
const Marker* FindEditable(const Sequence& sequence, uint64_t markerId, Refusal& why) {
  const Sequence::MarkerList& markers = sequence.Markers();
  const auto it = std::find_if(markers.begin(), markers.end(), [&](const Marker& m) { return m.id == markerId; });
  if (it == markers.end() || it->kind == MarkerKind::Beat) {
    Refuse(why, RefusalCode::MarkerMissing, SequenceRef(sequence.Id()));
    return nullptr;
  }
  return &*it;
}

Marker& Writable(Sequence& sequence, uint64_t markerId) {
  Sequence::MarkerList& markers = sequence.MutableMarkers();
  return *std::find_if(markers.begin(), markers.end(), [&](const Marker& m) { return m.id == markerId; });
}

}  // namespace

ProjectCommandPtr AddMarker(uint64_t sequenceId, Marker marker) {
  return Edit(L"Add Marker", sequenceId, [marker](Project& project, Sequence& sequence, Refusal& why) {
    if (marker.duration < 0) return Refuse(why, RefusalCode::InvalidValue, SequenceRef(sequence.Id()));
    Marker added = marker;
    added.time = MarkerTime(marker.time, sequence.FrameRate());
    added.duration = MarkerLength(marker.duration, sequence.FrameRate());
    if (Occupied(sequence.Markers(), added.kind, added.time)) {
      return Refuse(why, RefusalCode::MarkerOccupied, SequenceRef(sequence.Id()));
    }
    if (added.id == 0) added.id = project.AllocateId();
    Sequence::MarkerList& markers = sequence.MutableMarkers();
    markers.push_back(std::move(added));
    SortMarkers(markers);
    return EditResult::Changed;
  });
}

ProjectCommandPtr AddMarkers(uint64_t sequenceId, std::vector<Marker> given, bool replaceBeats) {
  return Edit(replaceBeats ? L"Mark Beats" : L"Add Markers", sequenceId,
              [given = std::move(given), replaceBeats](Project& project, Sequence& sequence, Refusal& why) {
                if (std::any_of(given.begin(), given.end(), [](const Marker& m) { return m.duration < 0; })) {
                  return Refuse(why, RefusalCode::InvalidValue, SequenceRef(sequence.Id()));
                }
                const Sequence::MarkerList before = sequence.Markers();
                Sequence::MarkerList markers = before;
                if (replaceBeats) {
                  std::erase_if(markers, [](const Marker& m) { return m.kind == MarkerKind::Beat; });
                }
                for (Marker marker : given) {
                  marker.time = MarkerTime(marker.time, sequence.FrameRate());
                  marker.duration = MarkerLength(marker.duration, sequence.FrameRate());
                  if (Occupied(markers, marker.kind, marker.time)) continue;
                  if (marker.id == 0) marker.id = project.AllocateId();
                  markers.push_back(std::move(marker));
                }
                SortMarkers(markers);
                if (markers == before) return EditResult::Unchanged;
                sequence.MutableMarkers() = std::move(markers);
                return EditResult::Changed;
              });
}

ProjectCommandPtr MoveMarker(uint64_t sequenceId, uint64_t markerId, int64_t time) {
  return Edit(L"Move Marker", sequenceId, [markerId, time](Project&, Sequence& sequence, Refusal& why) {
    const Marker* marker = FindEditable(sequence, markerId, why);
    if (marker == nullptr) return EditResult::Failed;
    const int64_t to = MarkerTime(time, sequence.FrameRate());
    if (to == marker->time) return EditResult::Unchanged;
    if (Occupied(sequence.Markers(), marker->kind, to, markerId)) {
      return Refuse(why, RefusalCode::MarkerOccupied, SequenceRef(sequence.Id()));
    }
    Writable(sequence, markerId).time = to;
    SortMarkers(sequence.MutableMarkers());
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetMarkerDetails(uint64_t sequenceId, uint64_t markerId, std::wstring name, std::wstring comment,
                                   int32_t color, std::optional<int64_t> duration) {
  return Edit(L"Edit Marker", sequenceId,
              [markerId, name = std::move(name), comment = std::move(comment), color, duration](
                  Project&, Sequence& sequence, Refusal& why) {
                if (duration && *duration < 0) {
                  return Refuse(why, RefusalCode::InvalidValue, SequenceRef(sequence.Id()));
                }
                const Marker* marker = FindEditable(sequence, markerId, why);
                if (marker == nullptr) return EditResult::Failed;
                const int64_t length = duration ? MarkerLength(*duration, sequence.FrameRate()) : marker->duration;
                if (marker->name == name && marker->comment == comment && marker->color == color &&
                    marker->duration == length) {
                  return EditResult::Unchanged;
                }
                Marker& m = Writable(sequence, markerId);
                m.name = name;
                m.comment = comment;
                m.color = color;
                m.duration = length;
                return EditResult::Changed;
              });
}

ProjectCommandPtr RemoveMarker(uint64_t sequenceId, uint64_t markerId) {
  return Edit(L"Delete Marker", sequenceId, [markerId](Project&, Sequence& sequence, Refusal& why) {
    const Sequence::MarkerList& markers = sequence.Markers();
    if (std::none_of(markers.begin(), markers.end(), [&](const Marker& m) { return m.id == markerId; })) {
      return Refuse(why, RefusalCode::MarkerMissing, SequenceRef(sequence.Id()));
    }
    Sequence::MarkerList& list = sequence.MutableMarkers();
    list.erase(std::find_if(list.begin(), list.end(), [&](const Marker& m) { return m.id == markerId; }));
    return EditResult::Changed;
  });
}

ProjectCommandPtr RemoveMarkers(uint64_t sequenceId, std::vector<uint64_t> markerIds) {
  std::wstring label = markerIds.size() == 1 ? L"Delete Marker" : L"Delete Markers";
  return Edit(std::move(label), sequenceId,
              [markerIds = std::move(markerIds)](Project&, Sequence& sequence, Refusal& why) {
                const auto named = [&](const Marker& m) {
                  return std::find(markerIds.begin(), markerIds.end(), m.id) != markerIds.end();
                };
                const Sequence::MarkerList& markers = sequence.Markers();
                if (std::none_of(markers.begin(), markers.end(), named)) {
                  return Refuse(why, RefusalCode::MarkerMissing, SequenceRef(sequence.Id()));
                }
                std::erase_if(sequence.MutableMarkers(), named);
                return EditResult::Changed;
              });
}

ProjectCommandPtr ClearMarkers(uint64_t sequenceId, std::optional<MarkerKind> kind) {
  const wchar_t* label = !kind                       ? L"Clear All Markers"
                         : *kind == MarkerKind::Beat ? L"Clear Legacy Beat Markers"
                                                     : L"Clear Markers";
  return Edit(label, sequenceId, [kind](Project&, Sequence& sequence, Refusal& why) {
    const Sequence::MarkerList& markers = sequence.Markers();
    const auto matches = [&](const Marker& m) { return !kind || m.kind == *kind; };
    if (std::none_of(markers.begin(), markers.end(), matches)) {
      return Refuse(why, RefusalCode::MarkerMissing, SequenceRef(sequence.Id()));
    }
    std::erase_if(sequence.MutableMarkers(), matches);
    return EditResult::Changed;
  });
}

}  // namespace mt::project::commands
