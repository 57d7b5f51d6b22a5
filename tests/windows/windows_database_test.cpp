// Resolution end to end through the Windows layout's seams on a real file system: the account
// databases read through the read-only SQLite layer on top of the Win32 VFS, at a path with a
// non-ASCII name (a user called Zoé), in each journal mode the lookup knows, and nothing written;
// a mirrored My Drive read through the Windows layout itself.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "resolver/drive_resolver.h"
#include "resolver/windows_drives.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::DriveFsDatabase;
using testing::DriveFsLayout;
using testing::ScratchDir;

const std::string kAccounts = "Zo\xC3\xA9/AppData/Local/Google/DriveFS";
const std::string kDatabase = kAccounts + "/1234/metadata_sqlite_db";

// The accounts and one mount in scratch folders, as the Windows layout would give them.
class ScratchLayout final : public DriveLayout {
 public:
  explicit ScratchLayout(const ScratchDir& home) : home_(home) {}
  FileURL accountsFolder() const override { return home_.url(kAccounts); }
  std::vector<FileURL> driveMounts() const override { return {home_.url("G")}; }

 private:
  const ScratchDir& home_;
};

// Every entry below `folder`, each file by its size and time of last change.
testing::FolderSnapshot snapshot(const std::string& folder) {
  return testing::snapshotFolder(folder, 0);
}

class WindowsDatabaseTest : public ::testing::Test {
 protected:
  WindowsDatabaseTest() : fs(home.url()), layout(home) {
    home.makeFolder("G/My Drive/Projets/Q1");
    home.makeFolder(kAccounts + "/1234");
    db.folder(1, "top", "My Drive").folder(2, "projets", "Projets", 1).folder(3, "q1", "Q1", 2);
  }
  ResolveResult resolve(const std::string& id) { return DriveResolver(fs, &layout).resolve(id); }

  ScratchDir home;
  RealFileSystem fs;
  ScratchLayout layout;
  DriveFsDatabase db;
};

TEST_F(WindowsDatabaseTest, RollbackAndWalDatabasesAreReadWithoutWriting) {
  for (const bool wal : {false, true}) {
    db.write(home.at(kDatabase), DriveFsLayout{true, wal});
    const auto before = snapshot(home.at(kAccounts));
    EXPECT_EQ(resolve("q1"), ResolveResult::exact(home.url("G/My Drive/Projets/Q1"))) << wal;
    EXPECT_EQ(resolve("unknown"), ResolveResult::notInDatabase()) << wal;
    EXPECT_EQ(resolve("root"), ResolveResult::exact(home.url("G/My Drive"))) << wal;
    EXPECT_EQ(snapshot(home.at(kAccounts)), before) << wal;
  }
}

// Drive for desktop running: its connection keeps commits in the -wal, and the -shm open. The
// lookup reads them through the -shm without writing it.
TEST_F(WindowsDatabaseTest, CommitsInTheLiveWriterLogAreFound) {
  db.write(home.at(kDatabase), DriveFsLayout{true, true});
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(home.at(kDatabase).c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA wal_autocheckpoint = 0;"
                         "INSERT INTO items (stable_id, id, trashed, is_folder, local_title) "
                         "VALUES (4, 'late', 0, 1, 'Late');"
                         "INSERT INTO stable_parents (item_stable_id, parent_stable_id) "
                         "VALUES (4, 2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(writer);
  home.makeFolder("G/My Drive/Projets/Late");
  const auto before = snapshot(home.at(kAccounts));
  EXPECT_TRUE(before.count(kDatabase.substr(kAccounts.size() + 1) + "-wal") == 1);
  EXPECT_EQ(resolve("late"), ResolveResult::exact(home.url("G/My Drive/Projets/Late")));
  EXPECT_EQ(snapshot(home.at(kAccounts)), before);
  sqlite3_close(writer);
}

// My Drive mirrored to a folder of the user's choosing, no Drive letter: the Windows layout reads
// the folder from root_preference_sqlite.db beside the account folders, its path spelt as Windows
// spells paths (backslashes, with a trailing one or without).
TEST_F(WindowsDatabaseTest, AMirroredMyDriveIsFoundThroughTheWindowsLayout) {
  class NoDriveLetters final : public WindowsDriveSystem {
   public:
    std::vector<std::string> mountPointSettings() const override { return {}; }
    std::vector<std::string> driveLetters() const override { return {}; }
    std::vector<std::optional<std::string>> volumeLabels(
        const std::vector<std::string>&) const override {
      return {};
    }
  };
  const std::string mirrored = "Zo\xC3\xA9/Google Drive/My Drive";
  home.makeFolder(mirrored + "/Projets/Q1");
  db.write(home.at(kDatabase), DriveFsLayout::real());
  const NoDriveLetters system;
  const std::unique_ptr<DriveLayout> windowsLayout =
      makeWindowsDriveLayout(fs, home.url("Zo\xC3\xA9/AppData/Local"), system);
  const std::string preferences = home.at(kAccounts + "/root_preference_sqlite.db");
  EXPECT_EQ(DriveResolver(fs, windowsLayout.get()).resolve("q1"), ResolveResult::driveNotRunning());
  std::string recorded = home.at(mirrored);
  std::replace(recorded.begin(), recorded.end(), '/', '\\');
  for (const std::string& path : {recorded, recorded + "\\"}) {
    testing::writeRootPreferences(preferences, {{"My Drive", path, std::nullopt}});
    const DriveResolver resolver(fs, windowsLayout.get());
    EXPECT_EQ(resolver.resolve("q1"), ResolveResult::exact(home.url(mirrored + "/Projets/Q1")))
        << path;
    EXPECT_EQ(resolver.resolve("root"), ResolveResult::exact(home.url(mirrored))) << path;
  }
}

}  // namespace
}  // namespace quillane
