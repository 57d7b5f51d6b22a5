// The few file operations that the portable core makes on paths directly, below the FileSystem
// seam: the header and the size of a database file (before SQLite opens it), whether a side file
// is there at all, and the real location of a path. One file per platform implements them:
// native_files_posix.cpp (POSIX) and platform/native_files_windows.cpp (Win32, UTF-16 at the call).
//
// Paths are the core's: UTF-8, "/" between components. None of these writes anything. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillane {

// Reads the first `size` bytes of the file at `path` into `buffer`. False when the file cannot be
// opened for reading, is shorter, or the read fails. Never waits for a writer (a FIFO is opened
// without blocking) and never leaves the file open.
bool readFileStart(const std::string& path, unsigned char* buffer, size_t size);

// The size in bytes of what is at `path` (links followed), or nothing when it cannot be examined.
std::optional<std::uint64_t> fileSize(const std::string& path);

// True only when nothing at all is at `path`: not even a broken symbolic link. A location that
// cannot be examined (no permission, an I/O error) is not missing.
bool entryIsMissing(const std::string& path);

// `path` with every symbolic link (on Windows also every junction and mapped drive's redirection
// that the system resolves for a handle) resolved and "." and ".." folded, or nothing when the
// location cannot be reached.
std::optional<std::string> resolvedPath(const std::string& path);

}  // namespace quillane
