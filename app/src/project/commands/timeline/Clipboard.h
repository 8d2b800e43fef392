#pragma once
// What a timeline copy keeps: the copied clips with the kind and position of the tracks
// they came from, as a self-contained value the editor context holds until a paste.
// Copying never changes the sequence. When the open project is replaced by another one,
// the contents are carried once: the media items and graphic definitions they refer to
// travel with them, and references that cannot travel are dropped or cleared.
// Pure functions of their arguments; any thread that owns the values.

#include <cstdint>
#include <vector>

#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project::commands {

struct ClipboardContents {
  struct Entry {
    Clip clip;  // a full copy, with its source ids, times and references
    TrackKind trackKind = TrackKind::Vuzer;
    int32_t trackIndex = 0;      // position of its track among the tracks of its kind
    uint64_t sourceTrackId = 0;  // id of that track
  };

  std::vector<Entry> entries;  // in copy order
  int64_t rangeStart = 0;      // ticks; a clip is pasted at start - rangeStart + paste time
  uint64_t sourceSequenceId = 0;
  bool carried = false;                               // prepared for another project
  std::vector<MediaItem> media;                       // only when carried
  std::vector<GraphicDefinition> graphicDefinitions;  // only when carried
  uint64_t droppedCount = 0;                          // entries left out while carrying
};

// Pieces cut at the range's edges carry provisional ids counted down from this one;
// pasting replaces every id.
inline constexpr uint64_t kFirstProvisionalClipId = UINT64_MAX;

// The clips of the listed tracks (locked ones too) lying wholly in [in, out), both
// snapped down to their frames (in raised to 0); clips crossing an edge are cut there
// on a private copy of the track. Tracks are visited video, audio, transcript, each kind
// in track order. No entries (and rangeStart 0) for a rate with a zero part or an empty
// range.
ClipboardContents CopyRange(const Sequence& sequence, int64_t in, int64_t out, const std::vector<uint64_t>& trackIds);

// The contents prepared for pasting into another project, `source` being the project
// they were copied from: nested clips and clips of sequences are dropped, as are graphic
// clips without their definition and media clips without their media item; copies of
// the media items and definitions used travel along; other references that cannot
// travel become 0, as do caption links. Contents already carried come back unchanged.
ClipboardContents CarryClipboardToAnotherProject(const Project& source, ClipboardContents contents);

}  // namespace mt::project::commands
