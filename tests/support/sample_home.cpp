#include "tests/support/sample_home.h"

#include <filesystem>
#include <fstream>

#include "tests/support/drive_fs_database.h"

namespace quillane::testing {

namespace {

namespace fs = std::filesystem;

void folder(const fs::path& path) {
  fs::create_directories(path);
}
void file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "sample\n";
}

}  // namespace

void makeSampleHome(const std::string& home) {
  const fs::path driveFs = fs::path(home) / "Library/Application Support/Google/DriveFS";
  const fs::path ada = fs::path(home) / "Library/CloudStorage/GoogleDrive-ada@example.com";
  const fs::path bea = fs::path(home) / "Library/CloudStorage/GoogleDrive-bea@example.com";

  // Ada's drive, in English, with a shared drive, a folder shared with her that a shortcut brings
  // to her drive, and a Google Sheet; its database in Drive for desktop's own layout.
  folder(ada / "My Drive/Projets/Rapport 2026");
  folder(ada / "My Drive/Compta/Factures");
  file(ada / "My Drive/Projets/Budget 2026.gsheet");
  file(ada / "My Drive/Projets/plan.txt");
  folder(ada / "My Drive/Projets/Archives");
  folder(ada / "My Drive/Q1:Q2");
  folder(ada / "Shared drives/Équipe/Docs");
  DriveFsDatabase adaDb;
  adaDb.folder(1, "0AAdaMyDriveRoot", "My Drive");
  adaDb.folder(2, "1ProjetsFolderId", "Projets", 1);
  adaDb.folder(3, "1Rapport2026Id", "Rapport 2026", 2);
  adaDb.file(4, "1PlanTxtFileId", "plan.txt", 2);
  adaDb.file(5, "1BudgetNotSyncedId", "budget.xlsx", 2);
  adaDb.folder(6, "1ArchivesId", "Archives", 2);
  adaDb.folder(7, "1Archives2019Id", "2019", 6);
  adaDb.folder(8, "1QuarterFolderId", "Q1/Q2", 1);
  adaDb.folder(9, "1AncienFolderId", "Ancien", 1);
  adaDb.folder(20, "0AEquipeDriveId", "Équipe");
  adaDb.folder(21, "1EquipeDocsId", "Docs", 20);
  adaDb.folder(30, "1EquipeComptaId", "Équipe Compta").folder(31, "1FacturesId", "Factures", 30);
  adaDb.shortcut(32, "1ComptaShortcutId", "Compta", 1, 30);
  adaDb.editorFile(10, "1BudgetSheetId", "Budget 2026", "application/vnd.google-apps.spreadsheet",
                   2);
  folder(driveFs / "111111111111111111111");
  adaDb.write((driveFs / "111111111111111111111/metadata_sqlite_db").string(),
              DriveFsLayout::real());

  // Bea's drive, in French.
  folder(bea / "Mon Drive/Photos");
  DriveFsDatabase beaDb;
  beaDb.folder(1, "0ABeaMonDriveRoot", "Mon Drive");
  beaDb.folder(2, "1PhotosFolderId", "Photos", 1);
  folder(driveFs / "222222222222222222222");
  beaDb.write((driveFs / "222222222222222222222/metadata_sqlite_db").string());
}

std::vector<SampleLink> sampleLinks() {
  return {
      {"My Drive", "tessaline://open?id=root"},
      {"a folder", "tessaline://open?id=1Rapport2026Id"},
      {"a file, shown selected", "tessaline://open?id=1PlanTxtFileId"},
      {"a file not synced: its folder", "tessaline://open?id=1BudgetNotSyncedId"},
      {"a path found in part: its deepest folder", "tessaline://open?id=1Archives2019Id"},
      {"a title with a slash", "tessaline://open?id=1QuarterFolderId"},
      {"a folder in a shared drive", "tessaline://open?id=1EquipeDocsId"},
      {"a folder of the second account", "tessaline://open?id=1PhotosFolderId"},
      {"a folder shared with you, through its shortcut", "tessaline://open?id=1FacturesId"},
      {"a Google Sheet, shown selected", "tessaline://open?id=1BudgetSheetId"},
      {"a folder missing from the disk", "tessaline://open?id=1AncienFolderId"},
      {"an item no database knows", "tessaline://open?id=1UnknownItemId"},
      {"a link without an identifier", "tessaline://open?id=not/an/id"},
      {"a link of another scheme: nothing", "https://drive.google.com/drive/my-drive"},
  };
}

}  // namespace quillane::testing
