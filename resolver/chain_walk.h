// The walk of a title chain below one start folder, by held folders: each title is asked of the
// folder that the walk has reached (FileSystem::holdFolderIn), so that a link costs one request a
// level on a drive that caches nothing, instead of a test of every level's whole path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/file_system.h"
#include "platform/file_url.h"

namespace quillane {

// Where one walk ended.
struct ChainWalk {
  // The deepest folder reached: the start folder itself when no title was found below it.
  FileURL reachedURL;
  // That folder, held; nothing when it is the folder `within` that the caller holds.
  std::optional<HeldFolder> reached;
  // How many titles of the chain were found, one level below the other (0 or more); all of them
  // when the walk is complete.
  std::int64_t found = 0;
};

// Walks `titles` (on-disk names) below the folder `start`: each title that names a folder inside
// the folder reached so far is the next level, and the first that does not (missing, not a
// folder, or a name that may not be appended, see namesAnEntry) ends the walk, the later ones
// untried. Nothing when `start` is not a folder that can be reached. Reads only, through `fm`:
// one request for `start`, then one holdFolderIn per title tried.
//
// `within`, when given, is a folder that the caller holds: when it is `start` itself, the walk
// begins there without asking for it again; when it holds `start`, `start` is asked of it. It must
// outlive the call, and the result.
std::optional<ChainWalk> walkChain(const FileSystem& fm, const FileURL& start,
                                   std::span<const std::string> titles,
                                   const HeldFolder* within = nullptr);

}  // namespace quillane
