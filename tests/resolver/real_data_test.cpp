// Links on homes laid out as Google Drive for desktop lays them out: its own database schema,
// shortcuts, shared drives, items shared with the user, editor files, several accounts, mirror
// mode and a localised My Drive. Each case names a folder, a file or an item not synced yet, and
// the place it must open (or the alert it must give); the two-table database keeps its outcomes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "resolver/drive_resolver.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::DriveFsDatabase;
using testing::DriveFsLayout;
using testing::RecordingFileSystem;
using testing::ScratchDir;

const std::string kMount = "Library/CloudStorage/GoogleDrive-ada@example.com/";
const std::string kDriveFs = "Library/Application Support/Google/DriveFS/";

// A result in words, for failure messages.
std::string describe(const ResolveResult& result) {
  std::ostringstream stream;
  std::ostream* out = &stream;
  std::visit(
      [out](const auto& c) {
        using Case = std::decay_t<decltype(c)>;
        if constexpr (requires { c.url; }) {
          *out << typeid(Case).name() << " " << c.url.path();
        } else if constexpr (requires { c.titles; }) {
          *out << "notOnDisk";
          for (const std::string& title : c.titles) {
            *out << " [" << title << "]";
          }
        } else {
          *out << typeid(Case).name();
        }
      },
      result.value);
  return stream.str();
}

// What a link must give: a case of ResolveResult, with a place below the home or titles.
struct Expected {
  enum Kind { exact, file, partial, notOnDisk, notInDatabase } kind;
  std::string place;                  // below the home, for exact, file and partial
  std::vector<std::string> titles{};  // for notOnDisk
};

Expected exactly(std::string place) {
  return {Expected::exact, std::move(place)};
}
Expected fileAt(std::string place) {
  return {Expected::file, std::move(place)};
}
Expected partlyAt(std::string place) {
  return {Expected::partial, std::move(place)};
}
Expected notOnDisk(std::vector<std::string> titles) {
  return {Expected::notOnDisk, "", std::move(titles)};
}
Expected notInDatabase() {
  return {Expected::notInDatabase, ""};
}

// A scratch home: entries on disk ("a/b/" a folder, "a/b" a file) and account databases.
class RealHome {
 public:
  RealHome() : fm_(home_.url()) {}

  void make(const std::vector<std::string>& entries) const {
    for (const std::string& entry : entries) {
      if (entry.ends_with('/')) {
        home_.makeFolder(entry.substr(0, entry.size() - 1));
      } else {
        home_.makeFile(entry, "x");
      }
    }
  }
  void account(const std::string& name, const DriveFsDatabase& db,
               DriveFsLayout layout = DriveFsLayout::real()) const {
    home_.makeFolder(kDriveFs + name);
    db.write(home_.at(kDriveFs + name + "/metadata_sqlite_db"), layout);
  }
  ResolveResult resolve(const std::string& id) const {
    fm_.clear();
    return DriveResolver(fm_).resolve(id);
  }
  ResolveResult expected(const Expected& e) const {
    switch (e.kind) {
      case Expected::exact:
        return ResolveResult::exact(home_.url(e.place));
      case Expected::file:
        return ResolveResult::file(home_.url(e.place, false));
      case Expected::partial:
        return ResolveResult::partial(home_.url(e.place));
      case Expected::notOnDisk:
        return ResolveResult::notOnDisk(e.titles);
      case Expected::notInDatabase:
        break;
    }
    return ResolveResult::notInDatabase();
  }
  const ScratchDir& home() const { return home_; }
  const RecordingFileSystem& fm() const { return fm_; }

 private:
  ScratchDir home_;
  RecordingFileSystem fm_;
};

// One link on one home: what is on disk, what the account databases hold, and the outcome.
struct LinkCase {
  const char* name;
  std::vector<std::string> onDisk;
  const char* id;
  Expected expected;
};

// Runs each case on a fresh home whose accounts `accounts` writes.
void runCases(const std::vector<LinkCase>& cases,
              const std::function<void(const RealHome&)>& accounts) {
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    RealHome home;
    home.make(c.onDisk);
    accounts(home);
    const ResolveResult result = home.resolve(c.id);
    EXPECT_EQ(result, home.expected(c.expected)) << describe(result);
  }
}

