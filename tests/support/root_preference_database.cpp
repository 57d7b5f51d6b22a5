#include "tests/support/root_preference_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/sqlite_writing.h"

namespace quillane::testing {

void writeRootPreferences(const std::string& path, const std::vector<RootPreference>& roots) {
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())), ignored);
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const Connection db(raw);
  check(opened, raw, "open");
  check(sqlite3_exec(db.get(),
                     "CREATE TABLE roots (account_token TEXT, root_id TEXT, media_id TEXT, title "
                     "TEXT, root_path TEXT, sync_type INTEGER, destination INTEGER, "
                     "last_seen_absolute_path TEXT)",
                     nullptr, nullptr, nullptr),
        db.get(), "schema");
  const Statement insert =
      prepared(db.get(), "INSERT INTO roots VALUES (?, ?, NULL, ?, ?, ?, ?, ?)", "prepare");
  for (const RootPreference& root : roots) {
    bindText(insert.get(), 1, root.accountToken);
    bindText(insert.get(), 2, root.rootId);
    bindText(insert.get(), 3, root.title);
    bindText(insert.get(), 4, root.rootPath);
    sqlite3_bind_int64(insert.get(), 5, root.syncType);
    sqlite3_bind_int64(insert.get(), 6, root.destination);
    bindText(insert.get(), 7, root.lastSeenAbsolutePath);
    check(sqlite3_step(insert.get()), db.get(), "insert");
    sqlite3_reset(insert.get());
  }
}

}  // namespace quillane::testing
