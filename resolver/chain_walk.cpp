#include "resolver/chain_walk.h"

#include <utility>

#include "resolver/chain_matching.h"

namespace quillane {

namespace {

// The start folder, held, asked of `within` when that is the folder that holds it; nothing when
// no folder can be reached there.
std::optional<HeldFolder> holdStart(const FileSystem& fm, const FileURL& start,
                                    const HeldFolder* within) {
  if (within != nullptr) {
    const std::string name = start.lastPathComponent();
    if (within->url().appendingPathComponent(name, true) == start) {
      return fm.holdFolderIn(*within, name);
    }
  }
  return fm.holdFolder(start);
}

}  // namespace

std::optional<ChainWalk> walkChain(const FileSystem& fm, const FileURL& start,
                                   std::span<const std::string> titles, const HeldFolder* within) {
  ChainWalk walk{start, std::nullopt, 0};
  const HeldFolder* current = within;
  if (within == nullptr || within->url() != start) {
    walk.reached = holdStart(fm, start, within);
    if (!walk.reached) {
      return std::nullopt;
    }
    current = &*walk.reached;
  }
  for (const std::string& title : titles) {
    if (!namesAnEntry(title)) {
      break;
    }
    std::optional<HeldFolder> deeper = fm.holdFolderIn(*current, title);
    if (!deeper) {
      break;
    }
    walk.reached = std::move(deeper);
    current = &*walk.reached;
    walk.reachedURL = walk.reached->url();
    ++walk.found;
  }
  return walk;
}

}  // namespace quillane
