// Quillane on the desktop, through the executable: the exact calls that the file manager receives
// on the session bus, and the default handler for folders when the file manager cannot be reached.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/freedesktop/workspace.h"
#include "platform/linux/workspace_module.h"
#include "tests/desktop/desktop_session.h"
#include "tests/desktop/private_bus.h"
#include "tests/desktop/process_sweep.h"
#include "tests/support/run_process.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DesktopSession;
using testing::Environment;
using testing::fileURI;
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

// The link to the one file of a file home.
const std::string kFileLink = "tessaline://open?id=file";

// A home folder `name` in `dir` whose My Drive holds the file `file`, which its account's database
// knows, so that the file link reveals it.
std::string makeFileHome(const ScratchDir& dir, const std::string& name, const std::string& file) {
  dir.makeFile(name + "/" + kMyDrive + "/" + file);
  dir.makeFolder(name + "/Library/Application Support/Google/DriveFS/acct");
  testing::DriveFsDatabase db;
  db.folder(1, "top", "My Drive").file(2, "file", file, 1);
  db.write(dir.at(name + "/Library/Application Support/Google/DriveFS/acct/metadata_sqlite_db"));
  return dir.at(name);
}

TEST(FileManager1CallTest, ShowFoldersCarriesTheStartupIdTheDesktopHandedOver) {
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
      {"not UTF-8", {{"DESKTOP_STARTUP_ID", "id-\xff\xfe"}}, ""},
  };
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir, "home");
  const auto fileManager = session.startFileManager1Service();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment = session.environment(home);
    environment.insert(c.handedOver.begin(), c.handedOver.end());
    const auto run = runQuillane({kRootLink}, environment);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "") << "no GLib warning nor critical";
    EXPECT_EQ(session.takeFileManager1Calls(), Lines{"ShowFolders\t" + std::string(c.startupId) +
                                                     "\t" + fileURI(home) + kMyDriveInURI});
  }
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{});
}

// What the process has loaded while its call waits on the file manager: the workspace module
// with GIO, and never the shared C++ runtime when the build links its own (the module carries
// one too), nor GTK (the alert program's).
TEST(FileManager1CallTest, TheDesktopPathLoadsTheModuleButNoSharedCxxRuntimeNorGtk) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir, "home");
  const auto fileManager = session.startFileManager1Service("hang");
  ChildProcess quillane(QUILLANE_EXECUTABLE, {kRootLink}, session.environment(home),
                        session.scratch("loaded-libraries"));
  Lines calls;
  for (int i = 0; i < 200 && (calls = session.takeFileManager1Calls()).empty(); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(calls, Lines{"ShowFolders\t\t" + fileURI(home) + kMyDriveInURI});
  std::ifstream mapsFile("/proc/" + std::to_string(quillane.pid()) + "/maps");
  const std::string maps((std::istreambuf_iterator<char>(mapsFile)),
                         std::istreambuf_iterator<char>());
  EXPECT_NE(maps.find("quillane-freedesktop.so"), std::string::npos);
  EXPECT_NE(maps.find("libgio-2.0.so"), std::string::npos);
  EXPECT_EQ(maps.find("libgtk-3.so"), std::string::npos);
#if QUILLANE_STATIC_LINKING
  EXPECT_EQ(maps.find("libstdc++.so"), std::string::npos) << maps;
#endif
}

TEST(FileManager1CallTest, AWaylandDisplayAloneSelectsTheDesktop) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir, "home");
  const auto fileManager = session.startFileManager1Service();
  Environment environment = session.environment(home);
  environment.erase("DISPLAY");
  environment["WAYLAND_DISPLAY"] = "wayland-without-compositor";
  const auto run = runQuillane({kRootLink}, environment);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(session.takeFileManager1Calls(),
            Lines{"ShowFolders\t\t" + fileURI(home) + kMyDriveInURI});
}

