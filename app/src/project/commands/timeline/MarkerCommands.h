#pragma once
// The undoable edits of a sequence's markers: add one or many (the beats that beat
// detection found), move one, edit its name, comment, colour and length, delete one or
// several, and clear them all or all of one kind.
//
// The commands keep the markers sorted by time (markers at one time in no particular
// order) and never put two markers of one kind at the same time. Times are snapped down
// to the start of their frame and never below 0; a length of a tick or more is snapped
// too and is at least one frame. Beat markers are a legacy kind: they can be added,
// replaced, deleted and cleared, not moved or edited. All are sequence edits that do
// not affect derived output. UI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/Marker.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// "Add Marker". A marker with id 0 gets a new one. Refused for a negative length and
// for a time where a marker of its kind already is.
ProjectCommandPtr AddMarker(uint64_t sequenceId, Marker marker);
// "Mark Beats" when `replaceBeats` (every beat marker goes first), else "Add Markers".
// Markers landing where one of their kind already is (or was added earlier in the
// list) are left out; a negative length refuses the whole list.
ProjectCommandPtr AddMarkers(uint64_t sequenceId, std::vector<Marker> markers, bool replaceBeats);
// "Move Marker"; refused for a beat marker and onto another marker of its kind.
ProjectCommandPtr MoveMarker(uint64_t sequenceId, uint64_t markerId, int64_t time);
// "Edit Marker": name, comment, colour and (when given) length; not for beat markers.
ProjectCommandPtr SetMarkerDetails(uint64_t sequenceId, uint64_t markerId, std::wstring name, std::wstring comment,
                                   int32_t color, std::optional<int64_t> duration);
// "Delete Marker", of any kind.
ProjectCommandPtr RemoveMarker(uint64_t sequenceId, uint64_t markerId);
// "Delete Marker" for one id, else "Delete Markers"; refused when no marker matches.
ProjectCommandPtr RemoveMarkers(uint64_t sequenceId, std::vector<uint64_t> markerIds);
// Without a kind "Clear All Markers"; with the beat kind "Clear Legacy Beat Markers";
// with the ordinary kind "Clear Markers". Refused when nothing is removed.
ProjectCommandPtr ClearMarkers(uint64_t sequenceId, std::optional<MarkerKind> kind);

}  // namespace mt::project::commands
