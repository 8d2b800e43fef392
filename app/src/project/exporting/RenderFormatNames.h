#pragma once
// Short names of whole export formats ("H.264 / AAC") as dialogs, automation
// replies and refusals show them. Pure; any thread.

#include "project/exporting/RenderSettings.h"

#include <string>
#include <vector>

namespace mt::project {

// The summary of the first built-in preset with the same container and
// codecs; otherwise built from the codecs' display names ("AV1 / Opus",
// "H.264" without audio, "PCM Audio" without video).
std::wstring RenderFormatDisplayName(const RenderSettings& settings);

// The presets' summaries in catalogue order, each once.
std::vector<std::wstring> SupportedRenderFormatNames();

}  // namespace mt::project
