#pragma once
// Caption tracks and the caption files written beside an export. A caption track is a
// list of timed cues on the sequence timeline; the sidecar writer cuts it to an export
// range, puts every time on the frame grid and writes the file atomically: whole or not
// at all, never a half-written file in place of the user's. Any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/Time.h"
#include "project/exporting/RenderSettings.h"

namespace mt::project {

struct CaptionCue {
  int64_t start = 0;  // timeline ticks
  int64_t end = 0;
  std::wstring text;  // caption lines separated by line feeds

  friend bool operator==(const CaptionCue&, const CaptionCue&) = default;
};

using CaptionTrack = std::vector<CaptionCue>;

// The first frame start at or after `ticks` on the rate's grid; `ticks` unchanged for a
// rate with a zero part or frames shorter than a tick.
int64_t CaptionFrameCeiling(int64_t ticks, zk::Rational rate) noexcept;

// The texts of every cue showing at `time` (start <= time < end), in track
// order, joined by line feeds; empty when none shows.
std::wstring CaptionTextAt(const CaptionTrack& track, int64_t time);

// The SRT text of a track: every cue's lines (split at LF, CR LF or CR, trailing spaces and
// tabs removed, empty lines dropped, & < > escaped) numbered from 1, times in milliseconds
// rounded down ("HH:MM:SS,mmm", hours not wrapped), every line ending in CR LF, no byte
// order mark. Cues left without a line are skipped and take no number. `written` (may be
// null) receives the number of cues written.
std::string FormatSrt(const CaptionTrack& track, uint64_t* written = nullptr);

// Writes the track as SRT to `path` with its extension replaced by ".srt". False with a
// sentence in `error` (may be null) when no cue is written or the file cannot be
// published; the destination is then untouched.
bool WriteCaptionSidecar(const std::filesystem::path& path, const CaptionTrack& track, int64_t rangeStart,
                         int64_t rangeEnd, std::string* error);

// Cuts the cues to [rangeStart, rangeEnd), makes them relative to its start, moves every
// start and end up to the next frame boundary of `frameRate` (an end not after its start
// becomes the start plus one frame) and writes them in `format`.
bool WriteCaptionSidecarAs(const std::filesystem::path& path, const CaptionTrack& track, int64_t rangeStart,
                           int64_t rangeEnd, CaptionSidecarFormat format, zk::Rational frameRate, std::string* error);

}  // namespace mt::project
