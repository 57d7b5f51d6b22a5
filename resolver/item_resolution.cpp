// Resolution of an item identifier: its title chain from the metadata databases, walked on disk.

#include <algorithm>

#include "resolver/chain_matching.h"
#include "resolver/drive_resolver.h"

namespace quillane {

namespace {

// The name an item bears on disk: Drive allows "/" in a title, a folder name cannot hold it, so
// Google Drive for desktop writes ":" in its place.
std::string onDiskName(std::string title) {
  std::replace(title.begin(), title.end(), '/', ':');
  return title;
}

}  // namespace

ResolveResult DriveResolver::resolveItem(const std::string& identifier,
                                         const std::vector<FileURL>& mounts) const {
  std::optional<TitleChain> chain = lookupChain(identifier);
  if (!chain) {
    return ResolveResult::notInDatabase();
  }
  std::vector<std::string> onDisk;
  onDisk.reserve(chain->titles.size());
  for (const std::string& title : chain->titles) {
    onDisk.push_back(onDiskName(title));
  }
  std::vector<std::string> folderChain = onDisk;
  if (chain->isFile) {
    folderChain.pop_back();
  }
  if (folderChain.empty()) {
    return ResolveResult::notOnDisk(std::move(chain->titles));
  }

  std::optional<BestMatch> best;
  std::optional<FileURL> found = tryChain(folderChain, mounts, best);
  if (!found && folderChain.size() >= 2) {
    // The top title may be a container that is not a folder on disk (a computer's name, a
    // shared drive listed under another name): look for the chain below it.
    const std::vector<std::string> belowTop(folderChain.begin() + 1, folderChain.end());
    found = tryChain(belowTop, mounts, best);
  }

  if (found) {
    if (!chain->isFile) {
      return ResolveResult::exact(std::move(*found));
    }
    const std::string& fileName = onDisk.back();
    if (namesAnEntry(fileName) && existsInFoundFolder(*found, fileName)) {
      return ResolveResult::file(found->appendingPathComponent(fileName));
    }
    return ResolveResult::exact(std::move(*found));
  }
  if (best) {
    return ResolveResult::partial(std::move(best->url));
  }
  return ResolveResult::notOnDisk(std::move(chain->titles));
}

}  // namespace quillane
