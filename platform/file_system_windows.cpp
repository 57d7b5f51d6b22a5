#include "platform/file_system_windows.h"

#include <windows.h>

#include <algorithm>

#include "platform/exact_paths_windows.h"
#include "platform/file_system.h"
#include "platform/wide_strings.h"
#include "platform/win32_known_folders.h"

// RealFileSystem on Win32: listings with FindFirstFileExW, kinds with GetFileAttributesW (and a
// handle for what a link or junction points to), paths as UTF-16 at each call. What the seam's
// rules become on Windows:
// - a path names exactly what it spells, or nothing (exact_paths.h): a component that Windows
//   would rewrite or take for a device (`..`, `a\b`, `Budget.`, `NUL`, a forbidden character)
//   is missing, every call goes through the extended "\\?\" form, and the last component must
//   match the entry's own name letter for letter. Where a folder holds only an entry that
//   differs by case ("Photos" for "photos"), or only by its short 8.3 alias, the path is
//   missing; where it holds both spellings (a case-sensitive folder), the exact one is found.
//   Callers walk one component at a time, so every title of a chain gets this test, and the
//   walk by held folders (folder_walk_windows.cpp) keeps the same rule;
// - hidden entries: names that begin with "." (the core's own rule) and entries with the hidden
//   attribute, which Explorer does not show either;
// - links followed: a symbolic link or junction counts as what it points to, found by opening it
//   (CreateFileW follows it); a link that points nowhere is missing;
// - a regular file is one on a disk (GetFileType); anything else that opens is "other" (a device
//   name such as "NUL" never gets that far: it is missing, by the first rule);
// - no folder is a package or an application bundle: Windows has neither, so every folder opens;
// - the home folder is the profile folder (FOLDERID_Profile), else %USERPROFILE%, else "C:".

namespace quillane {

namespace windows {

Handle openForAttributes(const std::wstring& path) {
  const HANDLE opened = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return Handle(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
}

FileKind kindThroughHandle(const std::wstring& path) {
  const Handle handle = openForAttributes(path);
  if (!handle) {
    return FileKind::missing;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle.get(), &information) == 0) {
    return FileKind::other;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileKind::folder;
  }
  return GetFileType(handle.get()) == FILE_TYPE_DISK ? FileKind::regularFile : FileKind::other;
}

std::optional<WIN32_FIND_DATAW> exactEntry(const std::wstring& path, std::wstring_view name) {
  WIN32_FIND_DATAW entry{};
  const HANDLE found =
      FindFirstFileExW(path.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const FindHandle search(found);
  if (name == entry.cFileName) {
    return entry;
  }
  const std::wstring everything = path.substr(0, path.rfind(L'\\') + 1) + L'*';
  const HANDLE listing =
      FindFirstFileExW(everything.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                       FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const FindHandle all(listing);
  do {
    if (name == entry.cFileName) {
      return entry;
    }
  } while (FindNextFileW(all.get(), &entry) != 0);
  return std::nullopt;
}

bool isRootPath(std::string_view path) {
  return path.size() == 2 ||
         (path.starts_with("//") && std::count(path.begin(), path.end(), '/') <= 3);
}

}  // namespace windows

namespace {

using windows::FindHandle;
using windows::kindThroughHandle;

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

// What stands at the core path `path`, spelt exactly (see the rules above).
FileKind exactKindOf(const std::string& path) {
  const std::optional<std::wstring> wide = windows::exactWindowsPath(path);
  if (!wide) {
    return FileKind::missing;
  }
  const FileKind kind = kindOfWide(*wide);
  if (kind == FileKind::missing || windows::isRootPath(path)) {
    return kind;  // a drive or share root has no name to check
  }
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  return windows::exactEntry(*wide, windows::wideFromUTF8(name)) ? kind : FileKind::missing;
}

bool isHidden(const WIN32_FIND_DATAW& entry) {
  return entry.cFileName[0] == L'.' || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace

std::optional<std::vector<DirectoryEntry>> RealFileSystem::contentsOfDirectory(
    const FileURL& folder) const {
  if (exactKindOf(folder.path()) != FileKind::folder) {
    return std::nullopt;
  }
  std::wstring folderPath = *windows::exactWindowsPath(folder.path());
  if (folderPath.back() != L'\\') {
    folderPath.push_back(L'\\');
  }
  WIN32_FIND_DATAW entry{};
  const HANDLE found = FindFirstFileExW((folderPath + L'*').c_str(), FindExInfoBasic, &entry,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (found == INVALID_HANDLE_VALUE) {
    // An empty folder still lists "." (a drive root lists nothing at all), and the folder was
    // found above: only one that cannot be read fails here.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(std::vector<DirectoryEntry>{})
                                                  : std::nullopt;
  }
  const FindHandle search(found);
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
  return exactKindOf(path);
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
  if (const std::optional<std::string> profile = windows::knownFolderPath(FOLDERID_Profile)) {
    return FileURL(*profile, true);
  }
  if (const std::optional<std::wstring> value = windows::environmentValue(L"USERPROFILE");
      value && value->size() >= 2 && (*value)[1] == L':') {
    return FileURL(windows::corePath(*value), true);
  }
  return FileURL("C:", true);
}

}  // namespace quillane
