#include "framework/ui/theme/Color.h"

#include "framework/text/Localization.h"

namespace zk::ui {

std::wstring SwatchName(int index) {
  static constexpr const wchar_t* kNames[10] = {L"None", L"Red",  L"Orange", L"Yellow",  L"Green",
                                                L"Teal", L"Blue", L"Purple", L"Magenta", L"Gray"};
  if (index < 0 || index > 9) index = 0;
  return text::TranslateUiText(kNames[index]);
}

std::wstring SwatchName(Swatch swatch) {
  return SwatchName(static_cast<int>(swatch));
}

}  // namespace zk::ui
