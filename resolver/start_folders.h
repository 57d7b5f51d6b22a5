// Where the first title of a chain is looked for in each root, and in which order.
//
// A mount's top folders are its roots: the user's own My Drive, the shared drives, the other
// computers. A chain lies in one of them, and a walk must never take it into another:
// - a chain whose top names My Drive (myDrive) tries the mount's own folders first, then the same
//   name below each other top folder, where a walk counts only when complete;
// - the rest of such a chain (belowMyDrive, its second attempt) is looked for below the My Drive
//   folder, and below the other top folders only for a complete walk in a mount whose My Drive
//   folder has a name that kMyDriveNames lacks;
// - any other chain (elsewhere: a shared drive, a computer, an item shared with the user) is
//   looked for below the other top folders and in the mount first; below My Drive, where only a
//   shortcut could put it, last, and not at all when the database lists its shortcuts (those
//   lead there by chains of their own).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_url.h"

namespace quillane {

class DriveResolver;

enum class ChainTop { myDrive, belowMyDrive, elsewhere };

// What decides the start folders of a chain beyond its titles.
struct ChainPlace {
  ChainTop top = ChainTop::elsewhere;
  // Whether the database that gave the chain lists its shortcuts (shortcut_details).
  bool shortcutsListed = false;

  friend bool operator==(const ChainPlace&, const ChainPlace&) = default;
};

// The place of a chain whose first title is `first`, from the chain alone: myDrive when it names
// My Drive, else elsewhere; no shortcuts listed.
ChainPlace placeOfChain(const std::string& first);

struct StartFolder {
  FileURL folder;
  // Whether a walk from here that stops early may be recorded as the deepest folder reached.
  bool recordsEarlyStops = true;
  // Whether it may be recorded when it found nothing below its start (false for a My Drive
  // folder itself, which says nothing about the item).
  bool recordsBareStart = true;
};

// Calls `visit` with each start folder of `mount` for a chain whose first title is `first`, in the
// order they are tried, until `visit` returns true; true when it did. `visit` is also given the
// mount's My Drive folder, if any. The My Drive folder is probed once, first; the mount is listed
// (through `resolver.subdirectories`) only once a start below one of its top folders is reached,
// and only when `first` names an entry; no start folder is given twice. On a streaming drive
// each of these is a request, so a chain found in the mount's own folders costs no listing.
bool forEachMountStart(
    const DriveResolver& resolver, const FileURL& mount, const std::string& first, bool restIsEmpty,
    ChainPlace place,
    const std::function<bool(const StartFolder&, const std::optional<FileURL>& myDriveFolder)>&
        visit);

// Every start folder of `mount`, as forEachMountStart gives them (the mount listed when `first`
// names an entry).
std::vector<StartFolder> mountStartFolders(const DriveResolver& resolver, const FileURL& mount,
                                           const std::string& first, bool restIsEmpty,
                                           ChainPlace place);

// The start folders of a mirrored My Drive folder: the folder itself standing in for a first
// title that names My Drive or when there is more to walk, and `first` inside it for a chain that
// does not name My Drive (none when that chain's database lists its shortcuts). Touches nothing.
std::vector<StartFolder> mirrorStartFolders(const FileURL& myDriveFolder, const std::string& first,
                                            bool restIsEmpty, ChainPlace place);

}  // namespace quillane
