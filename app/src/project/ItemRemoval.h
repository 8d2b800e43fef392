#pragma once
// Removing media items, sequences and bins from a project: first a preview of everything
// the removal would take with it (and whether it is refused), then the removal itself,
// which runs the same preview and applies it completely or not at all.
//
// Callers read `refusal` first, then show the lists and counts; the words belong to them.
// Members: Project::PreviewProjectItemRemoval and Project::RemoveProjectItems.

#include <cstdint>
#include <vector>

namespace mt::project {

enum class RemovalRefusal : int32_t {
  None = 0,
  LastSequence = 1,  // every sequence of the project would go
  LockedTrack = 2,   // a locked track holds a clip or transition the removal changes
};

struct ProjectItemRemovalImpact {
  // Requested items that exist plus everything listed in removed bins, each once, in
  // the order found.
  std::vector<uint64_t> mediaIds;
  std::vector<uint64_t> sequenceIds;
  std::vector<uint64_t> binIds;         // requested bins and all bins below them
  uint64_t requestedBinCount = 0;       // distinct requested bins that exist, root excluded
  bool requestedBinsHoldItems = false;  // a requested bin lists media, sequences or bins
  // In the sequences that stay: clips that use a removed media item (picture, sound and
  // visualization clips) or a removed sequence (nested and sound clips), plus
  // transitions whose sound is a removed media item.
  uint64_t affectedClipCount = 0;
  RemovalRefusal refusal = RemovalRefusal::None;
  uint64_t refusalSequenceId = 0;  // LockedTrack: the sequence of the first such track
  uint64_t refusalTrackId = 0;     // LockedTrack: that track
};

}  // namespace mt::project
