#include "resolver/schema_probe.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "resolver/sqlite_statement.h"

namespace quillane {

namespace {

// `sql` prepared with `table` bound to ?1; null when it cannot be prepared.
Statement prepared(sqlite3* db, const char* sql, const char* table) {
  Statement statement = prepareStatement(db, sql);
  if (statement) {
    sqlite3_bind_text(statement.get(), 1, table, -1, SQLITE_STATIC);
  }
  return statement;
}

bool isOrdinaryTable(sqlite3* db, const char* table) {
  const Statement list =
      prepared(db, "SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = ?1", table);
  if (!list) {
    return false;
  }
  int tables = 0;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(list.get())) == SQLITE_ROW) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
    if (type == nullptr || std::string_view(type) != "table") {
      return false;
    }
    ++tables;
  }
  return stepped == SQLITE_DONE && tables == 1;
}

}  // namespace

bool hasPlainColumns(sqlite3* db, const char* table, std::initializer_list<const char*> columns) {
  if (!isOrdinaryTable(db, table)) {
    return false;
  }
  const Statement info =
      prepared(db, "SELECT name, hidden FROM pragma_table_xinfo(?1, 'main')", table);
  if (!info) {
    return false;
  }
  std::vector<bool> plain(columns.size(), false);
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(info.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
    if (name == nullptr) {
      continue;
    }
    const auto column = std::find_if(columns.begin(), columns.end(), [&](const char* wanted) {
      return sqlite3_stricmp(name, wanted) == 0;
    });
    if (column != columns.end()) {
      if (sqlite3_column_int(info.get(), 1) != 0) {
        return false;
      }
      plain[static_cast<size_t>(column - columns.begin())] = true;
    }
  }
  return stepped == SQLITE_DONE &&
         std::all_of(plain.begin(), plain.end(), [](bool p) { return p; });
}

}  // namespace quillane
