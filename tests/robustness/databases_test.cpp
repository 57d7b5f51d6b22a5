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

#include "resolver/lookup_limits.h"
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

// Commits "late" (My Drive / Late) to a WAL database's -wal and leaves it there.
const std::string kLateSql = "PRAGMA wal_autocheckpoint=0;" + insertFolderSql(3, "late", "Late", 1);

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
      // A side file that is a FIFO: opening it to read would wait for a writer that never comes.
      {"WalLogIsAFifo",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase(), {.indexes = true, .wal = true});
         ASSERT_EQ(mkfifo((home.database("a") + "-wal").c_str(), 0644), 0);
       }},
      {"WalIndexIsAFifo",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase(), {.indexes = true, .wal = true});
         ASSERT_TRUE(DriveFsWriter(home.database("a"), kLateSql, WriterEnd::crashes).ran());
         ASSERT_TRUE(fs::exists(home.database("a") + "-wal"));
         fs::remove(home.database("a") + "-shm");
         ASSERT_EQ(mkfifo((home.database("a") + "-shm").c_str(), 0644), 0);
       }},
      {"JournalIsAFifo",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase());
         ASSERT_EQ(mkfifo((home.database("a") + "-journal").c_str(), 0644), 0);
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

// Google Drive for desktop holds an exclusive lock for longer than the lock wait: that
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

// Databases that used to exhaust Quillane: 10,000 live rows for the one id (3.9 s and 107 MB),
// an `items` view that never ends (for ever, with temporary files growing), 65 titles of 1 MiB
// (memory growing with their size). Each now costs at most the query budget and the memory its
// file's size justifies, its account knows nothing, and the next account answers.
struct ExhaustingDatabase {
  const char* name;
  std::string sql;
};

std::string numbered(int count) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) + ") ";
}

std::vector<ExhaustingDatabase> exhaustingDatabases() {
  const std::string looseItems =
      "CREATE TABLE items (stable_id INTEGER, id TEXT, trashed INTEGER, is_folder INTEGER, "
      "local_title TEXT); CREATE TABLE stable_parents (item_stable_id, parent_stable_id);";
  return {
      {"TenThousandRowsForTheId",
       looseItems + "INSERT INTO items VALUES (1, 'top', 0, 1, 'My Drive');" + numbered(10000) +
           "INSERT INTO items SELECT 2, 'target', 0, 1, 'A' FROM n;"
           "INSERT INTO stable_parents VALUES (2, 1);"},
      {"ItemsViewThatNeverEnds",
       "CREATE TABLE stable_parents (item_stable_id, parent_stable_id);"
       "CREATE VIEW items AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
       "SELECT i AS stable_id, 'target' AS id, 0 AS trashed, 1 AS is_folder, 'A' AS "
       "local_title FROM n ORDER BY i DESC;"},
      {"SixtyFiveTitlesOfOneMebibyte",
       looseItems + numbered(65) +
           "INSERT INTO items SELECT i, CASE i WHEN 65 THEN 'target' ELSE 'up' || i END, 0, 1, "
           "hex(zeroblob(512 * 1024)) || i FROM n;" +
           numbered(64) + "INSERT INTO stable_parents SELECT i + 1, i FROM n;"},
  };
}

void PrintTo(const ExhaustingDatabase& database, std::ostream* out) {
  *out << database.name;
}

class ExhaustingDatabaseTest : public ::testing::TestWithParam<ExhaustingDatabase> {};

