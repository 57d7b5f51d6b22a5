// Writes SQLite files shaped like the root preferences of Google Drive for desktop
// (root_preference_sqlite.db, in the DriveFS folder): one `roots` row per synced root, the folder
// of a mirrored My Drive among them.
//
//   RootPreference root;
//   root.rootPath = home + "/My Drive";
//   writeRootPreferences(driveFs + "/root_preference_sqlite.db", {root});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillane::testing {

struct RootPreference {
  std::string accountToken = "account-token";
  std::string rootId = "root-id";
  std::optional<std::string> title;
  std::optional<std::string> rootPath;
  std::int64_t syncType = 1;
  std::int64_t destination = 1;
  std::optional<std::string> lastSeenAbsolutePath;
};

// Writes the roots table with `roots` to `path` (its folder must exist; an existing file is
// replaced). Throws on any SQLite error: a fixture that cannot be written is a broken test.
void writeRootPreferences(const std::string& path, const std::vector<RootPreference>& roots);

}  // namespace quillane::testing
