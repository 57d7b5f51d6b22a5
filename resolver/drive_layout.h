// Where Google Drive for desktop keeps its account databases and mounts its drives, for a
// platform whose layout is not the Mac's.
//
// With no layout, a DriveResolver reads the Mac's (and this project's Linux homes'): the accounts
// under ~/Library/Application Support/Google/DriveFS, the mounts in ~/Library/CloudStorage named
// GoogleDrive-…, each confirmed by a stat. A shell whose system puts them elsewhere (Windows: the
// accounts under %LOCALAPPDATA%\Google\DriveFS, one drive letter per account) hands the resolver a
// DriveLayout of its own; everything else in resolution stays the same, mirror mode included (its
// folders are listed beside the account folders).
//
// A layout may be called from the disk-work thread (see app/disk_deadline.h), once per link; it
// must not be destroyed while disk work that uses it may still run.
#pragma once

#include <vector>

#include "platform/file_system.h"
#include "platform/file_url.h"
#include "resolver/drive_roots.h"

namespace quillane {

class DriveLayout {
 public:
  virtual ~DriveLayout() = default;

  // The folder that holds one folder per signed-in account, each with its metadata_sqlite_db.
  // Need not exist: a missing folder has no accounts.
  virtual FileURL accountsFolder() const = 0;

  // The folders at which the drives are mounted, each a folder that can be reached now, in path
  // order (pathOrderKey); empty when Google Drive for desktop has none mounted.
  virtual std::vector<FileURL> driveMounts() const = 0;

  // The folders that mirror My Drive (mirror mode), tried after every mount; each is a My Drive
  // folder itself. By default those that root_preference_sqlite.db in accountsFolder() lists
  // (drive_roots.h), read through `fm`: the same file on every platform.
  virtual std::vector<FileURL> mirroredMyDrives(const FileSystem& fm) const {
    return mirroredMyDriveFolders(fm, accountsFolder());
  }
};

}  // namespace quillane
