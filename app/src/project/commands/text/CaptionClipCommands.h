#pragma once
// Caption clips (the interface's legacy Caption clips): a clip of the caption kind on a
// video track that shows the cues of one transcript clip over its own range in a caption
// style (0 = the sequence's). Adding one, restyling it, pointing it at another
// transcript clip and turning it into title clips over the part where it and its
// transcript overlap. UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "project/CaptionStyle.h"
#include "project/Clip.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// Where a new caption clip goes: an existing video track, or a new one; the project
// caption style it uses, or a style to add to the project first.
struct CaptionClipPlacement {
  uint64_t trackId = 0;
  bool newTrack = false;
  uint64_t styleId = 0;  // 0 = the sequence's style
  std::optional<CaptionStyle> style;
};

// The transcript clip a caption clip reads, or null (another kind, or a missing target).
const Clip* CaptionTranscriptOf(const Sequence& sequence, const Clip& clip);
// Ids of the caption clips on video tracks reading the transcript clip, in track and time
// order; empty for id 0.
std::vector<uint64_t> CaptionClipsReading(const Sequence& sequence, uint64_t transcriptClipId);

// "Add Captions": a caption clip named "Captions" over the transcript clip's range (start
// floored to its frame, end at most the sequence's length, raised to the next frame),
// centred in the frame and sharing the transcript clip's link group (a new one when it
// has none, unless its track is locked). Switches the live captions off when they read
// that transcript's track. The new clip's id goes to `newClipId`. No command for id 0.
ProjectCommandPtr AddCaptionClip(uint64_t sequenceId, uint64_t transcriptClipId, CaptionClipPlacement placement,
                                 std::shared_ptr<uint64_t> newClipId = {});
// "Caption Style": 0 follows the sequence's style. No command for a sequence or clip id 0.
ProjectCommandPtr SetCaptionClipStyle(uint64_t sequenceId, uint64_t captionClipId, uint64_t styleId);
// "Caption Source": another transcript clip of the sequence. No command for any id 0.
ProjectCommandPtr SetCaptionClipSource(uint64_t sequenceId, uint64_t captionClipId, uint64_t transcriptClipId);
// "Convert to Title Clips": titles in the caption clip's style, on its track, over the
// overlap with its transcript clip, enabled as the caption clip was.
ProjectCommandPtr ConvertCaptionClipToTitles(uint64_t sequenceId, uint64_t captionClipId);

}  // namespace mt::project::commands
