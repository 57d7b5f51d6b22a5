// The few file operations that the portable core makes on paths directly, below the FileSystem
// seam: the header and the sizes of a database file (before SQLite opens it), whether a side file
// is there at all or is a regular file, and the real location of a path. One file per platform
// implements them: native_files_posix.cpp (POSIX) and native_files_windows.cpp (Win32,
// UTF-16 at the call).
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

// The bytes of storage that the file at `path` (links followed) takes: less than its size for a
// sparse file, whose holes hold nothing. Nothing when it cannot be examined or the system does
// not say.
std::optional<std::uint64_t> allocatedSize(const std::string& path);

// Whether `path` (links followed) is a regular file that can be opened for reading. Found without
// waiting: a FIFO, a device or a socket is never opened in a way that blocks, and is no regular
// file. Leaves nothing open.
bool isReadableRegularFile(const std::string& path);

// True only when nothing at all is at `path`: not even a broken symbolic link. A location that
// cannot be examined (no permission, an I/O error) is not missing.
bool entryIsMissing(const std::string& path);

// `path` with every symbolic link (on Windows also every junction and mapped drive's redirection
// that the system resolves for a handle) resolved and "." and ".." folded, or nothing when the
// location cannot be reached.
std::optional<std::string> resolvedPath(const std::string& path);

}  // namespace quillane
