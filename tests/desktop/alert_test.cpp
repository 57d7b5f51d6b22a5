// Quillane's alerts on the X display, through the executable: found by their titles, shot for the
// test output, dismissed with Return, in the order of the links; the welcome only without links.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/desktop/desktop_session.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ChildProcess;
using testing::DesktopSession;
using testing::Environment;
using testing::ScratchDir;

const std::string kWelcome = "Quillane est installé";
const std::string kDriveNotRunning = "Google Drive pour ordinateur n'est pas lancé";
const std::string kUnrecognised = "Aucun dossier Drive reconnu";
const std::string kDriveNotRunningLine =
    "alert\tGoogle Drive pour ordinateur n'est pas lancé\tLancez Google Drive pour ordinateur, "
    "attendez qu'il soit connecté, puis réessayez.\n";

TEST(DesktopAlertTest, WelcomeComesAfterTheLaunchDelayAndWaitsForOk) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir home;
  const auto start = Clock::now();
  ChildProcess quillane(QUILLANE_EXECUTABLE, {}, session.environment(home.path()),
                        session.scratch("welcome"));
  const auto window = session.waitForWindow(kWelcome, 30s);
  ASSERT_TRUE(window) << quillane.standardError();
  EXPECT_GE(Clock::now() - start, 600ms);
  EXPECT_TRUE(session.screenshot("welcome"));
  EXPECT_FALSE(quillane.waitForExit(0ms)) << "it must wait for OK";

  EXPECT_TRUE(session.pressReturn(*window));
  EXPECT_EQ(quillane.waitForExit(30s), 0);
  EXPECT_EQ(quillane.standardOutput(), "");
}

TEST(DesktopAlertTest, AlertsOfLinksComeOneAfterTheOtherAndTheWelcomeNeverShows) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir home;  // no drive: "root" is told that Google Drive is not running
  const auto start = Clock::now();
  ChildProcess quillane(QUILLANE_EXECUTABLE,
                        {"tessaline://open?id=root", "tessaline://open?id=not.an.id"},
                        session.environment(home.path()), session.scratch("two-alerts"));

  const auto first = session.waitForWindow(kDriveNotRunning, 30s);
  ASSERT_TRUE(first) << quillane.standardError();
  EXPECT_TRUE(session.screenshot("drive-not-running"));
  // The welcome timer comes due while the first alert is up. Nothing marks that moment, so the
  // test waits well past it before it looks.
  std::this_thread::sleep_until(start + 1500ms);
  EXPECT_EQ(session.visibleWindows(kWelcome), std::vector<std::string>{});
  EXPECT_EQ(session.visibleWindows(kUnrecognised), std::vector<std::string>{})
      << "the second link waits for the first alert's OK";

  EXPECT_TRUE(session.pressReturn(*first));
  const auto second = session.waitForWindow(kUnrecognised, 30s);
  ASSERT_TRUE(second);
  EXPECT_EQ(session.visibleWindows(kDriveNotRunning), std::vector<std::string>{});
  EXPECT_TRUE(session.screenshot("unrecognised-link"));
  EXPECT_TRUE(session.pressReturn(*second));

  EXPECT_EQ(quillane.waitForExit(30s), 0);
  EXPECT_EQ(quillane.standardOutput(), "");
  EXPECT_EQ(session.visibleWindows(kWelcome), std::vector<std::string>{});
}

TEST(DesktopAlertTest, WithoutAUsableDisplayOrAlertModuleTheAlertTakesTheTerminalForm) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  // A display number with no server behind it.
  int unused = 900;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused))) {
    ++unused;
  }
  // An executable with no alert module beside it nor where it would be installed.
  const std::string alone = dir.at("bin/quillane");
  std::filesystem::create_directories(dir.at("bin"));
  std::filesystem::copy_file(QUILLANE_EXECUTABLE, alone);

  static const struct {
    const char* name;
    bool ownDisplay;
    bool withoutModule;
  } cases[] = {{"display gone", false, false}, {"no module", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment = session.environment(dir.path());
    if (!c.ownDisplay) {
      environment["DISPLAY"] = ":" + std::to_string(unused);
    }
    const auto run = testing::runQuillane({"tessaline://open?id=root"}, environment,
                                          c.withoutModule ? alone : QUILLANE_EXECUTABLE);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, kDriveNotRunningLine);
  }
}

}  // namespace
}  // namespace quillane
