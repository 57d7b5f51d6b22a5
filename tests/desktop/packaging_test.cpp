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

const std::string kScript = std::string(QUILLANE_SOURCE_DIR) + "/scripts/install-handler";
const std::string kScheme = "x-scheme-handler/tessaline";

// Whether `lines` holds `line`.
bool holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A scratch user whose desktop looks for applications in `prefix`/share too.
Environment searchingUser(ScratchDir& dir, const std::string& prefix) {
  return {{"HOME", dir.makeFolder("home")},
          {"PATH", "/usr/bin:/bin"},
          {"XDG_CONFIG_HOME", dir.makeFolder("config")},
          {"XDG_DATA_HOME", dir.makeFolder("data")},
          {"XDG_DATA_DIRS", prefix + "/share:/usr/share"}};
}

// Every entry below `folder`, links not followed.
std::vector<std::string> entriesBelow(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& found : std::filesystem::recursive_directory_iterator(folder)) {
    entries.push_back(found.path().string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

testing::ProcessResult install(const std::string& prefix, const Environment& user,
                               bool uninstall = false) {
  std::vector<std::string> arguments = {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", prefix};
  if (uninstall) {
    arguments.push_back("--uninstall");
  }
  return runProcess(kScript, arguments, user, 120s);
}

TEST(PackagingTest, InstallRegistersTheHandlerAndUninstallTakesItAllAway) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  // A fresh prefix with a space, below a folder named like Quillane's own, with one folder that
  // was there before and must stay.
  const std::string prefix = dir.at("quillane/the prefix");
  dir.makeFolder("quillane/the prefix/bin");
  // The user's list is a link into their dotfiles. Another handler shares the association line
  // with Quillane's; the user had a default of their own and removed Quillane's association.
  const std::string userList =
      "[Added Associations]\nx-scheme-handler/tessaline=other.desktop;quillane.desktop;\n\n"
      "[Default Applications]\nx-scheme-handler/tessaline=previous.desktop\n\n"
      "[Removed Associations]\nx-scheme-handler/tessaline=quillane.desktop;\n";
  dir.makeFile("dotfiles/mimeapps.list", userList);
  dir.makeSymlink("config/mimeapps.list", "../dotfiles/mimeapps.list");
  // Another quillane comes first on PATH: the desktop must not start it.
  dir.makeFile("decoy/quillane", "#!/bin/sh\ntouch \"$0.ran\"\n");
  std::filesystem::permissions(dir.at("decoy/quillane"), std::filesystem::perms::owner_all);
  const Environment user{{"HOME", dir.makeFolder("home")},
                         {"PATH", dir.at("decoy") + ":/usr/bin:/bin"},
                         {"XDG_CONFIG_HOME", dir.at("config")},
                         {"XDG_DATA_HOME", dir.makeFolder("data")},
                         {"XDG_DATA_DIRS", prefix + "/share:/usr/share"}};
  // GIO's answer, which the desktops use: xdg-utils' own lookup takes the Exec key's first word,
  // which is cut short in a prefix with spaces.
  const auto defaultHandler = [&] {
    const std::string output = runProcess("/usr/bin/gio", {"mime", kScheme}, user).standardOutput;
    const auto colon = output.find(": ");
    return colon == std::string::npos ? ""
                                      : output.substr(colon + 2, output.find('\n') - colon - 2);
  };

  const auto installed =
      runProcess(kScript, {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", prefix}, user, 120s);
  ASSERT_EQ(installed.exitStatus, 0) << installed.standardOutput << installed.standardError;
  EXPECT_FALSE(std::filesystem::exists(std::string(QUILLANE_BUILD_DIR) + "/install_manifest.txt"))
      << "left in the build, owned by root after a sudo install";
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("config/mimeapps.list")));
  EXPECT_EQ(defaultHandler(), "quillane.desktop");
  EXPECT_NE(readFile(prefix + "/share/applications/mimeinfo.cache")
                .find("x-scheme-handler/tessaline=quillane.desktop;"),
            std::string::npos);

  // The installed entry is valid and runs the installed executable by its absolute path.
  const std::string entry = prefix + "/share/applications/quillane.desktop";
  const auto validated = runProcess("/usr/bin/desktop-file-validate", {entry}, {});
  EXPECT_EQ(validated.exitStatus, 0);
  EXPECT_EQ(validated.standardOutput + validated.standardError, "");
  const auto entryLines = testing::lines(readFile(entry));
  EXPECT_TRUE(holds(entryLines, "StartupWMClass=quillane"));
  EXPECT_TRUE(holds(entryLines, "MimeType=x-scheme-handler/tessaline;"));
  // A link through GIO reaches it: with no display, its line comes out of gio's output.
  const auto opened = runProcess("/usr/bin/gio", {"open", "tessaline://open?id=root"}, user);
  EXPECT_EQ(opened.exitStatus, 0) << opened.standardError;
  EXPECT_EQ(opened.standardOutput.rfind("alert\tGoogle Drive pour ordinateur n'est pas lancé\t", 0),
            0u)
      << opened.standardOutput << opened.standardError;
  EXPECT_FALSE(std::filesystem::exists(dir.at("decoy/quillane.ran")));

  // The installed executable finds its installed alert program: the alert is a window.
  ChildProcess quillane(prefix + "/bin/quillane", {"tessaline://open?id=root"},
                        session.environment(dir.at("home")), session.scratch("installed"));
  const auto window = session.waitForWindow(testing::kAlertWindowTitle, 30s);
  ASSERT_TRUE(window) << quillane.standardOutput() << quillane.standardError();
  EXPECT_TRUE(session.pressReturn(*window));
  EXPECT_EQ(quillane.waitForExit(30s), 0);
  EXPECT_EQ(quillane.standardOutput(), "");

  // ... and its installed workspace module: the folder goes to the file manager.
  dir.makeFolder("drive-home/Library/CloudStorage/GoogleDrive-x/My Drive");
  {
    const auto fileManager = session.startFileManager1Service();
    ChildProcess opening(prefix + "/bin/quillane", {"tessaline://open?id=root"},
                         session.environment(dir.at("drive-home")), session.scratch("opening"));
    EXPECT_EQ(opening.waitForExit(30s), 0);
    EXPECT_EQ(opening.standardOutput(), "");
    EXPECT_EQ(session.takeFileManager1Calls().size(), 1u);
  }

  const auto removed = runProcess(
      kScript, {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", prefix, "--uninstall"}, user, 60s);
  ASSERT_EQ(removed.exitStatus, 0) << removed.standardOutput << removed.standardError;
  // Of the fresh prefix, only the folder that was there before is left.
  std::vector<std::string> left;
  for (const auto& found : std::filesystem::recursive_directory_iterator(prefix)) {
    left.push_back(found.path().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{prefix + "/bin"});
  // The user's list is as it was before the install, and still the link into the dotfiles;
  // only the shared line loses Quillane (written back as a list of its own).
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("config/mimeapps.list")));
  EXPECT_EQ(readFile(dir.at("config/mimeapps.list")),
            "[Added Associations]\nx-scheme-handler/tessaline=other.desktop;\n\n"
            "[Default Applications]\nx-scheme-handler/tessaline=previous.desktop\n\n"
            "[Removed Associations]\nx-scheme-handler/tessaline=quillane.desktop;\n");
}

// A prefix that did not exist goes whole, with the folders above it that the install made, also
// after a second install over the first.
TEST(PackagingTest, ReinstallIntoAFreshPrefixAndUninstallLeaveNoFolder) {
  ScratchDir dir;
  const Environment user{{"HOME", dir.makeFolder("home")},
                         {"PATH", "/usr/bin:/bin"},
                         {"XDG_CONFIG_HOME", dir.makeFolder("config")},
                         {"XDG_DATA_HOME", dir.makeFolder("data")},
                         {"XDG_DATA_DIRS", dir.at("made/prefix/share") + ":/usr/share"}};
  const std::vector<std::string> install = {"--build-dir", QUILLANE_BUILD_DIR, "--prefix",
                                            dir.at("made/prefix")};
  for (int round = 0; round < 2; ++round) {
    const auto installed = runProcess(kScript, install, user, 120s);
    ASSERT_EQ(installed.exitStatus, 0) << installed.standardError;
  }
  std::vector<std::string> uninstall = install;
  uninstall.push_back("--uninstall");
  const auto removed = runProcess(kScript, uninstall, user, 60s);
  EXPECT_EQ(removed.exitStatus, 0) << removed.standardError;
  EXPECT_FALSE(std::filesystem::exists(dir.at("made")));
}

// Uninstalling with nothing recorded still drops Quillane from the user's lists, and leaves
// alone every list, line and section that does not name it.
TEST(PackagingTest, UninstallEditsOnlyListsThatNameQuillaneAndThroughTheirLinks) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"no tessaline line", "[Default Applications]\ntext/plain=editor.desktop\n",
       "[Default Applications]\ntext/plain=editor.desktop\n"},
      {"another handler's line",
       "[Default Applications]\nx-scheme-handler/tessaline=other.desktop\n",
       "[Default Applications]\nx-scheme-handler/tessaline=other.desktop\n"},
      {"the user's removed association",
       "[Removed Associations]\nx-scheme-handler/tessaline=quillane.desktop;\n",
       "[Removed Associations]\nx-scheme-handler/tessaline=quillane.desktop;\n"},
      {"Quillane as the default, beside a removal",
       "[Default Applications]\nx-scheme-handler/tessaline=quillane.desktop\ntext/plain=e.desktop\n"
       "[Removed Associations]\nx-scheme-handler/tessaline=quillane.desktop;\n",
       "[Default Applications]\ntext/plain=e.desktop\n"
       "[Removed Associations]\nx-scheme-handler/tessaline=quillane.desktop;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.makeFile("dotfiles/mimeapps.list", c.before);
    dir.makeSymlink("config/mimeapps.list", "../dotfiles/mimeapps.list");
    const Environment user{{"HOME", dir.makeFolder("home")},
                           {"PATH", "/usr/bin:/bin"},
                           {"XDG_CONFIG_HOME", dir.at("config")},
                           {"XDG_DATA_HOME", dir.makeFolder("data")}};
    const auto removed = runProcess(
        kScript, {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", dir.at("prefix"), "--uninstall"},
        user, 60s);
    EXPECT_EQ(removed.exitStatus, 0) << removed.standardError;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.at("config/mimeapps.list")));
    EXPECT_EQ(readFile(dir.at("config/mimeapps.list")), c.after);
  }
}

