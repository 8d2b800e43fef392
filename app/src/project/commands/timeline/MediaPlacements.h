#pragma once
// One media item and a source range turned into the clip placements that put its
// picture (or a music visualization) and its sound on the timeline, and the timeline
// length such a placement takes. Pure functions of their arguments; any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/effects/VisualizationStyle.h"

namespace mt::project::commands {

// Five seconds: the length of a still image, and of an animated image that loops forever.
inline constexpr int64_t kDefaultStillTicks = 5 * zk::kTicksPerSecond;
// An animated image plays at most this many times in one placement.
inline constexpr int64_t kMaxAnimatedImagePlays = 1000;

// Timeline ticks the range [sourceIn, sourceOut) takes when placed: an animated image
// plays its range (loop count + 1) times (at most 1000; once for a negative count, five
// seconds for 0 = forever; saturating), a still image whose duration reaches sourceOut
// lasts five seconds, anything else the range's length. 0 for an empty or reversed range.
int64_t MediaPlacementDuration(const MediaItem& media, int64_t sourceIn, int64_t sourceOut);

// The placements of the item, picture (or visualization) first, then sound; empty when
// nothing can be placed. A stream is chosen when streamIndex >= 0 and not
// allAudioStreams; streamKind says whether the chosen stream is a picture or sound
// stream. A visualization clip (with a Music Visualization effect of `visualization`'s
// style, tuned) stands for the picture of an item with sound and no picture when a style
// is given. With allAudioStreams every sound stream gets a placement, the first on
// audioTrackId and the others on new tracks. Placements of one call share source, range
// start and timeline start, so same-source linking links them.
std::vector<ClipPlacement> MakePlacements(const MediaItem& media, int64_t sourceIn, int64_t sourceOut,
                                          int64_t timelineStart, uint64_t videoTrackId, uint64_t audioTrackId,
                                          bool videoOnNewTrack, bool audioOnNewTrack,
                                          std::optional<VisualizationStyle> visualization, int32_t streamIndex,
                                          ClipKind streamKind, bool allAudioStreams);

}  // namespace mt::project::commands
