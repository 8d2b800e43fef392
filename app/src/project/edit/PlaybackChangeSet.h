#pragma once
// Which stretches of which sequences an edit (or an undo or redo) may have changed, so
// that playback caches and previews drop only those. A set either covers everything
// (`all`, no ranges kept) or lists at most kMaxPlaybackChangeRanges ranges; merging past
// that makes it cover everything, which is always a safe answer.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace mt::project {

inline constexpr size_t kMaxPlaybackChangeRanges = 64;

// [start, end) in timeline ticks of one sequence. The whole sequence is written as
// start = kPlaybackRangeMin, end = kPlaybackRangeMax.
struct PlaybackChangeRange {
  uint64_t sequenceId = 0;
  int64_t start = 0;
  int64_t end = 0;

  friend bool operator==(const PlaybackChangeRange&, const PlaybackChangeRange&) = default;
};
inline constexpr int64_t kPlaybackRangeMin = std::numeric_limits<int64_t>::min();
inline constexpr int64_t kPlaybackRangeMax = std::numeric_limits<int64_t>::max();

struct PlaybackChangeSet {
  bool all = false;
  std::vector<PlaybackChangeRange> ranges;  // empty while `all`

  static PlaybackChangeSet Everything() { return PlaybackChangeSet{true, {}}; }

  // Adds `other`. Ranges of one sequence that overlap or touch ([0,10) and [10,20))
  // become one. The set becomes `all` when `other` is, when `other` holds more than 64
  // ranges, or when a range would be added to a set that already holds 64.
  void Merge(const PlaybackChangeSet& other);

  friend bool operator==(const PlaybackChangeSet&, const PlaybackChangeSet&) = default;
};

// The second interface a command may implement besides zk::Command: the ranges its last
// apply or revert changed. A command without it counts as having changed everything
// whenever it affects derived output.
class PlaybackScopedCommand {
 public:
  virtual ~PlaybackScopedCommand() = default;
  virtual PlaybackChangeSet PlaybackChanges() const = 0;
};

}  // namespace mt::project
