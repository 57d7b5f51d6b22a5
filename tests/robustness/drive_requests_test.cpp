// What a link costs a streaming drive, and how long a slow one is waited for, on the tests' own
// FUSE drive (quillane_test_drive_fs), which caches nothing, lets the kernel cache nothing and
// logs every request: a deep link asks one lookup a level and nothing twice, and a drive that
// answers every request, however slowly, is never taken for one that does not answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/texts.h"
#include "tests/robustness/drive_home.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/test_drive_mount.h"

namespace quillane::testing {
namespace {

namespace fs = std::filesystem;
using Mode = TestDriveMount::Mode;

// A drive served from a folder of the test's own, mounted at the home's mount for the length of
// the test, every request logged.
class ServedDrive {
 public:
  ServedDrive(const DriveHome& home, const ScratchDir& source, int latencyMs)
      : log_(logFolder_.at("requests")),
        mount_(QUILLANE_TEST_DRIVE_FS, home.at(DriveHome::kMount), Mode::answering,
               {source.path(), latencyMs, log_}) {}

  // The requests logged so far, in order, each "kind<TAB>path below the mount".
  std::vector<std::string> requests() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  void forget() const { std::ofstream(log_, std::ios::trunc); }

 private:
  ScratchDir logFolder_;
  std::string log_;
  TestDriveMount mount_;
};

// My Drive / L1 / ... / L`depth` in the database and in `source`, with Note.txt in the last.
void writeDeepChain(const DriveHome& home, const ScratchDir& source, int depth) {
  DriveFsDatabase db;
  db.folder(1, "top", "My Drive");
  std::string path = "My Drive";
  for (int level = 1; level <= depth; ++level) {
    const std::string title = "L" + std::to_string(level);
    db.folder(level + 1, level == depth ? "deep" : "f" + std::to_string(level), title, level);
    path += "/" + title;
  }
  db.file(100, "note", "Note.txt", depth + 1);
  home.writeDatabase("acct", db);
  source.makeFolder(path);
  source.makeFile(path + "/Note.txt");
}

TEST(DriveRequestsTest, ADeepLinkAsksOneLookupALevelAndNothingTwice) {
  DriveHome home;
  ScratchDir source;
  writeDeepChain(home, source, 10);
  const ServedDrive drive(home, source, 0);
  // The mount's own stat, the My Drive folder, then each level once; for the file, the file.
  std::vector<std::string> folder = {"getattr\t/", "getattr\t/My Drive"};
  std::string path = "/My Drive";
  for (int level = 1; level <= 10; ++level) {
    path += "/L" + std::to_string(level);
    folder.push_back("getattr\t" + path);
  }
  std::vector<std::string> file = folder;
  file.push_back("getattr\t" + path + "/Note.txt");
  const std::string mounted = fs::canonical(home.at(DriveHome::kMount)).string();
  const struct {
    const char* link;
    std::string line;
    std::vector<std::string> requests;
  } cases[] = {
      {"tessaline://open?id=deep", openLine(mounted + path), folder},
      {"tessaline://open?id=note", "reveal\t" + mounted + path + "/Note.txt\n", file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    drive.forget();
    const ProcessResult run = home.run({c.link});
    EXPECT_EQ(run.standardOutput, c.line) << run.standardError;
    EXPECT_EQ(drive.requests(), c.requests);
  }
}

// The outcome of `link` through the delegate, whose disk work may go `limit` without progress.
std::vector<std::string> eventsOf(const DriveHome& home, const std::string& link,
                                  std::chrono::milliseconds limit) {
  const RealFileSystem fm(home.dir().url());
  DesktopLog log;
  FakeApplication app(log);
  RecordingWorkspace workspace(log);
  RecordingAlerts alerts(log);
  AppDelegate delegate(app, workspace, alerts, fm, linuxTexts(), limit);
  app.run(delegate, {link});
  EXPECT_FALSE(delegate.abandonedDiskWork());
  return log.events;
}

// Every request is answered, each well within the limit, and all of them take longer than the
// limit (though less than the total that the deadline allows, four times the limit): a deep link
// on a drive that answers each request in 100 ms, and a link whose rules try every one of 700 top
// folders as a start, two requests each, on a drive that answers in 2 ms. Each answer is
// progress, so the folder opens.
TEST(SlowDriveTest, ADriveThatAnswersEveryRequestIsWaitedFor) {
  constexpr std::chrono::milliseconds kLimit{2000};
  const struct {
    const char* name;
    int latencyMs;
    std::function<std::string(const DriveHome&, const ScratchDir&)> write;  // gives the answer
  } cases[] = {
      {"a deep link, 100 ms a request", 100,
       [](const DriveHome& home, const ScratchDir& source) {
         writeDeepChain(home, source, 30);
         std::string path = "/My Drive";
         for (int level = 1; level <= 30; ++level) {
           path += "/L" + std::to_string(level);
         }
         return path;
       }},
      {"700 top folders, 2 ms a request", 2,
       [](const DriveHome& home, const ScratchDir& source) {
         DriveFsDatabase db;
         db.folder(1, "deep", "Projets");
         home.writeDatabase("acct", db);
         source.makeFolder("Shared drives/Projets");
         for (int i = 0; i < 700; ++i) {
           source.makeFolder("Dossier " + std::to_string(10000 + i));
         }
         return std::string("/Shared drives/Projets");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DriveHome home;
    ScratchDir source;
    const std::string answer = c.write(home, source);
    const ServedDrive drive(home, source, c.latencyMs);
    const std::vector<std::string> events = eventsOf(home, "tessaline://open?id=deep", kLimit);
    const std::string mounted = fs::canonical(home.at(DriveHome::kMount)).string();
    EXPECT_EQ(events,
              (std::vector<std::string>{"timer 600ms", "open " + mounted + answer, "terminate"}));
    // The drive took longer than the limit in all, by its own latency alone.
    EXPECT_GT(static_cast<long>(drive.requests().size()) * c.latencyMs, kLimit.count());
  }
}

}  // namespace
}  // namespace quillane::testing
