#include "app/app_delegate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "app/texts.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::DesktopLog;
using testing::FakeApplication;
using testing::RecordingAlerts;
using testing::RecordingFileSystem;
using testing::RecordingWorkspace;
using testing::ScratchDir;

const std::string kMount = "Library/CloudStorage/GoogleDrive-ada@example.com";

const std::string kWelcome =
    std::string("alert ") + linuxTexts().welcomeTitle + " | " + linuxTexts().welcomeText;
const std::string kUnrecognised = std::string("alert ") + linuxTexts().unrecognisedLinkTitle +
                                  " | " + linuxTexts().unrecognisedLinkText;
const std::string kNotRunning = std::string("alert ") + linuxTexts().driveNotRunningTitle + " | " +
                                linuxTexts().driveNotRunningText;

// A delegate over fakes and a scratch home folder.
class AppDelegateTest : public ::testing::Test {
 protected:
  AppDelegateTest()
      : fm(home.url()),
        app(log),
        workspace(log),
        alerts(log),
        delegate(app, workspace, alerts, fm, linuxTexts()) {}

  std::vector<std::string> launchWith(std::vector<std::string> links) {
    app.run(delegate, std::move(links));
    return log.events;
  }

  ScratchDir home;
  RecordingFileSystem fm;
  DesktopLog log;
  FakeApplication app;
  RecordingWorkspace workspace;
  RecordingAlerts alerts;
  AppDelegate delegate;
};

TEST_F(AppDelegateTest, WithoutLinksTheWelcomeShowsWhenTheTimerFires) {
  EXPECT_EQ(launchWith({}), std::vector<std::string>{"timer 600ms"});
  EXPECT_FALSE(delegate.receivedURL());
  app.fireTimers();
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"timer 600ms", "activate", kWelcome, "terminate"}));
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_EQ(alerts.texts.front().kind, AlertKind::information);
}

TEST_F(AppDelegateTest, LinksBeforeTheTimerSuppressTheWelcome) {
  launchWith({"https://example.com/?id=A"});
  EXPECT_TRUE(delegate.receivedURL());
  app.fireTimers();
  EXPECT_EQ(log.events, (std::vector<std::string>{"timer 600ms", "terminate"}));
}

TEST_F(AppDelegateTest, AnEmptyListEndsAtOnceWithoutWelcome) {
  launchWith({});
  delegate.applicationOpenLinks({});
  app.fireTimers();
  EXPECT_EQ(log.events, (std::vector<std::string>{"timer 600ms", "terminate"}));
}

TEST_F(AppDelegateTest, TimerDuringALinkAlertDoesNothing) {
  alerts.whileShown = [&] { app.fireTimers(); };  // the timer fires inside the modal loop
  launchWith({"tessaline://open?id=a.b"});
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"timer 600ms", "activate", kUnrecognised, "terminate"}));
}

TEST_F(AppDelegateTest, SeveralLinksAreHandledInOrderThenOneTermination) {
  home.makeFolder(kMount + "/My Drive");
  launchWith({"TESSALINE://open?id=root", "mailto:someone", "tessaline://open?id=", "no scheme",
              "TessaLine:x?id=root"});
  const std::string open = "open " + home.at(kMount + "/My Drive");
  EXPECT_EQ(log.events, (std::vector<std::string>{"timer 600ms", open, "activate", kUnrecognised,
                                                  open, "terminate"}));
}

