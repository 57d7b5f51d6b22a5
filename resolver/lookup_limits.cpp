#include "resolver/lookup_limits.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>

#include "platform/native_files.h"
#include "resolver/sqlite_statement.h"

namespace quillane {

namespace {

// How many virtual-machine instructions run between two looks at the clock: a few microseconds
// of work, so the clock costs nothing noticeable and an interrupt comes at once.
constexpr int kInstructionsPerCheck = 1000;

timespec threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now;
}

bool reached(const timespec& now, const timespec& deadline) {
  return now.tv_sec > deadline.tv_sec ||
         (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// The turn end of the QueryBudget in force on this thread.
thread_local std::chrono::steady_clock::time_point currentTurnEnd =
    std::chrono::steady_clock::time_point::max();

std::atomic<void (*)()> progressHook{nullptr};
std::atomic<bool (*)()> stopHook{nullptr};

void reportProgress() {
  if (const auto hook = progressHook.load(std::memory_order_relaxed)) {
    hook();
  }
}

bool askedToStop() {
  const auto hook = stopHook.load(std::memory_order_relaxed);
  return hook != nullptr && hook();
}

// The pauses between two tries on a lock, in milliseconds: short at first, so that a lock held
// for a moment costs a moment, then 100 ms.
constexpr int kLockPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

// The columns that the chain query reads, by table.
constexpr const char* kItemsColumns[] = {"stable_id", "id", "trashed", "local_title", "is_folder"};
constexpr const char* kParentsColumns[] = {"item_stable_id", "parent_stable_id"};
struct ReadColumns {
  const char* table;
  const char* const* begin;
  const char* const* end;
};
constexpr ReadColumns kReadColumns[] = {
    {"items", std::begin(kItemsColumns), std::end(kItemsColumns)},
    {"stable_parents", std::begin(kParentsColumns), std::end(kParentsColumns)},
};

// Whether every column of `read` is an ordinary column of its table (hidden 0 in table_xinfo:
// not generated, not a virtual table's hidden column).
bool columnsArePlain(sqlite3* db, const ReadColumns& read) {
  const Statement statement =
      prepareStatement(db, "SELECT name, hidden FROM pragma_table_xinfo(?1, 'main')");
  if (!statement) {
    return false;
  }
  sqlite3_bind_text(statement.get(), 1, read.table, -1, SQLITE_STATIC);
  size_t plain = 0;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    if (name == nullptr) {
      continue;
    }
    const bool isRead = std::any_of(read.begin, read.end,
                                    [&](const char* c) { return sqlite3_stricmp(name, c) == 0; });
    if (!isRead) {
      continue;
    }
    if (sqlite3_column_int(statement.get(), 1) != 0) {
      return false;
    }
    ++plain;
  }
  return stepped == SQLITE_DONE && plain == static_cast<size_t>(read.end - read.begin);
}

// The fields of a database file's 100-byte header that tell what it holds, by offset.
constexpr size_t kHeaderBytes = 100;
constexpr size_t kPageSizeAt = 16;
constexpr size_t kWriteVersionAt = 18;
constexpr size_t kReadVersionAt = 19;
constexpr size_t kChangeCounterAt = 24;
constexpr size_t kPageCountAt = 28;
constexpr size_t kFreePageCountAt = 36;
constexpr size_t kValidForAt = 92;

std::uint32_t bigEndian(const unsigned char* bytes, size_t count) {
  std::uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

// The smaller of `bytes` and the storage that `path` takes, when the system says.
std::uint64_t notMoreThanStored(std::uint64_t bytes, const std::string& path) {
  const std::optional<std::uint64_t> stored = allocatedSize(path);
  return stored ? std::min(bytes, *stored) : bytes;
}

}  // namespace

std::uint64_t databaseContentBytes(const std::string& databasePath) {
  const std::uint64_t fileBytes = fileSize(databasePath).value_or(0);
  unsigned char header[kHeaderBytes] = {};
  constexpr std::string_view kMagic("SQLite format 3\0", 16);
  if (!readFileStart(databasePath, header, sizeof header) ||
      std::string_view(reinterpret_cast<const char*>(header), kMagic.size()) != kMagic) {
    // SQLite reads no such file as a database: it holds at most its stored bytes.
    return notMoreThanStored(fileBytes, databasePath);
  }
  // Stored as 1 for 65536; any size that is not a power of two from 512 up is no database.
  const std::uint32_t stored = bigEndian(header + kPageSizeAt, 2);
  const std::uint64_t pageSize = stored == 1 ? 65536 : stored;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
    return notMoreThanStored(fileBytes, databasePath);
  }
  // SQLite takes the header's page count when it is not 0 and its change counter is the one the
  // count was written with; otherwise the file's size. A count past the file's end is damage.
  const std::uint64_t filePages = fileBytes / pageSize;
  const std::uint64_t headerPages = bigEndian(header + kPageCountAt, 4);
  const bool countIsValid = headerPages != 0 && bigEndian(header + kChangeCounterAt, 4) ==
                                                    bigEndian(header + kValidForAt, 4);
  const std::uint64_t pages = countIsValid ? std::min(headerPages, filePages) : filePages;
  const std::uint64_t freePages =
      std::min<std::uint64_t>(bigEndian(header + kFreePageCountAt, 4), pages);
  std::uint64_t held = notMoreThanStored((pages - freePages) * pageSize, databasePath);
  // A rollback-journal database has no -wal that SQLite would read; a WAL one reads its -wal
  // frame by frame, so it holds what the -wal stores.
  if (header[kWriteVersionAt] == 2 && header[kReadVersionAt] == 2) {
    const std::string log = databasePath + "-wal";
    held += notMoreThanStored(fileSize(log).value_or(0), log);
  }
  return held;
}

LookupTurns::LookupTurns(size_t accounts, std::chrono::milliseconds total)
    : end_(std::chrono::steady_clock::now() + total), left_(accounts) {}

std::chrono::steady_clock::time_point LookupTurns::next() {
  const auto now = std::chrono::steady_clock::now();
  if (left_ == 0 || now >= end_) {
    return end_;
  }
  const auto left = end_ - now;
  const auto later = static_cast<std::chrono::steady_clock::rep>(left_ - 1);
  const auto equalShare = left / static_cast<std::chrono::steady_clock::rep>(left_);
  const auto allButKept =
      left - later * std::chrono::steady_clock::duration(
                         std::chrono::milliseconds(kTurnKeptForEachLaterAccountMs));
  --left_;
  return now + std::max(equalShare, allButKept);
}

void setLookupHooks(LookupHooks hooks) {
  progressHook.store(hooks.progress);
  stopHook.store(hooks.stop);
}

sqlite3_int64 heapLimitBytes(std::uint64_t contentBytes) {
  constexpr auto kMostExtra = static_cast<std::uint64_t>(kHeapLimitMaxBytes - kHeapLimitBaseBytes);
  // Divided first, so that no content overflows the sum.
  const std::uint64_t wanted = contentBytes / 4 * 5 + contentBytes % 4;
  return kHeapLimitBaseBytes + static_cast<sqlite3_int64>(std::min(wanted, kMostExtra));
}

long queryBudgetMs(std::uint64_t contentBytes) {
  const std::uint64_t mebibytes = contentBytes >> 20;
  const std::uint64_t extra = (kQueryBudgetMaxMs - kQueryBudgetBaseMs) / kQueryBudgetMsPerMiB;
  return kQueryBudgetBaseMs + static_cast<long>(std::min(mebibytes, extra)) * kQueryBudgetMsPerMiB;
}

bool restrictConnection(sqlite3* db) {
  int applied = -1;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &applied) != SQLITE_OK ||
      applied != 0) {
    return false;
  }
  applied = -1;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &applied) != SQLITE_OK ||
      applied != 1) {
    return false;
  }
  return sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) == SQLITE_OK;
}

