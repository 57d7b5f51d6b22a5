// A file manager that is slow to answer or to start, or that only answers once the default
// handler has started it, and the launch's activation token: the user gets one window where
// that can be had, the selection where it can be had, and the token goes to the one thing that
// shows it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/freedesktop/workspace.h"
#include "tests/desktop/desktop_session.h"
#include "tests/desktop/private_bus.h"
#include "tests/desktop/process_sweep.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::DesktopSession;
using testing::Environment;
using testing::fileURI;
using testing::readFile;
using testing::runQuillane;
using testing::ScratchDir;
using Lines = std::vector<std::string>;

const std::string kRootLink = "tessaline://open?id=root";
const std::string kMyDrive = "Library/CloudStorage/GoogleDrive-x/My Drive";
const std::string kMyDriveInURI = "/Library/CloudStorage/GoogleDrive-x/My%20Drive";

std::string makeRootHome(const ScratchDir& dir) {
  dir.makeFolder("home/" + kMyDrive);
  return dir.at("home");
}

TEST(SlowFileManager1Test, ALateAnswerFromTheOwnerOpensNoSecondWindow) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir);
  const auto fileManager = session.startFileManager1Service("late:7000");
  const auto run = runQuillane({kRootLink}, session.environment(home));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(session.takeFileManager1Calls(),
            Lines{"ShowFolders\t\t" + fileURI(home) + kMyDriveInURI});
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{});
  EXPECT_GE(run.elapsed, 7s);
  EXPECT_LT(run.elapsed, kLateAnswerLimit);
}

TEST(SlowFileManager1Test, AnOwnerThatNeverAnswersGetsTheDefaultHandlerAtTheLimit) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir);
  const auto fileManager = session.startFileManager1Service("hang");
  const auto run = runQuillane({kRootLink}, session.environment(home));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(session.takeFileManager1Calls().size(), 1u);
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{home + "/" + kMyDrive});
  EXPECT_GE(run.elapsed, kLateAnswerLimit);
  EXPECT_LT(run.elapsed, kLateAnswerLimit + 10s);
}

// The bus is still starting the file manager at the deadline: the default handler opens the
// folder, and the call that the bus held is withdrawn, so the file manager never shows it. The
// second link, handled while the file manager comes up, reaches it.
TEST(SlowFileManager1Test, AFileManagerStillStartingAtTheDeadlineNeverGetsTheCall) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir);
  const std::string log = dir.at("slow-file-manager.log");
  Environment environment = session.environment(home);
  Environment busEnvironment = environment;
  busEnvironment["QUILLANE_FILE_MANAGER_LOG"] = log;
  auto bus = std::make_unique<testing::PrivateBus>(dir.at("bus"), busEnvironment);
  bus->addService("org.freedesktop.FileManager1",
                  std::string(QUILLANE_FILE_MANAGER1_SERVICE) + " - success 8000");
  environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();

  const auto run = runQuillane({kRootLink, kRootLink}, environment);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_GE(run.elapsed, 8s);
  EXPECT_LT(run.elapsed, 2 * kFileManager1CallTimeout);
  EXPECT_EQ(readFile(log), "ShowFolders\t\t" + fileURI(home) + kMyDriveInURI + "\n");
  bus.reset();  // the file manager loses the bus and ends
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{home + "/" + kMyDrive});
}

// A file manager that the bus cannot start but that takes the name once the default handler has
// started it (pcmanfm-qt): after the default handler has opened the item's folder, the item is
// shown to it once more, to be selected. The token went to the handler.
TEST(SecondRevealTest, TheFileManagerTheDefaultHandlerStartedIsAskedToSelectTheItem) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  // A home whose My Drive holds a file that its database knows: the file link reveals it.
  dir.makeFile("home/" + kMyDrive + "/Tool.txt");
  dir.makeFolder("home/Library/Application Support/Google/DriveFS/acct");
  testing::DriveFsDatabase db;
  db.folder(1, "top", "My Drive").file(2, "file", "Tool.txt", 1);
  db.write(dir.at("home/Library/Application Support/Google/DriveFS/acct/metadata_sqlite_db"));
  const std::string log = dir.at("started-file-manager.log");
  // The handler becomes the recording FileManager1 service, which takes the name a moment later.
  const std::string script =
      dir.makeFile("bin/start-file-manager",
                   "#!/bin/sh\nexec " + testing::shellQuoted(QUILLANE_FILE_MANAGER1_SERVICE) + " " +
                       testing::shellQuoted(log) + " success 300\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  dir.makeFile("data/applications/start-file-manager.desktop",
               "[Desktop Entry]\nType=Application\nName=Starter\nExec=start-file-manager %u\n"
               "MimeType=inode/directory;\nNoDisplay=true\n");
  dir.makeFile("config/mimeapps.list",
               "[Default Applications]\ninode/directory=start-file-manager.desktop\n");
  Environment environment = session.environment(dir.at("home"));
  environment["PATH"] = dir.at("bin") + ":" + environment["PATH"];
  environment["XDG_DATA_HOME"] = dir.at("data");
  environment["XDG_CONFIG_HOME"] = dir.at("config");
  environment["XDG_ACTIVATION_TOKEN"] = "token-3";
  const std::string marker = "QUILLANE_SECOND_REVEAL=" + std::to_string(getpid());
  environment["QUILLANE_SECOND_REVEAL"] = std::to_string(getpid());

  const auto run = runQuillane({"tessaline://open?id=file"}, environment);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_LT(run.elapsed, kSecondRevealWait);
  EXPECT_EQ(readFile(log),
            "ShowItems\t\t" + fileURI(dir.at("home")) + kMyDriveInURI + "/Tool.txt\n");
  EXPECT_FALSE(testing::endProcessesWithEnvironmentEntry(marker).empty())
      << "the handler was started";
}

