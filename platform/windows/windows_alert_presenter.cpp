#include "platform/windows/windows_alert_presenter.h"

#include <windows.h>

#include "platform/alert_name_display.h"
#include "platform/wide_strings.h"

namespace quillane {

namespace {

class WindowsAlertPresenter final : public AlertPresenter {
 public:
  void runModal(const std::string& title, const AlertText& text) override {
    const std::wstring message = windows::wideFromUTF8(title + "\n\n" + shownText(text));
    MessageBoxW(nullptr, message.c_str(), kAlertCaption,
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
  }
};

}  // namespace

std::unique_ptr<AlertPresenter> makeWindowsAlertPresenter() {
  return std::make_unique<WindowsAlertPresenter>();
}

}  // namespace quillane
