#include "doctor/database_reading.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/native_files.h"
#include "resolver/database_file.h"
#include "resolver/sqlite_statement.h"

namespace quillane::doctor {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr
             ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
             : std::string();
}

}  // namespace

bool Schema::readable(std::string_view table,
                      std::initializer_list<std::string_view> columns) const {
  const auto found = std::find_if(tables.begin(), tables.end(),
                                  [&](const Table& t) { return sameName(t.name, table); });
  if (found == tables.end() || found->type != "table") {
    return false;
  }
  return std::all_of(columns.begin(), columns.end(), [&](std::string_view name) {
    return std::any_of(found->columns.begin(), found->columns.end(), [&](const Column& column) {
      return column.hidden == 0 && sameName(column.name, name);
    });
  });
}

DatabaseFiles databaseFiles(const FileSystem& fm, const std::string& path) {
  DatabaseFiles files;
  files.wal = !entryIsMissing(path + "-wal");
  files.shm = !entryIsMissing(path + "-shm");
  files.journal = !entryIsMissing(path + "-journal");
  std::array<unsigned char, 20> header{};
  constexpr unsigned char kMagic[] = "SQLite format 3";
  if (readFileStart(path, header.data(), header.size()) &&
      std::equal(std::begin(kMagic), std::end(kMagic), header.begin())) {
    files.headerJournalMode = header[18] == 2 && header[19] == 2 ? "wal" : "rollback";
  }
  files.sideFiles = sideFilesOf(fm, path);
  files.contentBytes = databaseContentBytes(path);
  return files;
}

ReadOnlyDatabase::ReadOnlyDatabase(const std::string& path, const DatabaseFiles& files)
    : heap_(heapLimitBytes(files.contentBytes)), budgetMs_(queryBudgetMs(files.contentBytes)) {
  connection_ = openAccountDatabase(path, files.sideFiles);
  if (connection_) {
    lockWait_.emplace(connection_.get());
  }
}

std::optional<std::vector<std::vector<Value>>> ReadOnlyDatabase::rows(
    const char* query, std::initializer_list<std::string_view> parameters, int maxRows,
    std::vector<std::string>* names) {
  if (!connection_) {
    return std::nullopt;
  }
  sqlite3* db = connection_.get();
  const QueryBudget budget(db, budgetMs_);
  const Statement statement = prepareStatement(db, query);
  if (!statement) {
    error_ = sqlite3_errmsg(db);
    return std::nullopt;
  }
  int index = 1;
  for (const std::string_view parameter : parameters) {
    sqlite3_bind_text(statement.get(), index++, parameter.data(),
                      static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
  }
  if (names != nullptr) {
    names->clear();
    for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
      const char* name = sqlite3_column_name(statement.get(), column);
      names->push_back(name != nullptr ? name : "");
    }
  }
  std::vector<std::vector<Value>> result;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    if (static_cast<int>(result.size()) == maxRows) {
      error_ = "more rows than " + std::to_string(maxRows);
      return std::nullopt;
    }
    std::vector<Value>& row = result.emplace_back();
    for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
      Value value;
      switch (sqlite3_column_type(statement.get(), column)) {
        case SQLITE_NULL:
          break;
        case SQLITE_INTEGER:
          value.isInteger = true;
          value.integer = sqlite3_column_int64(statement.get(), column);
          value.text = std::to_string(value.integer);
          break;
        default:
          value.text = columnText(statement.get(), column);
      }
      row.push_back(std::move(value));
    }
  }
  if (stepped != SQLITE_DONE) {
    error_ = sqlite3_errmsg(db);
    return std::nullopt;
  }
  return result;
}

std::optional<std::int64_t> ReadOnlyDatabase::integer(
    const char* query, std::initializer_list<std::string_view> parameters) {
  const auto result = rows(query, parameters, 1);
  if (!result || result->size() != 1 || result->front().empty() ||
      !result->front().front().isInteger) {
    return std::nullopt;
  }
  return result->front().front().integer;
}

std::optional<Schema> ReadOnlyDatabase::schema() {
  const auto tables = rows(
      "SELECT name, type FROM pragma_table_list WHERE schema = 'main' AND name <> "
      "'sqlite_schema' ORDER BY name",
      {}, 10000);
  if (!tables) {
    return std::nullopt;
  }
  Schema schema;
  for (const std::vector<Value>& row : *tables) {
    Table table{row[0].text.value_or(""), row[1].text.value_or(""), {}, {}};
    if (table.type == "table") {
      const auto columns = rows(
          "SELECT name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo(?1, 'main') ORDER BY "
          "cid",
          {table.name}, 10000);
      if (!columns) {
        return std::nullopt;
      }
      for (const std::vector<Value>& column : *columns) {
        table.columns.push_back({column[0].text.value_or(""), column[1].text.value_or(""),
                                 column[2].integer != 0, static_cast<int>(column[3].integer),
                                 static_cast<int>(column[4].integer)});
      }
      const auto indexes = rows(
          "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, 'main') ORDER BY "
          "name",
          {table.name}, 10000);
      if (!indexes) {
        return std::nullopt;
      }
      for (const std::vector<Value>& row : *indexes) {
        Index index{row[0].text.value_or(""),
                    row[1].integer != 0,
                    row[2].text.value_or(""),
                    row[3].integer != 0,
                    {}};
        const auto keyColumns = rows(
            "SELECT name FROM pragma_index_info(?1, 'main') ORDER BY seqno", {index.name}, 10000);
        if (!keyColumns) {
          return std::nullopt;
        }
        for (const std::vector<Value>& column : *keyColumns) {
          index.columns.push_back(column[0].text.value_or(""));
        }
        table.indexes.push_back(std::move(index));
      }
    }
    schema.tables.push_back(std::move(table));
  }
  return schema;
}

}  // namespace quillane::doctor
