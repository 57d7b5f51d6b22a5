// Quillane's process entry on AppKit (Quillane.app on macOS; the same shell under GNUstep):
// builds the platform services, hands them to the delegate and runs NSApplication's event loop.
// The command line is not read here: links come from the system's open events (see
// platform/appkit/appkit_application.h).
//
// On macOS, Finder shows the results. Under GNUstep they are terminal lines on standard output,
// as in Quillane's terminal mode, because GNUstep's NSWorkspace blocks without a workspace
// application; alerts are the same panel on both (platform/appkit/appkit_alert_presenter.h).

#include <memory>

#include "app/app_delegate.h"
#include "app/texts.h"
#include "platform/appkit/appkit_alert_presenter.h"
#include "platform/appkit/appkit_application.h"
#include "platform/appkit/appkit_file_system.h"
#include "platform/appkit/cocoa_threads.h"
#include "platform/file_system.h"

#if defined(GNUSTEP)
#include "platform/terminal_services.h"
#else
#include "platform/appkit/appkit_workspace.h"
#endif

int main() {
  using namespace quillane;
  // Before anything else: the disk work of each link runs on a POSIX thread that uses Foundation.
  enterMultithreadedMode();
  RealFileSystem posixFileSystem;
  const AppKitFileSystem fileSystem(posixFileSystem);
  // Set once the delegate exists: the application asks it, when it ends, whether disk work was
  // left running past its deadline.
  const AppDelegate* delegateForExit = nullptr;
  const std::unique_ptr<Application> app = makeAppKitApplication([&delegateForExit] {
    return delegateForExit != nullptr && delegateForExit->abandonedDiskWork();
  });
#if defined(GNUSTEP)
  // GNUstep's NSWorkspace blocks without a workspace application: say what would be shown.
  const std::unique_ptr<Workspace> workspace = makeTerminalWorkspace(stdout);
#else
  const std::unique_ptr<Workspace> workspace = makeAppKitWorkspace();
#endif
  const std::unique_ptr<AlertPresenter> alerts = makeAppKitAlertPresenter();

  AppDelegate delegate(*app, *workspace, *alerts, fileSystem, macTexts());
  delegateForExit = &delegate;
  app->run(delegate, {});  // ends the process (see makeAppKitApplication)
  return 0;
}
