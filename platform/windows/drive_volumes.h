// What the Windows shell reads of the system for Drive for desktop's layout: Drive's
// DefaultMountPoint settings in the registry, the drive letters that Drive may use with their
// labels, and the local-app-data folder. The rules that make mounts of them, and every assumption
// about Drive, are the resolver's (resolver/windows_drives.h); only the Win32 calls are here.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_url.h"
#include "resolver/windows_drives.h"

namespace quillane::windows {

// The system as Win32 gives it. Stateless; any thread.
class SystemDriveReader final : public WindowsDriveSystem {
 public:
  // DefaultMountPoint (REG_SZ or REG_EXPAND_SZ, expanded) under
  // HKLM\Software\Policies\Google\DriveFS, HKCU\Software\Google\DriveFS and
  // HKLM\Software\Google\DriveFS, in that order, each when it is set and not empty.
  std::vector<std::string> mountPointSettings() const override;
  // answeringVolumes(kVolumeAnswerWait).
  std::vector<WindowsVolume> volumes() const override;
};

// The drive letters whose type Drive may use (GetDriveTypeW: a fixed, network or RAM disk; never
// a removable, optical or unknown one), each with its label (GetVolumeInformationW), without an
// "insert a disk" box. The labels are asked all at once, each on a thread of its own, and only
// those that answer within `wait` are kept: a letter that stalls (a sleeping disk, a network
// drive that is gone) costs at most `wait` and is passed over, and its thread is left to end on
// its own.
std::vector<WindowsVolume> answeringVolumes(std::chrono::milliseconds wait);

// The local-app-data known folder (SHGetKnownFolderPath), else %LOCALAPPDATA%, else nothing.
std::optional<FileURL> localAppDataFolder();

}  // namespace quillane::windows
