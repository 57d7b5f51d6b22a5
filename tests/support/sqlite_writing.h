// What the tests' database writers (drive_fs_database, root_preference_database) share to write a
// fixture with SQLite: an owned connection, and calls that throw on any SQLite error, since a
// fixture that cannot be written is a broken test.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "resolver/sqlite_statement.h"

namespace quillane::testing {

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Throws, naming `what`, unless `rc` is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
inline void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

// `sql` prepared on `db`; throws, naming `what`, when it cannot be.
inline Statement prepared(sqlite3* db, std::string_view sql, const char* what) {
  Statement statement = prepareStatement(db, sql);
  if (!statement) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
  return statement;
}

// Binds `text`, or NULL for nothing.
inline void bindText(sqlite3_stmt* s, int index, const std::optional<std::string>& text) {
  if (text) {
    sqlite3_bind_text(s, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(s, index);
  }
}

// Binds `value`, or NULL for nothing.
inline void bindInt(sqlite3_stmt* s, int index, const std::optional<std::int64_t>& value) {
  if (value) {
    sqlite3_bind_int64(s, index, *value);
  } else {
    sqlite3_bind_null(s, index);
  }
}

}  // namespace quillane::testing
