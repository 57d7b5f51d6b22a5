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
  // A prefix with a space, below a folder named like Quillane's own, with a folder that was
  // there before and must stay.
  const std::string prefix = dir.at("quillane/the prefix");
  dir.makeFolder("quillane/the prefix/bin");
  // Another handler shares the association line with Quillane's.
  dir.makeFile(
      "config/mimeapps.list",
      "[Added Associations]\nx-scheme-handler/tessaline=other.desktop;quillane.desktop;\n");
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
  EXPECT_FALSE(std::filesystem::exists(std::string(QUILLANE_BUILD_DIR) + "/install_manifest.txt"))
      << "left in the build, owned by root after a sudo install";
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

  // ... and its installed workspace module: the folder goes to the file manager.
  dir.makeFolder("drive-home/Library/CloudStorage/GoogleDrive-x/My Drive");
  {
    const auto fileManager = session.startFileManager();
    ChildProcess opening(prefix + "/bin/quillane", {"tessaline://open?id=root"},
                         session.environment(dir.at("drive-home")), session.scratch("opening"));
    EXPECT_EQ(opening.waitForExit(30s), 0);
    EXPECT_EQ(opening.standardOutput(), "");
    EXPECT_EQ(session.takeFileManagerCalls().size(), 1u);
  }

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
  EXPECT_TRUE(std::filesystem::is_directory(prefix + "/bin"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/share/quillane"));
  // xdg-mime added the section of defaults; only Quillane's entries go.
  EXPECT_EQ(readFile(dir.at("config/mimeapps.list")),
            "[Added Associations]\nx-scheme-handler/tessaline=other.desktop;\n\n"
            "[Default Applications]\n");
}

TEST(PackagingTest, UninstallRefusesARecordThatNamesFilesOutsideThePrefix) {
  ScratchDir dir;
  const std::string prefix = dir.at("prefix");
  const std::string bystander = dir.makeFile("elsewhere/keep me.txt", "x");
  const std::string inside = dir.makeFile("prefix/bin/quillane", "x");
  const std::string record = dir.makeFile("prefix/share/quillane/installed-files",
                                          inside + "\n" + prefix + "/../elsewhere/keep me.txt\n");
  const Environment user{{"HOME", dir.makeFolder("home")},
                         {"PATH", "/usr/bin:/bin"},
                         {"XDG_CONFIG_HOME", dir.makeFolder("config")},
                         {"XDG_DATA_HOME", dir.makeFolder("data")}};
  const auto removed =
      runProcess(std::string(QUILLANE_SOURCE_DIR) + "/scripts/install-handler",
                 {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", prefix, "--uninstall"}, user, 60s);
  EXPECT_NE(removed.exitStatus, 0);
  EXPECT_NE(removed.standardError.find("keep me.txt"), std::string::npos) << removed.standardError;
  EXPECT_TRUE(std::filesystem::exists(bystander));
  EXPECT_TRUE(std::filesystem::exists(inside)) << "nothing is removed";
  EXPECT_TRUE(std::filesystem::exists(record));
}

}  // namespace
}  // namespace quillane
