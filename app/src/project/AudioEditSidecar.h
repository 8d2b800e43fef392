#pragma once
// The project-side rules of editing a clip's audio in the sound editor.
//
// The audio of a clip is extracted, with a handle of extra source on each side, into a
// WAV file next to the project (the audio edit sidecar). When the user saves, the edited
// file becomes a media item of its own (an extract, MediaItem::extracted) that the clip
// is retargeted to. This header decides the range to extract, the WAV size limit, where
// sidecars live and how they are named, whether a clip or media item may be edited (and
// the message when not), which audio clip stands for a video clip, whether an extract
// still matches the clip and media it was made from, and the mapping between the
// editor's waveform time and the timeline.
//
// Sidecar store: <project folder>/<project stem> Edited Audio/<clip name>_<clip id hex>.wav
// The clip name is sanitized so that it can only ever name a file inside that folder.
//
// Times are ticks (zk::kTicksPerSecond per second). Every function answers with a value
// (false, null, none or a message) and changes nothing; messages are whole sentences
// for the status bar, empty when the action is allowed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mt::project {

class Project;
class Sequence;
struct Clip;
struct MediaItem;

// The handle the sound editor extracts on each side of a clip: one second.
inline constexpr int64_t kAudioEditHandleTicks = 254016000000;
// The largest sample data a WAV file may hold, in bytes (2^32 - 4097).
inline constexpr double kWavMaxDataBytes = 4294963199.0;

// Source span of an extraction, all in ticks of the source media.
struct AudioEditRange {
  int64_t extractStart = 0;  // first source tick written to the sidecar
  int64_t extractEnd = 0;    // end of the written span (exclusive)
  int64_t clipStart = 0;     // the clip's in point, measured from extractStart
  int64_t clipEnd = 0;       // the clip's out point, measured from extractStart
  int64_t handle = 0;        // the handle asked for, never below 0
  bool valid = false;
};

// The span to extract for a clip showing [sourceIn, sourceOut) of a media item lasting
// mediaDuration, with `handle` extra on each side where the media has it. All zero and
// invalid when sourceIn >= sourceOut or mediaDuration <= 0; the out point is clamped to
// the media.
AudioEditRange ComputeAudioEditRange(int64_t sourceIn, int64_t sourceOut, int64_t mediaDuration,
                                     int64_t handle) noexcept;

// Whether `durationTicks` of audio at 4 bytes a sample is more sample data than a WAV
// file can hold. False when any argument is not above 0.
bool AudioEditExceedsWavLimit(int64_t durationTicks, int32_t sampleRate, int32_t channelCount) noexcept;

// A file name stem made from a clip or media name: control characters and
// " * / : < > ? \ | become "_", trailing spaces and dots are removed, and an empty result
// becomes "clip". The result never contains a path separator and never ends in a dot,
// so it can be neither "." nor "..".
std::wstring SanitizeAudioEditFileStem(std::wstring_view name);

// The project's sidecar folder: the project file's folder joined with its stem followed
// by " Edited Audio" ("Untitled" for an empty stem).
std::filesystem::path AudioEditFolder(const std::filesystem::path& projectPath);

// The sidecar of clip `clipId` named `name` (the clip's name, or its media item's name
// when the clip has none): AudioEditFolder / (sanitized name + "_" + id in lower-case
// hexadecimal + ".wav"). Always a direct child of AudioEditFolder(projectPath).
std::filesystem::path AudioEditSidecarPath(const std::filesystem::path& projectPath, std::wstring_view name,
                                           uint64_t clipId);

// Whether `clip` plays the well-formed extract `media` that was made from it (the origin
// fields name this clip, the clip plays the extract from stream 0, the extract has a
// path). The clip may have been trimmed since.
bool ClipReferencesExtract(const Clip& clip, const MediaItem& media) noexcept;
// ClipReferencesExtract, and the clip still shows exactly the extracted range.
bool ClipOwnsExtract(const Clip& clip, const MediaItem& media) noexcept;

// Whether `otherMedia` is still the same file as `media` was: same non-zero id and the
// same path, identity, size, stamps, duration, streams, audio format, availability and
// optimized copy.
bool AudioExtractSourceMatches(const MediaItem& media, const MediaItem& otherMedia) noexcept;

// Whether an extract made from `clip` of `media` in sequence `sequenceId` may still be
// applied: the clip still exists on a track of that sequence as an audio clip with the
// same source, source range, stream and link group (on an unlocked track when
// `requireUnlocked`), and the project's item with media's id still matches `media`.
bool AudioExtractTargetMatches(const Project& project, uint64_t sequenceId, const Clip& clip, const MediaItem& media,
                               bool requireUnlocked);

// The audio clip whose audio editing `clip` stands for: an audio clip is itself; a video
// clip resolves to its best linked audio clip, else to the best overlapping audio clip of
// the same media; null for other kinds or when there is none. The pointer is into
// `sequence` (or is `clip` itself) and lives as long as they do unchanged.
const Clip* ResolveEditAudioClip(const Sequence& sequence, const Clip& clip);

// Why the audio of `clip` in `sequence` cannot be edited, or the empty text when it can.
// projectHasPath: the project has been saved to a file (sidecars need its folder).
std::wstring AudioEditDisabledReason(const Project& project, const Sequence* sequence, const Clip* clip,
                                     bool projectHasPath);
// Why the audio of a media item cannot be edited, or the empty text when it can.
std::wstring MediaEditDisabledReason(const Project& project, const MediaItem* media, bool projectHasPath);

// The timeline time showing source tick `sourceTick` of `clip`, through its speed and
// direction; none unless sourceIn <= sourceTick < sourceOut.
std::optional<int64_t> WaveformPlayheadToTimeline(int64_t sourceTick, const Clip& clip);
// The same for a clip at normal speed, not reversed.
std::optional<int64_t> WaveformPlayheadToTimeline(int64_t sourceTick, int64_t sourceIn, int64_t sourceOut,
                                                  int64_t timelineStart) noexcept;

// The status shown after saving an edited file of `savedDuration` over an item that
// lasted `durationBefore` (ticks); empty when they are equal.
std::wstring AudioEditSavedStatus(int64_t durationBefore, int64_t savedDuration);

}  // namespace mt::project
