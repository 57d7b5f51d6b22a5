#include "resolver/chain_query.h"

#include <memory>
#include <string_view>

#include "platform/unicode.h"
#include "resolver/lookup_limits.h"
#include "resolver/sqlite_statement.h"

namespace quillane {

namespace {

// UNION (not UNION ALL) keeps one entry per item and depth, so that repeated parent rows cannot
// multiply the walk; GROUP BY depth gives one row per entry, all its columns from one row of
// items.
std::string chainQuery(bool byId, bool mimeType) {
  std::string sql =
      "WITH RECURSIVE chain(sid, depth) AS (\n  SELECT * FROM (SELECT stable_id, 0 FROM items "
      "WHERE ";
  sql += byId ? "id = ?1 COLLATE BINARY" : "stable_id = ?1";
  sql +=
      " AND trashed = 0 ORDER BY stable_id LIMIT 1)\n"
      "  UNION\n"
      "  SELECT p.parent_stable_id, c.depth + 1 FROM chain c\n"
      "  JOIN stable_parents p ON p.item_stable_id = c.sid\n"
      "   AND p.parent_stable_id = (SELECT MIN(parent_stable_id) FROM stable_parents WHERE "
      "item_stable_id = c.sid)\n"
      "  WHERE c.depth < 64)\n"
      "SELECT c.sid, i.local_title, i.is_folder, ";
  sql += mimeType ? "i.mime_type" : "NULL";
  sql +=
      " FROM chain c JOIN items i ON i.stable_id = c.sid GROUP BY c.depth ORDER BY c.depth DESC;";
  return sql;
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

// How many untrashed rows carry `id`, counted up to two; nothing when the query fails.
std::optional<int> liveRowsOf(sqlite3* db, const std::string& id) {
  const Statement statement =
      prepareStatement(db,
                       "SELECT count(*) FROM (SELECT 1 FROM items WHERE id = ?1 COLLATE BINARY "
                       "AND trashed = 0 LIMIT 2)");
  if (!statement) {
    return std::nullopt;
  }
  sqlite3_bind_text(statement.get(), 1, id.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) {
    return std::nullopt;
  }
  return sqlite3_column_int(statement.get(), 0);
}

}  // namespace

std::optional<std::vector<ChainRow>> readChain(sqlite3* db, const ChainStart& start,
                                               ChainColumns columns) {
  if (start.id) {
    // Two live items of one id break the database's own rule: neither is the link's.
    const std::optional<int> live = liveRowsOf(db, *start.id);
    if (!live || *live > 1) {
      return live ? std::optional(std::vector<ChainRow>()) : std::nullopt;
    }
  }
  const std::string sql = chainQuery(start.id.has_value(), columns.mimeType);
  const Statement statement = prepareStatement(db, sql);
  if (!statement) {
    return std::nullopt;
  }
  if (start.id) {
    sqlite3_bind_text(statement.get(), 1, start.id->c_str(), -1, SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_int64(statement.get(), 1, start.stableId);
  }
  // The sorted query reads everything before its first row, so a step that fails fails before
  // any row: only a run that ends in SQLITE_DONE within kMaxChainRows rows gives a chain.
  std::vector<ChainRow> rows;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    if (rows.size() >= static_cast<size_t>(kMaxChainRows)) {
      return std::nullopt;
    }
    ChainRow row;
    row.stableId = sqlite3_column_int64(statement.get(), 0);
    if (const unsigned char* title = sqlite3_column_text(statement.get(), 1)) {
      row.title =
          keptTitle(reinterpret_cast<const char*>(title), sqlite3_column_bytes(statement.get(), 1));
    }
    row.isFolder = sqlite3_column_int(statement.get(), 2) != 0;
    if (const unsigned char* mime = sqlite3_column_text(statement.get(), 3)) {
      row.mimeType = replacingIllFormedUTF8(
          std::string_view(reinterpret_cast<const char*>(mime),
                           static_cast<size_t>(sqlite3_column_bytes(statement.get(), 3))));
    }
    rows.push_back(std::move(row));
  }
  if (stepped != SQLITE_DONE) {
    return std::nullopt;
  }
  return rows;
}

}  // namespace quillane
