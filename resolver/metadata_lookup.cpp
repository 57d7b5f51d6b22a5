// The title chain of an item, from the metadata databases that Google Drive for desktop keeps for
// each signed-in account. Each database is opened read-only, asked one query under the bounds
// of lookup_limits.h, and closed before the next account is tried.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string_view>

#include "platform/native_files.h"
#include "platform/unicode.h"
#include "resolver/account_connection.h"
#include "resolver/drive_resolver.h"
#include "resolver/lookup_limits.h"

namespace quillane {

namespace {

constexpr char kDriveFsFolder[] = "Library/Application Support/Google/DriveFS";
constexpr char kDatabaseName[] = "metadata_sqlite_db";

// From the item up through its parents (the one with the smallest parent_stable_id where there
// are several), at most 64 steps, then the titles from the top down. Only the item itself must
// be out of the trash. An ancestor without an items row leaves a gap but the walk goes on.
constexpr char kChainQuery[] =
    "WITH RECURSIVE chain(sid, depth) AS (\n"
    "  SELECT stable_id, 0 FROM items WHERE id = ?1 AND trashed = 0\n"
    "  UNION ALL\n"
    "  SELECT p.parent_stable_id, c.depth + 1 FROM chain c\n"
    "  JOIN stable_parents p ON p.item_stable_id = c.sid\n"
    "   AND p.parent_stable_id = (SELECT MIN(parent_stable_id) FROM stable_parents WHERE "
    "item_stable_id = c.sid)\n"
    "  WHERE c.depth < 64)\n"
    "SELECT i.local_title, i.is_folder FROM chain c JOIN items i ON i.stable_id = c.sid ORDER BY "
    "c.depth DESC;";

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Whether the database file's header marks it as being in WAL journal mode (the read and write
// format versions, bytes 18 and 19, are 2).
bool headerSaysWal(const std::string& databasePath) {
  std::array<unsigned char, 20> header{};
  constexpr unsigned char kMagic[] = "SQLite format 3";
  return readFileStart(databasePath, header.data(), header.size()) &&
         std::equal(std::begin(kMagic), std::end(kMagic), header.begin()) && header[18] == 2 &&
         header[19] == 2;
}

// A title as it is kept: the text up to its first NUL, as SQLite gives it. Longer than
// kMaxTitleBytes, it is cut there and marked with "…", which leaves it longer than any name that
// a walk tests on disk (chain_matching.h), so the walk stops at it.
std::string keptTitle(const char* title, int bytes) {
  std::string_view text(title, static_cast<size_t>(bytes));
  text = text.substr(0, text.find('\0'));
  if (text.size() <= static_cast<size_t>(kMaxTitleBytes)) {
    return replacingIllFormedUTF8(text);
  }
  // The cut goes back to the start of a sequence that it would split (at most three bytes), so
  // that no U+FFFD stands where a character was: the kept text stays far longer than any name.
  size_t cut = kMaxTitleBytes;
  while (cut > kMaxTitleBytes - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return replacingIllFormedUTF8(text.substr(0, cut)) + "\xE2\x80\xA6";
}

// The chain that one account's database gives; its titles are empty when the account does not
// know the item, its database cannot be read, or the database reaches one of the lookup limits.
//
// Nothing is ever written beside the database: the connection goes through the read-only VFS,
// which opens no file for writing, creates none and deletes none (account_connection.h). A
// database that cannot be read that way (a rollback journal left hot by a crash needs writing
// to roll back; a writer holding the database in exclusive locking mode) knows nothing.
TitleChain queryAccount(const std::string& databasePath, const std::string& identifier,
                        SideFiles sideFiles, std::chrono::steady_clock::time_point turnEnd) {
  TitleChain chain;
  const std::uint64_t bytes = databaseContentBytes(databasePath);
  const HeapLimit heap(heapLimitBytes(bytes));  // also covers the open, which reads a page
  const AccountConnection connection = openAccountDatabase(databasePath, sideFiles);
  if (!connection) {
    return chain;
  }
  const LockWait lockWait(connection.get(), turnEnd);
  const QueryBudget budget(connection.get(), queryBudgetMs(bytes), turnEnd);
  if (!chainTablesArePlain(connection.get())) {
    return chain;
  }
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(connection.get(), kChainQuery, -1, &prepared, nullptr) != SQLITE_OK) {
    sqlite3_finalize(prepared);
    return chain;
  }
  const Statement statement(prepared);  // finalized before the connection closes
  sqlite3_bind_text(statement.get(), 1, identifier.c_str(), -1, SQLITE_TRANSIENT);
  // The sorted query reads everything before its first row, so a step that fails (a limit, a
  // damaged page, a lock never released) fails before any row: only a run that ends in
  // SQLITE_DONE within kMaxChainRows rows gives a chain.
  int rows = 0;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    if (++rows > kMaxChainRows) {
      return {};
    }
    if (const unsigned char* title = sqlite3_column_text(statement.get(), 0)) {
      chain.titles.push_back(keptTitle(reinterpret_cast<const char*>(title),
                                       sqlite3_column_bytes(statement.get(), 0)));
    }
    chain.isFile = sqlite3_column_int(statement.get(), 1) == 0;
  }
  if (stepped != SQLITE_DONE) {
    return {};
  }
  return chain;
}

}  // namespace

std::optional<TitleChain> DriveResolver::lookupChain(const std::string& identifier) const {
  const FileURL driveFs = layout_ != nullptr ? layout_->accountsFolder()
                                             : home_.appendingPathComponent(kDriveFsFolder, true);
  const std::vector<FileURL> accounts = subdirectories(driveFs);
  LookupTurns turns(accounts.size());
  for (const FileURL& account : accounts) {
    const auto turnEnd = turns.next();
    const FileURL database = account.appendingPathComponent(kDatabaseName);
    // Only a regular file can be a database; anything else (a folder, a FIFO that would block
    // the open until some writer came) is passed over like a missing file.
    if (fm_.kindOf(database.path()) != FileKind::regularFile) {
      continue;
    }
    const SideFiles sideFiles =
        headerSaysWal(database.path()) && !fm_.exists(database.path() + "-wal")
            ? SideFiles::walWithoutLog
            : SideFiles::other;
    TitleChain chain = queryAccount(database.path(), identifier, sideFiles, turnEnd);
    if (!chain.titles.empty()) {
      return chain;
    }
  }
  return std::nullopt;
}

}  // namespace quillane