TEST(FileManager1CallTest, URIsReachTheFileManagerIntactWhateverTheNamesHold) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  // Spaces, "#", "%", accents and « » in the folder names, escaped byte by byte in UTF-8.
  const std::string folderHome = makeRootHome(dir, "a b#c%d été « x »");
  const std::string fileHome = makeFileHome(dir, "h#1", "Notes 100% « été ».txt");
  const std::string folderHomeInURI =
      fileURI(dir.path()) + "/a%20b%23c%25d%20%C3%A9t%C3%A9%20%C2%AB%20x%20%C2%BB";
  const std::string fileInURI = fileURI(dir.path()) + "/h%231" + kMyDriveInURI +
                                "/Notes%20100%25%20%C2%AB%20%C3%A9t%C3%A9%20%C2%BB.txt";
  const auto fileManager = session.startFileManager1Service();

  const auto opened = runQuillane({kRootLink}, session.environment(folderHome));
  EXPECT_EQ(opened.exitStatus, 0);
  EXPECT_EQ(session.takeFileManager1Calls(),
            Lines{"ShowFolders\t\t" + folderHomeInURI + kMyDriveInURI});

  const auto revealed = runQuillane({kFileLink}, session.environment(fileHome));
  EXPECT_EQ(revealed.exitStatus, 0);
  EXPECT_EQ(session.takeFileManager1Calls(), Lines{"ShowItems\t\t" + fileInURI});
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{});
}

// Which session bus Quillane is given.
enum class Bus {
  testBus,        // the tests' private bus
  missingSocket,  // an address at which nothing listens
  silentSocket,   // a socket that takes the connection and never says a word
  unset,          // no address and no $XDG_RUNTIME_DIR/bus: there is no bus, none is autolaunched
};

// How the file manager fails to answer.
struct Failure {
  const char* name;
  const char* answer;  // how the recording FileManager1 service answers; null when none runs
  Bus bus;
};

void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failure.name;
}

// A Unix socket that accepts connections (the kernel completes them from the backlog) and never
// reads or writes: a session bus that hangs.
class SilentSocket {
 public:
  explicit SilentSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 16) != 0) {
      throw std::runtime_error("cannot listen at " + path);
    }
  }
  ~SilentSocket() { close(fd_); }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;

 private:
  int fd_;
};

class FileManager1FallbackTest : public ::testing::TestWithParam<Failure> {};

TEST_P(FileManager1FallbackTest, FolderGoesToTheDefaultHandlerAndARevealToTheEnclosingFolder) {
  const Failure& failure = GetParam();
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string folderHome = makeRootHome(dir, "home");
  const std::string fileHome = makeFileHome(dir, "file home", "Tool.txt");
  std::unique_ptr<testing::ChildProcess> fileManager;
  if (failure.answer != nullptr) {
    fileManager = session.startFileManager1Service(failure.answer);
  }
  std::optional<SilentSocket> silent;
  if (failure.bus == Bus::silentSocket) {
    silent.emplace(dir.at("silent-bus"));
  }
  const auto environment = [&](const std::string& home) {
    Environment environment = session.environment(home);
    switch (failure.bus) {
      case Bus::testBus:
        break;
      case Bus::missingSocket:
        environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + dir.at("no-bus-here");
        break;
      case Bus::silentSocket:
        environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + dir.at("silent-bus");
        break;
      case Bus::unset:
        environment.erase("DBUS_SESSION_BUS_ADDRESS");
        environment["XDG_RUNTIME_DIR"] = dir.makeFolder("runtime without bus");
        break;
    }
    return environment;
  };

  // takeDefaultHandlerLaunches() also fails when anything Quillane started is left running, such
  // as an autolaunched bus.
  const auto opened = runQuillane({kRootLink}, environment(folderHome));
  EXPECT_EQ(opened.exitStatus, 0) << opened.standardError;
  EXPECT_EQ(opened.standardOutput, "");
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{folderHome + "/" + kMyDrive});

  // A file is never launched: only its folder is opened.
  const auto revealed = runQuillane({kFileLink}, environment(fileHome));
  EXPECT_EQ(revealed.exitStatus, 0) << revealed.standardError;
  EXPECT_EQ(revealed.standardOutput, "");
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{fileHome + "/" + kMyDrive});

  const Lines calls = session.takeFileManager1Calls();
  if (failure.answer != nullptr && failure.bus == Bus::testBus) {
    EXPECT_EQ(calls, (Lines{"ShowFolders\t\t" + fileURI(folderHome) + kMyDriveInURI,
                            "ShowItems\t\t" + fileURI(fileHome) + kMyDriveInURI + "/Tool.txt"}));
  } else {
    EXPECT_EQ(calls, Lines{});
  }
  for (const auto elapsed : {opened.elapsed, revealed.elapsed}) {
    if (failure.bus == Bus::silentSocket) {
      EXPECT_GE(elapsed, kFileManager1CallTimeout);
      EXPECT_LT(elapsed, kFileManager1CallTimeout + 20s);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, FileManager1FallbackTest,
                         ::testing::Values(Failure{"ErrorAnswer", "error", Bus::testBus},
                                           Failure{"NoFileManager", nullptr, Bus::testBus},
                                           Failure{"NoSessionBus", nullptr, Bus::missingSocket},
                                           // The file manager waits on the tests' bus, which
                                           // Quillane must not reach.
                                           Failure{"SilentBus", "success", Bus::silentSocket},
                                           Failure{"NoBusAddress", "success", Bus::unset}),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           return std::string(info.param.name);
                         });

