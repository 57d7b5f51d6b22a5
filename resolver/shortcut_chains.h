// The chains through which shortcuts lead to an item.
//
// A shortcut is an item of its own, with a row in shortcut_details naming its target. On disk a
// shortcut to a folder is a folder named by the shortcut's own title, where the shortcut sits; so
// an item below a shortcut's target is on disk below the shortcut, under the shortcut's chain.
// That is how folders shared with the user reach the user's drive.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "resolver/chain_query.h"

namespace quillane {

// The most chains through shortcuts that one item gets, and the most shortcuts followed one
// through another (a shortcut that sits in a folder that is itself reached by a shortcut).
inline constexpr size_t kMaxShortcutChains = 16;
inline constexpr int kMaxShortcutHops = 3;

// Whether `db` lists its shortcuts: shortcut_details is an ordinary table whose
// shortcut_stable_id and target_stable_id are plain stored columns (schema_probe.h).
bool listsShortcuts(sqlite3* db);

// The title chains that lead to the item of `chain` (its rows, topmost first) through shortcuts,
// each topmost first and the item's own title last. Where `chain` reaches the target of a
// shortcut (the item itself or one of its folders), the part of the chain above the target is
// replaced by the shortcut's own chain and title. Targets nearest the item come first; several
// shortcuts to one target come in the order of their stable_id (the order they were made in);
// each shortcut's own chain is followed through further shortcuts after it, up to
// kMaxShortcutHops, and never more than kMaxShortcutChains chains in all. Only untrashed
// shortcuts count. Rows without a title add none. Empty when no shortcut leads there or a query
// fails. Call it only when listsShortcuts(db), under the connection's bounds.
std::vector<std::vector<std::string>> chainsThroughShortcuts(sqlite3* db,
                                                             const std::vector<ChainRow>& chain,
                                                             ChainColumns columns);

}  // namespace quillane
