// The read-only VFS keeps its promise on its own, whatever SQLite asks of it, and the lookup's
// connections are made with every restriction in force.

#include "resolver/read_only_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resolver/account_connection.h"
#include "resolver/lookup_limits.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::DriveFsDatabase;
using testing::ScratchDir;
using testing::snapshotFolder;

sqlite3_vfs* readOnlyVfs() {
  const char* const name = readOnlyVfsName();
  return name == nullptr ? nullptr : sqlite3_vfs_find(name);
}

class ReadOnlyVfsTest : public ::testing::Test {
 protected:
  ReadOnlyVfsTest() : database(folder.at("metadata_sqlite_db")) {
    DriveFsDatabase().folder(1, "x", "Title").write(database);
  }
  ScratchDir folder;
  const std::string database;
};

// Straight to the VFS's methods, as SQLite would call them: a read-write, creating open of a
// file that is missing fails and creates nothing; one of a file that exists opens it read-only;
// writes, truncations, syncs and deletions change nothing.
TEST_F(ReadOnlyVfsTest, NeverCreatesWritesTruncatesOrDeletes) {
  sqlite3_vfs* const vfs = readOnlyVfs();
  ASSERT_NE(vfs, nullptr);
  const auto before = snapshotFolder(folder.path());
  std::vector<char> storage(static_cast<size_t>(vfs->szOsFile));
  auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
  constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_DB;

  const std::string missing = folder.at("missing");
  int outFlags = 0;
  EXPECT_NE(vfs->xOpen(vfs, missing.c_str(), file, kReadWrite, &outFlags), SQLITE_OK);
  if (file->pMethods != nullptr) {
    file->pMethods->xClose(file);
  }
  for (const char* side : {"-journal", "-wal"}) {
    const std::string journal = database + side;
    EXPECT_NE(vfs->xOpen(vfs, journal.c_str(), file,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_JOURNAL,
                         &outFlags),
              SQLITE_OK)
        << side;
    if (file->pMethods != nullptr) {
      file->pMethods->xClose(file);
    }
  }

  outFlags = 0;
  ASSERT_EQ(vfs->xOpen(vfs, database.c_str(), file, kReadWrite, &outFlags), SQLITE_OK);
  EXPECT_NE(outFlags & SQLITE_OPEN_READONLY, 0);
  EXPECT_EQ(outFlags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), 0);
  const std::string bytes(4096, 'w');
  EXPECT_EQ(file->pMethods->xWrite(file, bytes.data(), static_cast<int>(bytes.size()), 0),
            SQLITE_READONLY);
  EXPECT_EQ(file->pMethods->xWrite(file, bytes.data(), static_cast<int>(bytes.size()), 1 << 20),
            SQLITE_READONLY);
  EXPECT_EQ(file->pMethods->xTruncate(file, 0), SQLITE_READONLY);
  EXPECT_EQ(file->pMethods->xSync(file, SQLITE_SYNC_NORMAL), SQLITE_OK);
  char header[16] = {};
  EXPECT_EQ(file->pMethods->xRead(file, header, sizeof header, 0), SQLITE_OK);
  EXPECT_EQ(std::string(header, sizeof header), std::string("SQLite format 3\0", 16));
  file->pMethods->xClose(file);

  EXPECT_NE(vfs->xDelete(vfs, database.c_str(), 0), SQLITE_OK);
  EXPECT_EQ(snapshotFolder(folder.path()), before);
}

// Through SQLite, asking for a read-write connection: every kind of write fails as read-only,
// and no journal, -wal or -shm appears.
TEST_F(ReadOnlyVfsTest, AReadWriteConnectionWritesNothing) {
  const auto before = snapshotFolder(folder.path());
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            readOnlyVfsName()),
            SQLITE_OK);
  const AccountConnection db(handle);
  EXPECT_EQ(sqlite3_db_readonly(db.get(), "main"), 1);
  for (const char* sql :
       {"CREATE TABLE more (x)", "INSERT INTO items (stable_id, id) VALUES (9, 'y')",
        "DELETE FROM items", "PRAGMA journal_mode = WAL", "VACUUM", "PRAGMA user_version = 7"}) {
    SCOPED_TRACE(sql);
    const int result = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
    EXPECT_NE(result, SQLITE_OK);
    if (std::string(sql).starts_with("PRAGMA journal_mode")) {
      continue;  // answers with the mode it keeps, as a row, or fails
    }
    EXPECT_EQ(result & 0xff, SQLITE_READONLY) << sqlite3_errmsg(db.get());
  }
  EXPECT_EQ(snapshotFolder(folder.path()), before);

  const std::string created = folder.at("new_db");
  sqlite3* fresh = nullptr;
  const int opened = sqlite3_open_v2(created.c_str(), &fresh,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, readOnlyVfsName());
  const AccountConnection freshDb(fresh);
  if (opened == SQLITE_OK) {  // SQLite opens lazily: the first statement needs the file
    EXPECT_NE(sqlite3_exec(freshDb.get(), "CREATE TABLE t (x)", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  EXPECT_EQ(snapshotFolder(folder.path()), before);
}

// The lookup's own connection set-up: through the read-only VFS, read-only, with the schema
// untrusted and temporary storage in memory.
TEST_F(ReadOnlyVfsTest, AccountConnectionsAreRestricted) {
  for (const SideFiles sideFiles : {SideFiles::other, SideFiles::walWithoutLog}) {
    const AccountConnection db = openAccountDatabase(database, sideFiles);
    ASSERT_TRUE(db);
    const auto pragma = [&](const char* name) {
      sqlite3_stmt* statement = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db.get(), (std::string("PRAGMA ") + name).c_str(), -1,
                                   &statement, nullptr),
                SQLITE_OK);
      EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW) << name;
      const int value = sqlite3_column_int(statement, 0);
      sqlite3_finalize(statement);
      return value;
    };
    EXPECT_EQ(pragma("trusted_schema"), 0);
    EXPECT_EQ(pragma("temp_store"), 2);  // memory
    int noCheckpoint = -1;
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, -1, &noCheckpoint);
    EXPECT_EQ(noCheckpoint, 1);
    EXPECT_EQ(sqlite3_db_readonly(db.get(), "main"), 1);
    sqlite3_vfs* vfs = nullptr;
    ASSERT_EQ(sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_VFS_POINTER, &vfs), SQLITE_OK);
    EXPECT_EQ(vfs, readOnlyVfs());
  }
}

}  // namespace
}  // namespace quillane
