#include "platform/windows/windows_alert_presenter.h"

#include <windows.h>

#include "platform/alert_name_display.h"
#include "platform/wide_strings.h"
#include "platform/windows/message_box_text.h"

namespace quillane {

namespace {

class WindowsAlertPresenter final : public AlertPresenter {
 public:
  void runModal(const std::string& title, const AlertText& text) override {
    const std::wstring message = windows::messageBoxText(title, text);
    const UINT icon = text.kind == AlertKind::information ? MB_ICONINFORMATION : MB_ICONWARNING;
    MessageBoxW(nullptr, message.c_str(), kAlertCaption,
                MB_OK | icon | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
  }
};

}  // namespace

std::unique_ptr<AlertPresenter> makeWindowsAlertPresenter() {
  return std::make_unique<WindowsAlertPresenter>();
}

}  // namespace quillane
