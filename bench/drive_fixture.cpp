#include "bench/drive_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "resolver/sqlite_statement.h"

namespace quillane::bench {

namespace {

namespace fs = std::filesystem;

constexpr char kAccount[] = "108004215735906458151";
constexpr char kMount[] = "GoogleDrive-bench@example.com";
constexpr int kMaxDepth = 12;
constexpr int kMinFanOut = 10;
constexpr int kMaxFanOut = 30;
// Share of the children of a folder that are folders themselves; with a mean fan-out of 20 this
// gives about three subfolders a folder, so a million items reach a depth of 9 to 10.
constexpr double kFolderShare = 0.15;
// One item in a thousand gets a second parent.
constexpr int kSecondParentEvery = 1000;

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int between(int low, int high) {
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }

 private:
  std::uint64_t state_;
};

// A Drive-like identifier: "1" and 32 characters of [A-Za-z0-9_-], 33 in all.
std::string driveIdentifier(Random& random) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string id = "1";
  for (int i = 0; i < 32; ++i) {
    id.push_back(kAlphabet[random.next() % 64]);
  }
  return id;
}

constexpr std::array<const char*, 12> kWords = {"Projets",  "Factures", "Photos", "Réunions",
                                                "Clients",  "Archives", "Budget", "Équipe",
                                                "Contrats", "Notes",    "Plans",  "Présentations"};
constexpr std::array<const char*, 6> kExtensions = {".pdf", ".docx", ".xlsx",
                                                    ".jpg", ".txt",  ".gdoc"};

std::string folderTitle(Random& random, std::int64_t serial) {
  return std::string(kWords[random.next() % kWords.size()]) + " " + std::to_string(serial);
}

std::string fileTitle(Random& random, std::int64_t serial) {
  return std::string(kWords[random.next() % kWords.size()]) + " " + std::to_string(serial) +
         kExtensions[random.next() % kExtensions.size()];
}

bool fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "drive fixture: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
  return false;
}

bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "drive fixture: %s: %s\n", sql, message ? message : "?");
    sqlite3_free(message);
    return false;
  }
  return true;
}

// Inserts rows through two prepared statements.
class RowWriter {
 public:
  bool prepare(sqlite3* db) {
    db_ = db;
    item_ = prepareStatement(db,
                             "INSERT INTO items (stable_id, id, trashed, is_folder, local_title, "
                             "mime_type, file_size, modified_date) VALUES (?1, ?2, 0, ?3, ?4, ?5, "
                             "?6, ?7)");
    if (!item_) {
      return fail(db, "prepare items");
    }
    parent_ = prepareStatement(db, "INSERT INTO stable_parents VALUES (?1, ?2)");
    if (!parent_) {
      return fail(db, "prepare stable_parents");
    }
    return true;
  }

  bool item(std::int64_t stableId, const std::string& id, bool isFolder, const std::string& title) {
    sqlite3_stmt* s = item_.get();
    sqlite3_bind_int64(s, 1, stableId);
    sqlite3_bind_text(s, 2, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 3, isFolder ? 1 : 0);
    sqlite3_bind_text(s, 4, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 5, isFolder ? "application/vnd.google-apps.folder" : "application/pdf", -1,
                      SQLITE_STATIC);
    sqlite3_bind_int64(s, 6, isFolder ? 0 : 4096 + stableId % 100'000);
    sqlite3_bind_int64(s, 7, 1'700'000'000'000 + stableId);
    const bool done = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return done || fail(db_, "insert item");
  }

  bool parent(std::int64_t child, std::int64_t parentId) {
    sqlite3_stmt* s = parent_.get();
    sqlite3_bind_int64(s, 1, child);
    sqlite3_bind_int64(s, 2, parentId);
    const bool done = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return done || fail(db_, "insert parent");
  }

 private:
  sqlite3* db_ = nullptr;
  Statement item_;
  Statement parent_;
};

struct Folder {
  std::int64_t stableId;
  int depth;
};

}  // namespace

