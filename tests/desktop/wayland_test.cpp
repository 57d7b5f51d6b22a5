// Quillane on a Wayland desktop, under a headless sway: its alert is a native Wayland window of
// the application "quillane" that waits for OK, a folder goes to the file manager over the bus,
// the launch's activation token goes with the first alert alone, and a compositor that goes away
// gives the terminal form. GTK prints criticals about the seat's devices on such a compositor, so
// standard error is not asserted empty.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/desktop/desktop_session.h"
#include "tests/desktop/wayland_compositor.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DesktopSession;
using testing::Environment;
using testing::ScratchDir;
using testing::SwayCompositor;

const std::string kDriveNotRunning = "Google Drive pour ordinateur n'est pas lancé";
const std::string kDriveNotRunningLine =
    "alert\t" + kDriveNotRunning +
    "\tLancez Google Drive pour ordinateur, attendez qu'il soit connecté, puis réessayez.\n";
const std::string kUnrecognised = "Aucun dossier Drive reconnu";
const std::string kUnrecognisedLine =
    "alert\t" + kUnrecognised +
    "\tOuvrez un dossier ou un fichier dans Google Drive, puis cliquez à nouveau sur le bouton.\n";
// With an empty home, "root" is told that Google Drive is not running; the second is no id.
const std::vector<std::string> kTwoAlertLinks{"tessaline://open?id=root",
                                              "tessaline://open?id=not.an.id"};

