#pragma once
// The undoable edits of a sequence's tracks: scene colours, height, the active track,
// the six track flags, sync lock over a track or its whole domain, adding a track or a
// video and audio pair, deleting a track and moving it among the tracks of its kind.
//
// All are sequence edits. Deleting, moving and enabling or disabling a track affect
// derived output; the others change only how the timeline is shown and worked. A
// sequence keeps at least one video and one audio track; transcript tracks may all go.
// Names are not renumbered when tracks move or go. UI thread only.

#include <cstdint>

#include "project/Track.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project {

enum class TrackFlag : int32_t { enabled = 0, locked = 1, syncLocked = 2, muted = 3, solo = 4, targeted = 5 };

}  // namespace mt::project

namespace mt::project::commands {

// Successive height edits of one track fold into one undo step (a drag of its edge).
class TrackHeightEdit : public SequenceEdit {
 public:
  TrackHeightEdit(std::wstring label, uint64_t sequenceId, uint64_t trackId, ExplainedEditFunction edit);
  bool CoalesceWith(const ProjectCommand& newer) override;

 private:
  uint64_t trackId_ = 0;
};

// "Show Scene Colors" / "Show Thumbnails"; video tracks only, locked ones included.
ProjectCommandPtr SetTrackShowSceneColors(uint64_t sequenceId, uint64_t trackId, bool show);
// "Set Track Height"; not clamped, locked tracks included.
ProjectCommandPtr SetTrackHeight(uint64_t sequenceId, uint64_t trackId, float height);
// "Set Active Track": the destination of its kind; a locked track is refused.
ProjectCommandPtr SetActiveTrack(uint64_t sequenceId, uint64_t trackId);
// "Lock Track", "Mute Track", ... (see the label table in the source). Locking untargets
// the track and moves the active track off it; targeting a locked track is refused.
ProjectCommandPtr SetTrackFlag(uint64_t sequenceId, uint64_t trackId, TrackFlag flag, bool value);
// "Enable Sync Lock" / "Disable Sync Lock" on the track, or with `wholeDomain` on every
// audio track (for an audio track) or every video and transcript track (otherwise).
ProjectCommandPtr SetTrackSyncLock(uint64_t sequenceId, uint64_t trackId, bool syncLocked, bool wholeDomain);
// "Add Vuzer Track", "Add Transcript Track" or "Add Audio Track" (any other kind): a new
// track at the end of its kind, named "V3", "A2", "Transcript 1", ... by the new count.
ProjectCommandPtr AddTrack(uint64_t sequenceId, TrackKind kind);
// "Add A/V Track": a video track and an audio track.
ProjectCommandPtr AddTrackPair(uint64_t sequenceId);
// "Delete Track" with its clips and transitions. Refused for a locked track, an id that
// names no track and the only video or the only audio track. Captions made from the
// track lose their source.
ProjectCommandPtr RemoveTrack(uint64_t sequenceId, uint64_t trackId);
// "Move Track" to `newIndex` among its kind, clamped to the first and last position.
ProjectCommandPtr MoveTrack(uint64_t sequenceId, uint64_t trackId, int32_t newIndex);

}  // namespace mt::project::commands