// Runs the bash script `script` as root in a copy-on-write view of the machine's root file
// system (tests/desktop/scratch_root.sh), with the sources, the build and `scratch` bound into it,
// in the environment `user`. The script starts without a quillane package: one that the machine
// has is purged in the view first, so that what the machine holds never decides the outcome.
// `fail MESSAGE` in the script ends it with MESSAGE on standard error.
testing::ProcessResult runInScratchRoot(const std::string& script, const std::string& scratch,
                                        const Environment& user) {
  const std::string prelude =
      "set -euo pipefail; exec >&2; fail() { echo \"$*\"; exit 1; }; script=" +
      testing::shellQuoted(kScript) + "; build=" + testing::shellQuoted(QUILLANE_BUILD_DIR) +
      "; scratch_root=" +
      testing::shellQuoted(std::string(QUILLANE_SOURCE_DIR) + "/tests/desktop/scratch_root.sh") +
      "; folders=(" + testing::shellQuoted(QUILLANE_SOURCE_DIR) + " " +
      testing::shellQuoted(QUILLANE_BUILD_DIR) + " " + testing::shellQuoted(scratch) +
      "); if dpkg-query -W -f='${Status}' quillane 2>/dev/null | grep -q 'ok installed'; then"
      " dpkg --purge quillane >/dev/null; fi; ";
  return runProcess(
      std::string(QUILLANE_SOURCE_DIR) + "/tests/desktop/scratch_root.sh",
      {QUILLANE_SOURCE_DIR, QUILLANE_BUILD_DIR, scratch, "--", "/bin/bash", "-c", prelude + script},
      user, 240s);
}

