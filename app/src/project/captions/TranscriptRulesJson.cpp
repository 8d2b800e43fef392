#include "project/captions/TranscriptRulesJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mt::project {

using zk::platform::Json;

Json TranscriptRulesSnapshotToJson(const TranscriptRules& rules) {
  Json out = Json::MakeObject();
  out.Set("charsPerLine", Json(static_cast<int64_t>(rules.charsPerLine)));
  out.Set("maxLines", Json(static_cast<int64_t>(rules.maxLines)));
  out.Set("minDuration", Json(rules.minDuration));
  out.Set("maxDuration", Json(rules.maxDuration));
  out.Set("minGap", Json(rules.minGap));
  out.Set("charsPerSecond", Json(rules.charsPerSecond));
  return out;
}

std::optional<TranscriptRules> TranscriptRulesSnapshotFromJson(const Json& value) {
  if (!value.IsObject()) return std::nullopt;
  const TranscriptRules defaults;
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  TranscriptRules rules;
  rules.charsPerLine =
      static_cast<int32_t>(std::clamp<int64_t>(value["charsPerLine"].AsInt(defaults.charsPerLine), 1, kInt32Max));
  rules.maxLines = static_cast<int32_t>(std::clamp<int64_t>(value["maxLines"].AsInt(defaults.maxLines), 1, kInt32Max));
  rules.minDuration = std::max<int64_t>(value["minDuration"].AsInt(defaults.minDuration), 1);
  rules.maxDuration = std::max<int64_t>(value["maxDuration"].AsInt(defaults.maxDuration), rules.minDuration);
  rules.minGap = std::max<int64_t>(value["minGap"].AsInt(defaults.minGap), 0);
  const double speed = value["charsPerSecond"].AsDouble(defaults.charsPerSecond);
  rules.charsPerSecond = std::isfinite(speed) && speed > 0.0 ? speed : defaults.charsPerSecond;
  return rules;
}

}  // namespace mt::project
