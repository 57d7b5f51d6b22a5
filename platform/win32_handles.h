// Owners of Win32 handles, for the Windows backends of the platform seams: each closes its
// handle when it goes, so that no path of a function leaks one.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace quillane::windows {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// A handle that CreateFileW gave (never INVALID_HANDLE_VALUE: keep nullptr for none).
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct FindCloser {
  void operator()(HANDLE handle) const { FindClose(handle); }
};
// A search that FindFirstFileExW began.
using FindHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

// Where the file or folder open at `handle` really is, links and junctions resolved, as Win32
// spells it ("\\?\G:\My Drive\Projets", or "\\?\UNC\server\share\…" on a share); nothing when the
// system cannot tell. GetFinalPathNameByHandleW asks the file system about the handle only.
inline std::optional<std::wstring> finalPathOf(HANDLE handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      return std::nullopt;
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.assign(length, L'\0');  // the size it needs, terminator included
  }
  return std::nullopt;
}

}  // namespace quillane::windows