// A desktop that looks for applications in /share too, where the prefix / puts them.
Environment rootUser(ScratchDir& dir) {
  return {{"HOME", dir.makeFolder("home")},
          {"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"},
          {"TMPDIR", dir.makeFolder("tmp")},
          {"XDG_CONFIG_HOME", dir.makeFolder("config")},
          {"XDG_DATA_HOME", dir.makeFolder("data")},
          {"XDG_DATA_DIRS", "/share:/usr/local/share:/usr/share"}};
}

// The prefix / puts Quillane in /bin, /libexec, /share, ..., and the uninstall must find all of it
// again. The round trip runs in a second copy-on-write view, taken once the first holds no
// quillane package, which must come out of it as it went in.
TEST(PackagingTest, PrefixRootInstallsAndUninstallsLeavingTheRootAsItWas) {
  ScratchDir dir;
  const auto run = runInScratchRoot(
      "left=$(\"$scratch_root\" \"${folders[@]}\" -- /bin/bash -c '"
      "exec >&2; set -e; \"$0\" --build-dir \"$1\" --prefix /"
      "; grep -qx \"Exec=/bin/quillane %U\" /share/applications/quillane.desktop"
      "; test -x /bin/quillane; test -x /libexec/quillane/quillane-alert"
      "; \"$0\" --build-dir \"$1\" --prefix / --uninstall' \"$script\" \"$build\")"
      "; [ -z \"$left\" ] || fail \"left changed on the root file system: $left\"",
      dir.path(), rootUser(dir));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
}