TEST_P(ExhaustingDatabaseTest, EndsSoonInLittleMemoryAndTheNextAccountAnswers) {
  DriveHome home;
  fs::create_directories(home.account("a"));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(home.database("a").c_str(), &db), SQLITE_OK);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db, GetParam().sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
  }
  home.writeDatabase("b", chainDatabase());
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/A"));
  const auto before = home.snapshot();

  // GNU time reports the peak resident size of Quillane alone, in KiB.
  const std::string peakFile = home.at("peak-kib");
  const ProcessResult run = runProcess(
      "/usr/bin/time",
      {"-f", "%M", "-o", peakFile, QUILLANE_EXECUTABLE, "tessaline://open?id=target"},
      // Under AddressSanitizer, freed memory would otherwise count for 256 MB of quarantine.
      {{"HOME", home.dir().path()},
       {"PATH", "/usr/bin:/bin"},
       {"ASAN_OPTIONS", "quarantine_size_mb=1"}});

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, openLine(home.at(std::string(DriveHome::kMyDrive) + "/A")));
  EXPECT_LT(run.elapsed.count(), 5000);  // the budget: 1 s of processor time, and 64 ms a MiB
  // SQLite's heap grows with what the file holds, within its limit; freed memory stays with the
  // process, so the peak can reach twice the limit, above what the process needs anyway.
  const auto heapLimit = heapLimitBytes(fs::file_size(home.database("a")));
  EXPECT_LT(std::stol(readFile(peakFile)), (24 * 1024 * 1024 + 2 * heapLimit) / 1024) << "KiB";
  EXPECT_EQ(home.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Databases, ExhaustingDatabaseTest,
                         ::testing::ValuesIn(exhaustingDatabases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The side files of the database of account "a" in every layout it can have, with and without
// a live writer in another process. "target" (My Drive / A) is in the database file; "late"
// (My Drive / Late) was committed afterwards and, where a -wal remains, is only there.
struct SideFileLayout {
  const char* name;
  // Leaves the layout in place; a writer that keeps running is handed back.
  std::function<std::unique_ptr<DriveFsWriter>(const DriveHome&)> make;
  bool targetFound;
  bool lateFound;
  // Whether "late" is asked for too (each link that meets a held lock waits out the timeout).
  bool asksLate = true;
};

std::unique_ptr<DriveFsWriter> writer(const DriveHome& home, const std::string& sql,
                                      WriterEnd end) {
  auto process = std::make_unique<DriveFsWriter>(home.database("a"), sql, end);
  EXPECT_TRUE(process->ran()) << sql;
  return end == WriterEnd::keepsRunning ? std::move(process) : nullptr;
}

std::unique_ptr<DriveFsWriter> walDatabase(const DriveHome& home, const std::string& sql,
                                           WriterEnd end, const char* removedSideFile = nullptr) {
  home.writeDatabase("a", chainDatabase(), {.indexes = true, .wal = true});
  auto process = writer(home, sql, end);
  if (removedSideFile != nullptr) {
    EXPECT_TRUE(fs::remove(home.database("a") + removedSideFile)) << removedSideFile;
  }
  return process;
}

std::vector<SideFileLayout> sideFileLayouts() {
  return {
      {"WalAtRest",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase(), {.indexes = true, .wal = true});
         return nullptr;
       },
       true, false},
      {"WalLogAndIndexLeftByACrash",
       [](const DriveHome& home) { return walDatabase(home, kLateSql, WriterEnd::crashes); }, true,
       true},
      {"WalLogWithoutIndex",
       [](const DriveHome& home) {
         return walDatabase(home, kLateSql, WriterEnd::crashes, "-shm");
       },
       true, true},
      // Checkpointed into the file before the crash, and the emptied -wal removed since.
      {"WalIndexWithoutLog",
       [](const DriveHome& home) {
         return walDatabase(home, kLateSql + "PRAGMA wal_checkpoint(TRUNCATE);", WriterEnd::crashes,
                            "-wal");
       },
       true, true},
      // Idle since its last commit: the read marks in its -shm are all older than that commit,
      // and a reader that could write would set one.
      {"WalLiveWriter",
       [](const DriveHome& home) { return walDatabase(home, kLateSql, WriterEnd::keepsRunning); },
       true, true},
      // A pending rename of "target" is not seen.
      {"WalLiveWriterInATransaction",
       [](const DriveHome& home) {
         return walDatabase(home,
                            kLateSql +
                                "BEGIN; UPDATE items SET local_title = 'Renamed' WHERE id = "
                                "'target';",
                            WriterEnd::keepsRunning);
       },
       true, true},
      // A writer in exclusive locking mode keeps its wal-index in its own memory (no -shm) and
      // lets no reader in: after 3 s of lock waits the account knows nothing.
      {"WalLiveExclusiveWriter",
       [](const DriveHome& home) {
         return walDatabase(home, "PRAGMA locking_mode=EXCLUSIVE;" + kLateSql,
                            WriterEnd::keepsRunning);
       },
       false, false, false},
      // A -wal beside an empty file: SQLite's pager would delete such a -wal as stale.
      {"LogBesideAnEmptyFile",
       [](const DriveHome& home) {
         walDatabase(home, kLateSql, WriterEnd::crashes, "-shm");
         writeBytes(home.database("a"), "");
         return nullptr;
       },
       false, false},
      {"RollbackAtRest",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase());
         return nullptr;
       },
       true, false},
      // The writer's transaction is not committed: its -journal is not hot.
      {"RollbackLiveWriterInATransaction",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase());
         return writer(home, "BEGIN;" + insertFolderSql(3, "late", "Late", 1),
                       WriterEnd::keepsRunning);
       },
       true, false},
      // A crash in the middle of a transaction that had already written pages to the file: only
      // a rollback, which writes, could make the file readable again.
      {"RollbackHotJournalLeftByACrash",
       [](const DriveHome& home) {
         home.writeDatabase("a", chainDatabase());
         std::string sql = "PRAGMA cache_size=1; BEGIN;";
         for (int i = 0; i < 300; ++i) {
           sql += insertFolderSql(1000 + i, "spill" + std::to_string(i),
                                  std::string(200, 'x') + std::to_string(i), 1);
         }
         writer(home, sql, WriterEnd::crashes);
         EXPECT_TRUE(fs::exists(home.database("a") + "-journal"));
         return nullptr;
       },
       false, false},
  };
}

void PrintTo(const SideFileLayout& layout, std::ostream* out) {
  *out << layout.name;
}

class SideFileTest
    : public ::testing::TestWithParam<std::tuple<SideFileLayout, bool /*unprivileged*/>> {};

TEST_P(SideFileTest, FindsWhatIsCommittedAndWritesNothing) {
  const auto& [layout, unprivileged] = GetParam();
  DriveHome home;
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/A"));
  fs::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/Late"));
  const auto liveWriter = layout.make(home);
  const auto before = home.snapshot();

  const ProcessResult run =
      home.run({"tessaline://open?id=target", "tessaline://open?id=late"}, unprivileged);

  EXPECT_EQ(run.exitStatus, 0);
  const std::string drive = home.at(DriveHome::kMyDrive);
  EXPECT_EQ(run.standardOutput,
            (layout.targetFound ? openLine(drive + "/A") : notInDatabaseLine()) +
                (layout.lateFound ? openLine(drive + "/Late") : notInDatabaseLine()));
  EXPECT_EQ(home.snapshot(), before);  // names, kinds and bytes, the -shm included
}

INSTANTIATE_TEST_SUITE_P(Layouts, SideFileTest,
                         ::testing::Combine(::testing::ValuesIn(sideFileLayouts()),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "AsNobody" : "");
                         });

}  // namespace
}  // namespace quillane::testing
