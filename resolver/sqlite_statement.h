// A prepared SQLite statement that its owner finalizes, and the one way this tree prepares one.
// Used wherever the resolver's SQLite is: the resolver, the doctor, the benchmark's fixture and the
// test databases.
//
//   const Statement statement = prepareStatement(db, "SELECT title FROM roots");
//   if (!statement) return std::nullopt;   // sqlite3_errmsg(db) says why
//   while (sqlite3_step(statement.get()) == SQLITE_ROW) { ... }
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string_view>

namespace quillane {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
// Owns the statement.
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Prepares the first statement of `sql` on `db`. Null when it cannot be prepared, or when `sql`
// holds only white space or comments; the connection's error message then tells the cause.
inline Statement prepareStatement(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &prepared, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(prepared);
    return nullptr;
  }
  return Statement(prepared);
}

}  // namespace quillane
