#pragma once
// Render settings as a JSON object and back.
//
// The writer always writes every member, with "version" 25 when a keyframe
// interval in seconds or keyframes at cuts are set and 24 otherwise, so that
// older readers keep reading what they can. The reader accepts objects of
// versions 1 through 25, upgrades older ones, insists on a known token for
// every enumerated member the object's version carries, and hands back
// nothing unless the whole result passes ValidateRenderSettings.
//
// Pure functions of their arguments; any thread.

#include "framework/platform/Json.h"
#include "project/exporting/RenderSettings.h"

#include <string>

namespace mt::project {

// Sets the settings object as member `key` of `parent` (made an object when
// it is not one). Cannot fail.
void WriteRenderSettings(zk::platform::Json& parent, const std::string& key, const RenderSettings& settings);

// Reads member `key` of `parent`. True with the whole new record in *out; on
// failure *out is untouched and *error (when given) receives the sentence.
bool ReadRenderSettings(const zk::platform::Json& parent, const std::string& key, RenderSettings* out,
                        std::string* error);

}  // namespace mt::project
