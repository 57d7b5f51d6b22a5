// Finding a chain of titles on disk under the drive roots.
//
// In every root the first title is looked for in the start folders that start_folders.h gives,
// in its order; below each start folder the rest of the chain is walked one folder per title.
// The first complete walk wins; the deepest walk that stopped early, where its start folder may
// record one, is kept in `best`.
//
// On a streaming drive every request may be a round trip, so each is made once: the My Drive
// folder is found first and held, the mount is listed only once a start below one of its top
// folders is to be tried, a start folder is walked once, and each walk asks every level of the
// folder above it (resolver/chain_walk.h). None of that changes which folder a chain gives.

#include "resolver/chain_matching.h"

#include <string>
#include <string_view>
#include <vector>

#include "resolver/chain_walk.h"
#include "resolver/drive_resolver.h"
#include "resolver/start_folders.h"

namespace quillane {

std::optional<FileURL> DriveResolver::tryChain(const std::vector<std::string>& chain,
                                               const std::vector<FileURL>& mounts,
                                               std::optional<BestMatch>& best) const {
  if (chain.empty()) {
    return std::nullopt;
  }
  return tryChain(chain, DriveRoots{mounts, {}}, best, placeOfChain(chain.front()));
}

std::optional<FileURL> DriveResolver::tryChain(const std::vector<std::string>& chain,
                                               const DriveRoots& roots,
                                               std::optional<BestMatch>& best,
                                               ChainPlace place) const {
  if (chain.empty()) {
    return std::nullopt;
  }
  const std::string& first = chain.front();
  const std::vector<std::string> rest(chain.begin() + 1, chain.end());

  std::optional<FileURL> found;
  // Walks the rest of the chain below `start`: true when the walk is complete (`found` is then
  // its folder). The My Drive folder, held since it was found, is asked directly: as a start, or
  // as the folder that holds one.
  const auto walkFrom = [&](const StartFolder& start, const std::optional<FileURL>& myDriveFolder) {
    std::optional<ChainWalk> walk =
        walkChain(fm_, start.folder, rest, myDriveFolder ? heldFolderAt(*myDriveFolder) : nullptr);
    if (!walk) {
      return false;
    }
    if (walk->found == static_cast<std::int64_t>(rest.size())) {
      if (walk->reached) {
        lastFound_ = std::move(walk->reached);
      }
      found = std::move(walk->reachedURL);
      return true;
    }
    // The walk stopped early. Only a strictly deeper record replaces the one in `best`, and a
    // start that may not be recorded bare (the My Drive folder alone) is never worth recording.
    const bool deeper = !best || walk->found > best->depth;
    const bool bare = walk->found == 0 && !start.recordsBareStart;
    if (start.recordsEarlyStops && deeper && !bare) {
      best = BestMatch{walk->reachedURL, walk->found};
      lastRecorded_ = std::move(walk->reached);
    }
    return false;
  };

  for (const FileURL& mount : roots.mounts) {
    if (forEachMountStart(*this, mount, first, rest.empty(), place, walkFrom)) {
      return found;
    }
  }
  for (const FileURL& mirror : roots.mirroredMyDrives) {
    for (const StartFolder& start : mirrorStartFolders(mirror, first, rest.empty(), place)) {
      if (walkFrom(start, std::nullopt)) {
        return found;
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
