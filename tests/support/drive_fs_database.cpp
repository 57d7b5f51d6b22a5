#include "tests/support/drive_fs_database.h"

#include <sqlite3.h>

// The writer process (DriveFsWriter) is the POSIX suites' alone; the Windows build has the
// databases only.
#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/spawn.h"
#endif

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/sqlite_writing.h"

namespace quillane::testing {

DriveFsDatabase& DriveFsDatabase::item(DriveFsItem item, std::optional<std::int64_t> parent) {
  if (parent)
    parents_.emplace_back(item.stableId, *parent);
  items_.push_back(std::move(item));
  return *this;
}

DriveFsDatabase& DriveFsDatabase::folder(std::int64_t stableId, std::string id, std::string title,
                                         std::optional<std::int64_t> parent) {
  return item({stableId, std::move(id), 0, 1, std::move(title)}, parent);
}

DriveFsDatabase& DriveFsDatabase::file(std::int64_t stableId, std::string id, std::string title,
                                       std::optional<std::int64_t> parent) {
  return item({stableId, std::move(id), 0, 0, std::move(title)}, parent);
}

DriveFsDatabase& DriveFsDatabase::parent(std::int64_t item, std::int64_t parent) {
  parents_.emplace_back(item, parent);
  return *this;
}

DriveFsDatabase& DriveFsDatabase::editorFile(std::int64_t stableId, std::string id,
                                             std::string title, std::string mimeType,
                                             std::optional<std::int64_t> parent) {
  mimeTypes_[stableId] = std::move(mimeType);
  return file(stableId, std::move(id), std::move(title), parent);
}

DriveFsDatabase& DriveFsDatabase::shortcut(std::int64_t stableId, std::string id, std::string title,
                                           std::optional<std::int64_t> parent,
                                           std::int64_t target) {
  shortcuts_.emplace_back(stableId, target);
  mimeTypes_[stableId] = kShortcutMimeType;
  return file(stableId, std::move(id), std::move(title), parent);
}

DriveFsDatabase& DriveFsDatabase::details(std::int64_t stableId, std::string mimeType,
                                          std::int64_t isOwner) {
  mimeTypes_[stableId] = std::move(mimeType);
  if (isOwner != 1) {
    owners_[stableId] = isOwner;
  } else {
    owners_.erase(stableId);
  }
  return *this;
}

void DriveFsDatabase::write(const std::string& path, DriveFsLayout layout) const {
  // The path is UTF-8 (on Windows too, where a plain std::string would pass the ANSI code page).
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())), ignored);
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection db(raw);
  check(opened, raw, "open");
  std::string schema;
  if (layout.schema == DriveFsSchema::real) {
    schema =
        "CREATE TABLE items (stable_id INTEGER PRIMARY KEY NOT NULL, id TEXT UNIQUE NOT NULL, "
        "trashed INTEGER, is_owner INTEGER, mime_type TEXT NOT NULL COLLATE NOCASE, "
        "is_folder INTEGER, local_title TEXT, is_tombstone INTEGER DEFAULT 0, "
        "subscribed INTEGER DEFAULT 1, team_drive_stable_id INTEGER, file_size INTEGER, "
        "modified_date INTEGER);"
        "CREATE TABLE stable_parents (item_stable_id INTEGER NOT NULL, "
        "parent_stable_id INTEGER NOT NULL, local_title_hash INTEGER, "
        "PRIMARY KEY(item_stable_id, parent_stable_id));"
        "CREATE TABLE shortcut_details (shortcut_stable_id INTEGER PRIMARY KEY NOT NULL, "
        "target_stable_id INTEGER NOT NULL, target_mime_type TEXT);"
        "CREATE TABLE item_properties (item_stable_id INTEGER NOT NULL, key TEXT NOT NULL, "
        "value, value_type INTEGER NOT NULL, PRIMARY KEY(item_stable_id, key));";
  } else {
    schema =
        "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, "
        "is_folder INTEGER, local_title TEXT, mime_type TEXT, file_size INTEGER, "
        "modified_date INTEGER);"
        "CREATE TABLE stable_parents (item_stable_id INTEGER, parent_stable_id INTEGER, "
        "UNIQUE(item_stable_id, parent_stable_id));";
    if (layout.indexes) {
      schema +=
          "CREATE INDEX items_by_id ON items(id);"
          "CREATE INDEX parents_by_item ON stable_parents(item_stable_id);";
    }
  }
  if (layout.wal) {
    schema = "PRAGMA journal_mode=WAL;" + schema;
  }
  check(sqlite3_exec(db.get(), schema.c_str(), nullptr, nullptr, nullptr), db.get(), "schema");
  check(sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr), db.get(), "begin");
  {
    const Statement insert =
        prepared(db.get(),
                 "INSERT INTO items (stable_id, id, trashed, is_folder, local_title, "
                 "mime_type) VALUES (?, ?, ?, ?, ?, ?)",
                 "prepare items");
    for (const DriveFsItem& item : items_) {
      sqlite3_bind_int64(insert.get(), 1, item.stableId);
      bindText(insert.get(), 2, item.id);
      bindInt(insert.get(), 3, item.trashed);
      bindInt(insert.get(), 4, item.isFolder);
      bindText(insert.get(), 5, item.title);
      const auto mimeType = mimeTypes_.find(item.stableId);
      bindText(insert.get(), 6,
               mimeType != mimeTypes_.end()     ? mimeType->second
               : item.isFolder.value_or(0) != 0 ? kFolderMimeType
                                                : "application/octet-stream");
      check(sqlite3_step(insert.get()), db.get(), "insert item");
      sqlite3_reset(insert.get());
    }
  }
  {
    const Statement insert = prepared(
        db.get(), "INSERT INTO stable_parents (item_stable_id, parent_stable_id) VALUES (?, ?)",
        "prepare parents");
    for (const auto& [child, parent] : parents_) {
      sqlite3_bind_int64(insert.get(), 1, child);
      sqlite3_bind_int64(insert.get(), 2, parent);
      check(sqlite3_step(insert.get()), db.get(), "insert parent");
      sqlite3_reset(insert.get());
    }
  }
  if (layout.schema == DriveFsSchema::real) {
    const Statement insert =
        prepared(db.get(),
                 "INSERT INTO shortcut_details SELECT ?1, ?2, mime_type FROM items "
                 "WHERE stable_id = ?2 UNION ALL SELECT ?1, ?2, NULL WHERE NOT EXISTS "
                 "(SELECT 1 FROM items WHERE stable_id = ?2)",
                 "prepare shortcuts");
    for (const auto& [shortcut, target] : shortcuts_) {
      sqlite3_bind_int64(insert.get(), 1, shortcut);
      sqlite3_bind_int64(insert.get(), 2, target);
      check(sqlite3_step(insert.get()), db.get(), "insert shortcut");
      sqlite3_reset(insert.get());
    }
  }
  if (layout.schema == DriveFsSchema::real) {
    check(sqlite3_exec(db.get(), "UPDATE items SET is_owner = 1", nullptr, nullptr, nullptr),
          db.get(), "owners");
    const Statement update =
        prepared(db.get(), "UPDATE items SET is_owner = ? WHERE stable_id = ?", "prepare owners");
    for (const auto& [stableId, isOwner] : owners_) {
      sqlite3_bind_int64(update.get(), 1, isOwner);
      sqlite3_bind_int64(update.get(), 2, stableId);
      check(sqlite3_step(update.get()), db.get(), "update owner");
      sqlite3_reset(update.get());
    }
  }
  check(sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr), db.get(), "commit");
}