// A default handler for folders that records the folder and the activation variables it got.
struct TokenRecordingHandler {
  explicit TokenRecordingHandler(const ScratchDir& dir) : log(dir.at("token-launches.log")) {
    const std::string script = dir.makeFile(
        "bin/record-token",
        "#!/bin/sh\nprintf '%s XDG_ACTIVATION_TOKEN=%s DESKTOP_STARTUP_ID=%s\\n' \"$1\" "
        "\"${XDG_ACTIVATION_TOKEN-unset}\" \"${DESKTOP_STARTUP_ID-unset}\" >> " +
            testing::shellQuoted(log) + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    dir.makeFile("data/applications/record-token.desktop",
                 "[Desktop Entry]\nType=Application\nName=Token recorder\nExec=record-token %u\n"
                 "MimeType=inode/directory;\nNoDisplay=true\n");
    dir.makeFile("config/mimeapps.list",
                 "[Default Applications]\ninode/directory=record-token.desktop\n");
  }
  // `environment` with this handler as the default for folders.
  Environment use(Environment environment, const ScratchDir& dir) const {
    environment["PATH"] = dir.at("bin") + ":" + environment["PATH"];
    environment["XDG_DATA_HOME"] = dir.at("data");
    environment["XDG_CONFIG_HOME"] = dir.at("config");
    return environment;
  }
  std::string log;
};

TEST(WorkspaceActivationTokenTest, OnlyTheFirstLocationShownGetsTheToken) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir);
  const auto fileManager = session.startFileManager1Service();
  Environment environment = session.environment(home);
  environment["XDG_ACTIVATION_TOKEN"] = "token-1";
  const auto run = runQuillane({kRootLink, kRootLink}, environment);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string uri = fileURI(home) + kMyDriveInURI;
  EXPECT_EQ(session.takeFileManager1Calls(),
            (Lines{"ShowFolders\ttoken-1\t" + uri, "ShowFolders\t\t" + uri}));
}

// The default handler gets the token only when the call that carried it reached no file manager;
// one that had the call may have used it. Nor does it inherit the variables Quillane was given.
TEST(WorkspaceActivationTokenTest, TheDefaultHandlerGetsTheTokenOnlyWhenNoFileManagerHadIt) {
  static const struct {
    const char* name;
    const char* answer;  // how the recording FileManager1 service answers; null when none runs
    const char* expectedVariables;
  } cases[] = {
      {"no file manager", nullptr, "XDG_ACTIVATION_TOKEN=token-2 DESKTOP_STARTUP_ID=token-2"},
      {"error answer", "error", "XDG_ACTIVATION_TOKEN=unset DESKTOP_STARTUP_ID=unset"},
  };
  DesktopSession& session = DesktopSession::current();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string home = makeRootHome(dir);
    const TokenRecordingHandler handler(dir);
    std::unique_ptr<testing::ChildProcess> fileManager;
    if (c.answer != nullptr) {
      fileManager = session.startFileManager1Service(c.answer);
    }
    Environment environment = handler.use(session.environment(home), dir);
    environment["XDG_ACTIVATION_TOKEN"] = "token-2";
    environment["DESKTOP_STARTUP_ID"] = "startup-2";
    const auto run = runQuillane({kRootLink}, environment);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    session.takeDefaultHandlerLaunches();  // waits for the handler to end
    EXPECT_EQ(readFile(handler.log), home + "/" + kMyDrive + " " + c.expectedVariables + "\n");
    session.takeFileManager1Calls();
  }
}

}  // namespace
}  // namespace quillane
