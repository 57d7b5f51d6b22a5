// The packaging: the desktop entry, and the install, registration and removal of Quillane as the
// handler of tessaline: links, in a scratch prefix for a scratch user.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/desktop/desktop_session.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DesktopSession;
using testing::Environment;
using testing::readFile;
using testing::runProcess;
using testing::ScratchDir;

const std::string kDesktopEntry =
    std::string(QUILLANE_SOURCE_DIR) + "/packaging/linux/quillane.desktop";

TEST(PackagingTest, DesktopEntryIsValidAndHandlesTessalineLinks) {
  const auto validated = runProcess("/usr/bin/desktop-file-validate", {kDesktopEntry}, {});
  EXPECT_EQ(validated.exitStatus, 0);
  EXPECT_EQ(validated.standardOutput + validated.standardError, "");
  const auto lines = testing::lines(readFile(kDesktopEntry));
  for (const std::string line : {"MimeType=x-scheme-handler/tessaline;", "Exec=quillane %U"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

TEST(PackagingTest, InstallRegistersTheHandlerAndUninstallTakesItAllAway) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string prefix = dir.at("prefix");
  const Environment user{{"HOME", dir.makeFolder("home")},
                         // The desktop (and GIO) only take a handler whose program is on PATH.
                         {"PATH", prefix + "/bin:/usr/bin:/bin"},
                         {"XDG_CONFIG_HOME", dir.makeFolder("config")},
                         {"XDG_DATA_HOME", dir.makeFolder("data")},
                         {"XDG_DATA_DIRS", prefix + "/share:/usr/share"}};
  const std::string script = std::string(QUILLANE_SOURCE_DIR) + "/scripts/install-handler";
  const auto defaultHandler = [&] {
    return runProcess("/usr/bin/xdg-mime", {"query", "default", "x-scheme-handler/tessaline"}, user)
        .standardOutput;
  };

  const auto installed =
      runProcess(script, {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", prefix}, user, 120s);
  ASSERT_EQ(installed.exitStatus, 0) << installed.standardOutput << installed.standardError;
  EXPECT_EQ(defaultHandler(), "quillane.desktop\n");
  EXPECT_NE(readFile(prefix + "/share/applications/mimeinfo.cache")
                .find("x-scheme-handler/tessaline=quillane.desktop;"),
            std::string::npos);
  const auto gio = runProcess("/usr/bin/gio", {"mime", "x-scheme-handler/tessaline"}, user);
  EXPECT_NE(gio.standardOutput.find(": quillane.desktop\n"), std::string::npos)
      << gio.standardOutput;

  // The installed executable finds its installed alert helper: the alert is a window.
  ChildProcess quillane(prefix + "/bin/quillane", {"tessaline://open?id=root"},
                        session.environment(dir.at("home")), session.scratch("installed"));
  const auto window = session.waitForWindow("Google Drive pour ordinateur n'est pas lancé", 30s);
  ASSERT_TRUE(window) << quillane.standardOutput() << quillane.standardError();
  EXPECT_TRUE(session.pressReturn(*window));
  EXPECT_EQ(quillane.waitForExit(30s), 0);
  EXPECT_EQ(quillane.standardOutput(), "");

  const auto removed = runProcess(
      script, {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", prefix, "--uninstall"}, user, 60s);
  ASSERT_EQ(removed.exitStatus, 0) << removed.standardOutput << removed.standardError;
  EXPECT_EQ(defaultHandler(), "");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
    if (!entry.is_directory()) {
      left.push_back(entry.path().string());
    }
  }
  // Only the desktop database that update-desktop-database keeps for the folder may stay.
  EXPECT_EQ(left, std::vector<std::string>{prefix + "/share/applications/mimeinfo.cache"});
}

}  // namespace
}  // namespace quillane
