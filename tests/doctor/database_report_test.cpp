// The database sections of the report, on a home of each layout: the two tables alone, Drive for
// desktop's own layout, a WAL database that a live writer holds, and databases that cannot be
// read or lack the columns a count needs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "tests/doctor/doctor_home.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/sample_home.h"

namespace quillane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kDatabase[] =
    "Library/Application Support/Google/DriveFS/424242424242424242424/metadata_sqlite_db";

// The text of the first section whose heading starts with `heading`.
std::string section(const std::string& report, const std::string& heading) {
  const size_t start = report.find("== " + heading);
  if (start == std::string::npos) {
    return "";
  }
  const size_t end = report.find("\n== ", start);
  return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every entry below `folder`, each file by its size and modification time.
FolderSnapshot snapshot(const std::string& folder) {
  return snapshotFolder(folder, 0);
}

TEST(DoctorDatabaseReport, TwoTableDatabasesGiveWhatTheyHoldAndSayWhatTheyLack) {
  ScratchDir home;
  makeSampleHome(home.path());  // the second account's database has the two tables alone
  const std::string report = doctorText(home);
  EXPECT_EQ(lineStartingWith(report, "accounts: "), "accounts: 2");
  const size_t second = report.find("== database", report.find("== database") + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string two = section(report.substr(second), "database");
  EXPECT_THAT(two, HasSubstr("journal mode (header): rollback\n"));
  EXPECT_THAT(two, HasSubstr("side files: -wal no, -shm no, -journal no\n"));
  EXPECT_THAT(two, HasSubstr("read-only connection: opens\n"));
  EXPECT_THAT(two, HasSubstr("table \"items\" (table, 8 columns)\n"));
  EXPECT_THAT(two, HasSubstr("\"stable_id\" \"INTEGER\", primary key 1\n"));
  EXPECT_THAT(two, HasSubstr("index \"items_by_id\" on \"id\", made by CREATE INDEX\n"));
  EXPECT_THAT(two, HasSubstr("items: 2\n"));
  EXPECT_THAT(two, HasSubstr("folders: 2\n"));
  EXPECT_THAT(two, HasSubstr("items without a parent: 1\n"));
  EXPECT_THAT(two, HasSubstr("shortcut_details rows: not read (no plain shortcut_details)\n"));
  EXPECT_THAT(two, HasSubstr("My Drive root: \"Mon Drive\"\n"));
  EXPECT_THAT(two, HasSubstr("its children: 1\n"));
  // The first account's, in Drive for desktop's own layout, lists its shortcut.
  const std::string first = section(report, "database");
  EXPECT_THAT(first, HasSubstr("shortcut_details rows: 1\n"));
  EXPECT_THAT(first, HasSubstr("My Drive root: \"My Drive\"\n"));
}

TEST(DoctorDatabaseReport, RealLayoutCountsShortcutsEditorFilesAndOwnership) {
  ScratchDir home;
  makeRealLayoutHome(home);
  const std::string report = section(doctorText(home), "database");
  for (const char* expected : {
           "\"id\" \"TEXT\", not null\n",
           "\"stable_id\" \"INTEGER\", not null, primary key 1\n",
           "\"parent_stable_id\" \"INTEGER\", not null, primary key 2\n",
           "table \"shortcut_details\" (table, 3 columns)\n",
           // Drive for desktop's keys, as the lookup's plan has them.
           "index \"sqlite_autoindex_items_1\" on \"id\", unique, for a UNIQUE constraint\n",
           "index \"sqlite_autoindex_stable_parents_1\" on \"item_stable_id\", "
           "\"parent_stable_id\", unique, for the primary key\n",
           "items: 8\n",
           "folders: 5\n",
           "trashed items: 1\n",
           "items without a parent: 3\n",
           "shortcuts (mime type): 1\n",
           "shortcuts marked as folders: 0\n",
           "shortcut_details rows: 1\n",
           "shortcut targets in items: 1\n",
           "editor files application/vnd.google-apps.document: 1, with .gdoc in local_title: 0\n",
           "editor files application/vnd.google-apps.spreadsheet: 1, with .gsheet in local_title: "
           "1\n",
           "editor files application/vnd.google-apps.jam: 0, with .gjam in local_title: 0\n",
           // The folders shared with the user have no parent either, but are not the user's.
           "My Drive root: \"My Drive\"\n",
           "other owned folders without a parent: 0\n",
       }) {
    EXPECT_THAT(report, HasSubstr(expected));
  }
}

TEST(DoctorDatabaseReport, WalDatabaseHeldByALiveWriterIsReadWithItsCommitsAndLeftAlone) {
  ScratchDir home;
  makeRealLayoutHome(home, /*wal=*/true);
  const std::string path = home.at(kDatabase);
  // Drive for desktop at work: its connection open, a commit in the -wal not yet checkpointed.
  const DriveFsWriter writer(path,
                             "PRAGMA wal_autocheckpoint=0; INSERT INTO items (stable_id, id, "
                             "trashed, is_folder, local_title, mime_type) VALUES (9, '1NewId', 0, "
                             "1, 'New', 'application/vnd.google-apps.folder');",
                             WriterEnd::keepsRunning);
  ASSERT_TRUE(writer.ran());
  const auto before = snapshot(home.path());
  const std::string report = section(doctorText(home, {"1NewId"}), "database");
  EXPECT_EQ(snapshot(home.path()), before);
  EXPECT_THAT(report, HasSubstr("side files: -wal yes, -shm yes, -journal no\n"));
  EXPECT_THAT(report, HasSubstr("journal mode (header): wal\n"));
  EXPECT_THAT(report, HasSubstr("read by Quillane: with its side files\n"));
  EXPECT_THAT(report, HasSubstr("journal mode (connection): wal\n"));
  EXPECT_THAT(report, HasSubstr("read-only connection: opens\n"));
  EXPECT_THAT(report, HasSubstr("items: 9\n"));
}

TEST(DoctorDatabaseReport, WalDatabaseWithoutItsLogIsReadAsItStands) {
  ScratchDir home;
  makeRealLayoutHome(home, /*wal=*/true);
  ASSERT_FALSE(std::filesystem::exists(home.at(kDatabase) + "-wal"));
  const auto before = snapshot(home.path());
  const std::string report = section(doctorText(home), "database");
  EXPECT_EQ(snapshot(home.path()), before);
  EXPECT_THAT(report, HasSubstr("side files: -wal no, -shm no, -journal no\n"));
  EXPECT_THAT(report,
              HasSubstr("journal mode (header): wal\n"
                        "read by Quillane: as it stands (a WAL database without its -wal)\n"));
  EXPECT_THAT(report, HasSubstr("items: 8\n"));
}

TEST(DoctorDatabaseReport, SizeIsWhatTheDatabaseHoldsNotWhatTheFileClaims) {
  ScratchDir home;
  makeRealLayoutHome(home);
  const std::string path = home.at(kDatabase);
  const std::uintmax_t pages = std::filesystem::file_size(path);
  // A file grown past its pages, as a sparse file claims any size: the lookup's bounds go by the
  // pages that its header counts, and so does the size reported.
  std::filesystem::resize_file(path, pages + (std::uintmax_t{1} << 30));
  const std::string report = section(doctorText(home), "database");
  EXPECT_EQ(lineStartingWith(report, "holds: "),
            "holds: " + std::to_string(pages) +
                " bytes (what the database holds: its pages in use and its -wal, by which "
                "Quillane sizes its bounds)");
  EXPECT_THAT(report, HasSubstr("items: 8\n"));
}

TEST(DoctorDatabaseReport, DatabaseThatCannotBeReadWithoutWritingIsSaidSoAndLeftAlone) {
  ScratchDir home;
  makeRealLayoutHome(home);
  const std::string path = home.at(kDatabase);
  {
    // Drive for desktop dies in the middle of a transaction: its -journal is hot, and reading the
    // database would need a rollback, which writes.
    const DriveFsWriter writer(path,
                               "PRAGMA cache_size = 1; BEGIN; UPDATE items SET local_title = "
                               "hex(randomblob(3000));",
                               WriterEnd::crashes);
    ASSERT_TRUE(writer.ran());
  }
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
  const auto before = snapshot(home.path());
  const std::string report = section(doctorText(home), "database");
  EXPECT_EQ(snapshot(home.path()), before);
  EXPECT_THAT(report, HasSubstr("side files: -wal no, -shm no, -journal yes\n"));
  EXPECT_THAT(report, HasSubstr("schema: not read ("));
  EXPECT_THAT(report, Not(HasSubstr("counts")));
}

void writeSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(DoctorDatabaseReport, CountsOnlyWhatPlainColumnsHold) {
  ScratchDir home;
  home.makeFolder("Library/Application Support/Google/DriveFS/424242424242424242424");
  // No mime_type; is_folder computed by the database, which the lookup never reads either.
  writeSql(home.at(kDatabase),
           "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, "
           "local_title TEXT, is_folder INTEGER GENERATED ALWAYS AS (1));"
           "CREATE VIEW stable_parents AS SELECT 1 AS item_stable_id, 2 AS parent_stable_id;"
           "INSERT INTO items (stable_id, id, trashed, local_title) VALUES (1, 'a', 0, 't');");
  const std::string report = section(doctorText(home), "database");
  EXPECT_THAT(report, HasSubstr("\"is_folder\" \"INTEGER\", generated\n"));
  EXPECT_THAT(report, HasSubstr("table \"stable_parents\" (view)\n"));
  EXPECT_THAT(report, HasSubstr("items: 1\n"));
  EXPECT_THAT(report, HasSubstr("folders: not read (no plain items.is_folder)\n"));
  EXPECT_THAT(report, HasSubstr("parent rows: not read (no plain stable_parents)\n"));
  EXPECT_THAT(report, HasSubstr("shortcuts (mime type): not read (no plain items.mime_type)\n"));
  EXPECT_THAT(report, HasSubstr("My Drive root: not read"));
}

TEST(DoctorDatabaseReport, AFileThatIsNoDatabaseIsReportedAsSuch) {
  ScratchDir home;
  home.makeFile(kDatabase, std::string(4096, 'x'));
  const std::string report = section(doctorText(home), "database");
  EXPECT_THAT(report, HasSubstr("journal mode (header): not a SQLite file\n"));
  EXPECT_THAT(report, HasSubstr("schema: not read (\"file is not a database\")\n"));
  EXPECT_THAT(report, Not(HasSubstr("counts")));
}

}  // namespace
}  // namespace quillane::testing
