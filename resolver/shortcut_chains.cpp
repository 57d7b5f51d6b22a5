#include "resolver/shortcut_chains.h"

#include <cstdint>
#include <memory>

#include "resolver/schema_probe.h"
#include "resolver/sqlite_statement.h"

namespace quillane {

namespace {

// The untrashed shortcuts to `target`, by stable_id, at most kMaxShortcutChains.
std::vector<std::int64_t> shortcutsTo(sqlite3* db, std::int64_t target) {
  const Statement statement =
      prepareStatement(db,
                       "SELECT s.shortcut_stable_id FROM shortcut_details s WHERE "
                       "s.target_stable_id = ?1 AND EXISTS (SELECT 1 FROM items i WHERE "
                       "i.stable_id = s.shortcut_stable_id AND i.trashed = 0) "
                       "GROUP BY s.shortcut_stable_id ORDER BY s.shortcut_stable_id LIMIT ?2");
  if (!statement) {
    return {};
  }
  sqlite3_bind_int64(statement.get(), 1, target);
  sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(kMaxShortcutChains));
  std::vector<std::int64_t> shortcuts;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    shortcuts.push_back(sqlite3_column_int64(statement.get(), 0));
  }
  return stepped == SQLITE_DONE ? shortcuts : std::vector<std::int64_t>();
}

std::vector<std::string> titlesOf(std::vector<ChainRow>::const_iterator begin,
                                  std::vector<ChainRow>::const_iterator end) {
  std::vector<std::string> titles;
  for (auto row = begin; row != end; ++row) {
    if (row->title) {
      titles.push_back(*row->title);
    }
  }
  return titles;
}

// Adds to `found` the chains through shortcuts to the first `targets` rows of `chain`, each
// followed by the titles of `chain` below the target and then by `below`.
void addChains(sqlite3* db, const std::vector<ChainRow>& chain, size_t targets,
               const std::vector<std::string>& below, ChainColumns columns, int hopsLeft,
               std::vector<std::vector<std::string>>& found) {
  if (hopsLeft == 0) {
    return;
  }
  for (size_t level = targets; level-- > 0;) {
    for (const std::int64_t shortcut : shortcutsTo(db, chain[level].stableId)) {
      if (found.size() >= kMaxShortcutChains) {
        return;
      }
      const std::optional<std::vector<ChainRow>> shortcutChain =
          readChain(db, ChainStart{std::nullopt, shortcut}, columns);
      if (!shortcutChain || shortcutChain->empty()) {
        continue;
      }
      std::vector<std::string> tail =
          titlesOf(chain.begin() + static_cast<long>(level) + 1, chain.end());
      tail.insert(tail.end(), below.begin(), below.end());
      std::vector<std::string> titles = titlesOf(shortcutChain->begin(), shortcutChain->end());
      titles.insert(titles.end(), tail.begin(), tail.end());
      found.push_back(std::move(titles));
      // The shortcut itself may sit below another shortcut's target; a shortcut is never the
      // target of one.
      addChains(db, *shortcutChain, shortcutChain->size() - 1, tail, columns, hopsLeft - 1, found);
    }
  }
}

}  // namespace

bool listsShortcuts(sqlite3* db) {
  return hasPlainColumns(db, "shortcut_details", {"shortcut_stable_id", "target_stable_id"});
}

std::vector<std::vector<std::string>> chainsThroughShortcuts(sqlite3* db,
                                                             const std::vector<ChainRow>& chain,
                                                             ChainColumns columns) {
  std::vector<std::vector<std::string>> found;
  addChains(db, chain, chain.size(), {}, columns, kMaxShortcutHops, found);
  return found;
}

}  // namespace quillane
