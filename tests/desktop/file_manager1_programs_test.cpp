// Quillane with each real file manager of the Linux desktops, as a user has it: the file manager's
// own bus service file (or none), its desktop entry as the default handler for folders, on a bus
// and a display of the test's own. What the user sees is read from the screen: the window by its
// title (xdotool), the selection through the accessibility tree (AT-SPI), and a screenshot of each
// step is kept in the tests' output folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/activation_token.h"
#include "platform/freedesktop/workspace.h"
#include "tests/desktop/desktop_session.h"
#include "tests/desktop/private_bus.h"
#include "tests/desktop/process_sweep.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;

using testing::DesktopSession;
using testing::Environment;
using testing::ScratchDir;

// How long a window may take to show its folder: Nautilus shows "Loading…" for many seconds when
// it starts cold on a loaded two-core machine. Only a failing run waits this long.
constexpr std::chrono::seconds kWindowWait{60};
// How long the selection may take to reach the accessibility tree, read from another process.
constexpr std::chrono::seconds kSelectionWait{30};

// How a file manager's selection can be read from outside.
enum class Selection {
  statusBar,     // its status bar names the selected file in double quotes
  selectedItem,  // the selected item of its view is in the accessibility tree with its name
  notReadable,  // it does not join the accessibility bus here (Qt), so only the screenshot shows it
};

struct FileManager1Program {
  const char* name;
  const char* serviceFile;  // its FileManager1 service file, null when it ships none
  const char* desktopFile;  // its entry as the default handler for folders
  const char* titleSuffix;  // a window's title is the folder's name and this
  Selection selection;
  // The windows on the file's folder that a file link gives when the file manager is not running
  // yet: 1, or 2 when the default handler opens the folder and the file manager, once it runs,
  // selects the file in a window of its own.
  std::size_t coldRevealWindows;
  // Whether that file link shows the file selected (Caja shows the folder only).
  bool coldRevealSelects;
  // What the file manager prints when a call that came while it started was answered with
  // success and showed nothing, null when it has no such race. Caja does this now and then: the
  // user sees nothing, and Quillane, which got a success, cannot tell.
  const char* startupRace = nullptr;
};

void PrintTo(const FileManager1Program& fileManager, std::ostream* out) {
  *out << fileManager.name;
}

constexpr char kServices[] = "/usr/share/dbus-1/services/";

// Names with spaces, « », "#", "%" and accents.
const std::string kFolder = "Été « 100 % » #2";
const std::string kFileFolder = "Rapports #3 « 50 % »";
const std::string kFile = "Résumé « final » #1 100 %.txt";
const std::string kMount = "Library/CloudStorage/GoogleDrive-ada@example.com/My Drive";

// A home with one account whose My Drive holds kFolder and kFileFolder/kFile.
std::string makeHome(const ScratchDir& dir) {
  const std::string home = dir.makeFolder("home");
  dir.makeFolder("home/" + kMount + "/" + kFolder);
  dir.makeFile("home/" + kMount + "/" + kFileFolder + "/" + kFile, "notes\n");
  const std::string account =
      dir.makeFolder("home/Library/Application Support/Google/DriveFS/111111111111111111111");
  testing::DriveFsDatabase db;
  db.folder(1, "0AMyDriveRootId", "My Drive");
  db.folder(2, "1FolderLinkId", kFolder, 1);
  db.folder(3, "1FileFolderId", kFileFolder, 1);
  db.file(4, "1FileLinkId", kFile, 3);
  db.write(account + "/metadata_sqlite_db");
  return home;
}

class FileManager1ProgramTest : public ::testing::TestWithParam<FileManager1Program> {
 protected:
  void SetUp() override {
    const FileManager1Program& fileManager = GetParam();
    home_ = makeHome(dir_);
    environment_ = DesktopSession::current().environment(home_);
    // The accessibility bridges stay on where the selection is read through them.
    if (fileManager.selection == Selection::notReadable) {
      environment_["GTK_A11Y"] = "none";
    } else {
      environment_.erase("NO_AT_BRIDGE");
    }
    // A desktop's UTF-8 locale: Caja refuses arguments it cannot convert from the locale's
    // character set, as the accented names are in the C locale.
    environment_["LANG"] = "C.UTF-8";
    environment_["XDG_DATA_HOME"] = dir_.makeFolder("data");
    environment_["XDG_CONFIG_HOME"] = dir_.makeFolder("config");
    environment_["XDG_CACHE_HOME"] = dir_.makeFolder("cache");
    // A short runtime folder: the file managers make Unix sockets in it, whose paths have room
    // for about a hundred bytes only (KIO's workers fail to start otherwise).
    std::string runtime = "/tmp/quillane-fm-XXXXXX";
    ASSERT_NE(mkdtemp(runtime.data()), nullptr);
    runtime_ = runtime;
    environment_["XDG_RUNTIME_DIR"] = runtime_;
    marker_ = "QUILLANE_FILE_MANAGER_RUN=" + std::to_string(getpid());
    environment_["QUILLANE_FILE_MANAGER_RUN"] = std::to_string(getpid());
    environment_.erase("DBUS_SESSION_BUS_ADDRESS");
    dir_.makeFile("config/mimeapps.list", std::string("[Default Applications]\ninode/directory=") +
                                              fileManager.desktopFile + "\n");

    bus_ = std::make_unique<testing::PrivateBus>(dir_.at("bus"), environment_);
    bus_->copyService(std::string(kServices) + "org.a11y.Bus.service", "org.a11y.Bus");
    if (fileManager.serviceFile != nullptr) {
      bus_->copyService(std::string(kServices) + fileManager.serviceFile,
                        "org.freedesktop.FileManager1");
    }
    environment_["DBUS_SESSION_BUS_ADDRESS"] = bus_->address();
  }

