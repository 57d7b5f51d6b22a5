// The places where Google Drive for desktop puts a user's drives: mounts, which hold My Drive
// beside the shared drives and other computers, and folders that mirror My Drive itself.
//
// In mirror mode My Drive is a plain folder of the user's choosing (a Mac's default is
// ~/Google Drive/My Drive) with no mount at all; Drive for desktop records each such folder in
// root_preference_sqlite.db beside the account folders, table `roots`.
#pragma once

#include <vector>

#include "platform/file_system.h"
#include "platform/file_url.h"

namespace quillane {

// Every place a chain may be walked from, in the order they are tried.
struct DriveRoots {
  // Mount folders, each looked into for its My Drive folder and its other top folders.
  std::vector<FileURL> mounts;
  // Folders that are a My Drive folder themselves (mirror mode), tried after every mount.
  std::vector<FileURL> mirroredMyDrives;

  bool empty() const { return mounts.empty() && mirroredMyDrives.empty(); }
};

// The file, in the folder of the account folders, that lists the mirrored roots.
inline constexpr char kRootPreferenceDatabase[] = "root_preference_sqlite.db";

// The My Drive folders that `accountsFolder`/root_preference_sqlite.db lists, in the table's row
// order, each once. A row counts when its `title` names My Drive (my_drive_names.h) or, with no
// title, when its folder's own name does: the table also lists this computer's folders that are
// backed up to Drive, which are not My Drive. Its folder is its `last_seen_absolute_path`, else its
// `root_path`, whichever first is an absolute path (a drive letter's on Windows, "\" read as "/")
// with no "." or ".." in it and that `fm` finds as a folder (a trailing separator dropped, as a
// FileURL drops it). Only columns that `PRAGMA table_xinfo` shows as plain stored columns are
// read, through the read-only file layer and under the bounds of lookup_limits.h; a missing,
// unreadable or foreign file gives nothing.
std::vector<FileURL> mirroredMyDriveFolders(const FileSystem& fm, const FileURL& accountsFolder);

// The mounts of the older Drive File Stream in `volumes` (/Volumes on a Mac): "GoogleDrive" and
// each "GoogleDrive-<id>", folders that a stat confirms, in path order.
std::vector<FileURL> volumeMounts(const FileSystem& fm, const FileURL& volumes);

}  // namespace quillane
