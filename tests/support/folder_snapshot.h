// snapshotFolder: what stands below a folder, so that a test can assert that a run changed nothing
// there, or left nothing behind.
//
//   const FolderSnapshot before = snapshotFolder(home.path());
//   run(...);
//   EXPECT_EQ(snapshotFolder(home.path()), before);
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace quillane::testing {

// Each entry's path relative to the root ('/' between names), and what it is.
using FolderSnapshot = std::map<std::string, std::string>;

// A cap under which every file is read in full.
inline constexpr std::uintmax_t kEveryByte = std::numeric_limits<std::uintmax_t>::max();

// Every entry below `root` (a UTF-8 path; `root` itself is not listed): "folder", "link -> " and
// the link's target (links are never followed), "file: " and the file's bytes for a file of at
// most `bytesUpTo` bytes, "file of N bytes, changed at T" for a larger one (T in nanoseconds
// of the file system's clock), or "other". A folder below that cannot be read is listed without its
// contents; an unreadable or missing `root` gives an empty snapshot, and any other error while
// listing ends the snapshot there.
FolderSnapshot snapshotFolder(const std::string& root, std::uintmax_t bytesUpTo = kEveryByte);

}  // namespace quillane::testing
