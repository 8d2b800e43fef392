#pragma once
// Caption reading rules kept with other settings (render settings, export
// drafts) as a small JSON object: "charsPerLine", "maxLines", "minDuration",
// "maxDuration", "minGap" (integers; durations in ticks) and "charsPerSecond".

#include "framework/platform/Json.h"
#include "project/captions/TranscriptRules.h"

#include <optional>

namespace mt::project {

zk::platform::Json TranscriptRulesSnapshotToJson(const TranscriptRules& rules);

// Nothing when `value` is not an object. Otherwise each member falls back to
// the default rules and is clamped: lines and characters at least 1, the
// minimum duration at least one tick, the maximum at least the minimum, the
// gap at least 0, and a speed that is not positive and finite reads as 20.
std::optional<TranscriptRules> TranscriptRulesSnapshotFromJson(const zk::platform::Json& value);

}  // namespace mt::project