// Links handed over from inside an alert's modal loop (a second click in the browser) wait for
// their turn: each outcome is shown after the one before it is dismissed, and the application ends
// once, after the last.
TEST_F(AppDelegateTest, LinksHandedOverUnderAnAlertAreHandledAfterItInOrder) {
  home.makeFolder(kMount + "/My Drive");
  const std::string open = "open " + home.at(kMount + "/My Drive");
  // Each alert, while shown, hands over the next delivery of this list (once).
  std::vector<std::vector<std::string>> deliveries;
  alerts.whileShown = [&] {
    if (!deliveries.empty()) {
      const std::vector<std::string> next = deliveries.front();
      deliveries.erase(deliveries.begin());
      delegate.applicationOpenLinks(next);
    }
  };
  struct Case {
    const char* name;
    std::vector<std::string> first;
    std::vector<std::vector<std::string>> later;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"one link under the first alert",
       {"tessaline://open?id=a.b"},
       {{"tessaline://open?id=root"}},
       {"timer 600ms", "activate", kUnrecognised, open, "terminate"}},
      {"under the first of two, before the second",
       {"tessaline://open?id=a.b", "tessaline://open?id=root"},
       {{"tessaline://open?id=x.y", "other://open?id=root"}},
       {"timer 600ms", "activate", kUnrecognised, open, "activate", kUnrecognised, "terminate"}},
      {"a delivery under each alert in turn",
       {"tessaline://open?id=a.b"},
       {{"tessaline://open?id=c.d"}, {"tessaline://open?id=root"}},
       {"timer 600ms", "activate", kUnrecognised, "activate", kUnrecognised, open, "terminate"}},
      {"an empty delivery changes nothing",
       {"tessaline://open?id=a.b"},
       {{}},
       {"timer 600ms", "activate", kUnrecognised, "terminate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.events.clear();
    deliveries = c.later;
    launchWith(c.first);
    EXPECT_EQ(log.events, c.events);
    EXPECT_TRUE(deliveries.empty());
  }
}

TEST_F(AppDelegateTest, ALinkHandedOverUnderTheWelcomeIsHandledAfterIt) {
  home.makeFolder(kMount + "/My Drive");
  launchWith({});
  alerts.whileShown = [&] {
    alerts.whileShown = nullptr;
    delegate.applicationOpenLinks({"tessaline://open?id=root"});
  };
  app.fireTimers();
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"timer 600ms", "activate", kWelcome,
                                      "open " + home.at(kMount + "/My Drive"), "terminate"}));
  EXPECT_TRUE(delegate.receivedURL());
}

TEST_F(AppDelegateTest, RefusedLinksBuildNoResolver) {
  launchWith({"tessaline://open?id=a/b", "tessaline://open?ID=root", "other://open?id=root"});
  EXPECT_TRUE(fm.listed.empty());
  EXPECT_TRUE(fm.tested.empty());
}

TEST_F(AppDelegateTest, ResolutionFailuresBecomeTheirAlerts) {
  launchWith({"tessaline://open?id=root"});
  home.makeFolder(kMount + "/Shared drives");
  delegate.applicationOpenLinks({"tessaline://open?id=root"});
  EXPECT_EQ(log.events, (std::vector<std::string>{
                            "timer 600ms", "activate", kNotRunning, "terminate", "activate",
                            std::string("alert ") + linuxTexts().notOnDiskTitle +
                                " | Chemin cherché : Mon Drive",
                            "terminate"}));
  // The title reaches the presenter as a name, which the desktop alert makes harmless.
  EXPECT_EQ(alerts.texts.back(), notOnDiskText(linuxTexts(), {"Mon Drive"}));
}

// Folders open at their real place, ".app" ones too: a Linux file manager opens every folder.
TEST_F(AppDelegateTest, ShowFolderOpensLinkTargetsAndAppFolders) {
  home.makeFolder("elsewhere/Real Drive");
  home.makeFolder("elsewhere/Drive.app");
  home.makeFolder(kMount + "-1");
  home.makeSymlink(kMount + "-1/My Drive", home.at("elsewhere/Real Drive"));
  home.makeFolder(kMount + "-2");
  home.makeSymlink(kMount + "-2/My Drive", home.at("elsewhere/Drive.app"));
  launchWith({"tessaline://open?id=root"});
  std::filesystem::remove(home.at(kMount + "-1/My Drive"));
  delegate.applicationOpenLinks({"tessaline://open?id=root"});
  EXPECT_EQ(log.events, (std::vector<std::string>{
                            "timer 600ms", "open " + home.at("elsewhere/Real Drive"), "terminate",
                            "open " + home.at("elsewhere/Drive.app"), "terminate"}));
}

