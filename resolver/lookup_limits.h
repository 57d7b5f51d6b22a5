// The bounds under which one account database is asked for a title chain. A database is outside
// input: its tables, sizes and values are whatever its file says. Real databases stay far inside
// every bound below, with or without their indexes, up to tens of millions of items; a database
// that reaches one counts as not knowing the item, like a damaged one. docs/limits.md states them
// all.
//
//   const HeapLimit heap(heapLimitBytes(size));  // before the connection is opened
//   ... open ...
//   if (!restrictConnection(db)) return;         // before anything is prepared
//   const LockWait lockWait(db);
//   const QueryBudget budget(db, queryBudgetMs(databaseBytes));
//   if (!chainTablesArePlain(db)) return;
//   ... prepare, bind, step at most kMaxChainRows times ...
#pragma once

#include <sqlite3.h>
#include <time.h>

#include <cstdint>

#include "resolver/chain_bounds.h"
#include "resolver/lookup_hooks.h"

namespace quillane {

// All the memory that SQLite may hold while one account is asked: kHeapLimitBaseBytes, and
// one byte more for every two bytes of the database and its -wal, up to kHeapLimitMaxBytes.
// An indexed lookup peaks at about 250 KB on a million items, and a query that scans fills at
// most the page cache (2 MB by default). Without the indexes SQLite builds an automatic index
// on stable_parents in memory, which grows with the table: measured, 21.6 MB on a million items
// (104 MiB, limit 60 MiB) and 202 MB on ten million (1,056 MiB, limit 536 MiB). A hostile
// database gets what its size justifies, and never more than the cap. Freed memory stays with
// the process, so its peak resident size can reach about twice the peak.
inline constexpr sqlite3_int64 kHeapLimitBaseBytes = 8 * 1024 * 1024;
inline constexpr sqlite3_int64 kHeapLimitMaxBytes = 1024 * 1024 * 1024;

// The heap limit of a database whose file and -wal hold `databaseBytes` together.
sqlite3_int64 heapLimitBytes(std::uint64_t databaseBytes);

// The processor time one account's queries may take: kQueryBudgetBaseMs, and
// kQueryBudgetMsPerMiB more for each MiB of the database and its -wal, up to kQueryBudgetMaxMs
// (the most the disk deadline waits in all). An indexed lookup takes well under a millisecond
// on any size. Without the indexes, SQLite builds an automatic index for the join and scans
// stable_parents once for each step up: measured, 1.2 s on a million items (budget 7.6 s) and
// 11.5 s on ten million (1,056 MiB, budget 60 s) at a depth of 11; each step up costs about
// 55 ns a parent row more, so a chain of the full 64 steps fits on a few million items. A
// hostile database gets what its size justifies, and never more than the cap. Only this
// thread's processor time counts, so waiting for the disk or for a lock never spends it.
inline constexpr long kQueryBudgetBaseMs = 1000;
inline constexpr long kQueryBudgetMsPerMiB = 64;
inline constexpr long kQueryBudgetMaxMs = 60000;

// The budget of a database whose file and -wal hold `databaseBytes` together.
long queryBudgetMs(std::uint64_t databaseBytes);

// How long one account waits, in all, on locks that another connection (Google Drive for
// desktop) holds, in milliseconds. Each of its SQLite calls that meets a lock retries within
// what is left; once it is spent, every call that meets a lock fails at once.
inline constexpr int kLockWaitMs = 3000;

// Sets SQLite's hard heap limit to `limit` for the lifetime of the guard and then puts the
// previous limit back. The limit is process-wide: it also counts any other connection of the
// process. Quillane asks one database at a time and has no other SQLite user, so the limit
// bounds exactly that one connection.
class HeapLimit {
 public:
  explicit HeapLimit(sqlite3_int64 limit) : previous_(sqlite3_hard_heap_limit64(limit)) {}
  ~HeapLimit() { sqlite3_hard_heap_limit64(previous_); }
  HeapLimit(const HeapLimit&) = delete;
  HeapLimit& operator=(const HeapLimit&) = delete;

 private:
  sqlite3_int64 previous_;
};

// Restricts `db` before anything is prepared on it: functions and virtual tables used by its
// schema must be innocuous (trusted_schema off), temporary tables, sorts and automatic indexes
// stay in memory (under the heap limit, never in files), and closing never checkpoints. False when
// a setting could not be made; the connection must then not be used.
bool restrictConnection(sqlite3* db);

// Interrupts the statements of `db` (SQLITE_INTERRUPT) once this thread has spent `budgetMs` of
// processor time since the guard was made, or as soon as the stop hook asks; reports progress
// meanwhile. Removes its handler when destroyed.
class QueryBudget {
 public:
  QueryBudget(sqlite3* db, long budgetMs);
  ~QueryBudget();
  QueryBudget(const QueryBudget&) = delete;
  QueryBudget& operator=(const QueryBudget&) = delete;

 private:
  static int spent(void* budget);
  sqlite3* db_;
  timespec deadline_{};
};

// Waits on the locks that `db` meets, kLockWaitMs in all for the guard's lifetime, reporting
// progress while it waits; stops waiting when the stop hook asks. Replaces SQLite's busy timeout.
class LockWait {
 public:
  explicit LockWait(sqlite3* db);
  ~LockWait();
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

 private:
  static int retry(void* wait, int count);
  sqlite3* db_;
  int waitedMs_ = 0;
};

// Whether `items` and `stable_parents` of the main schema are both ordinary tables, not views
// or virtual tables, whose reading could run code of the database's choosing, and every column
// that the chain query reads is a plain stored column of its table, not a generated or hidden
// one (whose value a function computes as it is read). False also when the schema cannot be
// read or a column is missing.
bool chainTablesArePlain(sqlite3* db);

}  // namespace quillane
