#include "project/edit/PlaybackChangeSet.h"

#include <algorithm>

namespace mt::project {

void PlaybackChangeSet::Merge(const PlaybackChangeSet& other) {
  if (all) return;
  if (other.all || other.ranges.size() > kMaxPlaybackChangeRanges) {
    all = true;
    ranges.clear();
    return;
  }
  for (PlaybackChangeRange range : other.ranges) {
    // Absorb every range of the same sequence that overlaps or touches; a grown range
    // may now reach ranges it did not before, so the scan starts over.
    for (size_t i = 0; i < ranges.size();) {
      const PlaybackChangeRange& existing = ranges[i];
      if (existing.sequenceId == range.sequenceId && existing.end >= range.start && range.end >= existing.start) {
        range.start = std::min(range.start, existing.start);
        range.end = std::max(range.end, existing.end);
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
        continue;
      }
      ++i;
    }
    if (ranges.size() == kMaxPlaybackChangeRanges) {
      all = true;
      ranges.clear();
      return;
    }
    ranges.push_back(range);
  }
}

}  // namespace mt::project