// A file that a package owns is never written over nor removed: the install into / refuses while
// a package of the test's own holds /usr/bin/quillane (which is /bin/quillane on a merged /usr),
// and writes nothing; when the package comes after the install, the uninstall keeps its file and
// removes the rest.
TEST(PackagingTest, APackagesFileIsNeitherReplacedNorRemoved) {
  ScratchDir dir;
  dir.makeFile("owner/DEBIAN/control",
               "Package: quillane-test-owner\nVersion: 1\nArchitecture: all\n"
               "Maintainer: Quillane tests <tests@quillane.example>\n"
               "Description: holds /usr/bin/quillane for the install tests\n");
  dir.makeFile("owner/usr/bin/quillane", "#!/bin/sh\necho package\n");
  const auto run = runInScratchRoot(
      "owner=" + testing::shellQuoted(dir.at("owner")) +
          "; deb=$TMPDIR/owner.deb; dpkg-deb --root-owner-group --build \"$owner\" \"$deb\" "
          ">/dev/null"
          "; [ -L /bin ] || fail '/bin is not a link to /usr/bin here'"
          // The package first: nothing is installed, and the refusal names the file and package.
          "; dpkg -i \"$deb\" >/dev/null"
          "; if refusal=$(\"$script\" --build-dir \"$build\" --prefix / 2>&1); then"
          " fail \"installed over the package: $refusal\"; fi"
          "; [[ $refusal == *'/bin/quillane belongs to the package quillane-test-owner'* ]] ||"
          " fail \"refused without saying why: $refusal\""
          "; [ \"$(cat /usr/bin/quillane)\" = \"$(printf '#!/bin/sh\\necho package')\" ] ||"
          " fail 'the package file was changed'"
          "; for path in /share/quillane /share/applications/quillane.desktop /libexec/quillane; do"
          " [ ! -e \"$path\" ] || fail \"$path was installed\"; done"
          // The install first, then the package: the uninstall keeps the package's file.
          "; dpkg --purge quillane-test-owner >/dev/null"
          "; \"$script\" --build-dir \"$build\" --prefix / >/dev/null"
          "; dpkg -i \"$deb\" >/dev/null"
          "; kept=$(\"$script\" --build-dir \"$build\" --prefix / --uninstall 2>&1) ||"
          " fail \"uninstall failed: $kept\""
          "; [[ $kept == *'kept /bin/quillane: it belongs to the package quillane-test-owner'* ]]"
          " || fail \"kept without saying why: $kept\""
          "; dpkg --verify quillane-test-owner || fail 'the package was changed'"
          "; [ ! -e /libexec/quillane/quillane-alert ] || fail 'the alert helper was left'",
      dir.path(), rootUser(dir));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
}