// The real file system, with a package test of the test's own making that notes what it was
// asked about.
class ScriptedPackageFileSystem final : private testing::RealFileSystemHolder,
                                        public ForwardingFileSystem {
 public:
  using Answer = std::function<std::optional<bool>(const FileURL&)>;
  ScriptedPackageFileSystem(FileURL home, Answer answer)
      : RealFileSystemHolder{RealFileSystem(std::move(home))},
        ForwardingFileSystem(real),
        answer_(std::move(answer)) {}
  std::optional<bool> isPackage(const FileURL& url) const override {
    asked.push_back(url.path());
    return answer_(url);
  }
  mutable std::vector<std::string> asked;

 private:
  Answer answer_;
};

// The first action for `link` on `home`, with the package test `answer`; `asked` gets what the
// package test was asked about.
std::string actionFor(const ScratchDir& home, ScriptedPackageFileSystem::Answer answer,
                      const std::string& link = "tessaline://open?id=root",
                      std::vector<std::string>* asked = nullptr) {
  ScriptedPackageFileSystem fm(home.url(), std::move(answer));
  DesktopLog log;
  FakeApplication app(log);
  RecordingWorkspace workspace(log);
  RecordingAlerts alerts(log);
  AppDelegate delegate(app, workspace, alerts, fm, linuxTexts());
  app.run(delegate, {link});
  if (asked != nullptr) {
    *asked = fm.asked;
  }
  return log.events.at(1);
}

TEST(ShowFolderTest, OnlyAFolderThatIsNoPackageIsOpened) {
  ScratchDir home;
  const std::string myDrive = home.makeFolder(kMount + "/My Drive");
  struct Case {
    const char* name;
    std::optional<bool> isPackage;
    const char* action;
  } cases[] = {
      {"cannot be told", std::nullopt, "reveal"},
      {"package", true, "reveal"},
      {"plain folder", false, "open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actionFor(home, [&](const FileURL&) { return c.isPackage; }),
              std::string(c.action) + " " + myDrive);
  }
}

// What the walk saw decides: a folder found by the walk is shown as a folder, and the package test
// is asked about its real place, even when the folder has gone by then (the file manager is then
// shown a place that no longer holds it, as after any later change on disk).
TEST(ShowFolderTest, TheWalkDecidesAndThePackageTestSeesTheRealPlace) {
  ScratchDir home;
  home.makeFolder("elsewhere/A");
  home.makeFolder(kMount + "/My Drive");
  home.makeSymlink(kMount + "/My Drive/A", home.at("elsewhere/A"));
  testing::DriveFsDatabase db;
  db.folder(1, "top", "My Drive").folder(2, "target", "A", 1);
  home.makeFolder("Library/Application Support/Google/DriveFS/acct");
  db.write(home.at("Library/Application Support/Google/DriveFS/acct/metadata_sqlite_db"));
  std::vector<std::string> asked;
  const auto vanishing = [&](const FileURL& url) {
    std::filesystem::remove_all(url.path());  // gone before it is shown
    return std::optional<bool>(false);
  };
  EXPECT_EQ(actionFor(home, vanishing, "tessaline://open?id=target", &asked),
            "open " + home.at("elsewhere/A"));
  EXPECT_EQ(asked, std::vector<std::string>{home.at("elsewhere/A")});
}

// The real file system, but every listing waits until the test lets it go: a drive that does not
// answer, for as long as the test wants.
class StallingFileSystem final : private testing::RealFileSystemHolder,
                                 public ForwardingFileSystem {
 public:
  explicit StallingFileSystem(FileURL home)
      : RealFileSystemHolder{RealFileSystem(std::move(home))}, ForwardingFileSystem(real) {}
  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(const FileURL& f) const override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++listings_;
    released_.wait(lock, [this] { return free_; });
    return real.contentsOfDirectory(f);
  }

  void release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_ = true;
    released_.notify_all();
  }
  int listings() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return listings_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  mutable int listings_ = 0;
  bool free_ = false;
};

