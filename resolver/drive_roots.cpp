#include "resolver/drive_roots.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/path_order.h"
#include "resolver/account_connection.h"
#include "resolver/database_file.h"
#include "resolver/lookup_limits.h"
#include "resolver/my_drive_names.h"
#include "resolver/schema_probe.h"
#include "resolver/sqlite_statement.h"

namespace quillane {

namespace {

// The most rows of `roots` read: a user has a few.
constexpr int kMaxRoots = 64;

// `text` as an absolute path of this system, or nothing: "/..." on POSIX; on Windows "X:\..." or
// "X:/...", with "/" for "\" as the core writes paths there. No "." or ".." component.
std::optional<std::string> absolutePath(std::string text) {
#if defined(_WIN32)
  std::replace(text.begin(), text.end(), '\\', '/');
  const bool absolute = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                        text[1] == ':' && text[2] == '/';
#else
  const bool absolute = text.starts_with('/');
#endif
  if (!absolute || text.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('/', start), text.size());
    const std::string_view part(text.data() + start, end - start);
    if (part == "." || part == "..") {
      return std::nullopt;
    }
    start = end + 1;
  }
  return text;
}

std::optional<std::string> columnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (text == nullptr) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

std::vector<FileURL> mirroredMyDriveFolders(const FileSystem& fm, const FileURL& accountsFolder) {
  const FileURL database = accountsFolder.appendingPathComponent(kRootPreferenceDatabase);
  if (fm.kindOf(database.path()) != FileKind::regularFile) {
    return {};
  }
  const std::uint64_t bytes = databaseContentBytes(database.path());
  const HeapLimit heap(heapLimitBytes(bytes));
  const AccountConnection connection =
      openAccountDatabase(database.path(), sideFilesOf(fm, database.path()));
  if (!connection) {
    return {};
  }
  const LockWait lockWait(connection.get());
  const QueryBudget budget(connection.get(), queryBudgetMs(bytes));
  sqlite3* db = connection.get();
  const auto has = [db](const char* column) { return hasPlainColumns(db, "roots", {column}); };
  const bool title = has("title");
  const bool lastSeen = has("last_seen_absolute_path");
  const bool rootPath = has("root_path");
  if (!lastSeen && !rootPath) {
    return {};
  }
  const std::string sql = std::string("SELECT ") + (title ? "title" : "NULL") + ", " +
                          (lastSeen ? "last_seen_absolute_path" : "NULL") + ", " +
                          (rootPath ? "root_path" : "NULL") + " FROM roots LIMIT " +
                          std::to_string(kMaxRoots);
  const Statement statement = prepareStatement(db, sql);
  if (!statement) {
    return {};
  }
  std::vector<FileURL> folders;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const std::optional<std::string> rowTitle = columnText(statement.get(), 0);
    for (const int column : {1, 2}) {
      std::optional<std::string> text = columnText(statement.get(), column);
      const std::optional<std::string> path = text ? absolutePath(std::move(*text)) : std::nullopt;
      if (!path) {
        continue;
      }
      // The folder as the core names it, a trailing separator dropped ("C:/x/My Drive/" is
      // "C:/x/My Drive", "C:/" is "C:"): Windows' exact paths have no empty component, and a
      // recorded path may end in one.
      FileURL folder(*path, true);
      if (!fm.isFolder(folder.path())) {
        continue;
      }
      const bool myDrive =
          rowTitle ? namesMyDrive(*rowTitle) : namesMyDrive(folder.lastPathComponent());
      if (myDrive && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(std::move(folder));
      }
      break;  // the row's folder is the first of its paths that is one
    }
  }
  return stepped == SQLITE_DONE ? folders : std::vector<FileURL>();
}

std::vector<FileURL> volumeMounts(const FileSystem& fm, const FileURL& volumes) {
  const auto entries = fm.contentsOfDirectory(volumes);
  if (!entries) {
    return {};
  }
  std::vector<FileURL> mounts;
  for (const DirectoryEntry& entry : *entries) {
    const std::string name = entry.url.lastPathComponent();
    if ((name == "GoogleDrive" || name.starts_with("GoogleDrive-")) &&
        fm.isFolder(entry.url.path())) {
      mounts.emplace_back(entry.url.path(), true);
    }
  }
  return inPathOrder(std::move(mounts));
}

}  // namespace quillane
