// DriveFixture: large, realistic Google Drive for desktop homes for benchmarks.
//
//   DriveFixtureOptions options;
//   options.items = 1'000'000;
//   std::optional<DriveFixture> fixture = makeDriveFixture("/tmp/home", options);
//   // fixture->folderId names a folder at depth options.targetDepth below "My Drive".
//
// A fixture home holds one account database,
//   Library/Application Support/Google/DriveFS/<account>/metadata_sqlite_db
// with the two tables the resolver reads (and a few columns it ignores), and one mount,
//   Library/CloudStorage/GoogleDrive-<account>/My Drive
// beside `mountSubfolders` sibling folders that give the mount its breadth. The item tree is a
// random tree with fan-out 10 to 30 and depth up to 12 below the "My Drive" item, numbered
// breadth first; 0.1% of the items get a second parent, an existing folder with a larger
// stable_id than the first so that the path the lookup follows stays the first one. The target
// folder is a folder of that tree at `targetDepth`, the one nearest the middle of the stable_id
// range (a drive too small to reach that depth has its chain lengthened through the folders
// after the deepest one), so its rows are not on the tables' first pages; it is the same item,
// with the same identifier, in the indexed and the non-indexed variants. On disk only the
// target's chain is made (every folder from "My Drive" down to the target folder, and the target
// file inside it), plus, for a small drive, every folder of the tree when `materialiseTree` is
// set.
//
// Generation is deterministic for a given seed. Rows go in through prepared statements inside
// one transaction, so a million items take about a second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillane::bench {

struct DriveFixtureOptions {
  // Rows of `items`, the "My Drive" item and the target chain included.
  std::int64_t items = 10'000;
  // Depth of the target folder below "My Drive" (1 to 12).
  int targetDepth = 10;
  // Folders in the mount beside "My Drive".
  int mountSubfolders = 1'000;
  // Indexes on items(id) and stable_parents(item_stable_id), as Google Drive for desktop has.
  bool indexed = true;
  // Leaves the database in WAL journal mode.
  bool wal = true;
  // Also makes every folder of the tree on disk (meant for small drives only).
  bool materialiseTree = false;
  std::uint64_t seed = 1;
};

struct DriveFixture {
  // The target folder at `targetDepth`, and a file inside it that exists on disk.
  std::string folderId;
  std::string fileId;
  // The target folder's title chain, "My Drive" first.
  std::vector<std::string> folderTitles;
  // Absolute paths of the target folder and file on disk.
  std::string folderPath;
  std::string filePath;
  // Absolute paths of the database file and of the mount folder.
  std::string databasePath;
  std::string mountPath;
};

// Writes a fixture below `home` (made when missing; it must not hold a fixture already). Gives
// nothing, with a message on standard error, when any file or SQLite call fails.
std::optional<DriveFixture> makeDriveFixture(const std::string& home,
                                             const DriveFixtureOptions& options);

// Writes only the database of a fixture to `databasePath` (its folder must exist).
std::optional<DriveFixture> makeDriveDatabase(const std::string& databasePath,
                                              const DriveFixtureOptions& options);

// The text of a fixture's description file: one "key=value" line per field of `fixture`, and
// its reading back. Benchmarks keep generated fixtures between runs with it.
std::string describeFixture(const DriveFixture& fixture);
std::optional<DriveFixture> readFixtureDescription(const std::string& text);

}  // namespace quillane::bench