// Ada's My Drive (Projects/plan.txt, Marketing), a shared drive "Marketing" of the same name as
// her folder, a folder "Team Docs" shared with her (no parent), and a shared folder "Projects"
// named like hers.
DriveFsDatabase rootsDatabase() {
  DriveFsDatabase db;
  db.folder(1, "my-drive", "My Drive");
  db.folder(2, "own-projects", "Projects", 1).file(3, "own-plan", "plan.txt", 2);
  db.folder(4, "own-marketing", "Marketing", 1);
  db.folder(10, "marketing", "Marketing").folder(11, "campaigns", "Campaigns", 10);
  db.file(12, "brief", "brief.txt", 11).folder(13, "not-synced", "Drafts", 11);
  db.folder(20, "shared-projects", "Projects").folder(21, "shared-2024", "2024", 20);
  db.file(22, "shared-notes", "notes.txt", 20);
  return db;
}

TEST(NeverAnotherRootTest, ASharedDriveNamedLikeAMyDriveFolderOpensTheSharedDrive) {
  const std::vector<std::string> disk = {kMount + "My Drive/Marketing/Campaigns/",
                                         kMount + "My Drive/Marketing/Campaigns/brief.txt",
                                         kMount + "Shared drives/Marketing/Campaigns/",
                                         kMount + "Shared drives/Marketing/Campaigns/brief.txt"};
  const std::vector<LinkCase> cases = {
      {"the shared drive", disk, "marketing", exactly(kMount + "Shared drives/Marketing")},
      {"a folder in it", disk, "campaigns", exactly(kMount + "Shared drives/Marketing/Campaigns")},
      {"a file in it", disk, "brief",
       fileAt(kMount + "Shared drives/Marketing/Campaigns/brief.txt")},
      {"a folder not synced", disk, "not-synced",
       partlyAt(kMount + "Shared drives/Marketing/Campaigns")},
      {"the user's own folder", disk, "own-marketing", exactly(kMount + "My Drive/Marketing")},
      // With the shared drive gone from the disk, the user's folder never stands in for it.
      {"the shared drive not on disk",
       {kMount + "My Drive/Marketing/Campaigns/"},
       "campaigns",
       notInDatabase()},
  };
  runCases(cases, [](const RealHome& home) { home.account("acct", rootsDatabase()); });
}

TEST(NeverAnotherRootTest, ASharedItemThatNoShortcutLeadsToIsNotTheUsersOwnFolder) {
  const std::vector<std::string> disk = {kMount + "My Drive/Projects/2024/",
                                         kMount + "My Drive/Projects/notes.txt"};
  const std::vector<LinkCase> cases = {
      {"the shared folder", disk, "shared-projects", notInDatabase()},
      {"a folder in it", disk, "shared-2024", notInDatabase()},
      {"a file in it", disk, "shared-notes", notInDatabase()},
      {"the user's own folder", disk, "own-projects", exactly(kMount + "My Drive/Projects")},
  };
  runCases(cases, [](const RealHome& home) { home.account("acct", rootsDatabase()); });
}

// A database of the two tables alone cannot tell a shortcut from a folder: below My Drive is
// still where a chain that does not name My Drive is looked for, after every other root.
TEST(NeverAnotherRootTest, TheTwoTableDatabaseStillLooksBelowMyDriveLast) {
  const std::vector<std::string> disk = {kMount + "My Drive/Projects/2024/",
                                         kMount + "My Drive/Projects/notes.txt"};
  const std::vector<LinkCase> cases = {
      {"the shared folder", disk, "shared-projects", exactly(kMount + "My Drive/Projects")},
      {"a file in it", disk, "shared-notes", fileAt(kMount + "My Drive/Projects/notes.txt")},
      {"below another root first",
       {kMount + "My Drive/Projects/", kMount + "Shared drives/Projects/"},
       "shared-projects",
       exactly(kMount + "Shared drives/Projects")},
  };
  runCases(cases,
           [](const RealHome& home) { home.account("acct", rootsDatabase(), DriveFsLayout{}); });
}

