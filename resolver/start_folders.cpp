#include "resolver/start_folders.h"

#include <optional>

#include "resolver/chain_matching.h"
#include "resolver/drive_resolver.h"
#include "resolver/my_drive_names.h"

namespace quillane {

namespace {

// Marks every start that is the My Drive folder itself: a walk that found nothing below it is
// never recorded.
std::vector<StartFolder> markedBare(std::vector<StartFolder> starts,
                                    const std::optional<FileURL>& myDriveFolder) {
  if (myDriveFolder) {
    for (StartFolder& start : starts) {
      start.recordsBareStart = start.folder != *myDriveFolder;
    }
  }
  return starts;
}

}  // namespace

ChainPlace placeOfChain(const std::string& first) {
  return {namesMyDrive(first) ? ChainTop::myDrive : ChainTop::elsewhere, false};
}

std::vector<StartFolder> mountStartFolders(const DriveResolver& resolver, const FileURL& mount,
                                           const std::string& first, bool restIsEmpty,
                                           ChainPlace place) {
  const bool firstIsUsable = namesAnEntry(first);
  const std::vector<FileURL> subfolders =
      firstIsUsable ? resolver.subdirectories(mount) : std::vector<FileURL>();
  const std::optional<FileURL> myDriveFolder = resolver.myDrive(mount);

  // The start below the My Drive folder, the starts below the other top folders, the start in
  // the mount itself, and the My Drive folder standing in for the first title.
  std::optional<StartFolder> belowMyDrive;
  std::vector<StartFolder> belowOthers;
  for (const FileURL& subfolder : subfolders) {
    StartFolder start{subfolder.appendingPathComponent(first, true)};
    if (myDriveFolder && subfolder.path() == myDriveFolder->path()) {
      belowMyDrive = std::move(start);
    } else {
      belowOthers.push_back(std::move(start));
    }
  }
  std::optional<StartFolder> inMount;
  if (firstIsUsable) {
    inMount = StartFolder{mount.appendingPathComponent(first, true)};
  }
  std::optional<StartFolder> standIn;
  if (myDriveFolder && (!restIsEmpty || place.top == ChainTop::myDrive)) {
    standIn = StartFolder{*myDriveFolder};
  }

  std::vector<StartFolder> starts;
  const auto add = [&starts](const std::optional<StartFolder>& start, bool recordsEarlyStops) {
    if (start) {
      starts.push_back(*start);
      starts.back().recordsEarlyStops = recordsEarlyStops;
    }
  };
  const auto addOthers = [&](bool recordsEarlyStops) {
    for (const StartFolder& start : belowOthers) {
      add(start, recordsEarlyStops);
    }
  };
  switch (place.top) {
    case ChainTop::myDrive:
      // Subfolders in listing order, the user's own My Drive folder among them.
      add(inMount, true);
      add(standIn, true);
      for (const FileURL& subfolder : subfolders) {
        const bool own = myDriveFolder && subfolder.path() == myDriveFolder->path();
        add(StartFolder{subfolder.appendingPathComponent(first, true)}, own);
      }
      break;
    case ChainTop::belowMyDrive:
      add(belowMyDrive, true);
      add(standIn, true);
      // Another top folder is another root: where the mount's My Drive folder is known, the
      // rest of a My Drive chain never goes there. Without one (a name that kMyDriveNames lacks),
      // a complete walk there is the only way to the user's folders.
      if (!myDriveFolder) {
        addOthers(false);
        add(inMount, false);
      }
      break;
    case ChainTop::elsewhere:
      addOthers(true);
      add(inMount, true);
      if (!place.shortcutsListed) {
        add(belowMyDrive, true);
        add(standIn, true);
      }
      break;
  }
  return markedBare(std::move(starts), myDriveFolder);
}

std::vector<StartFolder> mirrorStartFolders(const FileURL& myDriveFolder, const std::string& first,
                                            bool restIsEmpty, ChainPlace place) {
  std::vector<StartFolder> starts;
  if (place.top == ChainTop::myDrive) {
    starts.push_back({myDriveFolder});
  } else if (place.top == ChainTop::belowMyDrive || !place.shortcutsListed) {
    if (namesAnEntry(first)) {
      starts.push_back({myDriveFolder.appendingPathComponent(first, true)});
    }
    if (!restIsEmpty) {
      starts.push_back({myDriveFolder});
    }
  }
  return markedBare(std::move(starts), myDriveFolder);
}

}  // namespace quillane