// A file in the prefix that no install of the script wrote (the user's own) is not written over:
// the install refuses, says why, and writes nothing.
TEST(PackagingTest, InstallRefusesToReplaceAFileItDidNotWrite) {
  ScratchDir dir;
  const std::string prefix = dir.at("prefix");
  const std::string own = dir.makeFile("prefix/bin/quillane", "the user's own");
  const Environment user = searchingUser(dir, prefix);
  const auto installed =
      runProcess(kScript, {"--build-dir", QUILLANE_BUILD_DIR, "--prefix", prefix}, user, 120s);
  EXPECT_NE(installed.exitStatus, 0);
  EXPECT_NE(installed.standardError.find(own + " is there already, and no install of this script "
                                               "wrote it"),
            std::string::npos)
      << installed.standardError;
  EXPECT_EQ(readFile(own), "the user's own");
  std::vector<std::string> inPrefix;
  for (const auto& found : std::filesystem::recursive_directory_iterator(prefix)) {
    inPrefix.push_back(found.path().string());
  }
  EXPECT_EQ(inPrefix, (std::vector<std::string>{prefix + "/bin", own}));
  EXPECT_FALSE(std::filesystem::exists(dir.at("config/mimeapps.list")));
}

// A record that names a file outside the prefix, through ".." or, for an entry that keeps no
// SHA-256 to compare, through a link in the prefix: nothing is removed.
TEST(PackagingTest, UninstallRefusesARecordThatNamesFilesOutsideThePrefix) {
  for (const char* entry : {"prefix/../elsewhere/keep me.txt", "-\tprefix/out/keep me.txt"}) {
    SCOPED_TRACE(entry);
    ScratchDir dir;
    const std::string prefix = dir.at("prefix");
    const std::string bystander = dir.makeFile("elsewhere/keep me.txt", "x");
    const std::string inside = dir.makeFile("prefix/bin/quillane", "x");
    dir.makeSymlink("prefix/out", "../elsewhere");
    std::string line = entry;
    line.replace(line.find("prefix"), 6, prefix);
    const std::string record =
        dir.makeFile("prefix/share/quillane/installed-files", inside + "\n" + line + "\n");
    const auto removed = install(prefix, searchingUser(dir, prefix), true);
    EXPECT_NE(removed.exitStatus, 0);
    EXPECT_NE(removed.standardError.find("keep me.txt"), std::string::npos)
        << removed.standardError;
    EXPECT_TRUE(std::filesystem::exists(bystander));
    EXPECT_TRUE(std::filesystem::exists(inside)) << "nothing is removed";
    EXPECT_TRUE(std::filesystem::exists(record));
  }
}

// A record of the install that is a symbolic link would have the install write what it leads to:
// the install refuses, says why, and writes nothing, neither there nor in the prefix.
TEST(PackagingTest, InstallRefusesARecordThatIsALink) {
  for (const char* record : {"installed-files", "created", "previous-default"}) {
    SCOPED_TRACE(record);
    ScratchDir dir;
    const std::string prefix = dir.at("prefix");
    const std::string bystander = dir.makeFile("dotfiles/keep me", "the user's own\n");
    dir.makeSymlink(std::string("prefix/share/quillane/") + record, "../../../dotfiles/keep me");
    const auto before = entriesBelow(prefix);
    const auto installed = install(prefix, searchingUser(dir, prefix));
    EXPECT_NE(installed.exitStatus, 0);
    EXPECT_NE(installed.standardError.find(prefix + "/share/quillane/" + record), std::string::npos)
        << installed.standardError;
    EXPECT_EQ(readFile(bystander), "the user's own\n");
    EXPECT_EQ(entriesBelow(prefix), before);
    EXPECT_FALSE(std::filesystem::exists(dir.at("config/mimeapps.list")));
  }
}

