// Quillane's process entry: builds the real platform services, hands them to the delegate and
// runs the event loop. Each command-line argument is one link, passed on byte for byte; none is
// an option.

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platform/desktop_glib.h"
#include "platform/desktop_terminal.h"
#include "platform/file_manager.h"

int main(int argc, char** argv) {
  using namespace quillane;
  std::vector<std::string> links(argv + 1, argv + argc);

  RealFileManager fileManager;
  const std::unique_ptr<Application> app = makeGLibApplication();
  const std::unique_ptr<Workspace> workspace = makeTerminalWorkspace(stdout);
  const std::unique_ptr<AlertPresenter> alerts = makeTerminalAlertPresenter(stdout);

  AppDelegate delegate(*app, *workspace, *alerts, fileManager);
  app->run(delegate, std::move(links));
  return 0;
}
