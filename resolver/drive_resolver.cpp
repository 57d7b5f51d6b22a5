#include "resolver/drive_resolver.h"

namespace quillane {

DriveResolver::DriveResolver(const FileSystem& fm, const DriveLayout* layout)
    : fm_(fm), layout_(layout), home_(fm.homeDirectoryForCurrentUser()) {}

ResolveResult DriveResolver::resolve(const std::string& identifier) const {
  lastMyDrive_.reset();
  lastFound_.reset();
  lastRecorded_.reset();
  const std::vector<FileURL> mounts = driveMounts();
  if (mounts.empty()) {
    return ResolveResult::driveNotRunning();
  }
  if (identifier == kRootIdentifier) {
    for (const FileURL& mount : mounts) {
      if (std::optional<FileURL> folder = myDrive(mount)) {
        return ResolveResult::exact(std::move(*folder));
      }
    }
    return ResolveResult::notOnDisk({std::string(kMyDriveNames[1])});
  }
  return resolveItem(identifier, mounts);
}

}  // namespace quillane