TEST(FileManager1CallTest, WithoutAnAddressTheBusAtTheRuntimeFolderServes) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir, "home");
  const char* inherited = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string address = inherited != nullptr ? inherited : "";
  const std::string::size_type start = address.find("unix:path=");
  ASSERT_NE(start, std::string::npos) << address;
  const std::string socketPath =
      address.substr(start + 10, address.find_first_of(",;", start) - start - 10);
  dir.makeFolder("runtime");
  dir.makeSymlink("runtime/bus", socketPath);
  const auto fileManager = session.startFileManager1Service();

  Environment environment = session.environment(home);
  environment.erase("DBUS_SESSION_BUS_ADDRESS");
  environment["XDG_RUNTIME_DIR"] = dir.at("runtime");
  const auto run = runQuillane({kRootLink}, environment);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(session.takeFileManager1Calls(),
            Lines{"ShowFolders\t\t" + fileURI(home) + kMyDriveInURI});
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{});
}

// With a session bus that starts the GVfs daemons and no XDG_RUNTIME_DIR, GIO's GVfs module in
// Quillane's process asked for them while opening a folder with the default handler, and they
// made ~/.cache/gvfsd and ~/.cache/gvfs. GIO stays on the local file system: the home stays as
// it was, and the folder still opens.
TEST(FileManager1CallTest, AFolderOpenedByTheDefaultHandlerWritesNothingInTheHome) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir dir;
  const std::string home = makeRootHome(dir, "home");
  const auto homeBefore = testing::lines(
      testing::runProcess("/usr/bin/find", {home}, {{"PATH", "/usr/bin:/bin"}}).standardOutput);
  Environment environment = session.environment(home);
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "GSETTINGS_BACKEND"}) {
    environment.erase(name);
  }
  // The services the bus starts carry this entry, so that they can be ended by their ids.
  const std::string marker = dir.path();
  Environment busEnvironment = environment;
  busEnvironment["QUILLANE_TEST_SERVICES"] = marker;
  std::optional<testing::PrivateBus> bus;
  bus.emplace(dir.at("bus"), busEnvironment);
  for (const char* name : {"org.gtk.vfs.Daemon", "org.gtk.vfs.Metadata"}) {
    bus->copyService(std::string("/usr/share/dbus-1/services/") + name + ".service", name);
  }
  environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();

  const auto opened = runQuillane({kRootLink}, environment);
  EXPECT_EQ(opened.exitStatus, 0) << opened.standardError;
  EXPECT_EQ(opened.standardOutput, "");
  testing::endProcessesWithEnvironmentEntry("QUILLANE_TEST_SERVICES=" + marker);
  bus.reset();
  EXPECT_EQ(session.takeDefaultHandlerLaunches(), Lines{home + "/" + kMyDrive});
  EXPECT_EQ(
      testing::lines(
          testing::runProcess("/usr/bin/find", {home}, {{"PATH", "/usr/bin:/bin"}}).standardOutput),
      homeBefore);
}

}  // namespace
}  // namespace quillane
