// Resolution of an item identifier: its title chains from the account databases, walked on disk.
//
// Each account that knows the item is asked in turn, one connection at a time. Within one
// account the item's own chain is walked first, then each chain through a shortcut that leads to
// it (shortcut_chains.h); the first complete walk wins. An account whose walks find the folder or
// the file ends the search; otherwise the next account that knows the item is tried, and when
// none finds it, the first account's outcome stands.

#include <algorithm>

#include "resolver/chain_matching.h"
#include "resolver/drive_resolver.h"
#include "resolver/editor_files.h"
#include "resolver/lookup_limits.h"
#include "resolver/my_drive_names.h"

namespace quillane {

namespace {

// The name an item bears on disk: Drive allows "/" in a title, a folder name cannot hold it, so
// Google Drive for desktop writes ":" in its place.
std::string onDiskName(std::string title) {
  std::replace(title.begin(), title.end(), '/', ':');
  return title;
}

bool complete(const ResolveResult& result) {
  return std::holds_alternative<ResolveResult::Exact>(result.value) ||
         std::holds_alternative<ResolveResult::File>(result.value);
}

}  // namespace

std::optional<FileURL> DriveResolver::walkTitles(const std::vector<std::string>& folderChain,
                                                 const DriveRoots& roots, bool listsShortcuts,
                                                 std::optional<BestMatch>& best) const {
  ChainPlace place = placeOfChain(folderChain.front());
  place.shortcutsListed = listsShortcuts;
  std::optional<FileURL> found = tryChain(folderChain, roots, best, place);
  if (!found && folderChain.size() >= 2) {
    // The top title may be a container that is not a folder on disk (a computer's name, a
    // shared drive listed under another name): look for the chain below it, in the same root.
    const std::vector<std::string> belowTop(folderChain.begin() + 1, folderChain.end());
    if (place.top == ChainTop::myDrive) {
      place.top = ChainTop::belowMyDrive;
    }
    found = tryChain(belowTop, roots, best, place);
  }
  return found;
}

ResolveResult DriveResolver::resolveInAccount(const AccountItem& item,
                                              const DriveRoots& roots) const {
  const TitleChain& chain = item.chain;
  const std::string_view extension =
      chain.isFile ? editorExtension(item.mimeType) : std::string_view();
  std::vector<std::vector<std::string>> candidates = {chain.titles};
  candidates.insert(candidates.end(), item.throughShortcuts.begin(), item.throughShortcuts.end());

  std::optional<BestMatch> best;
  for (const std::vector<std::string>& titles : candidates) {
    std::vector<std::string> onDisk;
    onDisk.reserve(titles.size());
    for (const std::string& title : titles) {
      onDisk.push_back(onDiskName(title));
    }
    std::vector<std::string> folderChain = onDisk;
    if (chain.isFile) {
      folderChain.pop_back();
    }
    if (folderChain.empty()) {
      continue;  // a file with no folder above it: nothing on disk to look at
    }
    const std::optional<FileURL> found = walkTitles(folderChain, roots, item.listsShortcuts, best);
    if (!found) {
      continue;
    }
    if (chain.isFile) {
      for (const std::string& name : fileNamesOnDisk(onDisk.back(), extension)) {
        if (!namesAnEntry(name)) {
          continue;
        }
        if (existsInFoundFolder(*found, name)) {
          return ResolveResult::file(found->appendingPathComponent(name));
        }
      }
    }
    return ResolveResult::exact(*found);
  }
  if (best) {
    return ResolveResult::partial(std::move(best->url));
  }
  // Where the database lists its shortcuts, a chain whose top is not My Drive that no walk
  // reaches is an item shared with the user that no shortcut brings to the drive (or one not
  // synced yet): what the not-in-database alert advises on.
  if (item.listsShortcuts && !namesMyDrive(chain.titles.front())) {
    return ResolveResult::notInDatabase();
  }
  std::vector<std::string> shown = chain.titles;
  shown.back() = titleAsShown(shown.back(), extension);
  return ResolveResult::notOnDisk(std::move(shown));
}

ResolveResult DriveResolver::resolveItem(const std::string& identifier,
                                         const DriveRoots& roots) const {
  std::optional<ResolveResult> first;
  // The accounts take turns on the clock (lookup_limits.h): the walks between them count too.
  const std::vector<FileURL> databases = accountDatabases();
  LookupTurns turns(databases.size());
  for (const FileURL& database : databases) {
    const std::optional<AccountItem> item = lookupItem(database, identifier, turns.next());
    if (!item) {
      continue;
    }
    ResolveResult result = resolveInAccount(*item, roots);
    if (complete(result)) {
      return result;
    }
    // An account that places the item nowhere (shared with it, no shortcut) stands behind any
    // later account that does.
    if (!first || std::holds_alternative<ResolveResult::NotInDatabase>(first->value)) {
      first = std::move(result);
    }
  }
  return first ? std::move(*first) : ResolveResult::notInDatabase();
}

}  // namespace quillane
