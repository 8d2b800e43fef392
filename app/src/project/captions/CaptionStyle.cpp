#include "project/captions/CaptionStyle.h"

namespace mt::project {

CaptionStyle MakeCaptionStyle(CaptionStylePreset preset) {
  CaptionStyle style;
  switch (preset) {
    case CaptionStylePreset::Standard:
    default:
      style.name = L"Standard";
      break;
  }
  style.isPreset = true;
  return style;
}

}  // namespace mt::project
