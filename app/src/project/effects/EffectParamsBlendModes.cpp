// The labels of a "Blend Mode" choice, shared by the overlay and backdrop
// lists. The entry index is the BlendMode value, so the order is fixed.
#include <iterator>
#include <string>
#include <vector>

#include "project/effects/EffectParamBuilders.h"

namespace mt::project {

std::vector<std::wstring> BlendModeOptions() {
  static constexpr const wchar_t* kLabels[] = {
      L"Normal",     L"Multiply",   L"Screen",     L"Overlay",    L"Darken",
      L"Lighten",    L"Color Dodge", L"Color Burn", L"Hard Light", L"Soft Light",
      L"Difference", L"Exclusion",  L"Add",        L"Subtract"};
  std::vector<std::wstring> labels;
  labels.reserve(std::size(kLabels));
  for (const wchar_t* label : kLabels) labels.emplace_back(label);
  return labels;
}

}  // namespace mt::project
