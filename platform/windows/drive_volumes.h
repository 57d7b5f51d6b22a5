// What the Windows shell reads of the system for Drive for desktop's layout: Drive's
// DefaultMountPoint settings in the registry, the drive letters that Drive may use with their
// labels, and the local-app-data folder. The rules that make mounts of them, and every assumption
// about Drive, are the resolver's (resolver/windows_drives.h); only the Win32 calls are here, and
// app/windows_drive_system.h hands them to the resolver.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_url.h"

namespace quillane::windows {

// The system as Win32 gives it. Each is stateless; any thread.

// DefaultMountPoint (REG_SZ or REG_EXPAND_SZ, expanded), as UTF-8, under
// HKLM\Software\Policies\Google\DriveFS, HKCU\Software\Google\DriveFS and
// HKLM\Software\Google\DriveFS, in that order, each when it is set and not empty.
std::vector<std::string> mountPointSettings();

// The roots ("G:") of the letters of GetLogicalDrives whose type (GetDriveTypeW) Drive may use:
// never a removable or optical drive, nor a root that is not there (an unknown type is kept); no
// volume is asked anything yet.
std::vector<std::string> driveLetters();

// The labels of `roots` (GetVolumeInformationW), without an "insert a disk" box, asked all at
// once, each on a thread of its own: those that answer within `wait` in all, nothing for the
// others (a sleeping disk, a network drive that is gone), whose threads are left to end on their
// own.
std::vector<std::optional<std::string>> volumeLabelsWithin(const std::vector<std::string>& roots,
                                                           std::chrono::milliseconds wait);

// The local-app-data known folder (SHGetKnownFolderPath), else %LOCALAPPDATA%, else nothing.
std::optional<FileURL> localAppDataFolder();

}  // namespace quillane::windows
