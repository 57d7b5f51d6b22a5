#include "doctor/database_report.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "doctor/database_reading.h"
#include "resolver/drive_resolver.h"
#include "resolver/editor_files.h"
#include "resolver/my_drive_names.h"

namespace quillane::doctor {

namespace {

constexpr int kMaxRootRows = 256;

std::string yesNo(bool value) {
  return value ? "yes" : "no";
}

// Why a fact is missing: SQLite's message, which may quote the database's own names, escaped.
std::string notRead(const ReadOnlyDatabase& db) {
  return "not read (" + printable(db.error()) + ")";
}

std::string countText(const std::optional<std::int64_t>& count, ReadOnlyDatabase& db) {
  return count ? std::to_string(*count) : notRead(db);
}

// The files, the journal mode and the connection; true when the schema could be read.
std::optional<Schema> reportFilesAndSchema(Report& report, ReadOnlyDatabase& db,
                                           const DatabaseFiles& files) {
  report.field("holds", std::to_string(files.contentBytes) +
                            " bytes (what the database holds: its pages in use and its -wal, by "
                            "which Quillane sizes its bounds)");
  report.field("side files", "-wal " + yesNo(files.wal) + ", -shm " + yesNo(files.shm) +
                                 ", -journal " + yesNo(files.journal));
  report.field("journal mode (header)", files.headerJournalMode.value_or("not a SQLite file"));
  report.field("read by Quillane", files.sideFiles == SideFiles::walWithoutLog
                                       ? "as it stands (a WAL database without its -wal)"
                                       : "with its side files");
  if (!db.isOpen()) {
    report.field("read-only connection", "does not open");
    return std::nullopt;
  }
  report.field("read-only connection", "opens");
  const auto mode = db.rows("PRAGMA journal_mode", {}, 1);
  report.field("journal mode (connection)", mode && !mode->empty() && mode->front().front().text
                                                ? *mode->front().front().text
                                                : notRead(db));
  std::optional<Schema> schema = db.schema();
  if (!schema) {
    report.field("schema", notRead(db));
    return std::nullopt;
  }
  report.field("tables", std::to_string(schema->tables.size()));
  for (const Table& table : schema->tables) {
    std::string heading = "table " + printable(table.name) + " (" + table.type;
    if (table.type == "table") {
      heading += ", " + std::to_string(table.columns.size()) + " columns";
    }
    report.line(heading + ")", 1);
    for (const Column& column : table.columns) {
      std::string text = printable(column.name);
      text += ' ';
      text += column.type.empty() ? std::string("(no type)") : printable(column.type);
      if (column.notNull)
        text += ", not null";
      if (column.primaryKey != 0)
        text += ", primary key " + std::to_string(column.primaryKey);
      if (column.hidden == 1)
        text += ", hidden";
      if (column.hidden >= 2)
        text += ", generated";
      report.line(text, 2);
    }
    for (const Index& index : table.indexes) {
      std::string text = "index " + printable(index.name) + " on";
      for (const std::string& column : index.columns) {
        text += (&column == &index.columns.front() ? " " : ", ") +
                (column.empty() ? std::string("(an expression)") : printable(column));
      }
      if (index.unique) {
        text += ", unique";
      }
      text += index.origin == "pk"  ? ", for the primary key"
              : index.origin == "u" ? ", for a UNIQUE constraint"
                                    : ", made by CREATE INDEX";
      if (index.partial) {
        text += ", partial";
      }
      report.line(text, 2);
    }
  }
  return schema;
}

// A count that needs `table` with `columns`: its line says the number, or why there is none.
struct Count {
  const char* label;
  const char* query;
  const char* table;
  std::initializer_list<std::string_view> columns;
};

void reportCount(Report& report, ReadOnlyDatabase& db, const Schema& schema, const Count& count,
                 std::initializer_list<std::string_view> parameters = {}) {
  if (!schema.readable(count.table, count.columns)) {
    std::string needs = count.table;
    const char* separator = ".";
    for (const std::string_view column : count.columns) {
      needs += separator + std::string(column);
      separator = ", ";
    }
    report.field(count.label, "not read (no plain " + needs + ")", 1);
    return;
  }
  report.field(count.label, countText(db.integer(count.query, parameters), db), 1);
}

void reportCounts(Report& report, ReadOnlyDatabase& db, const Schema& schema) {
  report.line("counts");
  const Count counts[] = {
      {"items", "SELECT count(*) FROM items", "items", {}},
      {"folders", "SELECT count(*) FROM items WHERE is_folder <> 0", "items", {"is_folder"}},
      {"trashed items", "SELECT count(*) FROM items WHERE trashed IS NOT 0", "items", {"trashed"}},
      {"parent rows", "SELECT count(*) FROM stable_parents", "stable_parents", {}},
  };
  for (const Count& count : counts) {
    reportCount(report, db, schema, count);
  }
  if (schema.readable("items", {"stable_id"}) &&
      schema.readable("stable_parents", {"item_stable_id"})) {
    report.field("items without a parent",
                 countText(db.integer("SELECT count(*) FROM items i WHERE NOT EXISTS (SELECT 1 "
                                      "FROM stable_parents p WHERE p.item_stable_id = "
                                      "i.stable_id)"),
                           db),
                 1);
  } else {
    report.field("items without a parent",
                 "not read (no plain items.stable_id, stable_parents.item_stable_id)", 1);
  }
  reportCount(report, db, schema,
              {"shortcuts (mime type)",
               "SELECT count(*) FROM items WHERE mime_type = ?1",
               "items",
               {"mime_type"}},
              {kShortcutMimeType});
  reportCount(report, db, schema,
              {"shortcuts marked as folders",
               "SELECT count(*) FROM items WHERE mime_type = ?1 AND is_folder <> 0",
               "items",
               {"mime_type", "is_folder"}},
              {kShortcutMimeType});
  reportCount(
      report, db, schema,
      {"shortcut_details rows", "SELECT count(*) FROM shortcut_details", "shortcut_details", {}});
  if (schema.readable("shortcut_details", {"target_stable_id"}) &&
      schema.readable("items", {"stable_id"})) {
    report.field("shortcut targets in items",
                 countText(db.integer("SELECT count(*) FROM shortcut_details s WHERE EXISTS "
                                      "(SELECT 1 FROM items i WHERE i.stable_id = "
                                      "s.target_stable_id)"),
                           db),
                 1);
  }
  const bool editorsReadable = schema.readable("items", {"mime_type", "local_title"});
  for (const char* mimeType : kEditorMimeTypes) {
    const std::string extension(editorExtension(mimeType));
    const std::string label = std::string("editor files ") + mimeType;
    if (!editorsReadable) {
      report.field(label, "not read (no plain items.mime_type, local_title)", 1);
      continue;
    }
    const auto counted = db.rows(
        "SELECT count(*), coalesce(sum(local_title LIKE '%' || ?2), 0) FROM items WHERE "
        "mime_type = ?1",
        {mimeType, extension}, 1);
    if (!counted || counted->size() != 1) {
      report.field(label, notRead(db), 1);
      continue;
    }
    report.field(label,
                 std::to_string(counted->front()[0].integer) + ", with " + extension +
                     " in local_title: " + std::to_string(counted->front()[1].integer),
                 1);
  }
}

// The My Drive root: a folder out of the trash with no parent row, the user's own where the
// database says who owns what (is_owner), with the most children; ties go to the smaller
// stable_id. Its title is Drive's name for My Drive in the user's language, shown in the clear
// where the database marks ownership or the title is one Quillane knows, masked otherwise (in a
// database without is_owner, the top of a folder shared with the user could stand in its place).
void reportMyDriveRoot(Report& report, const NameMask& mask, ReadOnlyDatabase& db,
                       const Schema& schema) {
  if (!schema.readable("items", {"stable_id", "local_title", "is_folder", "trashed"}) ||
      !schema.readable("stable_parents", {"item_stable_id", "parent_stable_id"})) {
    report.field("My Drive root", "not read (no plain items or stable_parents columns)");
    return;
  }
  const bool owned = schema.readable("items", {"is_owner"});
  // Children are counted by one join (SQLite indexes stable_parents for it in memory when the
  // database has no index on parent_stable_id), not by a subquery per folder.
  const char* const rootQuery =
      owned ? "SELECT i.local_title, count(c.item_stable_id) AS children FROM items i LEFT JOIN "
              "stable_parents c ON c.parent_stable_id = i.stable_id WHERE i.is_folder <> 0 AND "
              "i.trashed IS 0 AND i.is_owner <> 0 AND NOT EXISTS (SELECT 1 FROM stable_parents p "
              "WHERE p.item_stable_id = i.stable_id) GROUP BY i.stable_id ORDER BY children DESC, "
              "i.stable_id LIMIT 1"
            : "SELECT i.local_title, count(c.item_stable_id) AS children FROM items i LEFT JOIN "
              "stable_parents c ON c.parent_stable_id = i.stable_id WHERE i.is_folder <> 0 AND "
              "i.trashed IS 0 AND NOT EXISTS (SELECT 1 FROM stable_parents p WHERE "
              "p.item_stable_id = i.stable_id) GROUP BY i.stable_id ORDER BY children DESC, "
              "i.stable_id LIMIT 1";
  const char* const topsQuery =
      owned ? "SELECT count(*) FROM items i WHERE i.is_folder <> 0 AND i.trashed IS 0 AND "
              "i.is_owner <> 0 AND NOT EXISTS (SELECT 1 FROM stable_parents p WHERE "
              "p.item_stable_id = i.stable_id)"
            : "SELECT count(*) FROM items i WHERE i.is_folder <> 0 AND i.trashed IS 0 AND NOT "
              "EXISTS (SELECT 1 FROM stable_parents p WHERE p.item_stable_id = i.stable_id)";
  const auto root = db.rows(rootQuery, {}, 1);
  const std::optional<std::int64_t> tops = root ? db.integer(topsQuery) : std::nullopt;
  if (!root || !tops) {
    report.field("My Drive root", notRead(db));
    return;
  }
  if (root->empty()) {
    report.field("My Drive root", "none (no folder without a parent)");
    return;
  }
  const std::string title = root->front()[0].text.value_or("");
  const std::string shown =
      owned || namesMyDrive(title) ? NameMask::clear(title) : mask.name(title);
  report.field("My Drive root", shown);
  report.field("its children", std::to_string(root->front()[1].integer), 1);
  report.field(owned ? "other owned folders without a parent" : "other folders without a parent",
               std::to_string(*tops - 1), 1);
}

bool isAbsolute(std::string_view path) {
  return path.starts_with('/') ||
         (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
          (path[2] == '/' || path[2] == '\\'));
}

// A path from the database as the core writes paths: a Windows one gets "/" for its "\".
std::string corePath(std::string path) {
  if (path.size() >= 2 && path[1] == ':') {
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  while (path.size() > 1 && path.back() == '/' && !(path.size() == 3 && path[1] == ':')) {
    path.pop_back();
  }
  return path;
}

}  // namespace

void reportMetadataDatabase(Report& report, const NameMask& mask, const FileSystem& fm,
                            const std::string& path) {
  report.section("database " + mask.location(path));
  const DatabaseFiles files = databaseFiles(fm, path);
  ReadOnlyDatabase db(path, files);
  const std::optional<Schema> schema = reportFilesAndSchema(report, db, files);
  if (!schema) {
    return;
  }
  reportCounts(report, db, *schema);
  reportMyDriveRoot(report, mask, db, *schema);
}

void reportRootPreferences(Report& report, const NameMask& mask, const FileSystem& fm,
                           const std::string& path, std::vector<std::string>& rootFolders) {
  report.section("root preferences " + mask.location(path));
  const DatabaseFiles files = databaseFiles(fm, path);
  ReadOnlyDatabase db(path, files);
  const std::optional<Schema> schema = reportFilesAndSchema(report, db, files);
  if (!schema) {
    return;
  }
  if (!schema->readable("roots", {})) {
    report.field("roots", "not read (no table roots)");
    return;
  }
  std::vector<std::string> names;
  const auto roots = db.rows("SELECT * FROM roots", {}, kMaxRootRows, &names);
  if (!roots) {
    report.field("roots", notRead(db));
    return;
  }
  report.field("roots", std::to_string(roots->size()));
  int number = 0;
  for (const std::vector<Value>& row : *roots) {
    report.line("root " + std::to_string(++number), 1);
    std::optional<std::string> folder;
    for (size_t column = 0; column < row.size() && column < names.size(); ++column) {
      const std::string& name = names[column];
      const Value& value = row[column];
      std::string shown;
      if (!value.text) {
        shown = "NULL";
      } else if (value.isInteger) {
        shown = *value.text;
      } else if (name == "root_path" || name == "last_seen_absolute_path") {
        shown =
            isAbsolute(*value.text) ? mask.location(corePath(*value.text)) : mask.name(*value.text);
        if (isAbsolute(*value.text) && (!folder || name == "root_path")) {
          folder = corePath(*value.text);
        }
      } else if (name == "root_id" || name == "media_id" || name == "sync_type" ||
                 name == "destination") {
        shown = printable(*value.text);
      } else if (namesMyDrive(*value.text)) {
        shown = NameMask::clear(*value.text);
      } else {
        shown = mask.name(*value.text);
      }
      report.field(printable(name), shown, 2);
    }
    if (folder) {
      rootFolders.push_back(*folder);
    }
  }
}

}  // namespace quillane::doctor
