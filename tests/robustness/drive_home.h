// DriveHome: a fixture home for the robustness tests, with the expected terminal lines.
//
// The home has one mount, GoogleDrive-a@example.com, holding "My Drive". `writeDatabase` puts an
// account database there whose items are given by the test. `snapshot` records every entry
// under the drive data (the DriveFS folder and the mounts: names, kinds and the bytes of every
// file) so that a test can assert that a run wrote nothing there.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/drive_fs_database.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace quillane::testing {

class DriveHome {
 public:
  static constexpr char kMount[] = "Library/CloudStorage/GoogleDrive-a@example.com";
  static constexpr char kMyDrive[] = "Library/CloudStorage/GoogleDrive-a@example.com/My Drive";

  DriveHome();

  const ScratchDir& dir() const { return dir_; }
  std::string at(const std::string& relative) const { return dir_.at(relative); }

  // The account folder `account` below DriveFS, and its database file.
  std::string account(const std::string& account) const;
  std::string database(const std::string& account) const;
  // Writes `db` as the database of `account` (the folder is made).
  void writeDatabase(const std::string& account, const DriveFsDatabase& db,
                     DriveFsLayout layout = {}) const;

  // Every entry below the drive data (snapshotFolder's), by its path below the home.
  FolderSnapshot snapshot() const;

  // Runs the executable in terminal mode with `links`; as the unprivileged user "nobody" when
  // `unprivileged` is set and the tests run as root (the home is then opened to others, but for
  // what a test locked: mode 000, or a folder that its owner may not search).
  ProcessResult run(const std::vector<std::string>& links, bool unprivileged = false) const;

 private:
  ScratchDir dir_;
};

// The lines the terminal front end prints.
std::string openLine(const std::string& path);
std::string alertLine(const std::string& title, const std::string& text);
std::string notOnDiskLine(const std::vector<std::string>& titles);
std::string notInDatabaseLine();
std::string driveNotRunningLine();
std::string unrecognisedLine();

}  // namespace quillane::testing
