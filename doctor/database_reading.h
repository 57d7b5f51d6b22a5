// Reading a Drive for desktop database for the report, exactly as Quillane reads one: through the
// read-only file layer (resolver/read_only_vfs.h), opened as resolver/account_connection.h opens
// an account's database, under the heap limit, the lock wait and a processor-time budget per
// query (resolver/lookup_limits.h). Nothing is ever written, created or removed beside the
// database, whichever of its side files are there.
//
// Every query is fixed text; the values it needs are bound parameters. The schema is read first
// (PRAGMA table_list, table_xinfo), and a query runs only when every column it reads is a plain
// stored column of an ordinary table: a database of another layout answers with fewer facts,
// never with an error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "resolver/account_connection.h"
#include "resolver/lookup_limits.h"

namespace quillane::doctor {

struct Column {
  std::string name;
  std::string type;  // as declared, "" when none
  bool notNull = false;
  int primaryKey = 0;  // its place in the primary key, 0 when not part of it
  int hidden = 0;      // 0 plain, 1 hidden (virtual table), 2 or 3 generated
};

struct Index {
  std::string name;
  bool unique = false;
  std::string origin;                // "c" (CREATE INDEX), "u" (UNIQUE), "pk" (PRIMARY KEY)
  bool partial = false;              // it has a WHERE clause
  std::vector<std::string> columns;  // in key order; "" for an expression
};

struct Table {
  std::string name;
  std::string type;             // "table", "view", "virtual", "shadow"
  std::vector<Column> columns;  // read for ordinary tables only
  std::vector<Index> indexes;   // the same (an INTEGER PRIMARY KEY is the rowid: no index)
};

struct Schema {
  std::vector<Table> tables;

  // Whether `table` is an ordinary table of which every one of `columns` is a plain stored
  // column (names compared as SQLite does, ASCII letter case aside).
  bool readable(std::string_view table, std::initializer_list<std::string_view> columns) const;
};

// The side files that stand beside a database, the journal mode that its header states, and what
// the lookup makes of the file before it opens it.
struct DatabaseFiles {
  bool wal = false;
  bool shm = false;
  bool journal = false;
  // From bytes 18 and 19 of the header: "wal", "rollback", or nothing when the file does not
  // start with SQLite's header.
  std::optional<std::string> headerJournalMode;
  // How the lookup opens it (sideFilesOf, resolver/database_file.h).
  SideFiles sideFiles = SideFiles::other;
  // What the database holds (databaseContentBytes, resolver/lookup_limits.h), which sizes the
  // heap limit and the query budget.
  std::uint64_t contentBytes = 0;
};

// The files of the database at `path`, the -wal's presence as `fm` sees it.
DatabaseFiles databaseFiles(const FileSystem& fm, const std::string& path);

// A value a query gave: text (nothing for NULL) or an integer.
struct Value {
  std::optional<std::string> text;
  bool isInteger = false;
  std::int64_t integer = 0;
};

class ReadOnlyDatabase {
 public:
  // Opens `path` read-only, as an account's database is opened by the lookup: as `files` says
  // (its side files, and the bounds of what it holds).
  ReadOnlyDatabase(const std::string& path, const DatabaseFiles& files);
  ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
  ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

  bool isOpen() const { return connection_ != nullptr; }

  // The tables and their columns, or nothing with `error()` saying why.
  std::optional<Schema> schema();

  // The first column of the only row that `query` gives, as an integer; nothing when it fails.
  std::optional<std::int64_t> integer(const char* query,
                                      std::initializer_list<std::string_view> parameters = {});

  // The rows of `query`, at most `maxRows` (one more row makes the answer nothing), each value
  // with its column's name in `names`; nothing when it fails.
  std::optional<std::vector<std::vector<Value>>> rows(
      const char* query, std::initializer_list<std::string_view> parameters, int maxRows,
      std::vector<std::string>* names = nullptr);

  // SQLite's message for the last failure, or "".
  const std::string& error() const { return error_; }

 private:
  HeapLimit heap_;
  AccountConnection connection_;
  std::optional<LockWait> lockWait_;
  long budgetMs_;
  std::string error_;
};

}  // namespace quillane::doctor
