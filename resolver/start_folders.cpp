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

bool forEachMountStart(
    const DriveResolver& resolver, const FileURL& mount, const std::string& first, bool restIsEmpty,
    ChainPlace place,
    const std::function<bool(const StartFolder&, const std::optional<FileURL>& myDriveFolder)>&
        visit) {
  const bool firstIsUsable = namesAnEntry(first);
  const std::optional<FileURL> myDriveFolder = resolver.myDrive(mount);

  // The start below the My Drive folder, the start in the mount itself, and the My Drive folder
  // standing in for the first title; the starts below the other top folders come from the
  // listing, made once when the first of them is reached.
  std::optional<StartFolder> belowMyDrive;
  if (myDriveFolder && firstIsUsable) {
    belowMyDrive = StartFolder{myDriveFolder->appendingPathComponent(first, true)};
  }
  std::optional<StartFolder> inMount;
  if (firstIsUsable) {
    inMount = StartFolder{mount.appendingPathComponent(first, true)};
  }
  std::optional<StartFolder> standIn;
  // When the first title is the My Drive folder's own name, the stand-in is the start in the
  // mount: walking it twice would only ask the drive everything again.
  if (myDriveFolder && (!restIsEmpty || place.top == ChainTop::myDrive) &&
      !(inMount && inMount->folder == *myDriveFolder)) {
    standIn = StartFolder{*myDriveFolder};
  }
  std::optional<std::vector<FileURL>> subfolders;
  const auto listing = [&]() -> const std::vector<FileURL>& {
    if (!subfolders) {
      subfolders = firstIsUsable ? resolver.subdirectories(mount) : std::vector<FileURL>();
    }
    return *subfolders;
  };
  const auto isMyDrive = [&](const FileURL& subfolder) {
    return myDriveFolder && subfolder.path() == myDriveFolder->path();
  };

  const auto tryStart = [&](std::optional<StartFolder> start, bool recordsEarlyStops) {
    if (!start) {
      return false;
    }
    start->recordsEarlyStops = recordsEarlyStops;
    // A walk that found nothing below the My Drive folder itself says nothing of the item.
    start->recordsBareStart = !(myDriveFolder && start->folder == *myDriveFolder);
    return visit(*start, myDriveFolder);
  };
  const auto tryOthers = [&](bool recordsEarlyStops) {
    for (const FileURL& subfolder : listing()) {
      if (!isMyDrive(subfolder) &&
          tryStart(StartFolder{subfolder.appendingPathComponent(first, true)}, recordsEarlyStops)) {
        return true;
      }
    }
    return false;
  };
  switch (place.top) {
    case ChainTop::myDrive:
      if (tryStart(inMount, true) || tryStart(standIn, true)) {
        return true;
      }
      // Top folders in listing order, the user's own My Drive folder among them.
      for (const FileURL& subfolder : listing()) {
        if (tryStart(StartFolder{subfolder.appendingPathComponent(first, true)},
                     isMyDrive(subfolder))) {
          return true;
        }
      }
      return false;
    case ChainTop::belowMyDrive:
      if (tryStart(belowMyDrive, true) || tryStart(standIn, true)) {
        return true;
      }
      // Another top folder is another root: where the mount's My Drive folder is known, the
      // rest of a My Drive chain never goes there. Without one (a name that kMyDriveNames lacks),
      // a complete walk there is the only way to the user's folders.
      return !myDriveFolder && (tryOthers(false) || tryStart(inMount, false));
    case ChainTop::elsewhere:
      if (tryOthers(true) || tryStart(inMount, true)) {
        return true;
      }
      return !place.shortcutsListed && (tryStart(belowMyDrive, true) || tryStart(standIn, true));
  }
  return false;
}

std::vector<StartFolder> mountStartFolders(const DriveResolver& resolver, const FileURL& mount,
                                           const std::string& first, bool restIsEmpty,
                                           ChainPlace place) {
  std::vector<StartFolder> starts;
  forEachMountStart(resolver, mount, first, restIsEmpty, place,
                    [&starts](const StartFolder& start, const std::optional<FileURL>&) {
                      starts.push_back(start);
                      return false;
                    });
  return starts;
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
