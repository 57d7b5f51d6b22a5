#include <windows.h>

#include "platform/file_system.h"
// windows.h first: the shell headers rely on its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>
#include <type_traits>

#include "platform/wide_strings.h"

// RealFileSystem on Win32: listings with FindFirstFileExW, kinds with GetFileAttributesW (and a
// handle for what a link or junction points to), paths as UTF-16 at each call. What the seam's
// rules become on Windows:
// - hidden entries: names that begin with "." (the core's own rule) and entries with the hidden
//   attribute, which Explorer does not show either;
// - links followed: a symbolic link or junction counts as what it points to, found by opening it
//   (CreateFileW follows it); a link that points nowhere is missing;
// - a regular file is one on a disk (GetFileType): a device name such as "NUL" is "other";
// - no folder is a package or an application bundle: Windows has neither, so every folder opens;
// - the home folder is the profile folder (FOLDERID_Profile), else %USERPROFILE%, else "C:".

namespace quillane {

namespace {

struct FindCloser {
  void operator()(HANDLE handle) const { FindClose(handle); }
};
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// The kind of what `path` names once links and junctions are followed, from a handle on it.
FileKind kindThroughHandle(const std::wstring& path) {
  const HANDLE opened = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    return FileKind::missing;
  }
  const Handle handle(opened);
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle.get(), &information) == 0) {
    return FileKind::other;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileKind::folder;
  }
  return GetFileType(handle.get()) == FILE_TYPE_DISK ? FileKind::regularFile : FileKind::other;
}

FileKind kindOfWide(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return FileKind::missing;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileKind::folder;
  }
  // Files, and every link or junction, are confirmed through a handle: a link is followed, and a
  // device name ("NUL", "CON" in any folder) is told from a file on a disk.
  return kindThroughHandle(path);
}

bool isHidden(const WIN32_FIND_DATAW& entry) {
  return entry.cFileName[0] == L'.' || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace

std::optional<std::vector<DirectoryEntry>> RealFileSystem::contentsOfDirectory(
    const FileURL& folder) const {
  std::wstring folderPath = windows::windowsPath(folder.path());
  if (!folderPath.empty() && folderPath.back() != L'\\') {
    folderPath.push_back(L'\\');
  }
  WIN32_FIND_DATAW entry{};
  const HANDLE found = FindFirstFileExW((folderPath + L'*').c_str(), FindExInfoBasic, &entry,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (found == INVALID_HANDLE_VALUE) {
    // An empty folder still lists "." (a drive root lists nothing at all): only a folder that
    // is missing or cannot be read fails here.
    if (GetLastError() == ERROR_FILE_NOT_FOUND && kindOfWide(folderPath) == FileKind::folder) {
      return std::vector<DirectoryEntry>{};
    }
    return std::nullopt;
  }
  const std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser> search(found);
  std::vector<DirectoryEntry> entries;
  do {
    if (isHidden(entry)) {
      continue;  // also "." and ".."
    }
    bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      isDirectory = kindThroughHandle(folderPath + entry.cFileName) == FileKind::folder;
    }
    entries.push_back(
        {folder.appendingPathComponent(windows::utf8FromWide(entry.cFileName), isDirectory),
         isDirectory});
  } while (FindNextFileW(search.get(), &entry) != 0);
  return entries;
}

FileKind RealFileSystem::kindOf(const std::string& path) const {
  return kindOfWide(windows::windowsPath(path));
}

std::optional<ResourceValues> RealFileSystem::resourceValues(const FileURL& url) const {
  const FileKind kind = kindOf(url.path());
  if (kind == FileKind::missing) {
    return std::nullopt;
  }
  return ResourceValues{kind == FileKind::folder, false, false};
}

FileURL RealFileSystem::homeDirectoryForCurrentUser() const {
  if (home_) {
    return *home_;
  }
  PWSTR profile = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile) == S_OK) {
    FileURL home(windows::corePath(profile), true);
    CoTaskMemFree(profile);
    return home;
  }
  CoTaskMemFree(profile);
  if (const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0); length > 0) {
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(L"USERPROFILE", value.data(), length));
    if (value.size() >= 2 && value[1] == L':') {
      return FileURL(windows::corePath(value), true);
    }
  }
  return FileURL("C:", true);
}

}  // namespace quillane
