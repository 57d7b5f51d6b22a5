#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/file_system.h"

namespace quillane {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Whether the entry names a folder once links are followed. The kind comes from d_type when the
// file system gives it; only a symbolic link or an unknown kind costs a stat.
bool entryIsDirectory(int dirFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return true;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat info {};
      return fstatat(dirFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    default:
      return false;
  }
}

}  // namespace

std::optional<std::vector<DirectoryEntry>> RealFileSystem::contentsOfDirectory(
    const FileURL& folder) const {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.path().c_str()));
  if (!dir) {
    return std::nullopt;
  }
  const int fd = dirfd(dir.get());
  std::vector<DirectoryEntry> entries;
  while (const dirent* entry = readdir(dir.get())) {
    if (entry->d_name[0] == '.') {
      continue;  // hidden, and also "." and ".."
    }
    const bool isDirectory = entryIsDirectory(fd, *entry);
    entries.push_back({folder.appendingPathComponent(entry->d_name, isDirectory), isDirectory});
  }
  return entries;
}

FileKind RealFileSystem::kindOf(const std::string& path) const {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return FileKind::missing;
  }
  if (S_ISDIR(info.st_mode)) {
    return FileKind::folder;
  }
  return S_ISREG(info.st_mode) ? FileKind::regularFile : FileKind::other;
}

std::optional<ResourceValues> RealFileSystem::resourceValues(const FileURL& url) const {
  struct stat info {};
  if (stat(url.path().c_str(), &info) != 0) {
    return std::nullopt;
  }
  // A Linux file manager opens every folder: none is a package or an application bundle.
  return ResourceValues{S_ISDIR(info.st_mode), false, false};
}

FileURL RealFileSystem::homeDirectoryForCurrentUser() const {
  if (home_) {
    return *home_;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return FileURL(home, true);
  }
  if (const passwd* entry = getpwuid(getuid());
      entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    return FileURL(entry->pw_dir, true);
  }
  return FileURL("/", true);
}

}  // namespace quillane
