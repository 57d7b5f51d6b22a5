// Finding a chain of titles on disk under the drive mounts.
//
// In every mount the first title is looked for below each subfolder of the mount (shared drives,
// computers, the My Drive folder itself), then directly in the mount; the mount's My Drive folder
// stands in for the first title when there is more to walk, or when the first title names My
// Drive. Below each start folder the rest of the chain is walked one folder per title.
//
// A chain whose first title names My Drive is the user's own drive. Its own folders come first
// (directly in the mount, then the My Drive folder), and a walk below any other subfolder counts
// only when it is complete: a shared drive or a computer is named by whoever owns it, so one named
// "My Drive" that holds folders of the same names must never take the user's links, nor stand as
// the deepest folder reached when the user's own item is not synced yet.
//
// On a streaming drive every request may be a round trip, so each is made once: the My Drive
// folder is found first and held, the mount is listed only once a start below one of its
// subfolders is to be tried, a start folder that comes twice is walked once, and each walk asks
// every level of the folder above it (resolver/chain_walk.h). None of that changes which folder a
// chain gives.

#include "resolver/chain_matching.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode.h"
#include "resolver/chain_walk.h"
#include "resolver/drive_resolver.h"

namespace quillane {

namespace {

// Whether `title` names the user's own drive. A no-break space between the words counts as a
// space, for this test only.
bool namesMyDrive(std::string_view title) {
  std::string spaced;
  spaced.reserve(title.size());
  for (size_t i = 0; i < title.size(); ++i) {
    if (title.compare(i, 2, "\xC2\xA0") == 0) {
      spaced.push_back(' ');
      ++i;
    } else {
      spaced.push_back(title[i]);
    }
  }
  for (const std::string_view name : kMyDriveNames) {
    if (canonicallyEqual(spaced, name)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<FileURL> DriveResolver::tryChain(const std::vector<std::string>& chain,
                                               const std::vector<FileURL>& mounts,
                                               std::optional<BestMatch>& best) const {
  if (chain.empty()) {
    return std::nullopt;
  }
  const std::string& first = chain.front();
  const std::vector<std::string> rest(chain.begin() + 1, chain.end());
  const bool firstNamesMyDrive = namesMyDrive(first);
  const bool firstIsUsable = namesAnEntry(first);

  struct Start {
    FileURL folder;
    // Whether a walk from here that stops early may be recorded in `best`.
    bool recordsEarlyStops = true;
  };

  for (const FileURL& mount : mounts) {
    const std::optional<FileURL> myDriveFolder = myDrive(mount);
    std::vector<Start> ownStarts;  // the mount's own folders
    if (firstIsUsable) {
      ownStarts.push_back({mount.appendingPathComponent(first, true)});
    }
    // When the first title is the My Drive folder's own name, the folder is already the start
    // before it: the same walk twice would only ask the drive everything again.
    if (myDriveFolder && (!rest.empty() || firstNamesMyDrive) &&
        (ownStarts.empty() || ownStarts.front().folder != *myDriveFolder)) {
      ownStarts.push_back({*myDriveFolder});
    }
    // The mount is listed only once a start below one of its subfolders is to be tried.
    const auto subfolderStarts = [&] {
      std::vector<Start> starts;
      for (const FileURL& subfolder :
           firstIsUsable ? subdirectories(mount) : std::vector<FileURL>()) {
        // Below the user's own My Drive folder is the user's own data.
        const bool own = myDriveFolder && subfolder.path() == myDriveFolder->path();
        starts.push_back(
            {subfolder.appendingPathComponent(first, true), !firstNamesMyDrive || own});
      }
      return starts;
    };

    for (const bool ownGroup : {firstNamesMyDrive, !firstNamesMyDrive}) {
      for (const auto& [start, recordsEarlyStops] : ownGroup ? ownStarts : subfolderStarts()) {
        // The My Drive folder, held since it was found, is asked directly: as a start, or as the
        // folder that holds one.
        std::optional<ChainWalk> walk =
            walkChain(fm_, start, rest, myDriveFolder ? heldFolderAt(*myDriveFolder) : nullptr);
        if (!walk) {
          continue;
        }
        if (walk->found == static_cast<std::int64_t>(rest.size())) {
          if (walk->reached) {
            lastFound_ = std::move(walk->reached);
          }
          return walk->reachedURL;
        }
        // The walk stopped early. Only a strictly deeper record replaces the one in `best`, and
        // the My Drive folder alone (nothing found below it) is never worth recording.
        const bool deeper = !best || walk->found > best->depth;
        const bool bareMyDrive = walk->found == 0 && myDriveFolder && start == *myDriveFolder;
        if (recordsEarlyStops && deeper && !bareMyDrive) {
          best = BestMatch{walk->reachedURL, walk->found};
          lastRecorded_ = std::move(walk->reached);
        }
      }
    }
  }
  return std::nullopt;
}

const HeldFolder* DriveResolver::heldFolderAt(const FileURL& url) const {
  for (const std::optional<HeldFolder>* held : {&lastFound_, &lastRecorded_, &lastMyDrive_}) {
    if (*held && (*held)->url() == url) {
      return &**held;
    }
  }
  return nullptr;
}

FileURL DriveResolver::realLocation(const FileURL& folder) const {
  const HeldFolder* held = heldFolderAt(folder);
  return held != nullptr ? fm_.realLocation(*held) : folder.resolvingSymlinksInPath();
}

bool DriveResolver::existsInFoundFolder(const FileURL& folder, std::string_view name) const {
  const HeldFolder* held = heldFolderAt(folder);
  return held != nullptr ? fm_.existsIn(*held, name)
                         : fm_.exists(folder.appendingPathComponent(name).path());
}

}  // namespace quillane
