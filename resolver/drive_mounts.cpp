// The folders that Google Drive for desktop mounts, and the user's own drive inside each.

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/path_order.h"
#include "platform/unicode.h"
#include "resolver/drive_resolver.h"

namespace quillane {

namespace {

constexpr std::string_view kMountPrefix = "GoogleDrive-";

}  // namespace

std::vector<FileURL> DriveResolver::subdirectories(const FileURL& folder) const {
  auto entries = fm_.contentsOfDirectory(folder);
  if (!entries) {
    return {};
  }
  std::vector<FileURL> folders;
  folders.reserve(entries->size());
  for (DirectoryEntry& entry : *entries) {
    if (entry.isDirectory) {
      folders.push_back(std::move(entry.url));
    }
  }
  // Each path is brought to its sort key once; the sort then compares bytes. Every entry's path
  // is the folder's path, a "/" and the entry's name, and a "/" neither composes nor reorders
  // with its neighbours in NFC. So when the folder's path is already in NFC, the keys of the
  // whole paths share that prefix and order as the keys of the names alone: only the names are
  // normalised, which saves most of the cost of a large listing.
  const std::string prefix = folder.path() == "/" ? "/" : folder.path() + "/";
  const bool byName = isWellFormedUTF8(prefix) && pathOrderKey(prefix) == prefix &&
                      std::all_of(folders.begin(), folders.end(), [&](const FileURL& url) {
                        return url.path().starts_with(prefix);
                      });
  std::vector<std::string> keys;
  keys.reserve(folders.size());
  for (const FileURL& url : folders) {
    const std::string_view path = url.path();
    keys.push_back(pathOrderKey(byName ? path.substr(prefix.size()) : path));
  }
  return sortedByKeys(std::move(folders), keys);
}

std::vector<FileURL> DriveResolver::driveMounts() const {
  if (layout_ != nullptr) {
    return layout_->driveMounts();
  }
  const FileURL cloudStorage =
      home_.appendingPathComponent("Library", true).appendingPathComponent("CloudStorage", true);
  std::vector<FileURL> mounts;
  for (FileURL& folder : subdirectories(cloudStorage)) {
    if (!folder.lastPathComponent().starts_with(kMountPrefix)) {
      continue;
    }
    // The listing's kind alone would keep a mount whose file system no longer answers (a FUSE
    // drive whose client died gives ENOTCONN) and a mount in a folder that can be read but not
    // searched: both are folders by their entry, yet nothing in them can be reached. Only a
    // mount that a stat confirms as a folder counts, so that a drive that is gone reads as
    // Google Drive not running rather than as a missing My Drive. Mounts are few, so the stat
    // costs nothing worth keeping the d_type shortcut for here.
    if (fm_.isFolder(folder.path())) {
      mounts.push_back(std::move(folder));
    }
  }
#if defined(__APPLE__)
  // Drive File Stream, before Drive for desktop, mounted each drive in /Volumes.
  for (FileURL& mount : volumeMounts(fm_, FileURL("/Volumes", true))) {
    mounts.push_back(std::move(mount));
  }
#endif
  return mounts;
}

std::vector<FileURL> DriveResolver::mirroredMyDrives() const {
  return layout_ != nullptr ? layout_->mirroredMyDrives(fm_)
                            : mirroredMyDriveFolders(fm_, accountsFolder());
}

std::optional<FileURL> DriveResolver::myDrive(const FileURL& mount) const {
  for (const std::string_view name : kMyDriveNames) {
    FileURL candidate = mount.appendingPathComponent(name, true);
    // Held, so that the walks below it ask it directly rather than by its path again.
    if (std::optional<HeldFolder> held = fm_.holdFolder(candidate)) {
      lastMyDrive_ = std::move(*held);
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace quillane
