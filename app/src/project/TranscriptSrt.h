#pragma once
// Writes the captions of one transcript clip as an SRT file: the clip's transcript is cut
// into cues under reading rules, each cue broken into caption lines, placed on the
// sequence timeline through the clip's own time mapping (clamped to the clip) and handed
// to the caption sidecar writer. Runs on a worker thread: it reads only the clip (and
// sequence) it is given, which must not change during the call; `cancel`, `done` and
// `total` are shared with a thread that shows progress.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

class Sequence;

// True when the file (`path` with the extension ".srt") was written. `rules` null means
// RulesForWords of the clip's words. `done` counts the cues examined, `total` receives
// their number first. Failures leave no file and put a sentence in `error` (may be null):
// "The clip is not a transcript.", "Transcript export canceled.", "No caption cues
// intersect the exported range." or the writer's publish failure.
bool WriteTranscriptSrt(const Clip& clip, const std::filesystem::path& path, std::string* error, zk::Rational frameRate,
                        const TranscriptRules* rules, const std::atomic<bool>* cancel, std::atomic<uint64_t>* done,
                        std::atomic<uint64_t>* total);

// The same under the rules in force in the sequence, at its frame rate, without cancel
// flag or counters.
bool WriteTranscriptSrt(const Sequence& sequence, const Clip& clip, const std::filesystem::path& path,
                        std::string* error);

}  // namespace mt::project
