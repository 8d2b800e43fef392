// Native alerts as SDL message boxes.

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/linux/LinuxDesktopServices.h"

namespace zk::platform {
namespace {

Uint32 StyleOf(AlertKind kind) {
  switch (kind) {
    case AlertKind::Information:
      return SDL_MESSAGEBOX_INFORMATION;
    case AlertKind::Warning:
    case AlertKind::Question:
      return SDL_MESSAGEBOX_WARNING;
    case AlertKind::Error:
      return SDL_MESSAGEBOX_ERROR;
  }
  return 0;  // any other value: the system's default look
}

class SdlAlertPresenter final : public AlertPresenter {
 public:
  int Present(void* window, const AlertLayout& layout) override {
    // A message box has a title and one text: the application's name
    // titles it, and the detail follows the message after a blank line.
    const std::string title = ToUtf8(GetAppInfo().displayName);
    std::string text = ToUtf8(layout.message);
    if (!layout.detail.empty()) text += "\n\n" + ToUtf8(layout.detail);

    std::vector<std::string> labels;
    for (const AlertButton& button : layout.buttons) labels.push_back(ToUtf8(button.label));
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      SDL_MessageBoxButtonData button{};
      // Only the default button answers the Return key.
      button.flags = i == layout.defaultIndex ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
      button.buttonid = static_cast<int>(i);
      button.text = labels[i].c_str();
      buttons.push_back(button);
    }
    SDL_MessageBoxData data{};
    data.flags = StyleOf(layout.kind) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = static_cast<SDL_Window*>(window);
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    if (window) SDL_RaiseWindow(static_cast<SDL_Window*>(window));
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    return pressed;
  }
};

}  // namespace

std::shared_ptr<AlertPresenter> MakeSdlAlertPresenter() {
  return std::make_shared<SdlAlertPresenter>();
}

}  // namespace zk::platform
