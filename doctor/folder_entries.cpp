#include "doctor/folder_entries.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "platform/unicode.h"

namespace quillane::doctor {

namespace {

namespace fs = std::filesystem;

fs::path nativePath(std::string path) {
  if (path.size() == 2 && path[1] == ':') {
    path.push_back('/');  // "G:" alone is the current folder on G:, not its root
  }
  return fs::path(std::u8string(path.begin(), path.end()));
}

std::string utf8Name(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

std::optional<std::vector<FolderEntry>> folderEntries(const std::string& path) {
  std::error_code error;
  fs::directory_iterator entries(nativePath(path), error);
  if (error) {
    return std::nullopt;
  }
  std::vector<FolderEntry> found;
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) {
      return std::nullopt;
    }
    FolderEntry entry;
    entry.name = utf8Name(entries->path());
    entry.hidden = entry.name.starts_with('.');
    std::error_code statusError;
    const fs::file_status status = entries->symlink_status(statusError);
    if (fs::is_symlink(status)) {
      entry.kind = EntryKind::link;
    } else if (fs::is_directory(status)) {
      entry.kind = EntryKind::folder;
    } else if (fs::is_regular_file(status)) {
      entry.kind = EntryKind::file;
    }
    found.push_back(std::move(entry));
  }
  if (error) {
    return std::nullopt;
  }
  std::vector<std::string> keys;
  keys.reserve(found.size());
  for (const FolderEntry& entry : found) {
    keys.push_back(pathOrderKey(entry.name));
  }
  std::vector<size_t> order(found.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<FolderEntry> sorted;
  sorted.reserve(found.size());
  for (const size_t index : order) {
    sorted.push_back(std::move(found[index]));
  }
  return sorted;
}

const char* kindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::folder:
      return "folder";
    case EntryKind::file:
      return "file";
    case EntryKind::link:
      return "link";
    case EntryKind::other:
      break;
  }
  return "other";
}

}  // namespace quillane::doctor