TEST(DiskDeadlineTest, ADriveThatDoesNotAnswerGetsItsAlertAndTheLaterLinksAreDropped) {
  ScratchDir home;
  home.makeFolder(kMount + "/My Drive");
  StallingFileSystem fm(home.url());
  DesktopLog log;
  FakeApplication app(log);
  RecordingWorkspace workspace(log);
  RecordingAlerts alerts(log);
  constexpr std::chrono::milliseconds kLimit{100};
  {
    AppDelegate delegate(app, workspace, alerts, fm, linuxTexts(), kLimit);
    const auto start = std::chrono::steady_clock::now();
    app.run(delegate, {"tessaline://open?id=root", "tessaline://open?id=root"});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    fm.release();  // whatever the outcome, so that the worker ends before the delegate goes

    EXPECT_EQ(log.events, (std::vector<std::string>{"timer 600ms", "activate",
                                                    std::string("alert ") +
                                                        linuxTexts().driveNotAnsweringTitle +
                                                        " | " + linuxTexts().driveNotAnsweringText,
                                                    "terminate"}));
    EXPECT_GE(elapsed, kLimit);
    EXPECT_LT(elapsed, kLimit + std::chrono::seconds(2));
    EXPECT_TRUE(delegate.abandonedDiskWork());
    EXPECT_EQ(fm.listings(), 1);  // the second link never reached the disk
  }  // the delegate waits for the released worker, which finishes on state of its own
  EXPECT_EQ(log.events.size(), 4u);  // the late result shows nothing
}

// The workspace gets ready while the disk work runs (here the disk work waits until it does), and
// what it prepared is withdrawn before any alert: the drive not answering, an outcome that is an
// alert, the welcome.
TEST(DiskDeadlineTest, TheWorkspacePreparesWhileTheDiskWorkRunsAndWithdrawsBeforeAnAlert) {
  ScratchDir home;
  home.makeFolder(kMount + "/My Drive");
  StallingFileSystem fm(home.url());
  DesktopLog log;
  FakeApplication app(log);
  RecordingWorkspace workspace(log);
  workspace.logPreparation = true;
  workspace.onPrepare = [&fm] { fm.release(); };
  RecordingAlerts alerts(log);
  const std::string kNotOnDisk =
      std::string("alert ") + linuxTexts().notOnDiskTitle + " | Chemin cherché : Mon Drive";
  {
    AppDelegate delegate(app, workspace, alerts, fm, linuxTexts(), std::chrono::seconds(5));
    app.run(delegate, {"tessaline://open?id=root"});
    std::filesystem::remove_all(home.at(kMount + "/My Drive"));
    home.makeFolder(kMount + "/Shared drives");
    delegate.applicationOpenLinks({"tessaline://open?id=root"});
    EXPECT_FALSE(delegate.abandonedDiskWork());
  }
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"timer 600ms", "prepare",
                                      "open " + home.at(kMount + "/My Drive"), "terminate",
                                      "prepare", "withdraw", "activate", kNotOnDisk, "terminate"}));

  log.events.clear();
  StallingFileSystem stalled(home.url());
  workspace.onPrepare = nullptr;
  {
    AppDelegate delegate(app, workspace, alerts, stalled, linuxTexts(),
                         std::chrono::milliseconds(100));
    app.run(delegate, {"tessaline://open?id=root"});
    stalled.release();
  }
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"timer 600ms", "prepare", "withdraw", "activate",
                                      std::string("alert ") + linuxTexts().driveNotAnsweringTitle +
                                          " | " + linuxTexts().driveNotAnsweringText,
                                      "terminate"}));
}

