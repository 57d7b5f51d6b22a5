// Writes SQLite files shaped like the metadata databases of Google Drive for desktop, in one of two
// schemas: the two tables `items` and `stable_parents` alone (with a few columns that lookups
// never read), or the layout that Drive for desktop itself writes (keyed tables, `mime_type`,
// `shortcut_details` and the columns around them).
//
//   DriveFsDatabase db;
//   db.folder(1, "top-id", "My Drive");
//   db.file(2, "file-id", "notes.txt", /*parent=*/1);
//   db.write(home.at(".../DriveFS/acct/metadata_sqlite_db"), DriveFsLayout::real());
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

enum class DriveFsSchema {
  // items(stable_id INTEGER PRIMARY KEY, id, trashed, is_folder, local_title, ...) and
  // stable_parents(item_stable_id, parent_stable_id, UNIQUE(...)), nothing else: the least
  // that a database can hold and still be read. Duplicate and NULL ids can be written.
  twoTables,
  // Drive for desktop's own: items with `id TEXT UNIQUE NOT NULL`, `mime_type TEXT NOT NULL
  // COLLATE NOCASE` and its other columns; stable_parents keyed by PRIMARY KEY(item_stable_id,
  // parent_stable_id) with local_title_hash; shortcut_details(shortcut_stable_id,
  // target_stable_id, target_mime_type).
  real,
};

struct DriveFsLayout {
  // Two tables: indexes on items(id) and stable_parents(item_stable_id). The real schema has its
  // keys either way.
  bool indexes = true;
  bool wal = false;  // leave the file in WAL journal mode
  DriveFsSchema schema = DriveFsSchema::twoTables;

  static DriveFsLayout real(bool wal = false) { return {true, wal, DriveFsSchema::real}; }
};

// The MIME types that Drive gives folders and shortcuts.
inline constexpr char kFolderMimeType[] = "application/vnd.google-apps.folder";
inline constexpr char kShortcutMimeType[] = "application/vnd.google-apps.shortcut";

class DriveFsDatabase {
 public:
  // Adds an item; a `parent` adds its stable_parents row.
  DriveFsDatabase& item(DriveFsItem item, std::optional<std::int64_t> parent = std::nullopt);
  DriveFsDatabase& folder(std::int64_t stableId, std::string id, std::string title,
                          std::optional<std::int64_t> parent = std::nullopt);
  DriveFsDatabase& file(std::int64_t stableId, std::string id, std::string title,
                        std::optional<std::int64_t> parent = std::nullopt);
  DriveFsDatabase& parent(std::int64_t item, std::int64_t parent);
  // A file of one of the editors (`mimeType` "application/vnd.google-apps.spreadsheet", ...).
  DriveFsDatabase& editorFile(std::int64_t stableId, std::string id, std::string title,
                              std::string mimeType, std::optional<std::int64_t> parent);
  // A shortcut item named `title` below `parent`, leading to the item `target`; its
  // shortcut_details row is written by the real schema only.
  DriveFsDatabase& shortcut(std::int64_t stableId, std::string id, std::string title,
                            std::optional<std::int64_t> parent, std::int64_t target);
  // Gives the item `stableId` its MIME type and, in the real schema, whether the user owns it
  // (is_owner; every other item of the real schema is the user's own).
  DriveFsDatabase& details(std::int64_t stableId, std::string mimeType, std::int64_t isOwner = 1);

  // Writes the database to `path` (its folder must exist; an existing file is replaced).
  // Throws on any SQLite error: a fixture that cannot be written is a broken test.
  void write(const std::string& path, DriveFsLayout layout = {}) const;

 private:
  std::vector<DriveFsItem> items_;
  std::vector<std::pair<std::int64_t, std::int64_t>> parents_;
  std::vector<std::pair<std::int64_t, std::int64_t>> shortcuts_;  // shortcut, target
  // The MIME type of an item that is no plain folder or file; the others get a folder's or
  // "application/octet-stream".
  std::map<std::int64_t, std::string> mimeTypes_;
  std::map<std::int64_t, std::int64_t> owners_;  // is_owner, where it is not 1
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

// One row of root_preference_sqlite.db's `roots` table, as Drive for desktop keeps it in mirror
// mode; an absent value is NULL.
struct DriveFsRoot {
  std::optional<std::string> title;
  std::optional<std::string> rootPath;
  std::optional<std::string> lastSeenAbsolutePath;
};

// Writes root_preference_sqlite.db at `path` with the table `roots(account_token, root_id,
// media_id, title, root_path, sync_type, destination, last_seen_absolute_path)` holding `roots`,
// or, with `schemaSql`, the table that it creates (an INSERT of title, root_path and
// last_seen_absolute_path then fills only the columns it has). Throws on any SQLite error.
void writeRootPreferences(const std::string& path, const std::vector<DriveFsRoot>& roots,
                          const std::string& schemaSql = "");

// The SQL that adds a folder item `title` with `id` below `parent`, for a DriveFsWriter.
std::string insertFolderSql(std::int64_t stableId, const std::string& id, const std::string& title,
                            std::int64_t parent);

}  // namespace quillane::testing
