#include "resolver/chain_walk.h"

#include <utility>

#include "resolver/chain_matching.h"

namespace quillane {

std::optional<ChainWalk> walkChain(const FileSystem& fm, const FileURL& start,
                                   std::span<const std::string> titles) {
  std::optional<HeldFolder> startFolder = fm.holdFolder(start);
  if (!startFolder) {
    return std::nullopt;
  }
  ChainWalk walk{std::move(*startFolder), 0};
  for (const std::string& title : titles) {
    if (!namesAnEntry(title)) {
      break;
    }
    std::optional<HeldFolder> deeper = fm.holdFolderIn(walk.reached, title);
    if (!deeper) {
      break;
    }
    walk.reached = std::move(*deeper);
    ++walk.found;
  }
  return walk;
}

}  // namespace quillane
