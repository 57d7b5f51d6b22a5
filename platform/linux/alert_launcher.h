// The desktop alert: a GTK 3 modal dialog, shown by the alert program quillane-alert
// (platform/gtk/alert_program.cpp), a small program of its own.
//
// Keeping GTK in another process means a launch without an alert never loads it, and a display
// that goes away while an alert is up (GDK then ends its process) cannot take Quillane down. The
// alert program is started with posix_spawn (GDBus threads make a bare fork unsafe) with Quillane's
// process id as its one argument (it ends when Quillane does), and is handed the title, the text
// in its pieces as the dialog shows them (shownPieces, alert_name_display.h) and the launch's
// activation token, if it has not been taken yet, on its standard input (alert_message.h); its
// standard output goes to /dev/null. It is waited for; meanwhile the application's event loop keeps
// running, so its timers still fire. When the alert program cannot be started or does not end with
// status 0 (no display, killed, the display lost), the alert goes to a fallback presenter instead,
// the terminal form on standard output in the product, and so do all later alerts. The alert then
// still counts as shown and dismissed, so the caller goes on the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/activation_token.h"
#include "platform/desktop_services.h"
#include "platform/linux/event_loop.h"

namespace quillane {

// The file name of the alert program.
inline constexpr char kAlertProgramName[] = "quillane-alert";

// Where to look for the alert program, in order, for the executable at `executablePath`: beside it
// (the build tree), then in the installed alert program folder relative to it. Empty when the path
// has no folder part.
std::vector<std::string> alertProgramPaths(const std::string& executablePath);

// The absolute path of the running executable (from /proc/self/exe), or "" when unknown.
std::string currentExecutablePath();

// An alert presenter that runs the first of `programPaths` that is an executable file, and
// otherwise uses `fallback`. The first alert program it starts takes the token of `activation`.
// It waits for the alert program in `loop`. All three must outlive it. Call from the thread that
// runs `loop` only.
std::unique_ptr<AlertPresenter> makeAlertLauncher(std::vector<std::string> programPaths,
                                                  AlertPresenter& fallback,
                                                  ActivationToken& activation, EventLoop& loop);

}  // namespace quillane
