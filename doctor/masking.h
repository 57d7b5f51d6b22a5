// How the report shows the names of the user's own items: masked by default, so that a report
// can be attached to a bug report without telling what the user keeps in Drive.
//
// A masked name is "[N chars #hhhhhh]": its length in Unicode scalar values (of its NFC form) and
// the first six hex digits of the 64-bit FNV-1a hash of its NFC form. The same name (canonically
// equivalent included) gets the same mask everywhere in a report and from run to run, so a title in
// a database and a name on disk can be matched without either being shown. With names shown, every
// name is printed in the clear (quoted and escaped, report.h).
//
// Masked: titles from the databases, names on disk below a drive's top level, the account
// folders' names, the account part of a mount's name ("GoogleDrive-" and the e-mail address), and
// the home folder's path (shown "~"). In the clear: Drive for desktop's own names (kDriveNames,
// and the entries directly in a mount, which are its roots), numbers, the schema.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillane::doctor {

// Folder and file names that Google Drive for desktop, not the user, gives: they stay in the
// clear in every location.
inline constexpr std::string_view kDriveNames[] = {
    "Library",
    "Application Support",
    "Google",
    "DriveFS",
    "CloudStorage",
    "AppData",
    "Local",
    "Volumes",
    "GoogleDrive",
    "Google Drive",
    "My Drive",
    "Mon Drive",
    "Shared drives",
    "Other computers",
    "metadata_sqlite_db",
    "root_preference_sqlite.db",
};

// The prefix of a mount's name on a Mac, before the account's address.
inline constexpr std::string_view kMountPrefix = "GoogleDrive-";

class NameMask {
 public:
  // `home` is the home folder's path, shown as "~" when names are masked.
  NameMask(bool showNames, std::string home);

  bool showsNames() const { return showNames_; }

  // A name of the user's: masked, or quoted in the clear. One of Drive's own names (kDriveNames)
  // tells nothing of the user's and is always in the clear.
  std::string name(std::string_view name) const;

  // A name of Drive for desktop's own: always quoted in the clear.
  static std::string clear(std::string_view name);

  // The entries directly in `folder` (a mount: its roots) are shown in the clear in locations.
  void showEntriesOf(std::string folder);

  // A place on disk, quoted. With names shown, the path itself. Otherwise the home folder is "~"
  // and each component is masked, but Drive's own names, a mount's prefix, the entries directly
  // in a folder given to showEntriesOf, and the first component of a path outside the home folder
  // (a drive letter such as "G:") stay in the clear.
  std::string location(std::string_view path) const;

 private:
  std::string maskedComponent(std::string_view component) const;

  bool showNames_;
  std::string home_;
  std::vector<std::string> clearEntryFolders_;
};

// The mask of `name` alone, "[N chars #hhhhhh]".
std::string maskOf(std::string_view name);

}  // namespace quillane::doctor
