// How long a title chain and its titles may be: the shape that one account database may give.
// These bounds hold whatever the database holds; chain_matching.h and the lookup both rely on
// them, and neither needs SQLite to know them.
#pragma once

namespace quillane {

// The chain has at most 64 steps up from the item: 65 rows. A database that gives more breaks
// the rule of one row per item and parent.
inline constexpr int kMaxChainRows = 65;

// The longest title that is kept. Drive titles stay far below 4 KiB and names on disk below 256
// bytes; a longer title is not a real one, and no disk holds an entry of that name. It is kept
// cut to this length with "…" after it, which no walk can find on disk: the walk stops there as
// at any name that is not on disk. SQLite has read the whole value by then, within the heap
// limit; the cap keeps 65 such titles from reaching the alert that lists them.
inline constexpr int kMaxTitleBytes = 32 * 1024;

}  // namespace quillane