// Folders shared with Ada reach her drive through shortcuts: "Team Docs" as "Work/Team" (renamed,
// nested), "Reports" at the top of My Drive, "Specs" through two shortcuts of which only the
// second is on disk, and a shared "Projects" as "Work/Projects" beside her own "Projects".
DriveFsDatabase shortcutsDatabase() {
  DriveFsDatabase db;
  db.folder(1, "my-drive", "My Drive").folder(2, "work", "Work", 1);
  db.folder(30, "team-docs", "Team Docs").folder(31, "minutes", "Minutes", 30);
  db.file(32, "agenda", "agenda.txt", 30).folder(33, "later", "Later", 31);
  db.shortcut(40, "team-shortcut", "Team", 2, 30);
  db.folder(50, "reports", "Reports").file(51, "report", "r.txt", 50);
  db.shortcut(60, "reports-shortcut", "Reports", 1, 50);
  db.folder(70, "specs", "Specs").folder(71, "specs-v2", "v2", 70);
  db.shortcut(80, "specs-old", "Specs (old)", 2, 70).shortcut(81, "specs-top", "Specs", 1, 70);
  db.folder(90, "own-projects", "Projects", 1).file(91, "own-p", "p.txt", 90);
  db.folder(92, "shared-projects", "Projects").file(93, "shared-p", "p.txt", 92);
  db.shortcut(94, "projects-shortcut", "Projects", 2, 92);
  return db;
}

const std::vector<std::string> kShortcutDisk = {
    kMount + "My Drive/Work/Team/Minutes/", kMount + "My Drive/Work/Team/agenda.txt",
    kMount + "My Drive/Reports/r.txt",      kMount + "My Drive/Specs/v2/",
    kMount + "My Drive/Projects/p.txt",     kMount + "My Drive/Work/Projects/p.txt"};

TEST(ShortcutsTest, ItemsBelowAShortcutsTargetAreFoundBelowTheShortcut) {
  const std::vector<LinkCase> cases = {
      {"the target of a nested renamed shortcut", kShortcutDisk, "team-docs",
       exactly(kMount + "My Drive/Work/Team")},
      {"a folder below it", kShortcutDisk, "minutes",
       exactly(kMount + "My Drive/Work/Team/Minutes")},
      {"a file below it", kShortcutDisk, "agenda",
       fileAt(kMount + "My Drive/Work/Team/agenda.txt")},
      {"a folder not synced below it", kShortcutDisk, "later",
       partlyAt(kMount + "My Drive/Work/Team/Minutes")},
      {"a shortcut at the top of My Drive", kShortcutDisk, "reports",
       exactly(kMount + "My Drive/Reports")},
      {"a file below that one", kShortcutDisk, "report", fileAt(kMount + "My Drive/Reports/r.txt")},
      {"two shortcuts to one target, the first not on disk", kShortcutDisk, "specs-v2",
       exactly(kMount + "My Drive/Specs/v2")},
      {"a shared item beside a same-named own folder", kShortcutDisk, "shared-p",
       fileAt(kMount + "My Drive/Work/Projects/p.txt")},
      {"the own folder's file", kShortcutDisk, "own-p", fileAt(kMount + "My Drive/Projects/p.txt")},
      {"nothing of it on disk", {kMount + "My Drive/"}, "minutes", notInDatabase()},
  };
  runCases(cases, [](const RealHome& home) { home.account("acct", shortcutsDatabase()); });
}

TEST(ShortcutsTest, TwoShortcutsToOneTargetGoInTheOrderTheyWereMade) {
  const std::vector<LinkCase> cases = {
      {"both on disk: the first made",
       {kMount + "My Drive/Work/Specs (old)/v2/", kMount + "My Drive/Specs/v2/"},
       "specs-v2",
       exactly(kMount + "My Drive/Work/Specs (old)/v2")},
      {"only the second",
       {kMount + "My Drive/Specs/v2/"},
       "specs-v2",
       exactly(kMount + "My Drive/Specs/v2")},
  };
  runCases(cases, [](const RealHome& home) { home.account("acct", shortcutsDatabase()); });
}

