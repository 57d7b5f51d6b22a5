// The desktop alert: a GTK 3 modal dialog, shown by the alert helper quillane-alert
// (gtk_alert_helper.cpp), a small program of its own.
//
// Keeping GTK in another process means a launch without an alert never loads it, and a display
// that goes away while an alert is up (GDK then ends its process) cannot take Quillane down. The
// helper is started with posix_spawn (GDBus threads make a bare fork unsafe) with the title and
// text as its arguments, standard input and output on /dev/null, and is waited for; meanwhile the
// default main context keeps running, so the application's timers still fire. When the helper
// cannot be started or does not end with status 0 (no display, killed, the display lost), the
// alert goes to a fallback presenter instead, the terminal form on standard output in the
// product, and so do all later alerts. The alert then still counts as shown and dismissed, so
// the caller goes on the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillane {

// The file name of the alert helper.
inline constexpr char kAlertHelperName[] = "quillane-alert";

// Where to look for the helper, in order, for the executable at `executablePath`: beside it (the
// build tree), then in the installed helper folder relative to it. Empty when the path has no
// folder part.
std::vector<std::string> alertHelperPaths(const std::string& executablePath);

// The absolute path of the running executable (from /proc/self/exe), or "" when unknown.
std::string currentExecutablePath();

// An alert presenter that runs the first of `helperPaths` that is an executable file, and
// otherwise uses `fallback`, which must outlive it. Call from the main thread only.
std::unique_ptr<AlertPresenter> makeGtkAlertPresenter(std::vector<std::string> helperPaths,
                                                      AlertPresenter& fallback);

}  // namespace quillane
