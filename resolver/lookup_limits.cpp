#include "resolver/lookup_limits.h"

#include <memory>
#include <string_view>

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

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

}  // namespace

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

QueryBudget::QueryBudget(sqlite3* db) : db_(db), deadline_(threadTime()) {
  deadline_.tv_sec += kQueryBudgetMs / 1000;
  deadline_.tv_nsec += (kQueryBudgetMs % 1000) * 1000000L;
  if (deadline_.tv_nsec >= 1000000000L) {
    deadline_.tv_sec += 1;
    deadline_.tv_nsec -= 1000000000L;
  }
  sqlite3_progress_handler(db_, kInstructionsPerCheck, &QueryBudget::spent, this);
}

QueryBudget::~QueryBudget() {
  sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

int QueryBudget::spent(void* budget) {
  return reached(threadTime(), static_cast<const QueryBudget*>(budget)->deadline_) ? 1 : 0;
}

bool chainTablesArePlain(sqlite3* db) {
  // From the schema as SQLite parsed it, which is what the chain query will read. The pragma is
  // cheaper to prepare than a query on its table-valued form; a DriveFS schema has a few dozen
  // tables.
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA main.table_list", -1, &prepared, nullptr) != SQLITE_OK) {
    sqlite3_finalize(prepared);
    return false;
  }
  const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(prepared);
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
  return stepped == SQLITE_DONE && plain == 2;
}

}  // namespace quillane
