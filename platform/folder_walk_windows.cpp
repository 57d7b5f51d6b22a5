// RealFileSystem's walk of a folder chain on Win32. Win32 has no documented open relative to a
// folder (that is ntdll's, which Quillane does not import), so each level is asked by its own
// extended path ("\\?\G:\…", which Windows passes on untouched), once: a FindFirstFileExW of that
// path gives the entry as its folder lists it, so that its name is checked letter for letter (the
// exact-name rule of file_system_windows.cpp), then one CreateFileW opens it and the handle is
// held. A plain folder needs nothing more; a link or a junction is confirmed as a folder through
// the handle (what it points to). The real location of a held folder comes from its handle
// (GetFinalPathNameByHandleW), not from resolving every prefix of its path again.

#include <windows.h>

#include <string>

#include "platform/exact_paths_windows.h"
#include "platform/file_system.h"
#include "platform/file_system_windows.h"
#include "platform/wide_strings.h"

namespace quillane {

namespace {

void closeHandle(HeldFolder::Descriptor descriptor) {
  CloseHandle(reinterpret_cast<HANDLE>(descriptor));
}

HANDLE handleOf(const HeldFolder& folder) {
  return reinterpret_cast<HANDLE>(folder.descriptor());
}

bool isFolderEntry(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isLink(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The folder at `wide` (the extended form of `url`), held by a handle, its name already checked.
// A link is kept only when what it points to is a folder. A plain folder that cannot be opened
// (its access refused) is still a folder, as its listing says: it is then held by its path alone.
std::optional<HeldFolder> openHeld(const std::wstring& wide, const FileURL& url, bool link) {
  windows::Handle handle = windows::openForAttributes(wide);
  if (!handle) {
    if (!link && GetLastError() == ERROR_ACCESS_DENIED) {
      return HeldFolder(url);
    }
    return std::nullopt;
  }
  if (link) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle.get(), &information) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return std::nullopt;
    }
  }
  return HeldFolder(url, reinterpret_cast<HeldFolder::Descriptor>(handle.release()), &closeHandle);
}

// The folder at `url`: its entry spelt exactly, then held.
std::optional<HeldFolder> holdAt(const FileURL& url) {
  const std::optional<std::wstring> wide = windows::exactWindowsPath(url.path());
  if (!wide) {
    return std::nullopt;  // a name that Windows would rewrite is not on disk
  }
  if (windows::isRootPath(url.path())) {
    return openHeld(*wide, url, true);  // no name to check; its kind from the handle
  }
  const std::string_view name = std::string_view(url.path()).substr(url.path().rfind('/') + 1);
  const std::optional<WIN32_FIND_DATAW> entry =
      windows::exactEntry(*wide, windows::wideFromUTF8(name));
  if (!entry || (!isFolderEntry(*entry) && !isLink(*entry))) {
    return std::nullopt;
  }
  return openHeld(*wide, url, isLink(*entry));
}

}  // namespace

std::optional<HeldFolder> RealFileSystem::holdFolder(const FileURL& url) const {
  return holdAt(url);
}

std::optional<HeldFolder> RealFileSystem::holdFolderIn(const HeldFolder& parent,
                                                       std::string_view name) const {
  return holdAt(parent.url().appendingPathComponent(name, true));
}

bool RealFileSystem::existsIn(const HeldFolder& parent, std::string_view name) const {
  const std::optional<std::wstring> wide =
      windows::exactWindowsPath(parent.url().appendingPathComponent(name).path());
  if (!wide) {
    return false;
  }
  // One search, which sees the entry's own name: GetFileAttributesW would match another case or
  // a short alias. A link counts only when what it points to is there.
  const std::optional<WIN32_FIND_DATAW> entry =
      windows::exactEntry(*wide, windows::wideFromUTF8(name));
  return entry && (!isLink(*entry) || windows::kindThroughHandle(*wide) != FileKind::missing);
}

FileURL RealFileSystem::realLocation(const HeldFolder& folder) const {
  if (folder.descriptor() != -1) {
    if (const std::optional<std::wstring> real = windows::finalPathOf(handleOf(folder))) {
      return FileURL(windows::corePath(*real), true);
    }
  }
  return folder.url().resolvingSymlinksInPath();
}

}  // namespace quillane
