#pragma once
// The commands that change media items: their name, how their footage is interpreted,
// which file they point to (one item or many), their poster frame and label colour, and
// the results of background work stored on them (optimized media, beats, scene colours,
// tracked targets, stabilization).
//
// Factories answer no command for a request empty or invalid on its face. The rename,
// interpretation, relink, poster frame and label colour commands go on the undo stack;
// the results of background work are applied once, as operational commands, without an
// undo entry. UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

struct MediaRelinkEntry {
  uint64_t mediaId = 0;
  MediaItem replacement;
};

// What the last apply of a relink did to the clips of the relinked media, for the
// caller's status text. Zeroed at the start of every first apply.
struct RelinkReport {
  uint64_t relinked = 0;        // media items relinked
  uint64_t clipsShortened = 0;  // clips whose source out was pulled back to the new file's end
  // Clips lying wholly past the new file's end: left as they were (they play nothing of
  // the new file) and worth a warning.
  uint64_t clipsPastEnd = 0;
};

// "Link Media" for 0 or 1, else "Link " n " Media Files".
std::wstring RelinkAreaCommandLabel(uint64_t count);

// "Rename Media" to the cleaned name; refused for a missing item and its current name.
ProjectCommandPtr RenameMedia(uint64_t mediaId, std::wstring name);
// "Interpret Footage" of every listed item (zero ids dropped; none left: no command).
// A requested audio stream index of 0 or more goes to every audio clip of the items.
ProjectCommandPtr InterpretFootage(std::vector<uint64_t> mediaIds, MediaInterpretation interpretation,
                                   ColorInfo colorOverride);
// "Link Media": the item plays `replacement`, keeping its id, name, label colour, poster
// frame and interpretation. Refused when another item already has that path. Clips
// reaching past the new file's end are shortened to it (see RelinkReport).
ProjectCommandPtr RelinkMedia(uint64_t mediaId, MediaItem replacement, std::shared_ptr<RelinkReport> report = nullptr);
// The valid entries (non-zero id, online replacement with a path) relinked in one step,
// labelled `label` or RelinkAreaCommandLabel(count). Refused when none relinks.
ProjectCommandPtr RelinkMediaArea(std::vector<MediaRelinkEntry> entries, std::wstring label,
                                  std::shared_ptr<RelinkReport> report = nullptr);
// "Set Poster Frame" (clamped into the media), "Clear Poster Frame" for the unset time.
ProjectCommandPtr SetMediaPosterFrame(uint64_t mediaId, int64_t time);
// "Set Media Label Color" 0..9 on every listed item; an id named twice or naming no
// item refuses.
ProjectCommandPtr SetMediaLabelColor(std::vector<uint64_t> mediaIds, int32_t color);
// "Update Optimized Media" (operational).
ProjectCommandPtr SetOptimizedMedia(uint64_t mediaId, std::filesystem::path path, OptimizedMediaState state,
                                    int32_t width, int32_t height, std::wstring codec, std::wstring error);
// "Analyze Beats" (operational).
ProjectCommandPtr SetMediaBeats(uint64_t mediaId, MediaBeats beats);
// "Analyze Scene Colors" (operational).
ProjectCommandPtr SetMediaSceneColors(uint64_t mediaId, MediaSceneColors sceneColors);
// "Track Target": replaces the target with that id or adds it. None without samples.
ProjectCommandPtr SetMediaTrackedTarget(uint64_t mediaId, MediaTrackedTarget target);
// "Remove Target".
ProjectCommandPtr RemoveMediaTrackedTarget(uint64_t mediaId, uint64_t targetId);
// "Analyze Stabilization" (operational); affects derived output only when the result
// itself changed.
ProjectCommandPtr SetMediaStabilization(uint64_t mediaId, StabilizationState state,
                                        std::optional<MediaStabilization> stabilization, std::wstring message);

// The animated-image cycle of the media's video clips follows the media (whole file for
// an animated image with a duration, cleared otherwise). Returns the clips changed.
uint64_t RefreshAnimatedImageClips(Project& project, uint64_t mediaId);

struct ShortenResult {
  uint64_t shortened = 0;  // clips whose source out was pulled back to the media's end
  uint64_t pastEnd = 0;    // clips starting at or after the end, left as they were
};
// Pulls the source out of the media's clips back to its duration and recomputes their
// timeline length. Stills, animated images and media without a duration are left alone.
ShortenResult ShortenClipsToMedia(Project& project, uint64_t mediaId);

}  // namespace mt::project::commands
