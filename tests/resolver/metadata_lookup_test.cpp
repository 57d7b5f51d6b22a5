#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "resolver/drive_resolver.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::DriveFsDatabase;
using testing::DriveFsItem;
using testing::DriveFsLayout;
using testing::RecordingFileSystem;
using testing::ScratchDir;

const std::string kDriveFS = "Library/Application Support/Google/DriveFS/";

// A scratch home whose DriveFS folder holds the account databases a test writes.
class LookupTest : public ::testing::Test {
 protected:
  LookupTest() : fm(home.url()) {}

  std::string account(const std::string& name) {
    home.makeFolder(kDriveFS + name);
    return home.at(kDriveFS + name + "/metadata_sqlite_db");
  }
  std::optional<TitleChain> lookup(const std::string& id) {
    return DriveResolver(fm).lookupChain(id);
  }

  ScratchDir home;
  RecordingFileSystem fm;
};

// My Drive / Projets / plan.txt, with the folder's id "projets" and the file's id "plan".
DriveFsDatabase sampleDrive() {
  DriveFsDatabase db;
  db.folder(10, "top", "My Drive")
      .folder(20, "projets", "Projets", 10)
      .file(30, "plan", "plan.txt", 20);
  return db;
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct LayoutCase {
  const char* name;
  DriveFsLayout layout;
  // Whether another connection holds the database open meanwhile, as the running Google Drive
  // for desktop does (a WAL database then has its -wal and -shm files beside it).
  bool heldOpen;
};

class LookupLayoutTest : public LookupTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LookupLayoutTest, FindsTheChainAndWritesNothing) {
  const std::string path = account("acct");
  sampleDrive().write(path, GetParam().layout);
  sqlite3* owner = nullptr;
  if (GetParam().heldOpen) {
    ASSERT_EQ(sqlite3_open(path.c_str(), &owner), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(owner, "SELECT count(*) FROM items", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> ownerGuard(owner, &sqlite3_close);
  const std::string before = testing::readFile(path);
  const auto filesBefore = entriesOf(home.at(kDriveFS + "acct"));

  EXPECT_EQ(lookup("plan"), (TitleChain{{"My Drive", "Projets", "plan.txt"}, true}));
  EXPECT_EQ(lookup("projets"), (TitleChain{{"My Drive", "Projets"}, false}));
  EXPECT_EQ(lookup("top"), (TitleChain{{"My Drive"}, false}));
  EXPECT_EQ(lookup("unknown"), std::nullopt);
  EXPECT_EQ(lookup("PLAN"), std::nullopt);

  EXPECT_EQ(testing::readFile(path), before);
  EXPECT_EQ(entriesOf(home.at(kDriveFS + "acct")), filesBefore);  // no -wal or -shm left behind
}

INSTANTIATE_TEST_SUITE_P(Layouts, LookupLayoutTest,
                         ::testing::Values(LayoutCase{"Indexed", {true, false}, false},
                                           LayoutCase{"Unindexed", {false, false}, false},
                                           LayoutCase{"IndexedHeldOpen", {true, false}, true},
                                           LayoutCase{"WalAtRest", {true, true}, false},
                                           LayoutCase{"WalHeldOpen", {true, true}, true},
                                           LayoutCase{"Real", DriveFsLayout::real(), false},
                                           LayoutCase{"RealWalHeldOpen", DriveFsLayout::real(true),
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every file of `folder` by name, with its bytes.
std::map<std::string, std::string> filesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : entriesOf(folder)) {
    files[name] = testing::readFile(folder + "/" + name);
  }
  return files;
}

// A WAL database whose writer crashed after committing "late", with the side files it left in
// each layout. Whatever the -wal holds is found, and no side file is made, changed or removed.
struct CrashLayout {
  const char* name;
  const char* sqlAfterTheCommit;
  const char* removedSideFile;
};

void PrintTo(const CrashLayout& layout, std::ostream* out) {
  *out << layout.name;
}

class CrashLayoutTest : public LookupTest, public ::testing::WithParamInterface<CrashLayout> {};

TEST_P(CrashLayoutTest, FindsEveryCommitAndWritesNothing) {
  const std::string path = account("acct");
  sampleDrive().write(path, {true, true});
  {
    const testing::DriveFsWriter writer(path,
                                        std::string("PRAGMA wal_autocheckpoint=0;") +
                                            testing::insertFolderSql(40, "late", "Late", 10) +
                                            GetParam().sqlAfterTheCommit,
                                        testing::WriterEnd::crashes);
    ASSERT_TRUE(writer.ran());
  }
  if (*GetParam().removedSideFile != '\0') {
    ASSERT_TRUE(std::filesystem::remove(path + GetParam().removedSideFile));
  }
  const auto before = filesOf(home.at(kDriveFS + "acct"));

  EXPECT_EQ(lookup("late"), (TitleChain{{"My Drive", "Late"}, false}));
  EXPECT_EQ(lookup("plan"), (TitleChain{{"My Drive", "Projets", "plan.txt"}, true}));

  EXPECT_EQ(filesOf(home.at(kDriveFS + "acct")), before);
}

INSTANTIATE_TEST_SUITE_P(
    SideFiles, CrashLayoutTest,
    ::testing::Values(CrashLayout{"LogAndIndex", "", ""}, CrashLayout{"LogOnly", "", "-shm"},
                      CrashLayout{"IndexOnly", "PRAGMA wal_checkpoint(TRUNCATE);", "-wal"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookupTest, WalAtRestInAFolderWithUriCharacters) {
  const std::string path = account("odd ?#%25&= \xC3\xA9");
  DriveFsDatabase().folder(1, "x", "Found").write(path, {true, true});
  EXPECT_EQ(lookup("x"), (TitleChain{{"Found"}, false}));
}

TEST_F(LookupTest, ReadsWhatAWalWriterCommittedButHasNotCheckpointed) {
  const std::string path = account("acct");
  DriveFsDatabase().folder(1, "old", "Old").write(path, {true, true});
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> writerGuard(writer, &sqlite3_close);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA wal_autocheckpoint=0;"
                         "INSERT INTO items (stable_id, id, trashed, is_folder, local_title) "
                         "VALUES (2, 'new', 0, 1, 'New');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(lookup("new"), (TitleChain{{"New"}, false}));  // only in the -wal file so far
  EXPECT_EQ(lookup("old"), (TitleChain{{"Old"}, false}));
}

TEST_F(LookupTest, FirstAccountInPathOrderWinsAndLaterOnesAreNeverOpened) {
  DriveFsDatabase().folder(1, "shared", "From B").write(account("b"));
  DriveFsDatabase().folder(1, "shared", "From A").write(account("a"));
  DriveFsDatabase().folder(1, "shared", "From C").write(account("c"));
  EXPECT_EQ(lookup("shared"), (TitleChain{{"From A"}, false}));
  EXPECT_FALSE(fm.touched(home.at(kDriveFS + "b/metadata_sqlite_db")));
  EXPECT_FALSE(fm.touched(home.at(kDriveFS + "c/metadata_sqlite_db")));
}

TEST_F(LookupTest, TrashedOrUntitledItemsFallThroughToLaterAccounts) {
  DriveFsDatabase().item({1, "x", 1, 1, "Trashed in A"}).write(account("a"));
  DriveFsDatabase().item({1, "x", std::nullopt, 1, "Trash unknown in B"}).write(account("b"));
  DriveFsDatabase().item({1, "x", 0, 1, std::nullopt}).write(account("c"));
  DriveFsDatabase().folder(1, "x", "Live in D").write(account("d"));
  EXPECT_EQ(lookup("x"), (TitleChain{{"Live in D"}, false}));
}

TEST_F(LookupTest, RowShapes) {
  DriveFsDatabase db;
  // is_folder NULL counts as a file.
  db.item({1, "null-kind", 0, std::nullopt, "Kindless"});
  // Two parents: the smaller parent_stable_id is followed, whatever the insertion order.
  db.folder(10, "p-small", "Small parent").folder(11, "p-large", "Large parent");
  db.file(12, "two-parents", "child.txt", 11).parent(12, 10);
  // An ancestor with no items row leaves a gap; the titles above it still come.
  db.folder(20, "top", "Top").parent(21, 20).folder(22, "below-gap", "Below gap", 21);
  // The item's own NULL title: ancestors only, the kind still the item's own.
  db.item({30, "untitled", 0, 0, std::nullopt}, 20);
  // An ancestor's kind never decides: a folder below a file-like row is a folder.
  db.file(40, "odd-parent", "Odd").folder(41, "under-odd", "Under", 40);
  db.write(account("acct"));

  struct Case {
    const char* id;
    TitleChain chain;
  } cases[] = {
      {"null-kind", {{"Kindless"}, true}},
      {"two-parents", {{"Small parent", "child.txt"}, true}},
      {"below-gap", {{"Top", "Below gap"}, false}},
      {"untitled", {{"Top"}, true}},
      {"under-odd", {{"Odd", "Under"}, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookup(c.id), c.chain) << c.id;
  }
}

TEST_F(LookupTest, ChainsStopAfterSixtyFourStepsUp) {
  DriveFsDatabase db;
  // A line of 100 folders, each below the previous: "f0" at the top, "f99" at the bottom.
  for (int i = 0; i < 100; ++i) {
    db.folder(i + 1, std::string("deep").append(std::to_string(i)),
              std::string("f").append(std::to_string(i)),
              i == 0 ? std::nullopt : std::optional<std::int64_t>(i));
  }
  // Two folders that are each other's parent.
  db.folder(500, "loop-a", "A", 501).folder(501, "loop-b", "B", 500);
  db.write(account("acct"));

  const auto deep = lookup("deep99");
  ASSERT_TRUE(deep);
  ASSERT_EQ(deep->titles.size(), 65u);
  EXPECT_EQ(deep->titles.front(), "f35");  // not the top: 64 ancestors only
  EXPECT_EQ(deep->titles.back(), "f99");

  const auto loop = lookup("loop-a");
  ASSERT_TRUE(loop);
  ASSERT_EQ(loop->titles.size(), 65u);
  EXPECT_EQ(loop->titles.front(), "A");  // 64 steps up from A land on A again
  EXPECT_EQ(loop->titles[1], "B");
  EXPECT_EQ(loop->titles.back(), "A");
}

TEST_F(LookupTest, IllFormedTitlesAreReadWithReplacementCharacters) {
  DriveFsDatabase().folder(1, "bad", "Caf\xE9 \xC3\xA9t\xC3\xA9").write(account("acct"));
  EXPECT_EQ(lookup("bad"), (TitleChain{{"Caf\xEF\xBF\xBD \xC3\xA9t\xC3\xA9"}, false}));
}

TEST_F(LookupTest, HiddenAccountsAreSkippedAndLinkedAccountsSearched) {
  DriveFsDatabase().folder(1, "x", "Hidden").write(account(".hidden"));
  home.makeFolder("elsewhere/acct");
  DriveFsDatabase().folder(1, "x", "Linked").write(home.at("elsewhere/acct/metadata_sqlite_db"));
  home.makeSymlink(kDriveFS + "linked", home.at("elsewhere/acct"));
  EXPECT_EQ(lookup("x"), (TitleChain{{"Linked"}, false}));
  EXPECT_FALSE(fm.touched(home.at(kDriveFS + ".hidden")));
}

TEST_F(LookupTest, UnreadableDatabasesAreSkipped) {
  home.makeFile(kDriveFS + "1-garbage/metadata_sqlite_db", std::string(4096, 'x'));
  home.makeFile(kDriveFS + "2-empty/metadata_sqlite_db", "");
  home.makeFolder(kDriveFS + "3-folder/metadata_sqlite_db");
  home.makeFolder(kDriveFS + "3-fifo");
  ASSERT_EQ(mkfifo(home.at(kDriveFS + "3-fifo/metadata_sqlite_db").c_str(), 0600), 0);
  home.makeFolder(kDriveFS + "4-no-database");
  {
    const std::string other = account("5-other-tables");
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE items (id TEXT, title TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  DriveFsDatabase().folder(1, "x", "Good").write(account("6-good"));
  EXPECT_EQ(lookup("x"), (TitleChain{{"Good"}, false}));
}

TEST_F(LookupTest, NoDriveFsFolderKnowsNothing) {
  EXPECT_EQ(lookup("x"), std::nullopt);
}

TEST_F(LookupTest, WaitsForAnExclusiveLockToBeReleased) {
  const std::string path = account("acct");
  // A chain of 64 steps, so that the query after the wait does enough work to look at its budget.
  DriveFsDatabase db;
  std::vector<std::string> titles;
  for (int i = 1; i <= 65; ++i) {
    const std::string title = std::string("L").append(std::to_string(i));
    db.folder(i, i == 65 ? "x" : std::string("up").append(std::to_string(i)), title,
              i == 1 ? std::nullopt : std::optional<std::int64_t>(i - 1));
    titles.push_back(title);
  }
  db.write(path);

  std::promise<void> locked;
  std::thread writer([&] {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    locked.set_value();
    // Longer than the lookup's budget of processor time, which waiting does not spend.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  });
  locked.get_future().wait();
  const auto start = std::chrono::steady_clock::now();
  const auto chain = lookup("x");
  const auto waited = std::chrono::steady_clock::now() - start;
  writer.join();
  EXPECT_EQ(chain, (TitleChain{titles, false}));
  EXPECT_GE(waited, std::chrono::milliseconds(1000));  // it did meet the lock, and waited it out
}

// Schemas that let rows repeat or ids fold case: the link's id is compared as the link writes
// it, and every item of the chain gives one title.
TEST_F(LookupTest, HostileSchemasGiveOneTitlePerItemAndTheLinksOwnId) {
  const auto write = [&](const std::string& name, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(account(name).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  write("a",
        "CREATE TABLE items (stable_id INTEGER, id TEXT COLLATE NOCASE, trashed INTEGER, "
        "is_folder INTEGER, local_title TEXT);"
        "CREATE INDEX by_id ON items(id);"
        "CREATE TABLE stable_parents (item_stable_id INTEGER, parent_stable_id INTEGER);"
        // Two rows for the top folder, one stable_id.
        "INSERT INTO items VALUES (1, 'top', 0, 1, 'Top'), (1, 'top-again', 0, 1, 'Extra');"
        "INSERT INTO items VALUES (2, 'TARGET', 0, 1, 'Upper'), (3, 'mid', 0, 1, 'Mid');"
        // Each parent row twice.
        "INSERT INTO stable_parents VALUES (2, 3), (2, 3), (3, 1), (3, 1);"
        // One id on two live rows names no item here.
        "INSERT INTO items VALUES (4, 'twice', 0, 1, 'One'), (5, 'twice', 0, 1, 'Two');");
  DriveFsDatabase().folder(1, "twice", "From b").folder(2, "target", "Lower").write(account("b"));

  const auto upper = lookup("TARGET");
  ASSERT_TRUE(upper);
  ASSERT_EQ(upper->titles.size(), 3u);
  EXPECT_TRUE(upper->titles.front() == "Top" || upper->titles.front() == "Extra");
  EXPECT_EQ(std::vector<std::string>(upper->titles.begin() + 1, upper->titles.end()),
            (std::vector<std::string>{"Mid", "Upper"}));
  EXPECT_EQ(lookup("target"), (TitleChain{{"Lower"}, false}));  // not a's TARGET
  EXPECT_EQ(lookup("twice"), (TitleChain{{"From b"}, false}));
}

}  // namespace
}  // namespace quillane
