// Drive for desktop's places on Windows. The assumptions are stated in drive_letters.h.

#include "platform/windows/drive_letters.h"

#include <windows.h>
// windows.h first: the shell headers rely on its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/path_order.h"
#include "platform/wide_strings.h"
#include "resolver/drive_resolver.h"

namespace quillane::windows {

namespace {

// Assumption 1 of drive_letters.h: the folder of the account folders, below the local app data.
constexpr char kDriveFsBelowLocalAppData[] = "Google/DriveFS";

bool holdsMyDrive(const FileURL& root, const FileSystem& fs) {
  return std::any_of(
      std::begin(kMyDriveNames), std::end(kMyDriveNames), [&](std::string_view name) {
        return fs.kindOf(root.appendingPathComponent(name, true).path()) == FileKind::folder;
      });
}

class WindowsDriveLayout final : public DriveLayout {
 public:
  WindowsDriveLayout(const FileSystem& fs, FileURL localAppData)
      : fs_(fs), accounts_(localAppData.appendingPathComponent(kDriveFsBelowLocalAppData, true)) {}

  FileURL accountsFolder() const override { return accounts_; }

  std::vector<FileURL> driveMounts() const override { return driveRoots(systemVolumes(), fs_); }

 private:
  const FileSystem& fs_;
  FileURL accounts_;
};

}  // namespace

std::vector<FileURL> driveRoots(const std::vector<Volume>& volumes, const FileSystem& fs) {
  std::vector<FileURL> roots;
  for (const Volume& volume : volumes) {
    if (volume.label != kDriveVolumeLabel) {
      continue;
    }
    FileURL root(volume.root, true);
    if (holdsMyDrive(root, fs)) {
      roots.push_back(std::move(root));
    }
  }
  return inPathOrder(std::move(roots));
}

std::vector<Volume> systemVolumes() {
  // "A:\", "B:\", …, each ended by a NUL, the list by a second one.
  std::wstring buffer(4 * 26 + 1, L'\0');
  const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length == 0 || length > buffer.size()) {
    return {};
  }
  std::vector<Volume> volumes;
  // No "insert a disk" box for an empty drive while the labels are read.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (const wchar_t* root = buffer.c_str(); *root != L'\0'; root += wcslen(root) + 1) {
    wchar_t label[MAX_PATH + 1] = {};
    if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) ==
        0) {
      label[0] = L'\0';
    }
    volumes.push_back({corePath(root), label});
  }
  SetErrorMode(previousMode);
  return volumes;
}

std::unique_ptr<DriveLayout> makeWindowsDriveLayout(const FileSystem& fs, FileURL localAppData) {
  return std::make_unique<WindowsDriveLayout>(fs, std::move(localAppData));
}

std::optional<FileURL> localAppDataFolder() {
  PWSTR known = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK) {
    FileURL folder(corePath(known), true);
    CoTaskMemFree(known);
    return folder;
  }
  CoTaskMemFree(known);
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), length));
  return value.empty() ? std::nullopt : std::optional<FileURL>(FileURL(corePath(value), true));
}

}  // namespace quillane::windows
