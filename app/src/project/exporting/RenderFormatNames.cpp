#include "project/exporting/RenderFormatNames.h"

#include "project/exporting/ExportDisplayNames.h"
#include "project/exporting/RenderPresets.h"

#include <algorithm>

namespace mt::project {

std::wstring RenderFormatDisplayName(const RenderSettings& settings) {
  for (const RenderPreset& preset : BuiltInRenderPresets()) {
    if (preset.container == settings.container && preset.videoCodec == settings.videoCodec &&
        preset.audioCodec == settings.audioCodec) {
      return preset.summary;
    }
  }
  if (settings.exportVideo) {
    std::wstring name = VideoCodecDisplayName(settings.videoCodec);
    if (settings.exportAudio) name += L" / " + AudioCodecDisplayName(settings.audioCodec);
    return name;
  }
  return AudioCodecDisplayName(settings.audioCodec) + L" Audio";
}

std::vector<std::wstring> SupportedRenderFormatNames() {
  std::vector<std::wstring> names;
  for (const RenderPreset& preset : BuiltInRenderPresets()) {
    if (std::find(names.begin(), names.end(), preset.summary) == names.end()) names.push_back(preset.summary);
  }
  return names;
}

}  // namespace mt::project
