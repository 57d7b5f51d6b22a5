// The query that reads one item's chain from an account database, from the item up through its
// parents and back down, one row per item.
//
// It keeps to what the database may hold, whatever its schema says: the item is the one whose
// `id` is byte for byte the link's (a column declared COLLATE NOCASE would otherwise let the
// link `target` open `TARGET`), and only when one row alone carries it untrashed;
// every item of the chain gives one row, the same row for all its columns, however many rows of
// `items` share its stable_id and however often a parent row is repeated. Steps up follow the
// smallest parent_stable_id, at most 64 of them.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillane {

// One item of a chain as the database records it.
struct ChainRow {
  std::int64_t stableId = 0;
  std::optional<std::string> title;  // as kept (keptTitle): cut and marked past kMaxTitleBytes
  bool isFolder = false;             // is_folder other than 0
  std::string mimeType;              // empty when the database records none
};

// What the database can be asked beyond the two tables.
struct ChainColumns {
  bool mimeType = false;  // items.mime_type is a plain stored column
};

// Where a chain starts.
struct ChainStart {
  // The item whose id is `id`, untrashed; or, without an id, the item of `stableId`, untrashed.
  std::optional<std::string> id;
  std::int64_t stableId = 0;
};

// The rows of the chain from `start`, topmost first and the item's own last; empty when the
// database does not hold the item. Nothing when a step fails (a limit of lookup_limits.h, a
// damaged page, a lock never released) or more than kMaxChainRows rows come: the account then
// knows nothing. Call it under the connection's bounds.
std::optional<std::vector<ChainRow>> readChain(sqlite3* db, const ChainStart& start,
                                               ChainColumns columns);

}  // namespace quillane
