// Databases built to exhaust the lookup: each reaches one bound of resolver/lookup_limits.h, so
// its account knows nothing, soon and in little memory, and the next account still answers.

#include "resolver/lookup_limits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "resolver/account_connection.h"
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

// The cut falls between characters: one that the cap would split goes with the rest, rather than
// leaving U+FFFD before the "…".
TEST_F(HostileDatabaseTest, ATitlePastTheCapIsCutBetweenCharacters) {
  // How many "n" come before "é€😀" (two, three and four bytes), and what is kept of those three.
  const std::pair<int, std::string> cases[] = {{kMaxTitleBytes - 1, ""},
                                               {kMaxTitleBytes - 2, "é"},
                                               {kMaxTitleBytes - 3, "é"},
                                               {kMaxTitleBytes - 8, "é€"}};
  for (const auto& [before, kept] : cases) {
    SCOPED_TRACE(before);
    std::filesystem::remove(database());
    writeSql(database(), chainSql(2, "CASE i WHEN 2 THEN printf('%.*c', " + std::to_string(before) +
                                         ", 'n') || 'é€😀' ELSE 'T' || i END"));
    const auto chain = lookup();
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->titles.size(), 2u);
    EXPECT_EQ(chain->titles[1], std::string(before, 'n') + kept + "\xE2\x80\xA6");
  }
}

