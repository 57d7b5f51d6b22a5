// Google Drive for desktop on Windows: where it keeps its account databases and which drives are
// its own. Every assumption that Quillane makes about Drive for desktop on Windows is in this
// file and windows_drives.cpp, each with where it comes from and how sure it is, so that a
// user's report can correct it in one place (docs/windows.md lists the same). Nothing here calls
// Windows: the shell reads the registry and the volumes (platform/windows/drive_volumes.h) and
// hands them over as a WindowsDriveSystem, so the rules run in every platform's suites.
//
// 1. The account databases are %LOCALAPPDATA%\Google\DriveFS\<account>\metadata_sqlite_db, one
//    folder per signed-in account (the local-app-data known folder is what %LOCALAPPDATA% names).
//    Sources: forensic write-ups of the client on Windows (cyberengage.org, "Investigating Google
//    Drive for Desktop: A Forensic Guide"; Amged Wageh, "DriveFS Sleuth", 2023 and 2024), which
//    also name the items table and its local_title column. High confidence for the place; medium
//    for the schema, taken to be the Mac client's (the same product), not yet seen on a real
//    Windows database here.
// 2. Drive's own setting names where it streams: the string value DefaultMountPoint, read from
//    HKLM\Software\Policies\Google\DriveFS (the administrator's override), else
//    HKCU\Software\Google\DriveFS (the user's), else HKLM\Software\Google\DriveFS (the host's).
//    Its value is a drive letter ("G", also written "G:" or "G:\") or, when the drive streams to
//    a folder, that folder's path. Source: Google's help for administrators, "Configure Drive for
//    desktop" (the three keys, in that order of precedence; DefaultMountPoint "the default drive
//    letter on Windows, the mount point on macOS"), and administrators' scripts that write a bare
//    letter. High confidence for the keys and the letter, medium for a folder path.
// 3. Each signed-in account streams as a virtual drive letter: the setting's, G: by default, the
//    next free one when that is taken; changeable in the preferences. Sources: Google's help,
//    "Advanced settings" (support.google.com/drive/answer/13470231: "Drive letter", and
//    "Google Drive streaming location": Folder); UNC Charlotte's help page for Drive for desktop
//    ("If you already have a mapped G drive, it will map to the next letter"). High confidence.
// 4. That drive's volume label holds "Google Drive" (Explorer shows "Google Drive (G:)"). Source:
//    the forensic write-ups above and administrators' scripts that select the drive by a
//    VolumeName like "*Google Drive*". Medium confidence: no Google page states the label, and a
//    localised label would be missed; the setting of 2 does not depend on it.
// 5. The drive holds "My Drive" (or a localised name: « Mon Drive » is the one the core knows),
//    "Shared drives" and "Other computers": the layout of one macOS mount, a streamed folder
//    included. Source: Google's help, "Use mirroring and streaming"
//    (support.google.com/drive/answer/13401938). High confidence for "My Drive".
// 6. Drive's letters are local or network volumes that answer: never a floppy or other removable
//    drive, an optical drive, or a letter whose volume does not answer. So only those letters
//    are looked at, a label is asked only of a letter that holds a My Drive folder (the label of
//    every letter cost seconds where a disk or the volume manager was slow to answer), and a
//    letter whose label does not come within kVolumeAnswerWait is passed over. Follows from 3 (a
//    virtual drive of the client's own).
//
// So the mounts are: the place that the setting names, and every letter whose label holds "Google
// Drive" (for the other accounts, and for a setting that was not followed because the letter was
// taken), each only when it holds a My Drive folder (kMyDriveNames), in path order. A volume that
// only carries the label (a USB stick named so) is left out by the My Drive test.
//
// Mirror mode (My Drive as a plain folder the user chose, with no drive) needs nothing of this
// file: the layout keeps DriveLayout's default, which reads Drive's own record of the mirrored
// roots, root_preference_sqlite.db beside the account folders (drive_roots.h), the paths in it
// written with a drive letter.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "resolver/drive_layout.h"

namespace quillane {

// What a volume label of a Drive for desktop letter holds (assumption 4), in any letter case.
inline constexpr std::string_view kDriveVolumeLabel = "Google Drive";

// How long the labels asked for one link may take to come, all asked at once. Below the disk
// work's stall limit (app/disk_deadline.h), so that a shell that reports progress around the
// wait never has it taken for a drive that does not answer; long enough for a volume manager
// that is slow to answer the first time (under Wine, 10 s was seen).
inline constexpr std::chrono::milliseconds kVolumeAnswerWait{12000};

// What the Windows shell reads of the system for the layout. Called from the disk-work thread.
class WindowsDriveSystem {
 public:
  virtual ~WindowsDriveSystem() = default;
  // The DefaultMountPoint values that are set, in the order of assumption 2, as written (UTF-8,
  // environment variables expanded).
  virtual std::vector<std::string> mountPointSettings() const = 0;
  // The roots ("G:") of the drive letters whose type Drive may use (assumption 6).
  virtual std::vector<std::string> driveLetters() const = 0;
  // The label (UTF-8) of each of `roots`, in the same order, asked at once: nothing for one that
  // did not answer within kVolumeAnswerWait.
  virtual std::vector<std::optional<std::string>> volumeLabels(
      const std::vector<std::string>& roots) const = 0;
};

// The place that one DefaultMountPoint value names: "G", "g:", "G:\" name the root "G:"; an
// absolute folder path ("C:\Users\Zoé\Google Drive", "\\server\share\Drive") names that folder,
// with "/" between components. Nothing for anything else (empty, relative, another form).
std::optional<FileURL> mountPointFromSetting(std::string_view value);

// Whether `label` is a Drive for desktop volume's label (assumption 4).
bool isDriveVolumeLabel(std::string_view label);

// The mounts, by the rule above: the place that the first setting of `system` that names one
// names, and the letters of `system` with Drive's label, each kept when `fs` finds a My Drive
// folder in it; each once, in path order. Only letters with a My Drive folder are asked for
// their label.
std::vector<FileURL> driveRoots(const WindowsDriveSystem& system, const FileSystem& fs);

// The Windows layout: the accounts under `localAppData`\Google\DriveFS, the mounts from `system`
// through driveRoots(), the mirrored My Drive folders from root_preference_sqlite.db in the
// accounts' folder. `fs` and `system` are shared and must outlive the layout.
std::unique_ptr<DriveLayout> makeWindowsDriveLayout(const FileSystem& fs, FileURL localAppData,
                                                    const WindowsDriveSystem& system);

}  // namespace quillane