std::optional<DriveFixture> makeDriveDatabase(const std::string& databasePath,
                                              const DriveFixtureOptions& options) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(databasePath.c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (opened != SQLITE_OK) {
    fail(db.get(), "open");
    return std::nullopt;
  }
  if (!exec(db.get(), options.wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE") ||
      !exec(db.get(), "PRAGMA synchronous=OFF") ||
      !exec(db.get(),
            "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER, "
            "is_folder INTEGER, local_title TEXT, mime_type TEXT, file_size INTEGER, "
            "modified_date INTEGER);"
            "CREATE TABLE stable_parents (item_stable_id INTEGER, parent_stable_id INTEGER);") ||
      !exec(db.get(), "BEGIN")) {
    return std::nullopt;
  }
  RowWriter rows;
  if (!rows.prepare(db.get())) {
    return std::nullopt;
  }

  Random random(options.seed);
  const std::int64_t count = options.items;
  // The tree's shape first, breadth first below "My Drive" (stable_id 1): every parent has a
  // smaller stable_id than its children, which the steps below rely on.
  std::vector<std::int64_t> parentOf(count + 1, 0);
  std::vector<int> depthOf(count + 1, 0);
  std::vector<char> folderAt(count + 1, 0);
  folderAt[1] = 1;
  std::deque<Folder> queue{{1, 0}};
  for (std::int64_t next = 2; next <= count;) {
    const Folder folder = queue.front();
    queue.pop_front();
    const int fanOut = random.between(kMinFanOut, kMaxFanOut);
    for (int child = 0; child < fanOut && next <= count; ++child, ++next) {
      parentOf[next] = folder.stableId;
      depthOf[next] = folder.depth + 1;
      folderAt[next] = folder.depth + 1 < kMaxDepth && random.chance(kFolderShare);
      if (folderAt[next]) {
        queue.push_back({next, folder.depth + 1});
      }
    }
    if (queue.empty()) {
      queue.push_back({1, 0});
    }
  }

  // The target: of the folders as deep as the target depth (or, on a drive too small to reach
  // it, as deep as there are), the one nearest the middle of the stable_id range, so that its
  // rows and its chain's lie across the tables as a typical item's do.
  const std::int64_t middle = count / 2;
  std::int64_t target = 1;
  for (std::int64_t id = 2; id <= count; ++id) {
    if (!folderAt[id] || depthOf[id] > options.targetDepth) {
      continue;
    }
    const auto distance = [&](std::int64_t x) { return x > middle ? x - middle : middle - x; };
    if (depthOf[id] > depthOf[target] ||
        (depthOf[id] == depthOf[target] && distance(id) < distance(target))) {
      target = id;
    }
  }
  // Short of the depth, the chain goes on through the next folders after it, each moved below
  // the one before (a move to a smaller stable_id keeps the tree free of cycles).
  for (std::int64_t id = target + 1, depth = depthOf[target];
       depth < options.targetDepth && id <= count; ++id) {
    if (folderAt[id]) {
      parentOf[id] = target;
      target = id;
      ++depth;
    }
  }
  std::vector<std::int64_t> chain;  // the target folder's chain, "My Drive" last
  for (std::int64_t id = target; id != 0; id = parentOf[id]) {
    chain.push_back(id);
  }
  if (static_cast<int>(chain.size()) != options.targetDepth + 1) {
    std::fprintf(stderr, "drive fixture: %lld items are too few for a folder at depth %d\n",
                 static_cast<long long>(count), options.targetDepth);
    return std::nullopt;
  }
  // The target file: the target folder's first file, or else the first file after it, moved in.
  std::int64_t targetFile = 0;
  for (std::int64_t id = target + 1; id <= count && targetFile == 0; ++id) {
    if (!folderAt[id] && parentOf[id] == target) {
      targetFile = id;
    }
  }
  for (std::int64_t id = target + 1; id <= count && targetFile == 0; ++id) {
    if (!folderAt[id]) {
      targetFile = id;
      parentOf[id] = target;
    }
  }
  if (targetFile == 0) {
    std::fprintf(stderr, "drive fixture: no file left for the target folder\n");
    return std::nullopt;
  }

  std::vector<std::int64_t> folders;  // every folder's stable_id, in order
  for (std::int64_t id = 1; id <= count; ++id) {
    if (folderAt[id]) {
      folders.push_back(id);
    }
  }

  DriveFixture fixture;
  fixture.databasePath = databasePath;
  std::unordered_map<std::int64_t, std::string> chainTitles;
  for (const std::int64_t id : chain) {
    chainTitles.emplace(id, "");
  }
  constexpr char kFileName[] = "Rapport final.pdf";
  for (std::int64_t id = 1; id <= count; ++id) {
    const std::string title = id == 1            ? std::string("My Drive")
                              : id == targetFile ? std::string(kFileName)
                              : folderAt[id]     ? folderTitle(random, id)
                                                 : fileTitle(random, id);
    const std::string identifier = driveIdentifier(random);
    if (!rows.item(id, identifier, folderAt[id] != 0, title) ||
        (id > 1 && !rows.parent(id, parentOf[id]))) {
      return std::nullopt;
    }
    if (const auto found = chainTitles.find(id); found != chainTitles.end()) {
      found->second = title;
    }
    if (id == target) {
      fixture.folderId = identifier;
    } else if (id == targetFile) {
      fixture.fileId = identifier;
    }
    if (id % kSecondParentEvery == 0) {
      // A second parent: an existing folder between the first parent and the item itself, so
      // the first stays the smallest (the one the lookup follows) and no cycle appears.
      const auto low = std::upper_bound(folders.begin(), folders.end(), parentOf[id]);
      const auto high = std::lower_bound(low, folders.end(), id);
      if (low != high &&
          !rows.parent(id, *(low + static_cast<std::ptrdiff_t>(
                                       random.next() % static_cast<std::uint64_t>(high - low))))) {
        return std::nullopt;
      }
    }
  }
  for (auto id = chain.rbegin(); id != chain.rend(); ++id) {
    fixture.folderTitles.push_back(chainTitles.at(*id));
  }

  if (!exec(db.get(), "COMMIT")) {
    return std::nullopt;
  }
  if (options.indexed &&
      !exec(db.get(),
            "CREATE INDEX items_id ON items (id);"
            "CREATE INDEX stable_parents_item ON stable_parents (item_stable_id);")) {
    return std::nullopt;
  }
  return fixture;
}

std::optional<DriveFixture> makeDriveFixture(const std::string& home,
                                             const DriveFixtureOptions& options) {
  std::error_code error;
  const fs::path account = fs::path(home) / "Library/Application Support/Google/DriveFS" / kAccount;
  const fs::path mount = fs::path(home) / "Library/CloudStorage" / kMount;
  fs::create_directories(account, error);
  if (error) {
    std::fprintf(stderr, "drive fixture: %s: %s\n", account.c_str(), error.message().c_str());
    return std::nullopt;
  }
  std::optional<DriveFixture> fixture =
      makeDriveDatabase((account / "metadata_sqlite_db").string(), options);
  if (!fixture) {
    return std::nullopt;
  }
  fixture->mountPath = mount.string();

  fs::path folder = mount;
  for (const std::string& title : fixture->folderTitles) {
    folder /= title;
  }
  fs::create_directories(folder, error);
  for (int i = 0; i < options.mountSubfolders && !error; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Dossier partagé %05d", i);
    fs::create_directory(mount / name, error);
  }
  fixture->folderPath = folder.string();
  fixture->filePath = (folder / "Rapport final.pdf").string();
  std::ofstream(fixture->filePath) << "%PDF-1.4\n";
  if (error) {
    std::fprintf(stderr, "drive fixture: %s\n", error.message().c_str());
    return std::nullopt;
  }

  if (options.materialiseTree) {
    // Rebuilds every folder's path from the database just written.
    // The database is at rest: read it as immutable, so that no -wal or -shm file is left
    // beside it (the resolver reads a resting WAL database without them).
    sqlite3* raw = nullptr;
    std::string uri = "file://";
    for (const char c : fixture->databasePath) {
      // The three bytes that would end or escape a URI path.
      uri += c == '%' ? "%25" : c == '?' ? "%3F" : c == '#' ? "%23" : std::string(1, c);
    }
    sqlite3_open_v2((uri + "?immutable=1").c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                    nullptr);
    Database db(raw);
    const Statement folders =
        prepareStatement(db.get(),
                         "SELECT i.stable_id, MIN(p.parent_stable_id), i.local_title FROM items "
                         "i JOIN stable_parents p ON p.item_stable_id = i.stable_id WHERE "
                         "i.is_folder != 0 GROUP BY i.stable_id ORDER BY i.stable_id");
    if (!folders) {
      fail(db.get(), "prepare tree");
      return std::nullopt;
    }
    sqlite3_stmt* statement = folders.get();
    std::unordered_map<std::int64_t, fs::path> paths{{1, mount / "My Drive"}};
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto found = paths.find(sqlite3_column_int64(statement, 1));
      if (found == paths.end()) {
        continue;
      }
      fs::path path =
          found->second / reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
      fs::create_directories(path, error);
      paths.emplace(sqlite3_column_int64(statement, 0), std::move(path));
    }
  }
  return fixture;
}

