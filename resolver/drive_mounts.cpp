// The folders that Google Drive for desktop mounts, and the user's own drive inside each.

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/unicode.h"
#include "resolver/drive_resolver.h"

namespace quillane {

namespace {

constexpr std::string_view kMountPrefix = "GoogleDrive-";
constexpr std::string_view kMyDriveNames[] = {"My Drive", "Mon Drive"};

}  // namespace

std::vector<FileURL> DriveResolver::subdirectories(const FileURL& folder) const {
  const auto entries = fm_.contentsOfDirectory(folder);
  if (!entries) {
    return {};
  }
  // Each path is brought to its sort key once; the sort then compares bytes.
  std::vector<std::pair<std::string, FileURL>> keyed;
  keyed.reserve(entries->size());
  for (const DirectoryEntry& entry : *entries) {
    if (entry.isDirectory) {
      keyed.emplace_back(pathOrderKey(entry.url.path()), entry.url);
    }
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FileURL> folders;
  folders.reserve(keyed.size());
  for (auto& [key, url] : keyed) {
    folders.push_back(std::move(url));
  }
  return folders;
}

std::vector<FileURL> DriveResolver::driveMounts() const {
  const FileURL cloudStorage =
      home_.appendingPathComponent("Library", true).appendingPathComponent("CloudStorage", true);
  std::vector<FileURL> mounts;
  for (FileURL& folder : subdirectories(cloudStorage)) {
    if (folder.lastPathComponent().starts_with(kMountPrefix)) {
      mounts.push_back(std::move(folder));
    }
  }
  return mounts;
}

std::optional<FileURL> DriveResolver::myDrive(const FileURL& mount) const {
  for (const std::string_view name : kMyDriveNames) {
    FileURL candidate = mount.appendingPathComponent(name, true);
    bool isDirectory = false;
    if (fm_.fileExistsAtPath(candidate.path(), &isDirectory) && isDirectory) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace quillane
