#include "tests/support/folder_snapshot.h"

#include <chrono>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace quillane::testing {

namespace fs = std::filesystem;

namespace {

// The UTF-8 names of paths on Windows, whose std::string conversions go through the ANSI code
// page; a POSIX path's bytes as they are, whatever they hold.
std::string utf8(const fs::path& path) {
#if defined(_WIN32)
  const std::u8string name = path.generic_u8string();
  return std::string(name.begin(), name.end());
#else
  return path.generic_string();
#endif
}

fs::path pathOf(const std::string& utf8) {
#if defined(_WIN32)
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return fs::path(utf8);
#endif
}

std::string described(const fs::directory_entry& entry, std::uintmax_t bytesUpTo) {
  std::error_code error;
  const fs::file_status status = entry.symlink_status(error);
  if (fs::is_symlink(status)) {
    return "link -> " + utf8(fs::read_symlink(entry.path(), error));
  }
  if (fs::is_directory(status)) {
    return "folder";
  }
  if (!fs::is_regular_file(status)) {
    return "other";
  }
  const std::uintmax_t size = entry.file_size(error);
  if (size <= bytesUpTo) {
    return "file: " + readFile(utf8(entry.path()));
  }
  return "file of " + std::to_string(size) + " bytes, changed at " +
         std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            entry.last_write_time(error).time_since_epoch())
                            .count());
}

}  // namespace

FolderSnapshot snapshotFolder(const std::string& root, std::uintmax_t bytesUpTo) {
  const fs::path top = pathOf(root);
  FolderSnapshot entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(
           top, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    entries[utf8(it->path().lexically_relative(top))] = described(*it, bytesUpTo);
  }
  return entries;
}

}  // namespace quillane::testing
