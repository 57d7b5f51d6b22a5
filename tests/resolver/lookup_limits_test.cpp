// Databases built to exhaust the lookup: each reaches one bound of resolver/lookup_limits.h, so
// its account knows nothing, soon and in little memory, and the next account still answers.

#include "resolver/lookup_limits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "resolver/drive_resolver.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::DriveFsDatabase;
using testing::RecordingFileSystem;
using testing::ScratchDir;

const std::string kDriveFS = "Library/Application Support/Google/DriveFS/";

// Runs `sql` on a new database at `path`; a fixture that cannot be made is a broken test.
void writeSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
}

// The columns the lookup reads, in a table without keys or indexes, so rows may repeat.
constexpr char kLooseItems[] =
    "CREATE TABLE items_data (stable_id INTEGER, id TEXT, trashed INTEGER, is_folder INTEGER, "
    "local_title TEXT);";
constexpr char kParents[] = "CREATE TABLE stable_parents (item_stable_id, parent_stable_id);";

// `count` rows numbered 1 to count, for INSERT ... SELECT.
std::string numbers(int count) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) + ") ";
}

// A chain of `length` folders, "x" the lowest, each titled with `titleSql` (an SQL expression).
std::string chainSql(int length, const std::string& titleSql) {
  return std::string(kParents) +
         "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, "
         "is_folder INTEGER, local_title TEXT);" +
         numbers(length) + "INSERT INTO items SELECT i, CASE i WHEN " + std::to_string(length) +
         " THEN 'x' ELSE 'c' || i END, 0, 1, " + titleSql + " FROM n;" + numbers(length - 1) +
         "INSERT INTO stable_parents SELECT i + 1, i FROM n;";
}

struct HostileDatabase {
  const char* name;
  std::string sql;
};

std::vector<HostileDatabase> hostileDatabases() {
  return {
      // Reading a view runs the database's own query: refused even when it is harmless.
      {"ItemsIsAView", std::string(kLooseItems) + kParents +
                           "INSERT INTO items_data VALUES (1, 'x', 0, 1, 'Through a view');"
                           "CREATE VIEW items AS SELECT * FROM items_data;"},
      {"StableParentsIsAView",
       "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, is_folder "
       "INTEGER, local_title TEXT); INSERT INTO items VALUES (1, 'x', 0, 1, 'Plain');"
       "CREATE TABLE links (a, b); CREATE VIEW stable_parents AS SELECT a AS item_stable_id, b "
       "AS parent_stable_id FROM links;"},
      // A view whose rows never end: it would run for ever.
      {"ItemsIsAViewThatNeverEnds",
       std::string(kParents) +
           "CREATE VIEW items AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
           "SELECT i AS stable_id, 'x' AS id, 0 AS trashed, 1 AS is_folder, 'T' AS local_title "
           "FROM n WHERE i = 0;"},
      {"ItemsIsAVirtualTable",
       std::string(kParents) +
           "CREATE VIRTUAL TABLE items USING fts5(stable_id, id, trashed, is_folder, "
           "local_title); INSERT INTO items VALUES (1, 'x', 0, 1, 'Virtual');"},
      // Two live rows for "x", each with its own chain of 40: 80 rows, more than any chain.
      {"MoreRowsThanAChainHas",
       std::string(kLooseItems) + kParents + numbers(40) +
           "INSERT INTO items_data SELECT i, CASE i WHEN 40 THEN 'x' ELSE 'a' || i END, 0, 1, "
           "'A' || i FROM n;" +
           numbers(40) +
           "INSERT INTO items_data SELECT 100 + i, CASE i WHEN 40 THEN 'x' ELSE 'b' || i END, 0, "
           "1, 'B' || i FROM n;" +
           numbers(39) +
           "INSERT INTO stable_parents SELECT i + 1, i FROM n UNION ALL SELECT 101 + i, 100 + i "
           "FROM n; ALTER TABLE items_data RENAME TO items;"},
      // A column that a function computes as it is read: instr on a huge value ran for 14.5 s
      // of processor time in one call, which no budget can interrupt.
      {"LocalTitleIsGenerated",
       std::string(kParents) +
           "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, "
           "is_folder INTEGER, raw TEXT, local_title TEXT GENERATED ALWAYS AS (substr(raw, "
           "instr(raw, 'G'))) VIRTUAL); INSERT INTO items VALUES (1, 'x', 0, 1, '--Generated');"},
      {"IdIsGeneratedAndStored",
       std::string(kParents) +
           "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, name TEXT, trashed INTEGER, "
           "is_folder INTEGER, local_title TEXT, id TEXT GENERATED ALWAYS AS (lower(name)) "
           "STORED); INSERT INTO items (stable_id, name, trashed, is_folder, local_title) VALUES "
           "(1, 'X', 0, 1, 'Stored');"},
  };
}

void PrintTo(const HostileDatabase& database, std::ostream* out) {
  *out << database.name;
}