// Locks that Google Drive for desktop holds on two accounts are waited out, 3 s each, past the
// limit: SQLite polling a lock is progress, not a drive that does not answer. The third account
// answers and no alert shows.
TEST(DiskDeadlineTest, LockWaitsAreProgressAndTheNextAccountAnswers) {
  ScratchDir home;
  home.makeFolder(kMount + "/My Drive/A");
  const std::string driveFs = "Library/Application Support/Google/DriveFS/";
  std::vector<std::unique_ptr<sqlite3, decltype(&sqlite3_close)>> writers;
  for (const char* account : {"a", "b", "c"}) {
    const std::string database = home.makeFolder(driveFs + account) + "/metadata_sqlite_db";
    testing::DriveFsDatabase().folder(1, "top", "My Drive").folder(2, "x", "A", 1).write(database);
    if (std::string(account) == "c") {
      continue;
    }
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &writer), SQLITE_OK);
    writers.emplace_back(writer, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  RecordingFileSystem fm(home.url());
  DesktopLog log;
  FakeApplication app(log);
  RecordingWorkspace workspace(log);
  RecordingAlerts alerts(log);
  constexpr std::chrono::milliseconds kLimit{2000};
  AppDelegate delegate(app, workspace, alerts, fm, linuxTexts(), kLimit);
  const auto start = std::chrono::steady_clock::now();
  app.run(delegate, {"tessaline://open?id=x"});
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(log.events,
            (std::vector<std::string>{"timer 600ms", "open " + home.at(kMount + "/My Drive/A"),
                                      "terminate"}));
  EXPECT_GE(elapsed, std::chrono::milliseconds(2 * 2900));  // both locks were waited out
  EXPECT_LT(elapsed, std::chrono::milliseconds(2 * 3000 + 1500));
  EXPECT_FALSE(delegate.abandonedDiskWork());
}

// A database whose queries would run for more than a second keeps reporting
// progress, so the wait ends at the total, four times the limit; the lookup then stops at once
// instead of keeping a processor busy behind the alert.
TEST(DiskDeadlineTest, WorkStillRunningAtTheDeadlineIsStopped) {
  ScratchDir home;
  home.makeFolder(kMount + "/My Drive");
  const std::string database =
      home.makeFolder("Library/Application Support/Google/DriveFS/a") + "/metadata_sqlite_db";
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &writer), SQLITE_OK);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(writer, &sqlite3_close);
  // One item whose parent is itself, in a database that lists its shortcuts in a table of
  // 1,000,000 rows without an index: each of the 65 entries of the chain scans it for shortcuts to
  // the item, for more than a second in all.
  ASSERT_EQ(sqlite3_exec(writer,
                         "CREATE TABLE items (stable_id, id, trashed, is_folder, local_title);"
                         "CREATE TABLE stable_parents (item_stable_id, parent_stable_id);"
                         "CREATE TABLE shortcut_details (shortcut_stable_id, target_stable_id);"
                         "INSERT INTO items VALUES (1, 'x', 0, 1, 'Loop');"
                         "INSERT INTO stable_parents VALUES (1, 1);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                         "i < 1000000) INSERT INTO shortcut_details SELECT 10 + i, 2 FROM n;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  RecordingFileSystem fm(home.url());
  DesktopLog log;
  FakeApplication app(log);
  RecordingWorkspace workspace(log);
  RecordingAlerts alerts(log);
  constexpr std::chrono::milliseconds kLimit{100};
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration answered{};
  {
    AppDelegate delegate(app, workspace, alerts, fm, linuxTexts(), kLimit);
    app.run(delegate, {"tessaline://open?id=x"});
    answered = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(delegate.abandonedDiskWork());
  }  // waits for the abandoned lookup to end
  const auto ended = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(log.events,
            (std::vector<std::string>{"timer 600ms", "activate",
                                      std::string("alert ") + linuxTexts().driveNotAnsweringTitle +
                                          " | " + linuxTexts().driveNotAnsweringText,
                                      "terminate"}));
  EXPECT_GE(answered, kDiskWorkTotalFactor * kLimit);
  EXPECT_LT(answered, kDiskWorkTotalFactor * kLimit + std::chrono::milliseconds(1500));
  EXPECT_LT(ended - answered, std::chrono::milliseconds(700));  // not the budget's 1.1 s
}

}  // namespace
}  // namespace quillane
