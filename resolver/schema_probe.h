// Which optional tables and columns a database has, as plain data that reading cannot run code
// for. Drive for desktop's own databases hold more than the two tables that every lookup needs;
// what is read beyond them is read only when the schema shows it as ordinary stored data.
#pragma once

#include <sqlite3.h>

#include <initializer_list>

namespace quillane {

// Whether `table` of the main schema is an ordinary table (not a view, not a virtual table) and
// each of `columns` is a plain stored column of it (hidden 0 in PRAGMA table_xinfo: neither
// generated nor a virtual table's hidden column). Names compare without regard to ASCII case, as
// SQLite's do. False when the schema cannot be read. Call it under the connection's bounds
// (lookup_limits.h).
bool hasPlainColumns(sqlite3* db, const char* table, std::initializer_list<const char*> columns);

}  // namespace quillane
