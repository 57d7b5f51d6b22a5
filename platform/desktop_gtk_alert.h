// The desktop alert: a GTK 3 modal dialog, shown by the GTK alert module (gtk_alert_module.h).
//
// The module is loaded (GModule) on the first alert and not before, and GTK is initialised then,
// so a launch without an alert pays for neither. When no module can be loaded, or GTK cannot be
// initialised (the display cannot be opened), the alert goes to a fallback presenter instead: the
// terminal form on standard output in the product. The alert then still counts as shown and
// dismissed, so the caller goes on the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillane {

// The file name of the GTK alert module.
inline constexpr char kGtkAlertModuleName[] = "quillane-gtk-alert.so";

// Where to look for the module, in order, for the executable at `executablePath`: beside it (the
// build tree), then in the installed module folder relative to it. Empty when the path has no
// folder part.
std::vector<std::string> gtkAlertModulePaths(const std::string& executablePath);

// The absolute path of the running executable (from /proc/self/exe), or "" when unknown.
std::string currentExecutablePath();

// An alert presenter that loads the first module of `modulePaths` that can be loaded and has the
// entry point, and otherwise uses `fallback`, which must outlive it.
std::unique_ptr<AlertPresenter> makeGtkAlertPresenter(std::vector<std::string> modulePaths,
                                                      AlertPresenter& fallback);

}  // namespace quillane
