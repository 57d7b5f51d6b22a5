// Writes SQLite files shaped like the metadata databases of Google Drive for desktop: an `items`
// table (with a few columns that lookups never read) and a `stable_parents` table.
//
//   DriveFsDatabase db;
//   db.folder(1, "top-id", "My Drive");
//   db.file(2, "file-id", "notes.txt", /*parent=*/1);
//   db.write(home.at(".../DriveFS/acct/metadata_sqlite_db"));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillane::testing {

struct DriveFsItem {
  std::int64_t stableId = 0;
  std::optional<std::string> id;
  std::optional<std::int64_t> trashed = 0;
  std::optional<std::int64_t> isFolder = 1;
  std::optional<std::string> title;
};

struct DriveFsLayout {
  bool indexes = true;  // on items(id) and stable_parents(item_stable_id), as DriveFS has
  bool wal = false;     // leave the file in WAL journal mode
};

class DriveFsDatabase {
 public:
  // Adds an item; a `parent` adds its stable_parents row.
  DriveFsDatabase& item(DriveFsItem item, std::optional<std::int64_t> parent = std::nullopt);
  DriveFsDatabase& folder(std::int64_t stableId, std::string id, std::string title,
                          std::optional<std::int64_t> parent = std::nullopt);
  DriveFsDatabase& file(std::int64_t stableId, std::string id, std::string title,
                        std::optional<std::int64_t> parent = std::nullopt);
  DriveFsDatabase& parent(std::int64_t item, std::int64_t parent);

  // Writes the database to `path` (its folder must exist; an existing file is replaced).
  // Throws on any SQLite error: a fixture that cannot be written is a broken test.
  void write(const std::string& path, DriveFsLayout layout = {}) const;

 private:
  std::vector<DriveFsItem> items_;
  std::vector<std::pair<std::int64_t, std::int64_t>> parents_;
};

}  // namespace quillane::testing