// How many times `needle` occurs in `haystack`.
size_t occurrences(const std::string& haystack, const std::string& needle) {
  size_t count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// One press of Return, or of Space, once the window has the keyboard's focus, presses OK: the
// keyboard is the seat's from before the alert starts, as a user's is, and a key that the dialog
// does not take leaves it up for good.
TEST(WaylandTest, TheAlertIsAWindowOfQuillaneThatWaitsForOk) {
  DesktopSession& session = DesktopSession::current();
  for (const auto& [key, typed] : {std::pair{"Return", "\n"}, std::pair{"Space", " "}}) {
    SCOPED_TRACE(key);
    SwayCompositor sway(session.scratch(std::string("sway-alert-") + key));
    sway.attachKeyboard();
    ScratchDir home;
    ChildProcess quillane(QUILLANE_EXECUTABLE, {"tessaline://open?id=root"},
                          sway.clientEnvironment(session.environment(home.path())),
                          session.scratch(std::string("wayland-alert-") + key));
    const auto window = sway.waitForToplevel(testing::kAlertWindowTitle, 30s);
    ASSERT_TRUE(window) << quillane.standardError();
    EXPECT_EQ(window->appId, "quillane") << "the desktop entry's StartupWMClass";
    ASSERT_TRUE(sway.waitForFocus(testing::kAlertWindowTitle, 30s));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(quillane.waitForExit(0ms)) << "it must wait for OK";

    EXPECT_TRUE(sway.typeOnKeyboard(typed));
    EXPECT_EQ(quillane.waitForExit(30s), 0) << quillane.standardError();
    EXPECT_EQ(quillane.standardOutput(), "");
  }
}

TEST(WaylandTest, AFolderGoesToTheFileManager) {
  DesktopSession& session = DesktopSession::current();
  SwayCompositor sway(session.scratch("sway-folder"));
  ScratchDir home;
  const std::string myDrive = home.makeFolder("Library/CloudStorage/GoogleDrive-x/My Drive");
  const auto fileManager = session.startFileManager1Service();
  const auto run = testing::runQuillane({"tessaline://open?id=root"},
                                        sway.clientEnvironment(session.environment(home.path())));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(session.takeFileManager1Calls(),
            std::vector<std::string>{"ShowFolders\t\t" + testing::fileURI(myDrive)});
}

// The alert program asks the compositor to activate its window with the token the desktop gave
// Quillane; a token is good once, so the second alert's helper does not have it.
TEST(WaylandTest, TheActivationTokenGoesWithTheFirstAlertAlone) {
  DesktopSession& session = DesktopSession::current();
  SwayCompositor sway(session.scratch("sway-token"));
  ScratchDir home;
  Environment environment = sway.clientEnvironment(session.environment(home.path()));
  environment["XDG_ACTIVATION_TOKEN"] = "quillane-test-token-7";
  environment["WAYLAND_DEBUG"] = "1";
  ChildProcess quillane(QUILLANE_EXECUTABLE, kTwoAlertLinks, environment,
                        session.scratch("wayland-token"));
  // Closed rather than answered with keys, so that no key meant for one alert reaches the next.
  ASSERT_TRUE(sway.waitForToplevel(testing::kAlertWindowTitle, 30s)) << quillane.standardError();
  EXPECT_TRUE(sway.closeWindowsOf("quillane"));
  // Both alerts have the same title: the second is the one up after the first has gone, which
  // leaves a moment with no window (the second alert program starts once the first has ended).
  // Should that moment pass unseen, the window up after 10 s is the second.
  const auto firstGoneBy = std::chrono::steady_clock::now() + 10s;
  while (!sway.toplevels().empty() && std::chrono::steady_clock::now() < firstGoneBy) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(sway.waitForToplevel(testing::kAlertWindowTitle, 30s)) << quillane.standardError();
  EXPECT_TRUE(sway.closeWindowsOf("quillane"));
  EXPECT_EQ(quillane.waitForExit(30s), 0);
  EXPECT_EQ(
      occurrences(quillane.standardError(), ".activate(\"quillane-test-token-7\", wl_surface@"),
      1u);
  EXPECT_EQ(occurrences(quillane.standardError(), "quillane-test-token-7"), 1u)
      << "the token reached more than one request";
}

TEST(WaylandTest, ACompositorThatGoesAwayGivesTheTerminalForm) {
  DesktopSession& session = DesktopSession::current();
  SwayCompositor sway(session.scratch("sway-lost"));
  ScratchDir home;
  ChildProcess quillane(QUILLANE_EXECUTABLE, kTwoAlertLinks,
                        sway.clientEnvironment(session.environment(home.path())),
                        session.scratch("wayland-lost"));
  ASSERT_TRUE(sway.waitForToplevel(testing::kAlertWindowTitle, 30s)) << quillane.standardError();

  sway.stop();
  EXPECT_EQ(quillane.waitForExit(30s), 0) << quillane.standardError();
  // The alert that was up, and the next one, which no compositor can show either.
  EXPECT_EQ(quillane.standardOutput(), kDriveNotRunningLine + kUnrecognisedLine);
}

// Weston's headless backend has no seat, so no key can be pressed: OK is pressed through the
// accessibility bus, as assistive technology would. The session provides that bus, so the alert
// publishes its widgets also in a session without XDG_RUNTIME_DIR, where it asks for none that
// is not already there.
TEST(WaylandTest, UnderWestonTheAlertWaitsForOkPressedThroughAccessibility) {
  DesktopSession& session = DesktopSession::current();
  testing::WestonCompositor weston(session.scratch("weston"));
  testing::AccessibilityBus accessibility(session.scratch("accessibility"));
  for (const bool runtimeFolder : {true, false}) {
    SCOPED_TRACE(runtimeFolder ? "with a runtime folder" : "without a runtime folder");
    ScratchDir home;
    Environment environment = weston.clientEnvironment(session.environment(home.path()));
    environment.erase("NO_AT_BRIDGE");
    if (!runtimeFolder) {
      environment["WAYLAND_DISPLAY"] =
          environment["XDG_RUNTIME_DIR"] + "/" + environment["WAYLAND_DISPLAY"];
      environment.erase("XDG_RUNTIME_DIR");
    }
    ChildProcess quillane(QUILLANE_EXECUTABLE, {"tessaline://open?id=root"}, environment,
                          session.scratch("weston-alert"));
    const auto window = weston.waitForToplevel(testing::kAlertWindowTitle, 30s);
    ASSERT_TRUE(window) << quillane.standardError();
    EXPECT_EQ(window->appId, "quillane");
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(quillane.waitForExit(0ms)) << "it must wait for OK";

    bool pressed = false;
    for (int attempt = 0; attempt < 20 && !pressed; ++attempt) {
      pressed = accessibility.press("quillane", kDriveNotRunning, "OK");
      if (!pressed) {
        std::this_thread::sleep_for(100ms);  // the widgets may not be published yet
      }
    }
    EXPECT_TRUE(pressed);
    EXPECT_EQ(quillane.waitForExit(30s), 0) << quillane.standardError();
    EXPECT_EQ(quillane.standardOutput(), "");
    EXPECT_EQ(weston.toplevels(), std::vector<SwayCompositor::Toplevel>{});
  }
}

}  // namespace
}  // namespace quillane
