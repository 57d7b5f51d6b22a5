// The Windows shell's alerts: a MessageBoxW with the application's name as its caption, the
// alert's title and its informative text as the message (separated by an empty line, as
// message_box_text.h sets them), one OK button, and the warning icon for a failure or the
// information icon for the welcome (AlertKind). Task-modal, topmost and brought to the front, so
// that an alert that the browser's click caused stands in front of the browser.
//
// runModal returns when OK has been pressed (or the box closed); main thread only.
#pragma once

#include <memory>

#include "platform/desktop_services.h"

namespace quillane {

// The caption of every alert.
inline constexpr wchar_t kAlertCaption[] = L"Quillane";

std::unique_ptr<AlertPresenter> makeWindowsAlertPresenter();

}  // namespace quillane
