// Account databases that cannot be read, or only in part, or are busy: the account gives
// nothing and the next one is tried, the run ends normally, and no database changes.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "tests/robustness/drive_home.h"

namespace quillane::testing {
namespace {

namespace fs = std::filesystem;

// My Drive / A, with A the item asked for; `filler` more items make the file several pages.
DriveFsDatabase chainDatabase(int filler = 0) {
  DriveFsDatabase db;
  db.folder(1, "top", "My Drive").folder(2, "target", "A", 1);
  for (int i = 0; i < filler; ++i) {
    db.file(100 + i, "filler" + std::to_string(i), "file " + std::to_string(i) + ".txt", 1);
  }
  return db;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Connection {
  explicit Connection(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~Connection() { sqlite3_close(db); }
  void exec(const std::string& sql) const {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3* db = nullptr;
};

struct BadDatabase {
  const char* name;
  // Puts the bad thing in the place of the database of account "a".
  std::function<void(const DriveHome&)> make;
};

std::vector<BadDatabase> badDatabases() {
  return {
      {"Garbage",
       [](const DriveHome& home) {
         fs::create_directories(home.account("a"));
         writeBytes(home.database("a"), std::string(3000, '\x5a'));
       }},
      {"DamagedAfterTheHeader",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase(200));
         std::string bytes = readFile(home.database("a"));
         for (size_t i = 100; i < bytes.size(); i += 7) {
           bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
         }
         writeBytes(home.database("a"), bytes);
       }},
      {"TruncatedMidPage",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase(400));
         const auto size = fs::file_size(home.database("a"));
         fs::resize_file(home.database("a"), size / 2 + 1000);
       }},
      {"ZeroLength",
       [](const DriveHome& home) {
         fs::create_directories(home.account("a"));
         writeBytes(home.database("a"), "");
       }},
      {"Directory", [](const DriveHome& home) { fs::create_directories(home.database("a")); }},
      {"Fifo",
       [](const DriveHome& home) {
         fs::create_directories(home.account("a"));
         ASSERT_EQ(mkfifo(home.database("a").c_str(), 0644), 0);
       }},
      {"ItemsLackAColumn",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase());
         Connection(home.database("a")).exec("ALTER TABLE items DROP COLUMN local_title");
       }},
      {"NoParentsTable",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase());
         Connection(home.database("a")).exec("DROP TABLE stable_parents");
       }},
  };
}

class BadDatabaseTest : public ::testing::TestWithParam<BadDatabase> {};

TEST_P(BadDatabaseTest, GivesNothingAndTheNextAccountIsTried) {
  DriveHome home;
  GetParam().make(home);
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/A"));
  const auto alone = home.snapshot();

  const ProcessResult first = home.run({"tessaline://open?id=target"});
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_EQ(first.standardOutput, notInDatabaseLine());
  EXPECT_EQ(home.snapshot(), alone);

  home.writeDatabase("b", chainDatabase());
  const auto both = home.snapshot();
  const ProcessResult second = home.run({"tessaline://open?id=target"});
  EXPECT_EQ(second.exitStatus, 0);
  EXPECT_EQ(second.standardOutput, openLine(home.at(std::string(DriveHome::kMyDrive) + "/A")));
  EXPECT_EQ(home.snapshot(), both);
}

INSTANTIATE_TEST_SUITE_P(Databases, BadDatabaseTest, ::testing::ValuesIn(badDatabases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Google Drive for desktop holds an exclusive lock for longer than the busy timeout: that
// account gives up after 3 s, the next account answers, and the run ends soon after.
TEST(LockedDatabaseTest, NextAccountAnswersAfterTheBusyTimeout) {
  DriveHome home;
  home.writeDatabase("a", chainDatabase());
  home.writeDatabase("b", chainDatabase());
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/A"));
  // Taken first: closing any descriptor of the file in this process would drop its locks.
  const auto before = home.snapshot();
  const Connection writer(home.database("a"));
  writer.exec("BEGIN EXCLUSIVE");

  const ProcessResult run = home.run({"tessaline://open?id=target"});

  writer.exec("ROLLBACK");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, openLine(home.at(std::string(DriveHome::kMyDrive) + "/A")));
  EXPECT_GE(run.elapsed.count(), 2900);  // the lock was waited for
  EXPECT_LT(run.elapsed.count(), 3000 + 2500);
  EXPECT_EQ(home.snapshot(), before);
}

// A WAL database that no connection has open: it is read, and no -wal or -shm file is left.
TEST(WalDatabaseTest, RestingDatabaseIsReadAndLeavesNoFileBehind) {
  DriveHome home;
  home.writeDatabase("a", chainDatabase(), {.indexes = true, .wal = true});
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/A"));
  const auto before = home.snapshot();

  const ProcessResult run = home.run({"tessaline://open?id=target", "tessaline://open?id=nope"});

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput,
            openLine(home.at(std::string(DriveHome::kMyDrive) + "/A")) + notInDatabaseLine());
  EXPECT_EQ(home.snapshot(), before);
}

// A WAL database whose writer keeps its connection: a committed item that lives only in the
// write-ahead log is found, a pending (uncommitted) rename is not seen, and neither the
// database nor its log changes. (A reader keeps its marks in the shared-memory index, the
// "-shm" file, which every reader of a WAL database writes.)
TEST(WalDatabaseTest, ReadsCommittedFramesAndIgnoresPendingWrites) {
  DriveHome home;
  home.writeDatabase("a", chainDatabase(), {.indexes = true, .wal = true});
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/A"));
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/Late"));
  const Connection writer(home.database("a"));
  writer.exec("PRAGMA wal_autocheckpoint=0");
  writer.exec(
      "INSERT INTO items (stable_id, id, trashed, is_folder, local_title) VALUES "
      "(3, 'late', 0, 1, 'Late'); INSERT INTO stable_parents VALUES (3, 1)");
  ASSERT_GT(fs::file_size(home.database("a") + "-wal"), 0u);
  // Taken before the pending write: closing any descriptor of the files in this process would
  // drop the writer's locks.
  const auto before = home.snapshot("-shm");
  writer.exec("BEGIN; UPDATE items SET local_title = 'Renamed' WHERE id = 'target'");

  const ProcessResult run = home.run({"tessaline://open?id=late", "tessaline://open?id=target"});

  writer.exec("ROLLBACK");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, openLine(home.at(std::string(DriveHome::kMyDrive) + "/Late")) +
                                    openLine(home.at(std::string(DriveHome::kMyDrive) + "/A")));
  EXPECT_EQ(home.snapshot("-shm"), before);
}

}  // namespace
}  // namespace quillane::testing