// A shortcut inside a shared folder that is itself reached by a shortcut, and one in the trash.
TEST(ShortcutsTest, ShortcutsAreFollowedThroughShortcutsAndNeverFromTheTrash) {
  DriveFsDatabase db;
  db.folder(1, "my-drive", "My Drive");
  db.folder(10, "outer", "Outer").folder(20, "inner", "Inner").folder(21, "deep", "Deep", 20);
  db.shortcut(11, "outer-in-mine", "Outer link", 1, 10);
  db.shortcut(12, "inner-in-outer", "Inner link", 10, 20);
  db.folder(30, "binned", "Binned").folder(31, "in-binned", "Sub", 30);
  db.item({32, "binned-shortcut", 1, 0, "Binned link"}, 1);
  const std::vector<LinkCase> cases = {
      {"through two shortcuts",
       {kMount + "My Drive/Outer link/Inner link/Deep/"},
       "deep",
       exactly(kMount + "My Drive/Outer link/Inner link/Deep")},
      {"a trashed shortcut leads nowhere",
       {kMount + "My Drive/Binned link/Sub/"},
       "in-binned",
       notInDatabase()},
  };
  runCases(cases, [&db](const RealHome& home) {
    DriveFsDatabase withTrashed = db;
    withTrashed.shortcut(33, "unused", "Unused", std::nullopt, 99);  // a dangling target
    home.account("acct", withTrashed);
    // The trashed row is a shortcut to "Binned" too.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(home.home().at(kDriveFs + "acct/metadata_sqlite_db").c_str(), &raw),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO shortcut_details VALUES (32, 30, NULL)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  });
}

// Without shortcut_details the shortcuts are unknown: the description's outcomes stand.
TEST(ShortcutsTest, TheTwoTableDatabaseKnowsNoShortcuts) {
  const std::vector<LinkCase> cases = {
      {"a folder below a shortcut's target", kShortcutDisk, "minutes",
       notOnDisk({"Team Docs", "Minutes"})},
      {"the shortcut itself, a file of its own", kShortcutDisk, "team-shortcut",
       fileAt(kMount + "My Drive/Work/Team")},
  };
  runCases(cases, [](const RealHome& home) {
    home.account("acct", shortcutsDatabase(), DriveFsLayout{});
  });
}

// Every editor's file, with and without the extension in its local_title, in My Drive/Docs.
TEST(EditorFilesTest, EachEditorsFileIsFoundWithItsExtension) {
  const struct {
    const char* type;
    const char* extension;
  } editors[] = {{"document", ".gdoc"},        {"spreadsheet", ".gsheet"},
                 {"presentation", ".gslides"}, {"drawing", ".gdraw"},
                 {"form", ".gform"},           {"map", ".gmap"},
                 {"site", ".gsite"},           {"jam", ".gjam"}};
  for (const auto& editor : editors) {
    SCOPED_TRACE(editor.type);
    const std::string mime = std::string("application/vnd.google-apps.") + editor.type;
    const std::string docs = kMount + "My Drive/Docs/";
    RealHome home;
    home.make(
        {docs + "Plan" + editor.extension, docs + "Budget" + editor.extension, docs + "Notes"});
    DriveFsDatabase db;
    db.folder(1, "my-drive", "My Drive").folder(2, "docs", "Docs", 1);
    db.editorFile(3, "bare", "Plan", mime, 2);
    db.editorFile(4, "carried", std::string("Budget") + editor.extension, mime, 2);
    db.editorFile(5, "not-synced", std::string("Draft") + editor.extension, mime, 2);
    db.editorFile(6, "own-name", "Notes", mime, 2);  // a file of that very name comes first
    // Upper-case types are the same types: Drive's column compares without case.
    db.editorFile(7, "upper", "Plan", "APPLICATION/VND.GOOGLE-APPS." + std::string(editor.type), 2);
    home.account("acct", db);
    EXPECT_EQ(home.resolve("bare"), home.expected(fileAt(docs + "Plan" + editor.extension)));
    EXPECT_EQ(home.resolve("carried"), home.expected(fileAt(docs + "Budget" + editor.extension)));
    EXPECT_EQ(home.resolve("not-synced"), home.expected(exactly(kMount + "My Drive/Docs")));
    EXPECT_EQ(home.resolve("own-name"), home.expected(fileAt(docs + "Notes")));
    EXPECT_EQ(home.resolve("upper"), home.expected(fileAt(docs + "Plan" + editor.extension)));
  }
}

TEST(EditorFilesTest, TheAlertNamesAnEditorsFileAsDriveShowsIt) {
  RealHome home;
  home.make({kMount + "My Drive/"});
  DriveFsDatabase db;
  db.folder(1, "my-drive", "My Drive").folder(2, "gone", "Gone", 1);
  db.editorFile(3, "sheet", "Budget.gsheet", "application/vnd.google-apps.spreadsheet", 2);
  db.editorFile(4, "pdf", "scan.gsheet", "application/pdf", 2);
  home.account("acct", db);
  EXPECT_EQ(home.resolve("sheet"), ResolveResult::notOnDisk({"My Drive", "Gone", "Budget"}));
  EXPECT_EQ(home.resolve("pdf"), ResolveResult::notOnDisk({"My Drive", "Gone", "scan.gsheet"}));
}

// Without mime_type a database says nothing of editors: a file is looked for by its title alone.
TEST(EditorFilesTest, TheTwoTableDatabaseLooksForTheTitleAlone) {
  RealHome home;
  home.make({kMount + "My Drive/Docs/Plan.gsheet"});
  DriveFsDatabase db;
  db.folder(1, "my-drive", "My Drive").folder(2, "docs", "Docs", 1);
  db.editorFile(3, "bare", "Plan", "application/vnd.google-apps.spreadsheet", 2);
  home.account("acct", db, DriveFsLayout{});
  // The two-table fixture keeps a mime_type column; drop it as a database of the two tables has
  // none.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(home.home().at(kDriveFs + "acct/metadata_sqlite_db").c_str(), &raw),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "ALTER TABLE items DROP COLUMN mime_type", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_EQ(home.resolve("bare"), home.expected(exactly(kMount + "My Drive/Docs")));
}

// The same item in two accounts: shared with one (no parent), owned by the other, and each
// account's own mount. The account folders' names decide which is asked first.
TEST(EveryAccountTest, TheAccountThatHasTheItemOnDiskWins) {
  const std::string mountA = "Library/CloudStorage/GoogleDrive-a@example.com/";
  const std::string mountB = "Library/CloudStorage/GoogleDrive-b@example.com/";
  DriveFsDatabase sharedWithA;
  sharedWithA.folder(1, "a-root", "My Drive").folder(10, "item", "Plans");
  sharedWithA.file(11, "plan-file", "plan.txt", 10);
  DriveFsDatabase ownedByB;
  ownedByB.folder(1, "b-root", "My Drive").folder(2, "b-work", "Work", 1);
  ownedByB.folder(10, "item", "Plans", 2).file(11, "plan-file", "plan.txt", 10);
  // Where B's copy is not synced, A's partial place and B's.
  DriveFsDatabase partialInA;
  partialInA.folder(1, "a-root", "My Drive").folder(2, "a-old", "Old", 1);
  partialInA.folder(10, "item", "Plans", 2);
  const std::vector<std::string> disk = {mountA + "My Drive/", mountB + "My Drive/Work/Plans/",
                                         mountB + "My Drive/Work/Plans/plan.txt"};
  struct Case {
    const char* name;
    std::vector<std::string> onDisk;
    const DriveFsDatabase* first;
    const DriveFsDatabase* second;
    const char* id;
    Expected expected;
  } cases[] = {
      {"shared with the first, owned by the second", disk, &sharedWithA, &ownedByB, "item",
       exactly(mountB + "My Drive/Work/Plans")},
      {"owned by the first, shared with the second", disk, &ownedByB, &sharedWithA, "item",
       exactly(mountB + "My Drive/Work/Plans")},
      {"a file, both ways", disk, &sharedWithA, &ownedByB, "plan-file",
       fileAt(mountB + "My Drive/Work/Plans/plan.txt")},
      {"the first partial, the second complete",
       {mountA + "My Drive/Old/", mountB + "My Drive/Work/Plans/"},
       &partialInA,
       &ownedByB,
       "item",
       exactly(mountB + "My Drive/Work/Plans")},
      {"the first partial, the second nowhere: the first stands",
       {mountA + "My Drive/Old/", mountB + "My Drive/"},
       &partialInA,
       &ownedByB,
       "item",
       partlyAt(mountA + "My Drive/Old")},
      {"the first nowhere, the second partial: the first stands",
       {mountA + "My Drive/", mountB + "My Drive/Work/"},
       &partialInA,
       &ownedByB,
       "item",
       notOnDisk({"My Drive", "Old", "Plans"})},
      {"shared with the first and nowhere in the second",
       {mountA + "My Drive/", mountB + "My Drive/"},
       &sharedWithA,
       &ownedByB,
       "item",
       notOnDisk({"My Drive", "Work", "Plans"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RealHome home;
    home.make(c.onDisk);
    home.account("1-first", *c.first);
    home.account("2-second", *c.second);
    const ResolveResult result = home.resolve(c.id);
    EXPECT_EQ(result, home.expected(c.expected)) << describe(result);
  }
}

TEST(EveryAccountTest, AnAccountThatFindsTheItemEndsTheSearch) {
  RealHome home;
  home.make({kMount + "My Drive/Plans/"});
  DriveFsDatabase db;
  db.folder(1, "root", "My Drive").folder(10, "item", "Plans", 1);
  home.account("1-first", db);
  home.account("2-second", db);
  EXPECT_EQ(home.resolve("item"), home.expected(exactly(kMount + "My Drive/Plans")));
  EXPECT_FALSE(home.fm().touched(home.home().at(kDriveFs + "2-second")));
}

// Mirror mode: My Drive is a folder of the user's choosing, listed in root_preference_sqlite.db,
// and the mount (when there is one) holds only the shared drives.
TEST(MirrorModeTest, TheMirroredFolderIsAMyDriveOfItsOwn) {
  const std::string mirror = "Google Drive/My Drive/";
  DriveFsDatabase db = rootsDatabase();
  const std::vector<std::string> mirrored = {mirror + "Projects/plan.txt", mirror + "Marketing/"};
  const std::vector<std::string> withMount = {mirror + "Projects/plan.txt",
                                              kMount + "Shared drives/Marketing/Campaigns/"};
  const std::vector<LinkCase> cases = {
      {"the user's drive, no mount", mirrored, "root", exactly(mirror)},
      {"a folder, no mount", mirrored, "own-projects", exactly(mirror + "Projects")},
      {"a file, no mount", mirrored, "own-plan", fileAt(mirror + "Projects/plan.txt")},
      {"a shared drive that only a mount holds, no mount", mirrored, "campaigns", notInDatabase()},
      {"the user's folder named like a shared drive", mirrored, "own-marketing",
       exactly(mirror + "Marketing")},
      {"a folder not synced yet", {mirror}, "own-projects", notOnDisk({"My Drive", "Projects"})},
      {"a file, with a mount", withMount, "own-plan", fileAt(mirror + "Projects/plan.txt")},
      {"a shared drive, with a mount", withMount, "campaigns",
       exactly(kMount + "Shared drives/Marketing/Campaigns")},
      // The mount has no My Drive folder: the user's drive is the mirrored folder.
      {"the user's drive, with a mount", withMount, "root", exactly(mirror)},
      {"a mount's own My Drive comes first",
       {mirror + "Projects/", kMount + "My Drive/Projects/"},
       "own-projects",
       exactly(kMount + "My Drive/Projects")},
  };
  runCases(cases, [&db, &mirror](const RealHome& home) {
    home.account("acct", db);
    testing::writeRootPreferences(home.home().at(kDriveFs + "root_preference_sqlite.db"),
                                  {{"My Drive", home.home().at(mirror), std::nullopt}});
  });
}

// A platform's own layout (Windows: the accounts under %LOCALAPPDATA%\Google\DriveFS, no mount
// when My Drive is mirrored) gets the mirrored folders from beside its account folders.
TEST(MirrorModeTest, APlatformsLayoutGetsTheMirroredFolders) {
  class NoMountLayout final : public DriveLayout {
   public:
    explicit NoMountLayout(FileURL accounts) : accounts_(std::move(accounts)) {}
    FileURL accountsFolder() const override { return accounts_; }
    std::vector<FileURL> driveMounts() const override { return {}; }

   private:
    FileURL accounts_;
  };
  RealHome home;
  const ScratchDir& h = home.home();
  home.make({"Users/zoe/My Drive/Projects/"});
  h.makeFolder("Local/Google/DriveFS/acct");
  rootsDatabase().write(h.at("Local/Google/DriveFS/acct/metadata_sqlite_db"),
                        DriveFsLayout::real());
  testing::writeRootPreferences(h.at("Local/Google/DriveFS/root_preference_sqlite.db"),
                                {{"My Drive", std::nullopt, h.at("Users/zoe/My Drive")}});
  const NoMountLayout layout(h.url("Local/Google/DriveFS"));
  const DriveResolver resolver(home.fm(), &layout);
  EXPECT_EQ(resolver.resolve("root"), ResolveResult::exact(h.url("Users/zoe/My Drive")));
  EXPECT_EQ(resolver.resolve("own-projects"),
            ResolveResult::exact(h.url("Users/zoe/My Drive/Projects")));
}

// Which rows of `roots` are My Drive folders, and which of their paths is read.
TEST(MirrorModeTest, OnlyAbsoluteFoldersOfMyDriveRowsCount) {
  RealHome home;
  const ScratchDir& h = home.home();
  for (const char* folder : {"A/My Drive", "B/Meine Ablage", "C/Docs", "D/Mon Drive", "E/mirror"}) {
    h.makeFolder(folder);
  }
  h.makeFile("F/My Drive");
  const auto folders = [&](const std::vector<testing::DriveFsRoot>& roots,
                           const std::string& schema = "") {
    h.makeFolder("DriveFS");
    testing::writeRootPreferences(h.at("DriveFS/root_preference_sqlite.db"), roots, schema);
    return mirroredMyDriveFolders(home.fm(), h.url("DriveFS"));
  };
  EXPECT_EQ(
      folders({
          {"My Drive", h.at("A/My Drive"), std::nullopt},
          {"Documents", h.at("C/Docs"), std::nullopt},                // a backed-up folder
          {"My Drive", "relative/My Drive", h.at("B/Meine Ablage")},  // the other path
          {"My Drive", h.at("F/My Drive"), std::nullopt},             // a file
          {"My Drive", h.at("A/../A/My Drive"), std::nullopt},        // not plain
          {std::nullopt, h.at("D/Mon Drive"), std::nullopt},          // untitled: by its name
          {std::nullopt, h.at("E/mirror"), std::nullopt},
          {"My Drive", h.at("A/My Drive"), std::nullopt},  // once
      }),
      (std::vector<FileURL>{h.url("A/My Drive"), h.url("B/Meine Ablage"), h.url("D/Mon Drive")}));
  // The last seen path is read before the chosen one, and only plain columns are read.
  EXPECT_EQ(folders({{"My Drive", h.at("A/My Drive"), h.at("D/Mon Drive")}}),
            (std::vector<FileURL>{h.url("D/Mon Drive")}));
  EXPECT_EQ(folders({},
                    "CREATE TABLE roots (title TEXT, raw TEXT, root_path TEXT GENERATED "
                    "ALWAYS AS (raw) VIRTUAL); INSERT INTO roots (title, raw) VALUES ('My "
                    "Drive', '" +
                        h.at("A/My Drive") + "')"),
            std::vector<FileURL>());
  EXPECT_EQ(folders({{"My Drive", h.at("A/My Drive"), std::nullopt}},
                    "CREATE TABLE roots (title TEXT, root_path TEXT)"),
            (std::vector<FileURL>{h.url("A/My Drive")}));
  EXPECT_EQ(folders({{"My Drive", h.at("A/My Drive"), std::nullopt}},
                    "CREATE TABLE roots (title TEXT, other TEXT)"),
            std::vector<FileURL>());
  h.makeFile("DriveFS/root_preference_sqlite.db", "not a database");
  EXPECT_EQ(mirroredMyDriveFolders(home.fm(), h.url("DriveFS")), std::vector<FileURL>());
  EXPECT_EQ(mirroredMyDriveFolders(home.fm(), h.url("nowhere")), std::vector<FileURL>());
}

TEST(MirrorModeTest, TheOlderVolumesMountsInPathOrder) {
  RealHome home;
  const ScratchDir& h = home.home();
  for (const char* folder :
       {"Volumes/GoogleDrive-b", "Volumes/GoogleDrive", "Volumes/GoogleDrive-A",
        "Volumes/Macintosh HD", "Volumes/googledrive-c"}) {
    h.makeFolder(folder);
  }
  h.makeFile("Volumes/GoogleDrive-file");
  EXPECT_EQ(volumeMounts(home.fm(), h.url("Volumes")),
            (std::vector<FileURL>{h.url("Volumes/GoogleDrive"), h.url("Volumes/GoogleDrive-A"),
                                  h.url("Volumes/GoogleDrive-b")}));
}

// My Drive under the name of the user's language, beside shared drives under theirs, one of
// them named like My Drive and holding the same path.
TEST(MyDriveNamesTest, ALocalisedMyDriveIsTheUsersOwnDrive) {
  const struct {
    const char* myDrive;
    const char* sharedDrives;
  } languages[] = {{"Meine Ablage", "Geteilte Ablagen"},
                   {"Mi unidad", "Unidades compartidas"},
                   {"Il mio Drive", "Drive condivisi"},
                   {"\xE3\x83\x9E\xE3\x82\xA4\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x96",
                    "\xE5\x85\xB1\xE6\x9C\x89\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x96"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.myDrive);
    const std::string own = kMount + language.myDrive + "/";
    const std::string shared = kMount + language.sharedDrives + "/";
    DriveFsDatabase db;
    db.folder(1, "my-drive", language.myDrive).folder(2, "projekte", "Projekte", 1);
    db.folder(3, "y2024", "2024", 2).file(4, "plan", "plan.txt", 3);
    db.folder(10, "same-name", language.myDrive).folder(11, "in-same-name", "Projekte", 10);
    const std::vector<std::string> notSynced = {own + "Projekte/", shared + "Projekte/2024/"};
    const std::vector<std::string> synced = {own + "Projekte/2024/plan.txt",
                                             shared + language.myDrive + "/Projekte/2024/",
                                             shared + language.myDrive + "/Projekte/"};
    const std::vector<LinkCase> cases = {
        {"the root link", synced, "root", exactly(own)},
        {"a folder", synced, "y2024", exactly(own + "Projekte/2024")},
        {"a file", synced, "plan", fileAt(own + "Projekte/2024/plan.txt")},
        {"not synced: never the shared drive's folder", notSynced, "y2024",
         partlyAt(own + "Projekte")},
        // A shared drive named like My Drive cannot be told from it by its title: the user's own
        // folder of that path comes first.
        {"the shared drive of the same name", synced, "in-same-name", exactly(own + "Projekte")},
        {"only the shared drive of the same name",
         {shared + language.myDrive + "/Projekte/"},
         "in-same-name",
         exactly(shared + language.myDrive + "/Projekte")},
    };
    runCases(cases, [&db](const RealHome& home) { home.account("acct", db); });
  }
}

// Optional tables and columns that are not plain stored data are not read: the outcome is the
// one without them.
TEST(OptionalDataTest, ViewsAndGeneratedColumnsAreNotRead) {
  struct Case {
    const char* name;
    const char* sql;  // run on the written database
    const char* id;
    const char* expected;  // below the mount
  } cases[] = {
      {"shortcut_details as a view: below My Drive, last",
       "DROP TABLE shortcut_details; CREATE VIEW shortcut_details AS SELECT 40 AS "
       "shortcut_stable_id, 30 AS target_stable_id;",
       "team-docs", "My Drive/Team Docs"},
      {"mime_type generated: no extension",
       "CREATE TABLE items2 (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, is_folder "
       "INTEGER, local_title TEXT, raw TEXT, mime_type TEXT GENERATED ALWAYS AS (raw) VIRTUAL);"
       "INSERT INTO items2 (stable_id, id, trashed, is_folder, local_title, raw) SELECT stable_id, "
       "id, trashed, is_folder, local_title, mime_type FROM items; DROP TABLE items; ALTER TABLE "
       "items2 RENAME TO items;",
       "sheet", "My Drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RealHome home;
    home.make({kMount + "My Drive/Team Docs/", kMount + "My Drive/Plan.gsheet"});
    DriveFsDatabase db = shortcutsDatabase();
    db.editorFile(100, "sheet", "Plan", "application/vnd.google-apps.spreadsheet", 1);
    home.account("acct", db);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(home.home().at(kDriveFs + "acct/metadata_sqlite_db").c_str(), &raw),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    const ResolveResult result = home.resolve(c.id);
    EXPECT_EQ(result, home.expected(exactly(kMount + c.expected))) << describe(result);
  }
}

}  // namespace
}  // namespace quillane