#if !defined(_WIN32)
DriveFsWriter::DriveFsWriter(const std::string& path, const std::string& sql, WriterEnd end) {
  // The writer waits on a pipe whose only write end is this process's: it reads the end of input
  // once this process has gone, so that it never outlives a test binary that aborts.
  lifeline_ = closeOnExecPipe();
  int report[2];
  if (pipe(report) != 0) {
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(lifeline_[1]);
    close(report[0]);
    sqlite3* db = nullptr;
    const bool ok =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    const char answer = ok ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = write(report[1], &answer, 1);
    // Waits to be killed, with the connection open; the parent never writes to the lifeline.
    char ignored = 0;
    while (read(lifeline_[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(report[1]);
  close(lifeline_[0]);
  lifeline_[0] = -1;
  char answer = 0;
  ran_ = pid_ > 0 && read(report[0], &answer, 1) == 1 && answer == 'y';
  close(report[0]);
  if (end == WriterEnd::crashes && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

DriveFsWriter::~DriveFsWriter() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (const int end : lifeline_) {
    if (end >= 0) {
      close(end);
    }
  }
}
#endif

void writeRootPreferences(const std::string& path, const std::vector<DriveFsRoot>& roots,
                          const std::string& schemaSql) {
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())), ignored);
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection db(raw);
  check(opened, raw, "open");
  const std::string schema =
      schemaSql.empty()
          ? "CREATE TABLE roots (account_token TEXT, root_id TEXT, media_id TEXT, title TEXT, "
            "root_path TEXT, sync_type INTEGER, destination INTEGER, "
            "last_seen_absolute_path TEXT);"
          : schemaSql;
  check(sqlite3_exec(db.get(), schema.c_str(), nullptr, nullptr, nullptr), db.get(), "schema");
  // Only the columns that the table has are filled.
  std::vector<std::string> columns;
  for (const char* column : {"title", "root_path", "last_seen_absolute_path"}) {
    if (prepareStatement(db.get(), std::string("SELECT ") + column + " FROM roots")) {
      columns.emplace_back(column);
    }
  }
  for (const DriveFsRoot& root : roots) {
    std::string names;
    std::string values;
    std::vector<const std::optional<std::string>*> bound;
    for (const std::string& column : columns) {
      names += (names.empty() ? "" : ", ") + column;
      values += values.empty() ? "?" : ", ?";
      bound.push_back(column == "title"       ? &root.title
                      : column == "root_path" ? &root.rootPath
                                              : &root.lastSeenAbsolutePath);
    }
    const Statement insert = prepared(
        db.get(), "INSERT INTO roots (" + names + ") VALUES (" + values + ")", "prepare roots");
    for (size_t i = 0; i < bound.size(); ++i) {
      bindText(insert.get(), static_cast<int>(i + 1), *bound[i]);
    }
    check(sqlite3_step(insert.get()), db.get(), "insert root");
  }
}

std::string insertFolderSql(std::int64_t stableId, const std::string& id, const std::string& title,
                            std::int64_t parent) {
  const std::string stable = std::to_string(stableId);
  return "INSERT INTO items (stable_id, id, trashed, is_folder, local_title, mime_type) VALUES (" +
         stable + ", '" + id + "', 0, 1, '" + title + "', '" + kFolderMimeType +
         "'); INSERT INTO stable_parents (item_stable_id, parent_stable_id) VALUES (" + stable +
         ", " + std::to_string(parent) + ");";
}

}  // namespace quillane::testing
