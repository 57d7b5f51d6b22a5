// FileSystem's walk by path: what the fakes that script a file system path by path (and a
// platform without a walk of its own) get. Each level costs what a test of its whole path
// costs; the real location comes from resolving the path.

#include "platform/file_system.h"

namespace quillane {

std::optional<HeldFolder> FileSystem::holdFolder(const FileURL& url) const {
  if (!isFolder(url.path())) {
    return std::nullopt;
  }
  return HeldFolder(url);
}

std::optional<HeldFolder> FileSystem::holdFolderIn(const HeldFolder& parent,
                                                   std::string_view name) const {
  return holdFolder(parent.url().appendingPathComponent(name, true));
}

bool FileSystem::existsIn(const HeldFolder& parent, std::string_view name) const {
  return exists(parent.url().appendingPathComponent(name).path());
}

FileURL FileSystem::realLocation(const HeldFolder& folder) const {
  return folder.url().resolvingSymlinksInPath();
}

std::optional<bool> FileSystem::isPackage(const FileURL&) const {
  return false;
}

}  // namespace quillane
