// Quillane's process entry on Windows: builds the Win32 services, hands them to the delegate and
// runs the message loop. A GUI-subsystem program (no console window). The links come from the raw
// command line (platform/windows/command_line.h): Windows starts the tessaline: handler as
// `"…\quillane.exe" "%1"`, and a link that holds a quote must not be split by the usual rules.
//
// Explorer shows the results, MessageBoxW the alerts, in the Windows wording (windowsTexts). The
// accounts and mounts are Drive for desktop's on Windows (resolver/windows_drives.h), from what
// the system says of them (platform/windows/drive_volumes.h).

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/disk_deadline.h"
#include "app/texts.h"
#include "app/windows_drive_system.h"
#include "platform/file_system.h"
#include "platform/windows/command_line.h"
#include "platform/windows/drive_volumes.h"
#include "platform/windows/windows_alert_presenter.h"
#include "platform/windows/windows_application.h"
#include "platform/windows/windows_workspace.h"
#include "resolver/windows_drives.h"

namespace {

// The system's answers, with progress of the disk work reported before and after the labels: a
// letter that stalls is bounded by kVolumeAnswerWait (below the stall limit) and passed over, and
// must make neither that wait nor the walk that follows look like a Google Drive that does not
// answer.
class ReaderWithProgress final : public quillane::WindowsDriveSystem {
 public:
  std::vector<std::string> mountPointSettings() const override {
    return reader_.mountPointSettings();
  }
  std::vector<std::string> driveLetters() const override { return reader_.driveLetters(); }
  std::vector<std::optional<std::string>> volumeLabels(
      const std::vector<std::string>& roots) const override {
    quillane::DiskDeadline::progress();  // the wait starts with the full limit ahead of it
    std::vector<std::optional<std::string>> labels = reader_.volumeLabels(roots);
    quillane::DiskDeadline::progress();
    return labels;
  }

 private:
  quillane::windows::SystemDriveReader reader_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace quillane;
  std::vector<std::string> links = windows::linksFromCommandLine(GetCommandLineW());

  // The services live until the process ends (see AppDelegate: an abandoned worker may use them).
  static RealFileSystem fileSystem;
  // With no local-app-data folder at all, the one below the profile stands in: its DriveFS
  // folder is then simply missing, and no account is found.
  const FileURL localAppData = windows::localAppDataFolder().value_or(
      fileSystem.homeDirectoryForCurrentUser().appendingPathComponent("AppData/Local", true));
  static const ReaderWithProgress system;
  static const std::unique_ptr<DriveLayout> layout =
      makeWindowsDriveLayout(fileSystem, localAppData, system);
  static const std::unique_ptr<Application> app = makeWindowsApplication();
  static const std::unique_ptr<AlertPresenter> alerts = makeWindowsAlertPresenter();
  static const std::unique_ptr<Workspace> workspace = makeWindowsWorkspace(*alerts);

  static AppDelegate delegate(*app, *workspace, *alerts, fileSystem, windowsTexts(), kDiskWorkLimit,
                              layout.get());
  app->run(delegate, std::move(links));
  if (delegate.abandonedDiskWork()) {
    // A worker still waits on a drive that does not answer: end at once, as _exit does elsewhere,
    // without running anything under its feet.
    TerminateProcess(GetCurrentProcess(), 0);
  }
  return 0;
}
