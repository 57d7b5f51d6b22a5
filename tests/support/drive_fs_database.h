// Writes SQLite files shaped like the metadata databases of Google Drive for desktop: an `items`
// table (with a few columns that lookups never read) and a `stable_parents` table.
//
//   DriveFsDatabase db;
//   db.folder(1, "top-id", "My Drive");
//   db.file(2, "file-id", "notes.txt", /*parent=*/1);
//   db.write(home.at(".../DriveFS/acct/metadata_sqlite_db"));
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <map>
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
  // Drive for desktop's own layout: items and stable_parents with their keys and further
  // columns (is_owner, is_tombstone, subscribed, team_drive_stable_id, local_title_hash), and the
  // shortcut_details table. Otherwise the two tables alone, with a few columns beside the read
  // ones.
  bool real = false;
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
  // Gives the item `stableId` its MIME type (application/octet-stream when not given) and, in the
  // real layout, whether the user owns it (is_owner; 1 when not given).
  DriveFsDatabase& details(std::int64_t stableId, std::string mimeType, std::int64_t isOwner = 1);
  // Adds a shortcut_details row (written in the real layout only).
  DriveFsDatabase& shortcut(std::int64_t shortcutStableId, std::int64_t targetStableId,
                            std::string targetMimeType);

  // Writes the database to `path` (its folder must exist; an existing file is replaced).
  // Throws on any SQLite error: a fixture that cannot be written is a broken test.
  void write(const std::string& path, DriveFsLayout layout = {}) const;

 private:
  std::vector<DriveFsItem> items_;
  std::vector<std::pair<std::int64_t, std::int64_t>> parents_;
  struct Shortcut {
    std::int64_t shortcut;
    std::int64_t target;
    std::string targetMimeType;
  };
  std::vector<Shortcut> shortcuts_;
  std::map<std::int64_t, std::pair<std::string, std::int64_t>> details_;
};

// How a DriveFsWriter's process goes on once its statements have run.
enum class WriterEnd {
  // It keeps its connection (and its locks, and an open transaction if `sql` left one) until the
  // DriveFsWriter is destroyed, as a running Google Drive for desktop does.
  keepsRunning,
  // It is killed at once (SIGKILL), as in a crash: the database and its side files stay exactly
  // as the statements left them, with nothing checkpointed or removed at close.
  crashes,
};

// Another process writing an existing database, so that its locks and its -shm are truly
// another process's: within one process SQLite shares them between connections, and closing any
// descriptor of a file drops the process's locks on it.
//
//   DriveFsWriter writer(path, "PRAGMA wal_autocheckpoint=0; INSERT INTO ...", WriterEnd::crashes);
//   ASSERT_TRUE(writer.ran());
class DriveFsWriter {
 public:
  // Starts the process, which opens `path` read-write, runs `sql` (sqlite3_exec) and reports
  // back; returns once it has reported (or died).
  DriveFsWriter(const std::string& path, const std::string& sql, WriterEnd end);
  // Kills the process by its id if it still runs, and reaps it.
  ~DriveFsWriter();
  DriveFsWriter(const DriveFsWriter&) = delete;
  DriveFsWriter& operator=(const DriveFsWriter&) = delete;

  // Whether every statement ran without an error.
  bool ran() const { return ran_; }

 private:
  pid_t pid_ = -1;
  bool ran_ = false;
  // The pipe that the process waits on, reading the end of input once this process has gone.
  std::array<int, 2> lifeline_{-1, -1};
};

// The SQL that adds a folder item `title` with `id` below `parent`, for a DriveFsWriter.
std::string insertFolderSql(std::int64_t stableId, const std::string& id, const std::string& title,
                            std::int64_t parent);

}  // namespace quillane::testing