  void TearDown() override {
    if (HasFailure()) {
      // What the bus started and what the file managers said, to tell a file manager that
      // never came from one that came and showed nothing.
      std::fprintf(stderr, "Quillane's runs: %s\nThe bus and what it started:\n%s\n", runs_.c_str(),
                   testing::readFile(dir_.at("bus/dbus-daemon.err")).c_str());
    }
    // The file managers, their helpers and windows, the accessibility buses, this bus.
    testing::endProcessesWithEnvironmentEntry(marker_);
    bus_.reset();
    EXPECT_EQ(testing::processesWithEnvironmentEntry(marker_), std::vector<pid_t>{});
    if (!runtime_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(runtime_, ignored);
    }
  }

  std::string title(const std::string& folder) const { return folder + GetParam().titleSuffix; }

  // Runs Quillane on the link to `id`.
  void open(const std::string& id) {
    const auto run = testing::runQuillane({"tessaline://open?id=" + id}, environment_);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "");
    runs_ += "\n  " + id + ": " + std::to_string(run.elapsed.count()) + " ms, status " +
             (run.exitStatus ? std::to_string(*run.exitStatus) : std::string("none")) + ", " +
             run.standardError;
  }

  // The title of each visible window, by id. Read one by one: a search by name (xdotool search
  // --name) also matches the legacy WM_NAME, which Qt writes in another encoding, so a title
  // with a character outside Latin-1 (Dolphin's "—") is never found that way.
  std::vector<std::pair<std::string, std::string>> windowTitles() {
    std::vector<std::pair<std::string, std::string>> titles;
    for (const std::string& id : DesktopSession::current().visibleWindows(".*")) {
      std::string name = testing::runProcess("/usr/bin/xdotool", {"getwindowname", id},
                                             {{"DISPLAY", DesktopSession::current().display()}})
                             .standardOutput;
      if (!name.empty() && name.back() == '\n') {
        name.pop_back();
      }
      titles.emplace_back(id, name);
    }
    return titles;
  }

  std::string describeWindows() {
    std::string description;
    for (const auto& [id, name] : windowTitles()) {
      description += id + " \"" + name + "\"\n";
    }
    return description;
  }

  // The visible windows titled `title`, once there is at least one, looking for up to `timeout`.
  std::vector<std::string> waitForWindows(const std::string& title,
                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> windows;
    while (true) {
      for (const auto& [id, name] : windowTitles()) {
        if (name == title) {
          windows.push_back(id);
        }
      }
      if (!windows.empty() || std::chrono::steady_clock::now() >= deadline) {
        return windows;
      }
      std::this_thread::sleep_for(100ms);
    }
  }

  // Opens the link for `id` and gives the windows titled `title` that came within kWindowWait. When
  // the file manager loses the call to its start-up race, as the bus's log shows (a new occurrence
  // of FileManager1Program::startupRace: that call shows nothing), that is recorded and printed,
  // and the link is opened once more, as the user would click again. On a loaded machine the file
  // manager can still be starting then and lose that call too: each new race gives one more try,
  // up to kMostStartupRaces. The wait looks for the windows and for the race alike, so a lost
  // call is tried again as soon as the log shows it.
  std::vector<std::string> openAndWaitForWindows(const std::string& id, const std::string& title) {
    constexpr int kMostStartupRaces = 4;
    const char* race = GetParam().startupRace;
    const auto racesInLog = [&] {
      std::size_t races = 0;
      if (race != nullptr) {
        const std::string log = testing::readFile(dir_.at("bus/dbus-daemon.err"));
        for (auto at = log.find(race); at != std::string::npos; at = log.find(race, at + 1)) {
          ++races;
        }
      }
      return races;
    };
    std::vector<std::string> windows;
    for (int tries = 0;; ++tries) {
      open(id);
      const auto deadline = std::chrono::steady_clock::now() + kWindowWait;
      bool lost = false;
      do {
        windows = waitForWindows(title, 1s);
        lost = windows.empty() && racesInLog() > racesSeen_;
      } while (windows.empty() && !lost && std::chrono::steady_clock::now() < deadline);
      if (!lost || tries == kMostStartupRaces) {
        return windows;
      }
      racesSeen_ = racesInLog();
      openedAgain_ = true;
      RecordProperty("startup_race", title);
      std::fprintf(stderr, "%s lost the call for \"%s\" to its start-up race; opening it again\n",
                   GetParam().name, title.c_str());
    }
  }

  // The lines of the accessibility probe (atspi_selection.py).
  std::vector<std::string> accessibilityLines() {
    const auto probe = testing::runProcess(
        "/usr/bin/python3",
        {std::string(QUILLANE_SOURCE_DIR) + "/tests/desktop/atspi_selection.py"}, environment_,
        30s);
    return testing::lines(probe.standardOutput);
  }

  // True once the accessibility tree shows kFile selected, looking for up to `timeout`.
  bool waitForFileSelected(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      for (const std::string& line : accessibilityLines()) {
        const bool status = line.rfind("status\t", 0) == 0;
        const bool selected = line.rfind("selected\t", 0) == 0;
        if ((GetParam().selection == Selection::statusBar && status &&
             line.find("\"" + kFile + "\"") != std::string::npos) ||
            (GetParam().selection == Selection::selectedItem && selected &&
             line.find(kFile) != std::string::npos)) {
          return true;
        }
      }
      std::this_thread::sleep_for(300ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  ScratchDir dir_;
  std::string home_;
  Environment environment_;
  std::string marker_;
  std::string runtime_;
  std::string runs_;  // how each run of Quillane went
  std::size_t racesSeen_ = 0;
  bool openedAgain_ = false;  // a link was opened again after a start-up race
  std::unique_ptr<testing::PrivateBus> bus_;
};

TEST_P(FileManager1ProgramTest, ShowsTheFolderAndTheFileSelected) {
  DesktopSession& session = DesktopSession::current();
  const std::string shot = std::string("file-manager-") + GetParam().name;

  const auto folderWindows = openAndWaitForWindows("1FolderLinkId", title(kFolder));
  EXPECT_EQ(folderWindows.size(), 1u) << "a window on the folder; there were:\n"
                                      << describeWindows();
  EXPECT_TRUE(session.screenshot(shot + "-folder"));

  const auto fileWindows = openAndWaitForWindows("1FileLinkId", title(kFileFolder));
  EXPECT_FALSE(fileWindows.empty()) << "a window on the file's folder; there were:\n"
                                    << describeWindows();
  if (!fileWindows.empty() && GetParam().selection != Selection::notReadable) {
    EXPECT_TRUE(waitForFileSelected(kSelectionWait)) << "the file selected";
  }
  EXPECT_TRUE(session.screenshot(shot + "-file"));
}

// A file link before anything else: the file manager starts for it.
TEST_P(FileManager1ProgramTest, AFileLinkFirstStartsTheFileManagerOnTheFileSelected) {
  const auto windows = openAndWaitForWindows("1FileLinkId", title(kFileFolder));
  ASSERT_FALSE(windows.empty()) << describeWindows();
  // Opened again after a start-up race, the link found the file manager running, or, on a loaded
  // machine, still starting (its log can show the race again): one window, and whether the file is
  // selected is the file manager's own affair then, since the call it lost showed nothing and
  // said so to no one. Otherwise what a cold start gives.
  const std::size_t expectedWindows = openedAgain_ ? 1u : GetParam().coldRevealWindows;
  const bool expectSelected = GetParam().coldRevealSelects;
  // A second window (the selection asked for again once the file manager has taken the name) can
  // come seconds after the first on a busy machine; no third one comes after a second of quiet.
  const auto until = std::chrono::steady_clock::now() + kWindowWait;
  while (waitForWindows(title(kFileFolder), 1s).size() < expectedWindows &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(200ms);
  }
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(waitForWindows(title(kFileFolder), 1s).size(), expectedWindows) << describeWindows();
  if (GetParam().selection != Selection::notReadable && !openedAgain_) {
    EXPECT_EQ(waitForFileSelected(expectSelected ? kSelectionWait : 5s), expectSelected)
        << "the file selected";
  }
  EXPECT_TRUE(DesktopSession::current().screenshot(std::string("file-manager-") + GetParam().name +
                                                   "-file-first"));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, FileManager1ProgramTest,
    ::testing::Values(FileManager1Program{"Nautilus", "org.freedesktop.FileManager1.service",
                                          "org.gnome.Nautilus.desktop", "", Selection::selectedItem,
                                          1, true},
                      FileManager1Program{"Dolphin", "org.kde.dolphin.FileManager1.service",
                                          "org.kde.dolphin.desktop", " — Dolphin",
                                          Selection::notReadable, 1, true},
                      FileManager1Program{"Nemo", "nemo.FileManager1.service", "nemo.desktop", "",
                                          Selection::statusBar, 1, true},
                      FileManager1Program{"Thunar", "org.xfce.Thunar.FileManager1.service",
                                          "thunar.desktop", " - Thunar", Selection::statusBar, 1,
                                          true},
                      FileManager1Program{
                          "Caja", "org.mate.freedesktop.FileManager1.service",
                          "caja-folder-handler.desktop", "", Selection::statusBar, 1, false,
                          "New application windows must be added after the GApplication::startup"},
                      FileManager1Program{"PcmanfmQt", nullptr, "pcmanfm-qt.desktop", "",
                                          Selection::notReadable, 2, true}),
    [](const ::testing::TestParamInfo<FileManager1Program>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace quillane
