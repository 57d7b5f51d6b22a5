// Drive for desktop's places on Windows. The assumptions are stated in windows_drives.h.

#include "resolver/windows_drives.h"

#include <algorithm>

#include "platform/path_order.h"
#include "resolver/drive_resolver.h"

namespace quillane {

namespace {

// Assumption 1: the folder of the account folders, below the local app data.
constexpr char kDriveFsBelowLocalAppData[] = "Google/DriveFS";

bool holdsMyDrive(const FileURL& root, const FileSystem& fs) {
  return std::any_of(
      std::begin(kMyDriveNames), std::end(kMyDriveNames), [&](std::string_view name) {
        return fs.kindOf(root.appendingPathComponent(name, true).path()) == FileKind::folder;
      });
}

// ASCII only, whatever the locale: drive letters and the label's words are ASCII.
char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class WindowsDriveLayout final : public DriveLayout {
 public:
  WindowsDriveLayout(const FileSystem& fs, FileURL localAppData, const WindowsDriveSystem& system)
      : fs_(fs),
        system_(system),
        accounts_(localAppData.appendingPathComponent(kDriveFsBelowLocalAppData, true)) {}

  FileURL accountsFolder() const override { return accounts_; }

  std::vector<FileURL> driveMounts() const override { return driveRoots(system_, fs_); }

 private:
  const FileSystem& fs_;
  const WindowsDriveSystem& system_;
  FileURL accounts_;
};

}  // namespace

std::optional<FileURL> mountPointFromSetting(std::string_view value) {
  while (!value.empty() && value.front() == ' ') {
    value.remove_prefix(1);
  }
  while (!value.empty() && value.back() == ' ') {
    value.remove_suffix(1);
  }
  if (value.size() == 1 && isDriveLetter(value[0])) {
    return FileURL(std::string{asciiUpper(value[0]), ':'}, true);
  }
  std::string path(value);
  std::replace(path.begin(), path.end(), '\\', '/');
  const bool onDrive = path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':' &&
                       (path.size() == 2 || path[2] == '/');
  const bool onShare = path.starts_with("//") && path.size() > 2 && path[2] != '/';
  if (!onDrive && !onShare) {
    return std::nullopt;
  }
  while (path.size() > (onDrive ? 2 : 3) && path.back() == '/') {
    path.pop_back();
  }
  if (onDrive) {
    path[0] = asciiUpper(path[0]);
  }
  return FileURL(std::move(path), true);
}

bool isDriveVolumeLabel(std::string_view label) {
  return std::search(label.begin(), label.end(), kDriveVolumeLabel.begin(), kDriveVolumeLabel.end(),
                     [](char a, char b) { return asciiUpper(a) == asciiUpper(b); }) != label.end();
}

std::vector<FileURL> driveRoots(const WindowsDriveSystem& system, const FileSystem& fs) {
  std::vector<FileURL> roots;
  for (const std::string& setting : system.mountPointSettings()) {
    if (std::optional<FileURL> place = mountPointFromSetting(setting)) {
      if (holdsMyDrive(*place, fs)) {
        roots.push_back(std::move(*place));
      }
      break;  // the first setting that names a place is the one Drive follows
    }
  }
  std::vector<std::string> withMyDrive;
  for (std::string& letter : system.driveLetters()) {
    const FileURL root(letter, true);
    if (std::find(roots.begin(), roots.end(), root) == roots.end() && holdsMyDrive(root, fs)) {
      withMyDrive.push_back(std::move(letter));
    }
  }
  if (!withMyDrive.empty()) {
    const std::vector<std::optional<std::string>> labels = system.volumeLabels(withMyDrive);
    for (size_t i = 0; i < withMyDrive.size() && i < labels.size(); ++i) {
      if (labels[i] && isDriveVolumeLabel(*labels[i])) {
        roots.emplace_back(withMyDrive[i], true);
      }
    }
  }
  return inPathOrder(std::move(roots));
}

std::unique_ptr<DriveLayout> makeWindowsDriveLayout(const FileSystem& fs, FileURL localAppData,
                                                    const WindowsDriveSystem& system) {
  return std::make_unique<WindowsDriveLayout>(fs, std::move(localAppData), system);
}

}  // namespace quillane