// A scratch home with the hostile database in account "a" and a good one in account "b".
class HostileDatabaseTest : public ::testing::TestWithParam<HostileDatabase> {
 protected:
  HostileDatabaseTest() : fm(home.url()) {
    home.makeFolder(kDriveFS + "a");
    home.makeFolder(kDriveFS + "b");
    DriveFsDatabase().folder(1, "x", "From b").write(home.at(kDriveFS + "b/metadata_sqlite_db"));
  }
  std::optional<TitleChain> lookup() { return DriveResolver(fm).lookupChain("x"); }
  std::string database() { return home.at(kDriveFS + "a/metadata_sqlite_db"); }

  ScratchDir home;
  RecordingFileSystem fm;
};

TEST_P(HostileDatabaseTest, KnowsNothingAndTheNextAccountAnswers) {
  writeSql(database(), GetParam().sql);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lookup(), (TitleChain{{"From b"}, false}));
  // Below the budget of processor time: no bound but the table check stops a view that never
  // ends this soon.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

INSTANTIATE_TEST_SUITE_P(Databases, HostileDatabaseTest, ::testing::ValuesIn(hostileDatabases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The bounds leave real data alone: a title exactly at the cap, a chain of the full 65 rows. A
// title past the cap is kept cut and marked, and the rest of the chain still comes.
TEST_F(HostileDatabaseTest, TitlesAtAndPastTheCapAndTheLongestChainAreRead) {
  for (const int length : {kMaxTitleBytes, kMaxTitleBytes + 1, 8 * kMaxTitleBytes}) {
    SCOPED_TRACE(length);
    std::filesystem::remove(database());
    writeSql(database(), chainSql(65, "CASE i WHEN 2 THEN printf('%.*c', " +
                                          std::to_string(length) + ", 'n') ELSE 'T' || i END"));
    const auto chain = lookup();
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->titles.size(), 65u);
    EXPECT_EQ(chain->titles[1], length == kMaxTitleBytes
                                    ? std::string(kMaxTitleBytes, 'n')
                                    : std::string(kMaxTitleBytes, 'n') + "\xE2\x80\xA6");
    EXPECT_EQ(chain->titles.back(), "T65");
  }
}

// A database without indexes serves like any other: half a million items, whose automatic
// index once outgrew the heap limit (from about 400,000 parent rows), so the account knew
// nothing. Its memory and processor time stay within what the file's size gives.
TEST_F(HostileDatabaseTest, AnUnindexedDatabaseOfHalfAMillionItemsAnswers) {
  writeSql(database(), std::string(kParents) +
                           "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed "
                           "INTEGER, is_folder INTEGER, local_title TEXT);" +
                           numbers(500000) +
                           "INSERT INTO items SELECT i, CASE i WHEN 12 THEN 'x' ELSE 'c' || i "
                           "END, 0, 1, 'T' || i FROM n;" +
                           numbers(499999) + "INSERT INTO stable_parents SELECT i + 1, i FROM n;");
  sqlite3_memory_highwater(1);
  const auto chain = lookup();
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->titles, (std::vector<std::string>{"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8",
                                                     "T9", "T10", "T11", "T12"}));
  EXPECT_GT(sqlite3_memory_highwater(0), kHeapLimitBaseBytes);  // what the old limit refused
}

// 65 titles of 1 MiB each: sorting them needs eight times the heap limit. Without the limit
// SQLite's memory peaks past 65 MB before the title cap is reached.
TEST_F(HostileDatabaseTest, MemoryStaysUnderTheHeapLimit) {
  writeSql(database(), chainSql(65, "hex(zeroblob(512 * 1024)) || i"));
  sqlite3_memory_highwater(1);
  EXPECT_EQ(lookup(), (TitleChain{{"From b"}, false}));
  EXPECT_LE(sqlite3_memory_highwater(0), heapLimitBytes(std::filesystem::file_size(database())));
}

// 100 live rows for "x" share one item whose parent is itself, and stable_parents has no index:
// read as 100 chains, every step up scanned 100,000 rows, for hours (35 s under the budget of
// processor time). One id carried by two live rows names no item, and each item and depth is one
// entry of the walk however its rows repeat: the account knows nothing, at once.
TEST_F(HostileDatabaseTest, RepeatedRowsCannotMultiplyTheWork) {
  writeSql(database(), std::string(kLooseItems) + kParents + numbers(100) +
                           "INSERT INTO items_data SELECT 1, 'x', 0, 1, 'Loop' FROM n;" +
                           numbers(100000) +
                           "INSERT INTO stable_parents SELECT 10 + i, 11 + i FROM n;"
                           "INSERT INTO stable_parents VALUES (1, 1);"
                           "ALTER TABLE items_data RENAME TO items;");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lookup(), (TitleChain{{"From b"}, false}));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const std::chrono::milliseconds budget(queryBudgetMs(std::filesystem::file_size(database())));
  EXPECT_LT(elapsed, budget);
}

}  // namespace
}  // namespace quillane
