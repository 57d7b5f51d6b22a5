// Finding a chain of titles on disk under the drive roots.
//
// In every root the first title is looked for in the start folders that start_folders.h lists,
// in its order; below each start folder the rest of the chain is walked one folder per title.
// The first complete walk wins; the deepest walk that stopped early, where its start folder may
// record one, is kept in `best`.

#include "resolver/chain_matching.h"

#include <string>
#include <string_view>
#include <vector>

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

  const auto isFolder = [this](const FileURL& url) { return fm_.isFolder(url.path()); };

  const size_t rootCount = roots.mounts.size() + roots.mirroredMyDrives.size();
  for (size_t root = 0; root < rootCount; ++root) {
    const std::vector<StartFolder> starts =
        root < roots.mounts.size()
            ? mountStartFolders(*this, roots.mounts[root], first, rest.empty(), place)
            : mirrorStartFolders(roots.mirroredMyDrives[root - roots.mounts.size()], first,
                                 rest.empty(), place);
    for (const auto& [start, recordsEarlyStops, recordsBareStart] : starts) {
      if (!isFolder(start)) {
        continue;
      }
      if (rest.empty()) {
        return start;
      }
      FileURL current = start;
      std::int64_t found = 0;
      for (const std::string& title : rest) {
        if (!namesAnEntry(title)) {
          break;
        }
        FileURL deeper = current.appendingPathComponent(title, true);
        if (!isFolder(deeper)) {
          break;
        }
        current = std::move(deeper);
        if (++found == static_cast<std::int64_t>(rest.size())) {
          return current;
        }
      }
      // The walk stopped early. Only a strictly deeper record replaces the one in `best`, and
      // the My Drive folder alone (nothing found below it) is never worth recording.
      const bool deeper = !best || found > best->depth;
      const bool bareMyDrive = found == 0 && !recordsBareStart;
      if (recordsEarlyStops && deeper && !bareMyDrive) {
        best = BestMatch{current, found};
      }
    }
  }
  return std::nullopt;
}

}  // namespace quillane
