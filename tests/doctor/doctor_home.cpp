#include "tests/doctor/doctor_home.h"

#include <sstream>
#include <stdexcept>

#include "doctor/doctor.h"
#include "platform/file_system.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/root_preference_database.h"

namespace quillane::testing {

namespace {

constexpr char kAccount[] = "424242424242424242424";
constexpr char kDriveFs[] = "Library/Application Support/Google/DriveFS/";
constexpr char kMount[] = "Library/CloudStorage/GoogleDrive-zorvex.quilmar@example.com/";

constexpr char kDocument[] = "application/vnd.google-apps.document";
constexpr char kSpreadsheet[] = "application/vnd.google-apps.spreadsheet";
constexpr char kFolder[] = "application/vnd.google-apps.folder";

// Adds an item with its MIME type and owner, below `parent` when there is one.
void add(DriveFsDatabase& db, std::int64_t stableId, std::string id, std::string title, bool folder,
         const char* mimeType, std::optional<std::int64_t> parent, std::int64_t owner = 1,
         std::int64_t trashed = 0) {
  db.item({stableId, std::move(id), trashed, folder ? 1 : 0, std::move(title)}, parent);
  db.details(stableId, mimeType, owner);
}

}  // namespace

const std::vector<std::string> kPrivateNames = {
    kAccount,           "zorvex.quilmar@example.com", "Xylqvorn Projects",
    "Brumqaxel Plan",   "Quodrifal Budget",           "Vantrelik Team",
    "Ozymrath Old",     "Plenthoric Withme",          "Krevaldine Clients",
    "Wuxtrandel Notes", "Fjormikel Archive",
};

void makeRealLayoutHome(const ScratchDir& home, bool wal) {
  DriveFsDatabase db;
  add(db, 1, "0AMyDriveRootId", "My Drive", true, kFolder, std::nullopt);
  add(db, 2, "1FolderAId", "Xylqvorn Projects", true, kFolder, 1);
  add(db, 3, "1DocId", "Brumqaxel Plan", false, kDocument, 2);
  add(db, 4, "1SheetId", "Quodrifal Budget.gsheet", false, kSpreadsheet, 2);
  db.shortcut(5, "1ShortcutId", "Vantrelik Team", 1, 7);
  add(db, 6, "1TrashedId", "Ozymrath Old", true, kFolder, 1, 1, 1);
  add(db, 7, "1WithMeId", "Plenthoric Withme", true, kFolder, std::nullopt, 0);
  add(db, 8, "0ATeamDriveId", "Krevaldine Clients", true, kFolder, std::nullopt, 0);
  home.makeFolder(kDriveFs + std::string(kAccount));
  db.write(home.at(kDriveFs + std::string(kAccount) + "/metadata_sqlite_db"),
           DriveFsLayout::real(wal));

  home.makeFile(kMount + std::string("My Drive/Xylqvorn Projects/Brumqaxel Plan.gdoc"), "{}");
  home.makeFile(kMount + std::string("My Drive/Xylqvorn Projects/Quodrifal Budget.gsheet"), "{}");
  home.makeFolder(kMount + std::string("My Drive/Vantrelik Team"));
  home.makeFolder(kMount + std::string("Shared drives/Krevaldine Clients"));
  home.makeFolder(kMount + std::string(".shortcut-targets-by-id"));
}

void makeMirrorHome(const ScratchDir& home) {
  DriveFsDatabase db;
  add(db, 1, "0AMyDriveRootId", "My Drive", true, kFolder, std::nullopt);
  add(db, 2, "1MirroredId", "Wuxtrandel Notes", true, kFolder, 1);
  home.makeFolder(kDriveFs + std::string(kAccount));
  db.write(home.at(kDriveFs + std::string(kAccount) + "/metadata_sqlite_db"),
           DriveFsLayout::real());
  RootPreference myDrive;
  myDrive.title = "My Drive";
  myDrive.rootPath = home.at("Google Drive/My Drive");
  RootPreference relative;
  relative.title = "Fjormikel Archive";
  relative.rootPath = "Fjormikel Archive";
  writeRootPreferences(home.at(kDriveFs + std::string("root_preference_sqlite.db")),
                       {myDrive, relative});
  home.makeFolder("Google Drive/My Drive/Wuxtrandel Notes");
  home.makeFolder("Google Drive/My Drive/.tmp.drivedownload");
}

std::string doctorText(const ScratchDir& home, const std::vector<std::string>& arguments) {
  const RealFileSystem fileSystem(home.url());
  std::string error;
  const auto options = doctor::parseDoctorArguments(arguments, error);
  if (!options) {
    throw std::invalid_argument(error);
  }
  return doctor::doctorReport({fileSystem, nullptr, std::nullopt}, *options);
}

std::string lineStartingWith(const std::string& report, const std::string& prefix) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, prefix.size(), prefix) == 0) {
      return line.substr(start);
    }
  }
  return "";
}

}  // namespace quillane::testing
