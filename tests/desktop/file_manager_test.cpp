// Quillane on the desktop, through the executable: the exact calls that the file manager receives
// on the session bus, and the default handler for folders when the file manager cannot be reached.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/desktop/desktop_session.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::DesktopSession;
using testing::Environment;
using testing::runQuillane;
using testing::ScratchDir;
using Lines = std::vector<std::string>;

const std::string kRootLink = "tessaline://open?id=root";
const std::string kMyDrive = "Library/CloudStorage/GoogleDrive-x/My Drive";
const std::string kMyDriveInURI = "/Library/CloudStorage/GoogleDrive-x/My%20Drive";

// A home folder `name` in `dir` whose only drive is one account's My Drive.
std::string makeRootHome(const ScratchDir& dir, const std::string& name) {
  dir.makeFolder(name + "/" + kMyDrive);
  return dir.at(name);
}

// A home folder `name` in `dir` whose My Drive is a link to the application bundle `bundle` in
// the home folder, so that showing it reveals the bundle rather than opening it.
std::string makeBundleHome(const ScratchDir& dir, const std::string& name,
                           const std::string& bundle) {
  dir.makeFolder(name + "/" + bundle + "/Contents");
  dir.makeFolder(name + "/Library/CloudStorage/GoogleDrive-x");
  dir.makeSymlink(name + "/" + kMyDrive, dir.at(name + "/" + bundle));
  return dir.at(name);
}

TEST(FileManagerCallTest, ShowFoldersCarriesTheStartupIdTheDesktopHandedOver) {
  static const struct {
    const char* name;
    Environment handedOver;
    const char* startupId;
  } cases[] = {
      {"none", {}, ""},
      {"X11 startup id", {{"DESKTOP_STARTUP_ID", "launcher-1_TIME42"}}, "launcher-1_TIME42"},
      {"Wayland token first",
       {{"XDG_ACTIVATION_TOKEN", "token-7"}, {"DESKTOP_STARTUP_ID", "launcher-1_TIME42"}},
       "token-7"},
      {"empty token", {{"XDG_ACTIVATION_TOKEN", ""}, {"DESKTOP_STARTUP_ID", "id-3"}}, "id-3"},
  };
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir, "home");
  const auto fileManager = session.startFileManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment = session.environment(home);
    environment.insert(c.handedOver.begin(), c.handedOver.end());
    const auto run = runQuillane({kRootLink}, environment);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(session.takeFileManagerCalls(), Lines{"ShowFolders\t" + std::string(c.startupId) +
                                                    "\tfile://" + home + kMyDriveInURI});
  }
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{});
}

TEST(FileManagerCallTest, URIsReachTheFileManagerIntactWhateverTheNamesHold) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  // Spaces, "#", "%", accents and « » in the folder names, escaped byte by byte in UTF-8.
  const std::string folderHome = makeRootHome(dir, "a b#c%d été « x »");
  const std::string bundleHome = makeBundleHome(dir, "h#1", "Notes 100% « été ».app");
  const std::string folderHomeInURI =
      "file://" + dir.path() + "/a%20b%23c%25d%20%C3%A9t%C3%A9%20%C2%AB%20x%20%C2%BB";
  const std::string bundleInURI =
      "file://" + dir.path() + "/h%231/Notes%20100%25%20%C2%AB%20%C3%A9t%C3%A9%20%C2%BB.app";
  const auto fileManager = session.startFileManager();

  const auto opened = runQuillane({kRootLink}, session.environment(folderHome));
  EXPECT_EQ(opened.exitStatus, 0);
  EXPECT_EQ(session.takeFileManagerCalls(),
            Lines{"ShowFolders\t\t" + folderHomeInURI + kMyDriveInURI});

  const auto revealed = runQuillane({kRootLink}, session.environment(bundleHome));
  EXPECT_EQ(revealed.exitStatus, 0);
  EXPECT_EQ(session.takeFileManagerCalls(), Lines{"ShowItems\t\t" + bundleInURI});
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{});
}

// How the file manager fails to answer.
struct Failure {
  const char* name;
  const char* answer;  // how the recording file manager answers; null when none runs
  bool sessionBus;     // whether there is a session bus at all
};

void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failure.name;
}

class FileManagerFallbackTest : public ::testing::TestWithParam<Failure> {};

TEST_P(FileManagerFallbackTest, FolderGoesToTheDefaultHandlerAndARevealToTheEnclosingFolder) {
  const Failure& failure = GetParam();
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string folderHome = makeRootHome(dir, "home");
  const std::string bundleHome = makeBundleHome(dir, "bundle home", "Tool.app");
  std::unique_ptr<testing::ChildProcess> fileManager;
  if (failure.answer != nullptr) {
    fileManager = session.startFileManager(failure.answer);
  }
  const auto environment = [&](const std::string& home) {
    Environment environment = session.environment(home);
    if (!failure.sessionBus) {
      environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + dir.at("no-bus-here");
    }
    return environment;
  };

  const auto opened = runQuillane({kRootLink}, environment(folderHome));
  EXPECT_EQ(opened.exitStatus, 0);
  EXPECT_EQ(opened.standardOutput, "");
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{folderHome + "/" + kMyDrive});

  // The bundle is a folder too, so launching it would reach the stand-in: only its folder does.
  const auto revealed = runQuillane({kRootLink}, environment(bundleHome));
  EXPECT_EQ(revealed.exitStatus, 0);
  EXPECT_EQ(revealed.standardOutput, "");
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{bundleHome});

  if (failure.answer != nullptr) {
    EXPECT_EQ(session.takeFileManagerCalls(),
              (Lines{"ShowFolders\t\tfile://" + folderHome + kMyDriveInURI,
                     "ShowItems\t\tfile://" + dir.path() + "/bundle%20home/Tool.app"}));
  }
  if (failure.answer != nullptr && std::string(failure.answer) == "hang") {
    EXPECT_GE(opened.elapsed, 5000ms);
    EXPECT_GE(revealed.elapsed, 5000ms);
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, FileManagerFallbackTest,
                         ::testing::Values(Failure{"ErrorAnswer", "error", true},
                                           Failure{"Timeout", "hang", true},
                                           Failure{"NoFileManager", nullptr, true},
                                           Failure{"NoSessionBus", nullptr, false}),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillane
