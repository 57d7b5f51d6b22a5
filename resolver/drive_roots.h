// The places where Google Drive for desktop puts a user's drives: mounts, which hold My Drive
// beside the shared drives and other computers, and folders that mirror My Drive itself.
//
// In mirror mode My Drive is a plain folder of the user's choosing (a Mac's default is
// ~/Google Drive/My Drive) with no mount at all; Drive for desktop records each such folder in
// root_preference_sqlite.db beside the account folders, table `roots`.
#pragma once

#include <vector>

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

}  // namespace quillane
