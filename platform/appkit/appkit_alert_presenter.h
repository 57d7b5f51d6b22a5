// Modal alerts on AppKit, laid out as NSAlert lays out its own: the application's icon, the title
// in bold, the text below it and a single "OK" button, which Return presses. Run with
// NSApp's runModalForWindow:, on the main thread. Bringing the application to the front first is
// the caller's part (Application::activate).
//
// The alert is a panel of its own rather than an NSAlert, because it must take the keyboard even
// when the system refuses the activation (macOS 14 and later refuse it to an accessory that the
// user did not start): a panel made with the non-activating style becomes the key window, and so
// gets Return, without its application becoming the active one. The style must be given when the
// panel is made: set later (on an NSAlert's window), macOS does not change how the window server
// routes the keyboard. The panel stands at the modal-panel level, above floating windows, stays up
// when the application is not active, and is shown on every Space and over a full-screen window
// (a full-screen browser's), so that the user sees it and can press OK without looking for it.
//
// Text that is not well-formed UTF-8 is shown with U+FFFD in place of each ill-formed sequence, so
// that no title from the drive can leave an alert without its text.
#pragma once

#include <memory>

#include "platform/desktop_services.h"

namespace quillane {

std::unique_ptr<AlertPresenter> makeAppKitAlertPresenter();

}  // namespace quillane