// Databases without indexes serve like any other: SQLite's automatic indexes on both tables
// (without keys), or on stable_parents alone (with three parent rows for each item), copy most
// of what the tables hold, and once outgrew the heap limit (8 MiB and half the file), so the
// account knew nothing.
TEST_F(HostileDatabaseTest, DatabasesWithoutIndexesAnswer) {
  const struct {
    const char* name;
    std::string sql;
    // The title of item `i`.
    std::function<std::string(int i)> title;
  } cases[] = {
      {"no key and no index at all",
       std::string(kParents) + kLooseItems + numbers(300000) +
           "INSERT INTO items_data SELECT i, CASE i WHEN 21845 THEN 'x' ELSE 'x' || i END, 0, 1, "
           "'Folder ' || printf('%030d', i) FROM n;" +
           numbers(300000) +
           "INSERT INTO stable_parents SELECT i, i / 4 FROM n WHERE i > 1;"
           "ALTER TABLE items_data RENAME TO items;",
       [](int i) {
         const std::string number = std::to_string(i);
         return "Folder " + std::string(30 - number.size(), '0') + number;
       }},
      {"keyed items with three parent rows each",
       std::string(kParents) +
           "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, "
           "is_folder INTEGER, local_title TEXT);" +
           numbers(400000) +
           "INSERT INTO items SELECT i, CASE i WHEN 21845 THEN 'x' ELSE 'x' || i END, 0, 1, "
           "'T' || i FROM n;" +
           numbers(400000) +
           "INSERT INTO stable_parents SELECT i, i / 4 FROM n WHERE i > 1 UNION ALL SELECT i, "
           "500000 + i FROM n WHERE i > 1 UNION ALL SELECT i, 900000 + i FROM n WHERE i > 1;",
       [](int i) { return "T" + std::to_string(i); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(database());
    writeSql(database(), c.sql);
    sqlite3_memory_highwater(1);
    const auto chain = lookup();
    ASSERT_TRUE(chain);
    // 21845 is 111111 in base 4: seven levels, each the parent of the next, from 1.
    std::vector<std::string> titles;
    for (int level = 1; level <= 21845; level = level * 4 + 1) {
      titles.push_back(c.title(level));
    }
    EXPECT_EQ(chain->titles, titles);
    const auto oldLimit = 8 * 1024 * 1024 + std::filesystem::file_size(database()) / 2;
    EXPECT_GT(sqlite3_memory_highwater(0), static_cast<sqlite3_int64>(oldLimit))
        << "the fixture no longer needs more than the old limit";
  }
}

// 65 titles of 1 MiB each, which the database does hold: they are read within the heap limit
// that their size gives, and kept cut at the cap.
TEST_F(HostileDatabaseTest, MemoryStaysUnderTheHeapLimit) {
  writeSql(database(), chainSql(65, "hex(zeroblob(512 * 1024)) || i"));
  sqlite3_memory_highwater(1);
  const auto chain = lookup();
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->titles.size(), 65u);
  EXPECT_EQ(chain->titles.back(), std::string(kMaxTitleBytes, '0') + "\xE2\x80\xA6");
  EXPECT_LE(sqlite3_memory_highwater(0), heapLimitBytes(std::filesystem::file_size(database())));
}

// One row for each item, but every parent row twice, with 1 KiB titles; the files claim far more
// than they hold: a sparse file of 100 GiB (or one whose header counts its holes as pages) or a
// sparse -wal. The few pages that the database holds size its budgets. (Sized by the files'
// apparent sizes, the lookup of a query that doubled its rows at each step took a GiB of memory
// and a minute.)
TEST_F(HostileDatabaseTest, BudgetsFollowWhatTheDatabaseHoldsNotWhatItsFilesClaim) {
  constexpr std::uintmax_t kClaimed = std::uintmax_t{100} << 30;
  const std::string doubledParents =
      std::string(kParents) +
      "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, "
      "is_folder INTEGER, local_title TEXT);" +
      numbers(64) +
      "INSERT INTO items SELECT i, CASE i WHEN 64 THEN 'x' ELSE 'c' || i END, 0, 1, "
      "printf('%.*c', 1024, 't') || i FROM n;" +
      numbers(63) +
      "INSERT INTO stable_parents SELECT i + 1, i FROM n UNION ALL SELECT i + 1, i FROM n;";
  const auto fileSize = [](const std::string& path) { return std::filesystem::file_size(path); };
  const struct {
    const char* name;
    // Makes the hostile files at `db`; gives the bytes that SQLite wrote into them.
    std::function<std::uintmax_t(const std::string& db)> make;
  } cases[] = {
      {"sparse file",
       [&](const std::string& db) {
         writeSql(db, doubledParents);
         const auto held = fileSize(db);
         std::filesystem::resize_file(db, kClaimed);
         return held;
       }},
      {"sparse file whose header counts its holes",
       [&](const std::string& db) {
         writeSql(db, doubledParents);
         const auto held = fileSize(db);
         std::filesystem::resize_file(db, kClaimed);
         const auto pages = static_cast<std::uint32_t>(kClaimed / 4096);
         const char count[] = {static_cast<char>(pages >> 24), static_cast<char>(pages >> 16),
                               static_cast<char>(pages >> 8), static_cast<char>(pages)};
         std::fstream(db, std::ios::in | std::ios::out | std::ios::binary)
             .seekp(28)
             .write(count, sizeof count);
         return held;
       }},
      {"sparse -wal",
       [&](const std::string& db) {
         // The rows stay in the -wal of a WAL database: closing it merges nothing.
         sqlite3* handle = nullptr;
         EXPECT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
         sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         EXPECT_EQ(sqlite3_exec(handle,
                                ("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;" +
                                 doubledParents)
                                    .c_str(),
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(handle);
         const auto held = fileSize(db) + fileSize(db + "-wal");
         std::filesystem::resize_file(db + "-wal", kClaimed);
         return held;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* side : {"", "-wal", "-shm"}) {
      std::filesystem::remove(database() + side);
    }
    const std::uintmax_t held = c.make(database());
    // What sizes the budgets is what SQLite wrote (a few pages of allocation more at most), not
    // the 100 GiB that the files claim.
    EXPECT_LE(databaseContentBytes(database()), held + 64 * 1024);
    // The chain query reads each step once, whatever the doubled rows: the account answers, from
    // the few pages that it holds, within the heap limit that they give.
    sqlite3_memory_highwater(1);
    const auto chain = lookup();
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->titles.size(), 64u);
    EXPECT_LE(sqlite3_memory_highwater(0), heapLimitBytes(held));
  }
}

// The accounts of one lookup share its time on the clock: a database whose budget of processor
// time is the whole lookup's still ends with its turn, and so do lock waits; each account after
// it has its share of what is left.
TEST_F(HostileDatabaseTest, NoAccountTakesTheTimeOfTheAccountsAfterIt) {
  // Every step up scans 100,000 parent rows for 100 rows, for hours.
  writeSql(database(), std::string(kLooseItems) + kParents + numbers(100) +
                           "INSERT INTO items_data SELECT 1, 'x', 0, 1, 'Loop' FROM n;" +
                           numbers(100000) +
                           "INSERT INTO stable_parents SELECT 10 + i, 11 + i FROM n;"
                           "INSERT INTO stable_parents VALUES (1, 1);"
                           "ALTER TABLE items_data RENAME TO items;");
  const auto query = [&](std::chrono::steady_clock::time_point turnEnd) {
    sqlite3* handle = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(handle, &sqlite3_close);
    const LockWait lockWait(db.get(), turnEnd);
    const QueryBudget budget(db.get(), kQueryBudgetMaxMs, turnEnd);
    return sqlite3_exec(db.get(),
                        "WITH RECURSIVE c(s, d) AS (SELECT stable_id, 0 FROM items UNION ALL "
                        "SELECT p.parent_stable_id, c.d + 1 FROM c JOIN stable_parents p ON "
                        "p.item_stable_id = c.s WHERE c.d < 64) SELECT count(*) FROM c",
                        nullptr, nullptr, nullptr);
  };
  using std::chrono::milliseconds;
  const auto start = std::chrono::steady_clock::now();
  LookupTurns turns(3, milliseconds(3000));
  const auto first = turns.next();
  EXPECT_LE(first - start, milliseconds(1050));  // a third of the lookup's time
  EXPECT_EQ(query(first), SQLITE_INTERRUPT);
  const auto ended = std::chrono::steady_clock::now();
  EXPECT_GE(ended, first);
  EXPECT_LT(ended - first, milliseconds(500));

  // A lock that another connection holds is waited for until the turn ends, not for 3 s.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(database().c_str(), &writer), SQLITE_OK);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> holder(writer, &sqlite3_close);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto second = turns.next();
  EXPECT_GE(second - ended, milliseconds(700));  // half of what is left: 2 s, less the overrun
  EXPECT_LE(second - ended, milliseconds(1050));
  EXPECT_EQ(query(second) & 0xff, SQLITE_BUSY);
  const auto waited = std::chrono::steady_clock::now();
  EXPECT_GE(waited, second);
  EXPECT_LT(waited - second, milliseconds(500));
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);

  // The last account has all that is left, and the lookup then ends.
  const auto third = turns.next();
  EXPECT_GE(third - start, milliseconds(3000));
  EXPECT_EQ(turns.next(), third);

  // Where the lookup's time is ample, an account may take all of it but what each later account
  // is sure to keep.
  const auto now = std::chrono::steady_clock::now();
  LookupTurns ample(3, milliseconds(kLookupTimeMs));
  const auto firstOfThree = ample.next();
  EXPECT_GE(firstOfThree - now, milliseconds(kLookupTimeMs - 2 * kTurnKeptForEachLaterAccountMs));
  EXPECT_LE(firstOfThree - now,
            milliseconds(kLookupTimeMs - 2 * kTurnKeptForEachLaterAccountMs + 50));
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

// A -wal that SQLite cannot make sense of, beside a database that no other connection uses: SQLite
// retries its read about 100 times, pausing between the tries, for about 10 s in all. The pauses
// end with the account's turn.
TEST_F(HostileDatabaseTest, SQLitesOwnRetriesEndWithTheTurn) {
  DriveFsDatabase().folder(1, "x", "Here").write(database());
  std::ofstream(database() + "-wal", std::ios::binary) << std::string(4096, 'w');
  const AccountConnection db = openAccountDatabase(database(), SideFiles::other);
  ASSERT_TRUE(db);
  const auto start = std::chrono::steady_clock::now();
  const QueryBudget budget(db.get(), kQueryBudgetMaxMs, start + std::chrono::milliseconds(300));
  EXPECT_NE(sqlite3_exec(db.get(), "SELECT count(*) FROM items", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
}

}  // namespace
}  // namespace quillane
