// The disk work of one link: what the resolver finds for an identifier, and, for a folder to show,
// where it really is and whether it is opened or revealed. Everything that reads the file system
// for a link happens here, so that it can run away from the main thread under a deadline (see
// DiskDeadline); what the main thread then does with the findings touches no disk.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/file_url.h"
#include "resolver/drive_resolver.h"

namespace quillane {

// How to show a folder that resolution gave (exact or partial).
struct FolderDisplay {
  // The folder with the symbolic links in its path resolved: what the file manager is given.
  FileURL url;
  // True to open it: a folder, as the walk that found it saw. False to reveal it selected in its
  // enclosing folder: what the platform's package test (FileSystem::isPackage) takes for one
  // item, or cannot tell, so that nothing is ever launched.
  bool opens = false;

  friend bool operator==(const FolderDisplay&, const FolderDisplay&) = default;
};

struct LinkFindings {
  ResolveResult result;
  // Set exactly when `result` is exact or partial.
  std::optional<FolderDisplay> folder;
};

// Resolves `identifier` (already accepted by the link handling) with a fresh resolver over `fm`
// and, for a folder, says how to show it, from what the walk held: no path is walked again.
// Reads only; never fails.
// `layout`, when given, says where the accounts and mounts are (resolver/drive_layout.h).
LinkFindings findOnDisk(const FileSystem& fm, const std::string& identifier,
                        const DriveLayout* layout = nullptr);

}  // namespace quillane
