#include "resolver/drive_resolver.h"

namespace quillane {

DriveResolver::DriveResolver(const FileSystem& fm, const DriveLayout* layout)
    : fm_(fm), layout_(layout), home_(fm.homeDirectoryForCurrentUser()) {}

ResolveResult DriveResolver::resolve(const std::string& identifier) const {
  lastMyDrive_.reset();
  lastFound_.reset();
  lastRecorded_.reset();
  DriveRoots roots{driveMounts(), {}};
  // The mirrored folders are read only when they may count: with no mount, for "root" when no
  // mount holds My Drive, and for every item.
  bool mirrorsRead = false;
  const auto readMirrors = [&] {
    if (!mirrorsRead) {
      roots.mirroredMyDrives = mirroredMyDrives();
      mirrorsRead = true;
    }
  };
  if (roots.mounts.empty()) {
    readMirrors();
    if (roots.empty()) {
      return ResolveResult::driveNotRunning();
    }
  }
  if (identifier == kRootIdentifier) {
    for (const FileURL& mount : roots.mounts) {
      if (std::optional<FileURL> folder = myDrive(mount)) {
        return ResolveResult::exact(std::move(*folder));
      }
    }
    readMirrors();
    if (!roots.mirroredMyDrives.empty()) {
      return ResolveResult::exact(roots.mirroredMyDrives.front());
    }
    return ResolveResult::notOnDisk({std::string(kMyDriveNames[1])});
  }
  readMirrors();
  return resolveItem(identifier, roots);
}

}  // namespace quillane
