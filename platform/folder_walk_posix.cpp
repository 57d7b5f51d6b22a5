// RealFileSystem's walk of a folder chain by descriptors: each level is an openat on the
// descriptor of the folder above, so that a drive is asked for one name a level instead of a
// whole path from the root. On Linux the descriptors are O_PATH ones: opening one costs the
// lookup of its name and nothing else (no open request reaches the drive), it needs no read
// permission, as a stat needs none, and the kernel tells where it is (/proc/self/fd) without
// asking the drive. Elsewhere (macOS, strict POSIX) the folder is opened for searching where the
// system can (O_SEARCH), else for reading, and its place comes from F_GETPATH where there is one,
// else from resolving its path.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"

namespace quillane {

namespace {

#if defined(O_PATH)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int kFolderFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
// O_NONBLOCK: nothing at the name may make the open wait (O_DIRECTORY refuses a FIFO anyway).
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
#endif

void closeDescriptor(HeldFolder::Descriptor descriptor) {
  close(static_cast<int>(descriptor));
}

// The file descriptor that `folder` holds (a POSIX descriptor fits an int), or -1.
int descriptorOf(const HeldFolder& folder) {
  return static_cast<int>(folder.descriptor());
}

// The folder `name` relative to `directory` (a descriptor, or AT_FDCWD for an absolute path),
// reached at `url`. A folder that can be searched but not read (where opening it needs read
// permission) is still a folder, as its stat says: it is then held by its path alone.
std::optional<HeldFolder> openFolder(int directory, const std::string& name, const FileURL& url) {
  const int descriptor = openat(directory, name.c_str(), kFolderFlags);
  if (descriptor >= 0) {
    return HeldFolder(url, descriptor, &closeDescriptor);
  }
  struct stat info {};
  if (errno == EACCES && fstatat(directory, name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode)) {
    return HeldFolder(url);
  }
  return std::nullopt;
}

}  // namespace

std::optional<HeldFolder> RealFileSystem::holdFolder(const FileURL& url) const {
  return openFolder(AT_FDCWD, url.path(), url);
}

std::optional<HeldFolder> RealFileSystem::holdFolderIn(const HeldFolder& parent,
                                                       std::string_view name) const {
  FileURL url = parent.url().appendingPathComponent(name, true);
  if (parent.descriptor() < 0) {
    return holdFolder(url);
  }
  return openFolder(descriptorOf(parent), std::string(name), url);
}

bool RealFileSystem::existsIn(const HeldFolder& parent, std::string_view name) const {
  if (parent.descriptor() < 0) {
    return exists(parent.url().appendingPathComponent(name).path());
  }
  const std::string entry(name);
#if defined(O_PATH)
  // An O_PATH open costs the lookup alone, where a stat of a drive that caches nothing asks for
  // the attributes again.
  const int descriptor = openat(descriptorOf(parent), entry.c_str(), O_PATH | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  close(descriptor);
  return true;
#else
  struct stat info {};
  return fstatat(descriptorOf(parent), entry.c_str(), &info, 0) == 0;
#endif
}

FileURL RealFileSystem::realLocation(const HeldFolder& folder) const {
  if (folder.descriptor() >= 0) {
#if defined(O_PATH)
    char target[PATH_MAX + 1];
    const std::string link = "/proc/self/fd/" + std::to_string(folder.descriptor());
    const ssize_t size = readlink(link.c_str(), target, sizeof(target));
    // A folder removed since it was reached reads as "PATH (deleted)", and one outside this
    // process's root as no absolute path at all: both are resolved by path instead.
    if (size > 0 && static_cast<size_t>(size) < sizeof(target) && target[0] == '/') {
      const std::string path(target, static_cast<size_t>(size));
      if (!path.ends_with(" (deleted)")) {
        return FileURL(path, true);
      }
    }
#elif defined(F_GETPATH)
    char target[PATH_MAX];
    if (fcntl(descriptorOf(folder), F_GETPATH, target) != -1 && target[0] == '/') {
      return FileURL(target, true);
    }
#endif
  }
  return folder.url().resolvingSymlinksInPath();
}

}  // namespace quillane
