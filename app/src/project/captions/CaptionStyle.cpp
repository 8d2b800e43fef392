#include "project/captions/CaptionStyle.h"

namespace mt::project {

std::wstring CaptionStylePresetName(CaptionStylePreset preset) {
  switch (preset) {
    case CaptionStylePreset::Newsroom:
      return L"Newsroom";
    case CaptionStylePreset::Broadcast:
      break;
  }
  return L"Broadcast";
}

CaptionStyle MakeCaptionStyle(CaptionStylePreset preset) {
  CaptionStyle style;
  style.name = CaptionStylePresetName(preset);
  style.isPreset = true;
  return style;
}

const CaptionStyle& BroadcastCaptionStyle() {
  static const CaptionStyle broadcast = MakeCaptionStyle(CaptionStylePreset::Broadcast);
  return broadcast;
}

}  // namespace mt::project
