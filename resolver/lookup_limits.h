// The bounds under which one account database is asked for a title chain. A database is outside
// input: its tables, sizes and values are whatever its file says. Real databases stay far inside
// every bound below; a database that reaches one counts as not knowing the item, like a damaged
// one.
//
//   const HeapLimit heap;                        // before the connection is opened
//   ... open ...
//   if (!restrictConnection(db)) return;         // before anything is prepared
//   const QueryBudget budget(db);
//   if (!chainTablesArePlain(db)) return;
//   ... prepare, bind, step at most kMaxChainRows times ...
#pragma once

#include <sqlite3.h>
#include <time.h>

namespace quillane {

// The chain has at most 64 steps up from the item: 65 rows. A database that gives more breaks
// the rule of one row per item and parent.
inline constexpr int kMaxChainRows = 65;

// The longest title that is read. Drive titles stay far below 4 KiB and names on disk below 256
// bytes; a longer title is not a real one. SQLite has read the value by then, within the heap
// limit; the cap keeps 65 such titles from reaching the alert that lists them.
inline constexpr int kMaxTitleBytes = 32 * 1024;

// All the memory that SQLite may hold while one account is asked. A lookup on a million items
// peaks at about 160 KB; a query that scans fills at most the page cache (2 MB by default).
// Freed memory stays with the process, so its peak resident size can reach about twice this.
inline constexpr sqlite3_int64 kHeapLimitBytes = 8 * 1024 * 1024;

// The processor time one account's queries may take, in milliseconds. An indexed lookup on a
// million items takes well under a millisecond. Only this thread's processor time counts, so
// waiting for the disk or for a lock (the busy timeout) never spends it.
inline constexpr long kQueryBudgetMs = 1000;

// Sets SQLite's hard heap limit to kHeapLimitBytes for the lifetime of the guard and then puts
// the previous limit back. The limit is process-wide: it also counts any other connection of
// the process. Quillane asks one database at a time and has no other SQLite user, so the limit
// bounds exactly that one connection.
class HeapLimit {
 public:
  HeapLimit() : previous_(sqlite3_hard_heap_limit64(kHeapLimitBytes)) {}
  ~HeapLimit() { sqlite3_hard_heap_limit64(previous_); }
  HeapLimit(const HeapLimit&) = delete;
  HeapLimit& operator=(const HeapLimit&) = delete;

 private:
  sqlite3_int64 previous_;
};

// Restricts `db` before anything is prepared on it: functions and virtual tables used by its
// schema must be innocuous (trusted_schema off), temporary tables and sorts stay in memory
// (under the heap limit, never in files), and closing never checkpoints. False when a
// setting could not be made; the connection must then not be used.
bool restrictConnection(sqlite3* db);

// Interrupts the statements of `db` (SQLITE_INTERRUPT) once this thread has spent
// kQueryBudgetMs of processor time since the guard was made. Removes its handler when destroyed.
class QueryBudget {
 public:
  explicit QueryBudget(sqlite3* db);
  ~QueryBudget();
  QueryBudget(const QueryBudget&) = delete;
  QueryBudget& operator=(const QueryBudget&) = delete;

 private:
  static int spent(void* budget);
  sqlite3* db_;
  timespec deadline_{};
};

// Whether `items` and `stable_parents` of the main schema are both ordinary tables, not views
// or virtual tables, whose reading could run code of the database's choosing. False also when
// the schema cannot be read.
bool chainTablesArePlain(sqlite3* db);

}  // namespace quillane
