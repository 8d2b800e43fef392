#pragma once
// Reads SubRip (SRT) caption files into a caption track: the reading side of FormatSrt.
// A file is a list of blocks separated by blank lines; a block is an optional cue number,
// a time line "HH:MM:SS,mmm --> HH:MM:SS,mmm" (a full stop is accepted for the comma) and
// the cue's text lines. Line ends may be LF, CR LF or CR; a UTF-8 byte order mark is
// skipped; the entities FormatSrt writes (&amp; &lt; &gt;) are turned back into their
// characters. A block without a valid time line, or whose end is before its start, is
// skipped and counted; cues keep the order of the file. Any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "project/exporting/CaptionSidecar.h"

namespace mt::project {

// The largest file LoadSrtCaptions reads: 16 MiB.
inline constexpr uint64_t kMaxSrtFileBytes = 16ull * 1024 * 1024;

// What a read found besides the cues.
struct SrtParseReport {
  uint64_t cuesRead = 0;
  uint64_t blocksSkipped = 0;  // blocks that were not a valid cue

  friend bool operator==(const SrtParseReport&, const SrtParseReport&) = default;
};

// The cues of SRT text (UTF-8; invalid sequences are replaced). Never fails: text without
// a valid block gives no cues. Cue times are ticks; text lines are joined by line feeds.
CaptionTrack ParseSrt(std::string_view text, SrtParseReport* report = nullptr);

// Reads the file at `path` into `cues` (replaced). False, with `cues` untouched and one
// sentence in `error` (may be null): "The SubRip caption file does not exist.", "WebVTT
// is not supported. Use SRT." (a ".vtt" file or text starting with "WEBVTT"), "The SubRip
// caption file could not be opened.", "The SubRip caption file is empty or larger than 16
// MiB." or "The SubRip caption file could not be read.". A file without cues is read
// successfully and gives none. `report` may be null.
bool LoadSrtCaptions(const std::filesystem::path& path, CaptionTrack& cues, std::string* error,
                     SrtParseReport* report = nullptr);

}  // namespace mt::project