std::string describeFixture(const DriveFixture& fixture) {
  std::ostringstream out;
  out << "folderId=" << fixture.folderId << "\nfileId=" << fixture.fileId
      << "\nfolderPath=" << fixture.folderPath << "\nfilePath=" << fixture.filePath
      << "\ndatabasePath=" << fixture.databasePath << "\nmountPath=" << fixture.mountPath << "\n";
  for (const std::string& title : fixture.folderTitles) {
    out << "title=" << title << "\n";
  }
  return out.str();
}

std::optional<DriveFixture> readFixtureDescription(const std::string& text) {
  DriveFixture fixture;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      return std::nullopt;
    }
    const std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (key == "folderId") {
      fixture.folderId = value;
    } else if (key == "fileId") {
      fixture.fileId = value;
    } else if (key == "folderPath") {
      fixture.folderPath = value;
    } else if (key == "filePath") {
      fixture.filePath = value;
    } else if (key == "databasePath") {
      fixture.databasePath = value;
    } else if (key == "mountPath") {
      fixture.mountPath = value;
    } else if (key == "title") {
      fixture.folderTitles.push_back(value);
    }
  }
  if (fixture.folderId.empty() || fixture.folderTitles.empty()) {
    return std::nullopt;
  }
  return fixture;
}

}  // namespace quillane::bench
