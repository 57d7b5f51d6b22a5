// Resolution of an item identifier: its title chain from the metadata databases, walked on disk.

#include "resolver/drive_resolver.h"

namespace quillane {

ResolveResult DriveResolver::resolveItem(const std::string& /*identifier*/,
                                         const std::vector<FileURL>& /*mounts*/) const {
  // Item lookup is not built yet: no database is read, so no item can be known.
  return ResolveResult::notInDatabase();
}

}  // namespace quillane
