// The bounds under which one account database is asked for a title chain. A database is outside
// input: its tables, sizes and values are whatever its file says. Real databases stay inside
// every bound below, with or without their keys and indexes, up to ten million items; a database
// that reaches one counts as not knowing the item, like a damaged one. The rules are here;
// docs/limits.md states them all with the figures measured on such databases.
//
//   LookupTurns turns(accountCount);              // once for the lookup
//   const auto turnEnd = turns.next();            // for each account, in order
//   const std::uint64_t held = databaseContentBytes(path);
//   const HeapLimit heap(heapLimitBytes(held));   // before the connection is opened
//   ... open ...
//   if (!restrictConnection(db)) return;          // before anything is prepared
//   const LockWait lockWait(db, turnEnd);
//   const QueryBudget budget(db, queryBudgetMs(held), turnEnd);
//   if (!chainTablesArePlain(db)) return;
//   ... prepare, bind, step at most kMaxChainRows times ...
#pragma once

#include <sqlite3.h>
#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "resolver/chain_bounds.h"
#include "resolver/lookup_hooks.h"

namespace quillane {

// What an account database holds, in bytes: the pages that its header counts (page count times
// page size, when the header's count is valid, else the pages of the file), less those on its
// free list, and no more than the file's storage on disk; and, for a database in WAL mode, its
// -wal by the storage that it takes. Every budget below is sized by it, never by a file's
// apparent size: a sparse file that claims 100 GiB holds what its few pages hold. 0 for a file
// that cannot be read. Reads the first 100 bytes of the file, without waiting for a writer.
std::uint64_t databaseContentBytes(const std::string& databasePath);

// All the memory that SQLite may hold while one account is asked: kHeapLimitBaseBytes, and
// five bytes more for every four that the database holds (databaseContentBytes), up to
// kHeapLimitMaxBytes. An indexed lookup needs a small part of the base, and a query that scans
// fills at most the page cache. Without keys or indexes SQLite builds automatic indexes on both
// tables in memory, which together copy most of what the tables hold (a table of parent rows
// alone about as much as it holds): five bytes for every four leave room for them, up to ten
// million items (docs/limits.md gives the peaks measured). A hostile database gets what its
// content justifies, and never more than the cap. Freed memory stays with the process, so its
// peak resident size follows the peak.
inline constexpr sqlite3_int64 kHeapLimitBaseBytes = 16 * 1024 * 1024;
inline constexpr sqlite3_int64 kHeapLimitMaxBytes = sqlite3_int64{2} * 1024 * 1024 * 1024;

// The heap limit of a database that holds `contentBytes` (databaseContentBytes).
sqlite3_int64 heapLimitBytes(std::uint64_t contentBytes);

// The processor time one account's queries may take: kQueryBudgetBaseMs, and
// kQueryBudgetMsPerMiB more for each MiB that the database holds, up to kQueryBudgetMaxMs. An
// indexed lookup takes a small part of the base on any size. Without keys or indexes, SQLite
// builds automatic indexes, and each step up the chain scans stable_parents once more, so the
// time grows with both the rows and the depth: the budget covers such a database up to ten
// million items for a folder 10 to 12 levels deep, while the deepest chains on the largest ones
// may reach the lookup's end (docs/limits.md gives the times measured). A hostile database gets
// what its content justifies, and never more than the cap. Only this thread's processor time
// counts, so waiting for the disk or for a lock never spends it; the account's turn (LookupTurns)
// bounds its time on the clock as well.
inline constexpr long kQueryBudgetBaseMs = 1000;
inline constexpr long kQueryBudgetMsPerMiB = 64;
inline constexpr long kQueryBudgetMaxMs = kLookupTimeMs;

// The budget of a database that holds `contentBytes` (databaseContentBytes).
long queryBudgetMs(std::uint64_t contentBytes);

// What each account after the one being asked is sure to keep of the lookup's time, in
// milliseconds, unless an equal share of what is left is less: more than an indexed lookup, a
// lookup without indexes on a million items (docs/limits.md) or the lock wait (kLockWaitMs) need.
inline constexpr long kTurnKeptForEachLaterAccountMs = 5000;

// The turns of the accounts of one lookup on the clock: each account, in order, has until the
// end of its turn. Its turn is what is left of kLookupTimeMs less kTurnKeptForEachLaterAccountMs
// for each account still to be asked after it, and never less than an equal share of what is
// left among the accounts still to be asked, itself included. So one account may take most of the
// time (a database without indexes of ten million items, in the first of two accounts), but none
// can take the time that the later ones need, however large its budget; an account that answers
// early leaves its time to those after it.
//
//   LookupTurns turns(accounts.size());
//   for (const auto& account : accounts) {
//     const auto turnEnd = turns.next();   // also for an account that is passed over
//     ... LockWait(db, turnEnd) ... QueryBudget(db, budgetMs, turnEnd) ...
//   }
class LookupTurns {
 public:
  explicit LookupTurns(size_t accounts,
                       std::chrono::milliseconds total = std::chrono::milliseconds(kLookupTimeMs));
  // The end of the next account's turn, from now. Past the last account, the end of the lookup.
  std::chrono::steady_clock::time_point next();

 private:
  std::chrono::steady_clock::time_point end_;
  size_t left_;
};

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
// processor time since the guard was made, once the clock reaches `turnEnd`, or as soon as the
// stop hook asks; reports progress meanwhile. Removes its handler when destroyed.
class QueryBudget {
 public:
  QueryBudget(
      sqlite3* db, long budgetMs,
      std::chrono::steady_clock::time_point turnEnd = std::chrono::steady_clock::time_point::max());
  ~QueryBudget();
  QueryBudget(const QueryBudget&) = delete;
  QueryBudget& operator=(const QueryBudget&) = delete;

 private:
  static int spent(void* budget);
  sqlite3* db_;
  timespec deadline_{};
  std::chrono::steady_clock::time_point turnEnd_;
};

// Whether the turn of the account that this thread is asking, the one of the QueryBudget in force
// on it, has ended. False while no QueryBudget is in force on this thread. SQLite's own pauses
// between retries (of a -wal that it cannot make sense of, say) go by it: past the turn they no
// longer wait.
bool accountTurnIsOver();

// Waits on the locks that `db` meets, kLockWaitMs in all for the guard's lifetime and never past
// `turnEnd`, reporting progress while it waits; stops waiting when the stop hook asks. Replaces
// SQLite's busy timeout.
class LockWait {
 public:
  explicit LockWait(sqlite3* db, std::chrono::steady_clock::time_point turnEnd =
                                     std::chrono::steady_clock::time_point::max());
  ~LockWait();
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

 private:
  static int retry(void* wait, int count);
  sqlite3* db_;
  std::chrono::steady_clock::time_point turnEnd_;
  int waitedMs_ = 0;
};

// Whether `items` and `stable_parents` of the main schema are both ordinary tables, not views
// or virtual tables, whose reading could run code of the database's choosing, and every column
// that the chain query reads is a plain stored column of its table, not a generated or hidden
// one (whose value a function computes as it is read). False also when the schema cannot be
// read or a column is missing.
bool chainTablesArePlain(sqlite3* db);

}  // namespace quillane
