// Homes for the doctor's tests, each laid out as one kind of user's machine, with titles and
// names that occur nowhere else, so that a test can tell whether any of them reached a report.
#pragma once

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace quillane::testing {

// The account folder, the mount's address and every title and name on disk of the homes below
// that belong to the user (Drive's own names, "My Drive" and the like, are not among them).
extern const std::vector<std::string> kPrivateNames;

// One account on Drive for desktop's own database layout (shortcut_details, is_owner, ...), its
// mount with a shortcut's folder, a Google Doc whose title lacks ".gdoc" and a Sheet whose title
// has ".gsheet", a trashed item, a folder shared with the user (no parent, not owned), a shared
// drive and a hidden folder of Drive's at the mount's top. With `wal`, the database is left in
// WAL mode.
void makeRealLayoutHome(const ScratchDir& home, bool wal = false);

// Mirror mode: no CloudStorage mount, My Drive mirrored to "~/Google Drive/My Drive", named by
// root_preference_sqlite.db in the DriveFS folder beside the account, which has its database.
// A second root's path is relative (not a folder that can be used).
void makeMirrorHome(const ScratchDir& home);

// The doctor's report for `home`, with `arguments` as on its command line.
std::string doctorText(const ScratchDir& home, const std::vector<std::string>& arguments = {});

// The line of `report` that starts with `prefix` after its indentation, or "" when none does.
std::string lineStartingWith(const std::string& report, const std::string& prefix);

}  // namespace quillane::testing
