// The title chain of an item, from the metadata databases that Google Drive for desktop keeps for
// each signed-in account. Each database is opened read-only, asked its queries under the bounds
// of lookup_limits.h, and closed before the next account is tried.

#include <sqlite3.h>

#include <chrono>
#include <string_view>

#include "resolver/account_connection.h"
#include "resolver/chain_query.h"
#include "resolver/database_file.h"
#include "resolver/drive_resolver.h"
#include "resolver/lookup_limits.h"
#include "resolver/schema_probe.h"
#include "resolver/shortcut_chains.h"

namespace quillane {

namespace {

constexpr char kDriveFsFolder[] = "Library/Application Support/Google/DriveFS";
constexpr char kDatabaseName[] = "metadata_sqlite_db";

// What one account's database says of the item; nothing when the account does not know it, its
// database cannot be read, or the database reaches one of the lookup limits.
//
// Nothing is ever written beside the database: the connection goes through the read-only VFS,
// which opens no file for writing, creates none and deletes none (account_connection.h). A
// database that cannot be read that way (a rollback journal left hot by a crash needs writing
// to roll back; a writer holding the database in exclusive locking mode) knows nothing.
std::optional<AccountItem> queryAccount(const std::string& databasePath,
                                        const std::string& identifier, SideFiles sideFiles,
                                        std::chrono::steady_clock::time_point turnEnd) {
  const std::uint64_t bytes = databaseContentBytes(databasePath);
  const HeapLimit heap(heapLimitBytes(bytes));  // also covers the open, which reads a page
  const AccountConnection connection = openAccountDatabase(databasePath, sideFiles);
  if (!connection) {
    return std::nullopt;
  }
  const LockWait lockWait(connection.get(), turnEnd);
  const QueryBudget budget(connection.get(), queryBudgetMs(bytes), turnEnd);
  if (!chainTablesArePlain(connection.get())) {
    return std::nullopt;
  }
  const ChainColumns columns{hasPlainColumns(connection.get(), "items", {"mime_type"})};
  const std::optional<std::vector<ChainRow>> rows =
      readChain(connection.get(), ChainStart{identifier, 0}, columns);
  if (!rows || rows->empty()) {
    return std::nullopt;
  }
  AccountItem item;
  for (const ChainRow& row : *rows) {
    if (row.title) {
      item.chain.titles.push_back(*row.title);
    }
  }
  if (item.chain.titles.empty()) {
    return std::nullopt;
  }
  item.chain.isFile = !rows->back().isFolder;
  item.mimeType = rows->back().mimeType;
  item.listsShortcuts = listsShortcuts(connection.get());
  if (item.listsShortcuts) {
    item.throughShortcuts = chainsThroughShortcuts(connection.get(), *rows, columns);
  }
  return item;
}

}  // namespace

FileURL DriveResolver::accountsFolder() const {
  return layout_ != nullptr ? layout_->accountsFolder()
                            : home_.appendingPathComponent(kDriveFsFolder, true);
}

std::vector<FileURL> DriveResolver::accountDatabases() const {
  std::vector<FileURL> databases;
  for (const FileURL& account : subdirectories(accountsFolder())) {
    databases.push_back(account.appendingPathComponent(kDatabaseName));
  }
  return databases;
}

std::optional<AccountItem> DriveResolver::lookupItem(
    const FileURL& database, const std::string& identifier,
    std::chrono::steady_clock::time_point turnEnd) const {
  // Only a regular file can be a database; anything else (a folder, a FIFO that would block
  // the open until some writer came) is passed over like a missing file.
  if (fm_.kindOf(database.path()) != FileKind::regularFile) {
    return std::nullopt;
  }
  return queryAccount(database.path(), identifier, sideFilesOf(fm_, database.path()), turnEnd);
}

std::optional<TitleChain> DriveResolver::lookupChain(const std::string& identifier) const {
  const std::vector<FileURL> databases = accountDatabases();
  LookupTurns turns(databases.size());
  for (const FileURL& database : databases) {
    if (std::optional<AccountItem> item = lookupItem(database, identifier, turns.next())) {
      return std::move(item->chain);
    }
  }
  return std::nullopt;
}

}  // namespace quillane
