#include "project/MediaStreamLabel.h"

namespace mt::project {

std::wstring MediaStreamLabel(bool audio, int32_t index, int32_t count) {
  std::wstring label = audio ? L"Audio" : L"Vuzer";
  if (count >= 2) label += L" " + std::to_wstring(static_cast<int64_t>(index) + 1);
  return label;
}

}  // namespace mt::project
