// The core's direct file operations (native_files.h) on Win32: every path is turned into UTF-16
// at the call, every handle is opened for reading only, shared with writers (Google Drive for
// desktop keeps its database open while Quillane reads), and closed before the function returns.

#include <windows.h>

#include "platform/native_files.h"
#include "platform/wide_strings.h"
#include "platform/win32_handles.h"

namespace quillane {

namespace {

using windows::Handle;

// A handle for reading `path`, or none. FILE_FLAG_BACKUP_SEMANTICS lets it name a folder too.
Handle openForReading(const std::string& path, DWORD flags) {
  const HANDLE handle = CreateFileW(windows::windowsPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace

bool readFileStart(const std::string& path, unsigned char* buffer, size_t size) {
  const Handle file = openForReading(path, FILE_ATTRIBUTE_NORMAL);
  if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) {
    return false;  // a pipe or a device would make the read wait
  }
  DWORD read = 0;
  return ReadFile(file.get(), buffer, static_cast<DWORD>(size), &read, nullptr) != 0 &&
         read == size;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(windows::windowsPath(path).c_str(), GetFileExInfoStandard, &data) == 0) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::uint64_t> allocatedSize(const std::string& path) {
  // The size on disk: what a sparse or compressed file takes, not what it claims.
  DWORD high = 0;
  const DWORD low = GetCompressedFileSizeW(windows::windowsPath(path).c_str(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool isReadableRegularFile(const std::string& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open; a pipe or a device is no disk file.
  const Handle file = openForReading(path, FILE_ATTRIBUTE_NORMAL);
  return file && GetFileType(file.get()) == FILE_TYPE_DISK;
}

bool entryIsMissing(const std::string& path) {
  if (GetFileAttributesW(windows::windowsPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::optional<std::string> resolvedPath(const std::string& path) {
  const Handle location = openForReading(path, FILE_FLAG_BACKUP_SEMANTICS);
  if (!location) {
    return std::nullopt;
  }
  const std::optional<std::wstring> real = windows::finalPathOf(location.get());
  return real ? std::optional(windows::corePath(*real)) : std::nullopt;
}

}  // namespace quillane
