// Quillane's process entry: builds the real platform services, hands them to the delegate and
// runs the event loop. Each command-line argument is one link, passed on byte for byte; none is
// an option.
//
// With a display (DISPLAY or WAYLAND_DISPLAY set and non-empty) the desktop backends serve: the
// file manager over the session bus (from its module) and GTK alerts (from their helper). Without
// one, or without the module, every action is a line on standard output. The same delegate, and so
// the same resolution, serves both.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platform/activation_token.h"
#include "platform/desktop_glib.h"
#include "platform/desktop_gtk_alert.h"
#include "platform/desktop_terminal.h"
#include "platform/desktop_workspace_module.h"
#include "platform/file_manager.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillane;
  std::vector<std::string> links(argv + 1, argv + argc);
  // Read before anything is started, so that no program Quillane starts inherits it.
  ActivationToken activationToken = ActivationToken::fromEnvironment();
  const bool desktop = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");

  RealFileManager fileManager;
  const std::unique_ptr<Application> app = makeGLibApplication();
  const std::unique_ptr<AlertPresenter> terminalAlerts = makeTerminalAlertPresenter(stdout);
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<AlertPresenter> desktopAlerts;
  if (desktop) {
    const std::string executable = currentExecutablePath();
    workspace = loadFreedesktopWorkspace(workspaceModulePaths(executable), activationToken);
    desktopAlerts = makeGtkAlertPresenter(alertHelperPaths(executable), *terminalAlerts);
  }
  if (!workspace) {
    workspace = makeTerminalWorkspace(stdout);  // no display, or the module cannot be loaded
  }
  AlertPresenter& alerts = desktopAlerts ? *desktopAlerts : *terminalAlerts;

  AppDelegate delegate(*app, *workspace, alerts, fileManager);
  app->run(delegate, std::move(links));
  return 0;
}
