// The report of the places where Quillane looks for a chain of titles: each drive mount (as
// DriveResolver::driveMounts lists them), the My Drive folder of each, each mirrored root that the
// root preferences name, and the entries at the top of each, hidden ones too. On Windows also
// every volume with a letter and its label, since the mounts are told by their label.
#pragma once

#include <string>
#include <vector>

#include "doctor/masking.h"
#include "doctor/report.h"
#include "platform/file_url.h"
#include "resolver/drive_resolver.h"

namespace quillane::doctor {

// At most this many entries of one folder are listed; the line after them says how many more.
inline constexpr size_t kMaxEntriesShown = 200;

// A volume of the system: its root ("G:") and its label ("" when it has none or cannot be read).
struct VolumeInfo {
  std::string root;
  std::string label;
};

// The mounts, their My Drive folders and their top entries. The entries directly in a mount are
// Drive's roots and are shown in the clear; `mask` must already know the mounts (showEntriesOf).
void reportMounts(Report& report, const NameMask& mask, const DriveResolver& resolver,
                  const std::vector<FileURL>& mounts);

// Each mirrored root's folder: whether it is one, and its top entries (the user's items, masked);
// then the folders among them that Quillane takes as My Drive folders, `myDrives`
// (DriveResolver::mirroredMyDrives).
void reportMirroredRoots(Report& report, const NameMask& mask,
                         const std::vector<std::string>& rootFolders,
                         const std::vector<FileURL>& myDrives);

// Each volume's root and label.
void reportVolumes(Report& report, const std::vector<VolumeInfo>& volumes);

}  // namespace quillane::doctor