QueryBudget::QueryBudget(sqlite3* db, long budgetMs, std::chrono::steady_clock::time_point turnEnd)
    : db_(db), deadline_(threadTime()), turnEnd_(turnEnd) {
  deadline_.tv_sec += budgetMs / 1000;
  deadline_.tv_nsec += (budgetMs % 1000) * 1000000L;
  if (deadline_.tv_nsec >= 1000000000L) {
    deadline_.tv_sec += 1;
    deadline_.tv_nsec -= 1000000000L;
  }
  sqlite3_progress_handler(db_, kInstructionsPerCheck, &QueryBudget::spent, this);
  currentTurnEnd = turnEnd_;
}

QueryBudget::~QueryBudget() {
  sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  currentTurnEnd = std::chrono::steady_clock::time_point::max();
}

bool accountTurnIsOver() {
  return std::chrono::steady_clock::now() >= currentTurnEnd;
}

int QueryBudget::spent(void* budget) {
  const auto& self = *static_cast<const QueryBudget*>(budget);
  if (askedToStop() || reached(threadTime(), self.deadline_) ||
      std::chrono::steady_clock::now() >= self.turnEnd_) {
    return 1;
  }
  reportProgress();
  return 0;
}

LockWait::LockWait(sqlite3* db, std::chrono::steady_clock::time_point turnEnd)
    : db_(db), turnEnd_(turnEnd) {
  sqlite3_busy_handler(db_, &LockWait::retry, this);
}

LockWait::~LockWait() {
  sqlite3_busy_handler(db_, nullptr, nullptr);
}

int LockWait::retry(void* wait, int count) {
  auto& self = *static_cast<LockWait*>(wait);
  const auto now = std::chrono::steady_clock::now();
  if (now >= self.turnEnd_) {
    return 0;
  }
  // Whole milliseconds to the turn's end, at least one so that the wait does end there.
  const auto toTurnEnd = std::chrono::ceil<std::chrono::milliseconds>(self.turnEnd_ - now);
  const int left = static_cast<int>(
      std::min<std::chrono::milliseconds::rep>(kLockWaitMs - self.waitedMs_, toTurnEnd.count()));
  if (left <= 0 || askedToStop()) {
    return 0;
  }
  constexpr int kPauses = static_cast<int>(std::size(kLockPausesMs));
  const int pause = std::min(left, kLockPausesMs[std::min(count, kPauses - 1)]);
  reportProgress();
  sqlite3_sleep(pause);
  self.waitedMs_ += pause;
  reportProgress();
  return 1;
}

bool chainTablesArePlain(sqlite3* db) {
  // From the schema as SQLite parsed it, which is what the chain query will read. The pragma is
  // cheaper to prepare than a query on its table-valued form; a DriveFS schema has a few dozen
  // tables.
  const Statement statement = prepareStatement(db, "PRAGMA main.table_list");
  if (!statement) {
    return false;
  }
  int plain = 0;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 2));
    if (name == nullptr || type == nullptr ||
        (sqlite3_stricmp(name, "items") != 0 && sqlite3_stricmp(name, "stable_parents") != 0)) {
      continue;
    }
    if (std::string_view(type) != "table") {
      return false;
    }
    ++plain;
  }
  if (stepped != SQLITE_DONE || plain != 2) {
    return false;
  }
  return std::all_of(std::begin(kReadColumns), std::end(kReadColumns),
                     [db](const ReadColumns& read) { return columnsArePlain(db, read); });
}

}  // namespace quillane