// A prefix whose bin folder is a link to a folder of the user's: the executable goes there, and
// the uninstall removes it from there again and unregisters the handler.
TEST(PackagingTest, APrefixWhoseBinIsALinkInstallsAndUninstallsThroughIt) {
  ScratchDir dir;
  const std::string prefix = dir.at("prefix");
  dir.makeFolder("own bin");
  dir.makeSymlink("prefix/bin", "../own bin");
  const Environment user = searchingUser(dir, prefix);
  const auto installed = install(prefix, user);
  ASSERT_EQ(installed.exitStatus, 0) << installed.standardError;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.at("own bin/quillane")));

  const auto removed = install(prefix, user, true);
  EXPECT_EQ(removed.exitStatus, 0) << removed.standardError;
  EXPECT_EQ(entriesBelow(dir.at("own bin")), std::vector<std::string>{});
  EXPECT_EQ(entriesBelow(prefix), std::vector<std::string>{prefix + "/bin"});
  EXPECT_EQ(readFile(dir.at("config/mimeapps.list")).find("quillane.desktop"), std::string::npos);
}

// A file that the user put in place of an installed one is the user's: a second install refuses
// to write over it, and the uninstall keeps it, says so, and removes the rest.
TEST(PackagingTest, UninstallKeepsAFileThatTheUserPutInPlaceOfAnInstalledOne) {
  ScratchDir dir;
  const std::string prefix = dir.at("prefix");
  const Environment user = searchingUser(dir, prefix);
  ASSERT_EQ(install(prefix, user).exitStatus, 0);
  const std::string replaced = prefix + "/bin/quillane";
  std::filesystem::remove(replaced);
  dir.makeFile("prefix/bin/quillane", "#!/bin/sh\necho the user's own\n");

  const auto again = install(prefix, user);
  EXPECT_NE(again.exitStatus, 0);
  EXPECT_NE(again.standardError.find(replaced + " has changed since an install of this script"),
            std::string::npos)
      << again.standardError;

  const auto removed = install(prefix, user, true);
  EXPECT_EQ(removed.exitStatus, 0) << removed.standardError;
  EXPECT_NE(removed.standardError.find("kept " + replaced), std::string::npos)
      << removed.standardError;
  EXPECT_EQ(readFile(replaced), "#!/bin/sh\necho the user's own\n");
  EXPECT_EQ(entriesBelow(prefix), (std::vector<std::string>{prefix + "/bin", replaced}));
}

// No desktop would find the handler in a prefix whose share folder it does not search: the install
// says so, fails, and writes nothing (no prefix, no association, no empty section).
TEST(PackagingTest, InstallIntoAPrefixThatNoDesktopSearchesSaysSoAndWritesNothing) {
  ScratchDir dir;
  const std::string prefix = dir.at("unsearched/prefix");
  const Environment user{{"HOME", dir.makeFolder("home")},
                         {"PATH", "/usr/bin:/bin"},
                         {"XDG_CONFIG_HOME", dir.makeFolder("config")},
                         {"XDG_DATA_HOME", dir.makeFolder("data")},
                         {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"}};
  const auto installed = install(prefix, user);
  EXPECT_NE(installed.exitStatus, 0);
  EXPECT_NE(installed.standardError.find("no desktop looks for applications in " + prefix +
                                         "/share/applications"),
            std::string::npos)
      << installed.standardError;
  EXPECT_EQ(installed.standardOutput.find("handler of tessaline: links ("), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.at("unsearched")));
  EXPECT_EQ(entriesBelow(dir.at("config")), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillane
