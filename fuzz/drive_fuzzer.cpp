// Fuzz target for drive resolution: builds a small random drive from the input (one or two
// account databases, one or two mounts with folders, files and links) in a scratch home, and
// resolves an identifier on it.
//
// Half the databases hold a chain as Google Drive for desktop keeps it ("My Drive" at the top,
// plain titles below), and a third of the links ask for its item, so that the oracles that need a
// known chain come into play often.
// Titles come from a pool that holds the awkward cases (empty, ".", "..", "/", My Drive with a
// no-break space, NFC and NFD forms, ill-formed UTF-8, control characters, long names, titles at
// and past the longest one the lookup reads) and from the input itself. A WAL database may be
// left as a writer's crash leaves it, with one item moved to the trash by a commit that only its
// -wal holds, and with both side files, the -wal alone or the -shm alone (which loses that
// commit). Besides running under the sanitizers, it checks:
//   - a folder result (exact, partial) is an existing folder, and a file result an existing
//     entry, inside one of the home's drive mounts, with no "." or ".." component;
//   - "not on disk" carries at least one title;
//   - resolving twice gives the same result (nothing is kept between calls);
//   - every file in the account folders is byte for byte what it was, and no file is added
//     (not even the -wal and -shm files that a reader of a WAL database could leave);
//   - with no mount, the result is exactly "drive not running";
//   - the lookup gives what it gives on a copy of the account folders in which SQLite, allowed to
//     write, has moved every commit into the database file and dropped the side files: the
//     read-only reading of each side-file layout finds every commit;
//   - where the input makes the answer certain, it is that answer: the fuzzer may make the item's
//     whole chain as folders under a mount's "My Drive" (and the file, for a file item), and when
//     the first account that knows the identifier has a readable database holding it once,
//     untrashed, with a chain of known titles from "My Drive" down, each a plain on-disk name
//     (ASCII, not "", "." or "..", no "/"), and no folder of an earlier mount that a walk could
//     reach first holds the same chain, the result is exactly that folder (the same file-system
//     object), or that file when it exists;
//   - shortcuts, editor files and several accounts: a planned chain may lie in a folder shared
//     with the user (no parent) that a shortcut in My Drive brings to the drive, under the
//     shortcut's own title (Drive for desktop's own schema only, which lists shortcuts); its item
//     may be an editor's file whose title carries the editor's extension or not, on disk with it;
//     and with two accounts the first may hold the same item shared with it and reached by no
//     shortcut, with titles that no mount holds. The certain answer is then the one through the
//     shortcut, with the extension, from the second account;
//   - the user's own chain wins over other people's folders named like it: the fuzzer may make
//     only the top part of the chain under "My Drive" (an item not synced yet), and copy what it
//     made into shared drives and computers named "My Drive" or "Mon Drive" of the same mount.
//     Whenever such a copy holds no more of the chain than the user's own, no result lies in it.

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/file_system.h"
#include "resolver/drive_resolver.h"
#include "resolver/lookup_limits.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace quillane;
namespace fs = std::filesystem;

const std::string kDriveFs = "Library/Application Support/Google/DriveFS/";
const std::string kCloudStorage = "Library/CloudStorage/";

const std::array<std::string, 22> kTitles = {"My Drive",
                                             "Mon Drive",
                                             "My\xC2\xA0"
                                             "Drive",
                                             "A",
                                             "B",
                                             "C",
                                             "",
                                             ".",
                                             "..",
                                             "Q1/Q2",
                                             "Q1:Q2",
                                             "caf\xC3\xA9",
                                             "cafe\xCC\x81",
                                             "bad\xFF\xFE",
                                             "tab\there",
                                             "line\nfeed",
                                             std::string(300, 'x'),
                                             "Shared drives",
                                             ".hidden",
                                             "Computers",
                                             std::string(kMaxTitleBytes, 'L'),
                                             std::string(kMaxTitleBytes + 1, 'L')};

const std::array<std::string, 5> kIds = {"root", "A1", "B2", "C3", "D4"};

// Aborts, naming the oracle's line, when `condition` is false.
void requireAt(bool condition, int line) {
  if (!condition) {
    std::fprintf(stderr, "drive_fuzzer: the check on line %d failed\n", line);
    std::abort();
  }
}
#define require(condition) requireAt((condition), __LINE__)

std::string title(FuzzedDataProvider& input) {
  if (input.ConsumeIntegralInRange(0, 7) == 0) {
    return input.ConsumeRandomLengthString(40);
  }
  return kTitles[input.ConsumeIntegralInRange<size_t>(0, kTitles.size() - 1)];
}

// Whether a title may become a name on disk here: the fixture itself never climbs out.
bool makeable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// What the fuzzer wrote into one account folder, as far as the oracles need it.
struct WrittenDatabase {
  // A database with the expected tables was written (not: another kind of file, none, or one
  // SQLite refused).
  bool readable = false;
  // Whether the account's content is known: false only when SQLite refused the write.
  bool known = true;
  std::vector<testing::DriveFsItem> items;  // by stable_id, from 1
  std::map<int, std::set<int>> parents;     // stable_id to its parents' stable_ids
  // The identifier of the lowest item of a planned chain, if the database holds one.
  std::optional<std::string> plannedId;
  // Drive for desktop's own schema (shortcut_details, unique ids) rather than the two tables.
  bool realSchema = false;
  // The planned chain's shortcut, when its top is a folder shared with the user: the shortcut's
  // stable_id, its title (in My Drive) and its target's.
  std::optional<int> shortcut;
  std::string shortcutTitle;
  int shortcutTarget = 0;
  // The planned item's MIME type, when it is an editor's file.
  std::string mimeType;
  // A copy of another account's planned item shared with this one and reached by no shortcut:
  // its titles are none that a mount holds (checked), so it places the item nowhere.
  bool sharedCopy = false;
  std::vector<std::string> sharedTitles;
};

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

enum class CrashLayout { commitKept, commitLost, failed };

// Leaves the WAL database at `path` as a writer's crash would, just after it committed the item
// `trashed` to the trash (in the -wal only): with both side files (`layout` 0), the -wal alone
// (1) or the -shm alone (2, the commit lost). The writer runs in this process and closes, which
// would checkpoint and remove the side files, so their bytes are taken while it is open and put
// back after.
CrashLayout leaveCrashLayout(const std::string& path, int trashed, int layout) {
  const std::string file = testing::readFile(path);
  sqlite3* db = nullptr;
  bool committed = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  const std::string sql =
      "PRAGMA wal_autocheckpoint=0; UPDATE items SET trashed = 1 WHERE "
      "stable_id = " +
      std::to_string(trashed);
  committed = committed && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  const std::string wal = testing::readFile(path + "-wal");
  const std::string shm = testing::readFile(path + "-shm");
  sqlite3_close(db);
  std::error_code ignored;
  fs::remove(path + "-wal", ignored);
  fs::remove(path + "-shm", ignored);
  writeBytes(path, file);
  if (!committed || wal.empty() || shm.empty()) {
    return CrashLayout::failed;
  }
  if (layout != 2) {
    writeBytes(path + "-wal", wal);
  }
  if (layout != 1) {
    writeBytes(path + "-shm", shm);
  }
  return layout == 2 ? CrashLayout::commitLost : CrashLayout::commitKept;
}

// Up to ten items with random identifiers, titles, kinds and parents. Gives their count.
int randomItems(FuzzedDataProvider& input, testing::DriveFsDatabase& db, WrittenDatabase& written) {
  const int count = input.ConsumeIntegralInRange(1, 10);
  std::set<std::pair<int, int>> links;
  std::set<std::string> ids;
  for (int stableId = 1; stableId <= count; ++stableId) {
    testing::DriveFsItem item;
    item.stableId = stableId;
    item.id = kIds[input.ConsumeIntegralInRange<size_t>(0, kIds.size() - 1)];
    if (written.realSchema && !ids.insert(*item.id).second) {
      item.id = "r" + std::to_string(stableId);  // Drive for desktop's ids are unique
    }
    item.trashed = input.ConsumeIntegralInRange(0, 5) == 0 ? 1 : 0;
    item.isFolder = input.ConsumeIntegralInRange(0, 3) == 0 ? 0 : 1;
    if (input.ConsumeIntegralInRange(0, 9) != 0) {
      item.title = title(input);
    }
    db.item(item);
    written.items.push_back(item);
    for (int p = input.ConsumeIntegralInRange(0, 2); p > 0; --p) {
      const int parent = input.ConsumeIntegralInRange(1, count + 1);  // count + 1 has no row
      if (links.insert({stableId, parent}).second) {
        db.parent(stableId, parent);
        written.parents[stableId].insert(parent);
      }
    }
  }
  return count;
}

// Titles that name themselves on disk, some of them those of the mount's own folders.
const std::array<std::string, 8> kPlainTitles = {
    "A",         "B",       "Projets", "Rapport 2026", "Shared drives", "Other computers",
    "Computers", "My Drive"};

// The editors' types and the extension each file of them bears on disk.
const std::array<std::pair<std::string, std::string>, 3> kEditors = {{
    {"application/vnd.google-apps.document", ".gdoc"},
    {"application/vnd.google-apps.spreadsheet", ".gsheet"},
    {"application/vnd.google-apps.presentation", ".gslides"},
}};

std::string editorExtensionOf(const std::string& mimeType) {
  for (const auto& [type, extension] : kEditors) {
    if (type == mimeType) {
      return extension;
    }
  }
  return "";
}

// A chain as Google Drive for desktop keeps it: "My Drive" at the top, one to four plain
// titles below, the lowest item (a folder, a file, or an editor's file) named by one of the
// fuzzer's identifiers. With Drive for desktop's own schema the titles below My Drive may instead
// lie in a folder shared with the user (no parent), which a shortcut in My Drive leads to under
// a title of its own. Gives the count of items.
int plannedChain(FuzzedDataProvider& input, testing::DriveFsDatabase& db,
                 WrittenDatabase& written) {
  const int count = 1 + input.ConsumeIntegralInRange(1, 4);
  const bool throughShortcut = written.realSchema && input.ConsumeBool();
  for (int stableId = 1; stableId <= count; ++stableId) {
    testing::DriveFsItem item;
    item.stableId = stableId;
    const bool lowest = stableId == count;
    item.id = lowest ? kIds[input.ConsumeIntegralInRange<size_t>(1, kIds.size() - 1)]
                     : "planned" + std::to_string(stableId);
    item.trashed = 0;
    item.isFolder = lowest && input.ConsumeBool() ? 0 : 1;
    item.title =
        stableId == 1
            ? std::string("My Drive")
            : kPlainTitles[input.ConsumeIntegralInRange<size_t>(0, kPlainTitles.size() - 1)];
    const bool editor = lowest && item.isFolder == 0 && input.ConsumeBool();
    if (editor) {
      const auto& [type, extension] =
          kEditors[input.ConsumeIntegralInRange<size_t>(0, kEditors.size() - 1)];
      written.mimeType = type;
      if (input.ConsumeBool()) {
        *item.title += extension;  // the title carries the extension
      }
      db.editorFile(stableId, *item.id, *item.title, type,
                    stableId > 1 && !(throughShortcut && stableId == 2)
                        ? std::optional<std::int64_t>(stableId - 1)
                        : std::nullopt);
    } else {
      db.item(item, stableId > 1 && !(throughShortcut && stableId == 2)
                        ? std::optional<std::int64_t>(stableId - 1)
                        : std::nullopt);
    }
    written.items.push_back(item);
    if (lowest) {
      written.plannedId = item.id;
    }
    if (stableId > 1 && !(throughShortcut && stableId == 2)) {
      written.parents[stableId].insert(stableId - 1);
    }
  }
  if (throughShortcut) {
    // The shared folder is item 2, with no parent; the shortcut sits in My Drive.
    const int shortcut = count + 1;
    written.shortcut = shortcut;
    written.shortcutTitle =
        kPlainTitles[input.ConsumeIntegralInRange<size_t>(0, kPlainTitles.size() - 1)];
    written.shortcutTarget = 2;
    db.shortcut(shortcut, "shortcut" + std::to_string(shortcut), written.shortcutTitle, 1, 2);
    testing::DriveFsItem item{shortcut, "shortcut" + std::to_string(shortcut), 0, 0,
                              written.shortcutTitle};
    written.items.push_back(item);
    written.parents[shortcut].insert(1);
    return shortcut;
  }
  return count;
}

// A database that holds `identifier` shared with the account: a chain of two or three folders
// (the lowest one the item) with no parent above and no shortcut, titled with names that a
// mount's random entries never make.
void writeSharedCopy(const std::string& path, const std::string& identifier,
                     WrittenDatabase& written) {
  testing::DriveFsDatabase db;
  written = WrittenDatabase{};
  written.realSchema = true;
  written.sharedCopy = true;
  for (int stableId = 1; stableId <= 3; ++stableId) {
    const std::string title = "Partage " + std::to_string(stableId);
    testing::DriveFsItem item{
        stableId, stableId == 3 ? identifier : "copy" + std::to_string(stableId), 0, 1, title};
    db.item(item, stableId > 1 ? std::optional<std::int64_t>(stableId - 1) : std::nullopt);
    written.items.push_back(item);
    if (stableId > 1) {
      written.parents[stableId].insert(stableId - 1);
    }
    written.sharedTitles.push_back(title);
  }
  std::error_code ignored;
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    fs::remove(path + side, ignored);
  }
  try {
    db.write(path, testing::DriveFsLayout::real());
    written.readable = true;
  } catch (const std::exception&) {
    written.known = false;
  }
}

WrittenDatabase writeDatabase(FuzzedDataProvider& input, const std::string& path) {
  WrittenDatabase written;
  switch (input.ConsumeIntegralInRange(0, 10)) {
    case 0:  // not a database at all
      std::ofstream(path, std::ios::binary) << input.ConsumeRandomLengthString(200);
      return written;
    case 1:  // a folder where the file should be
      fs::create_directories(path);
      return written;
    case 2:  // no database in this account
      return written;
    case 3:  // a FIFO, which an open for reading would wait on for ever
      mkfifo(path.c_str(), 0644);
      return written;
    default:
      break;
  }
  testing::DriveFsDatabase db;
  written.realSchema = input.ConsumeBool();
  int count = 0;
  if (input.ConsumeBool()) {
    count = plannedChain(input, db, written);
  } else {
    count = randomItems(input, db, written);
  }
  const testing::DriveFsLayout layout{
      input.ConsumeBool(), input.ConsumeBool(),
      written.realSchema ? testing::DriveFsSchema::real : testing::DriveFsSchema::twoTables};
  try {
    db.write(path, layout);
    written.readable = true;
  } catch (const std::exception&) {
    // A fixture SQLite refuses is simply a missing database, but what it holds is not known.
    written.known = false;
    return written;
  }
  if (layout.wal && input.ConsumeBool()) {
    const int trashed = input.ConsumeIntegralInRange(1, count);
    switch (leaveCrashLayout(path, trashed, input.ConsumeIntegralInRange(0, 2))) {
      case CrashLayout::commitKept:
        written.items[static_cast<size_t>(trashed - 1)].trashed = 1;
        break;
      case CrashLayout::commitLost:
        break;
      case CrashLayout::failed:
        written.known = false;
    }
  }
  return written;
}

// A title that names itself on disk, unchanged by any rule of the resolver: not empty, not "."
// or "..", no "/" (which Drive for desktop turns into ":") or NUL, ASCII only (no Unicode
// normalisation or ill-formed UTF-8 in play), and short enough for a file name.
bool plainName(const std::optional<std::string>& title) {
  return title && makeable(*title) && title->size() <= 255 &&
         std::all_of(title->begin(), title->end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The item's title chain, "My Drive" first, and whether it is a file, when the databases make
// it certain: the first account whose database holds the identifier untrashed is readable and
// holds it once, and the walk up through the smallest parents meets only items with plain names,
// no missing row and no cycle, up to an item with no parent titled "My Drive".
struct CertainChain {
  std::vector<std::string> titles;
  bool isFile = false;
  // For a file: the name it bears on disk (with its editor's extension) and, for an editor's
  // file whose title lacks the extension, the title alone, which is tried first.
  std::string fileName;
  std::optional<std::string> triedFirst;
  // The chain of the item's own titles, when it is reached through a shortcut.
  std::vector<std::string> ownTitles;
};

std::optional<CertainChain> certainChain(const std::vector<WrittenDatabase>& accounts,
                                         const std::string& identifier, bool sharedCopiesOffDisk) {
  for (const WrittenDatabase& account : accounts) {
    if (!account.known) {
      return std::nullopt;
    }
    if (account.sharedCopy) {
      // It knows the item and places it nowhere, when none of its titles is on disk.
      if (!sharedCopiesOffDisk) {
        return std::nullopt;
      }
      continue;
    }
    std::vector<const testing::DriveFsItem*> matches;
    for (const testing::DriveFsItem& item : account.items) {
      if (item.id == identifier && item.trashed == 0) {
        matches.push_back(&item);
      }
    }
    if (!account.readable || matches.empty()) {
      continue;
    }
    if (matches.size() != 1) {
      return std::nullopt;
    }
    CertainChain chain;
    chain.isFile = matches.front()->isFolder == 0;
    std::set<std::int64_t> seen;
    bool throughShortcut = false;
    for (std::int64_t sid = matches.front()->stableId;;) {
      if (sid < 1 || sid > static_cast<std::int64_t>(account.items.size()) ||
          !seen.insert(sid).second) {
        return std::nullopt;  // a missing row or a cycle
      }
      const testing::DriveFsItem& item = account.items[static_cast<size_t>(sid - 1)];
      if (!plainName(item.title)) {
        return std::nullopt;
      }
      chain.titles.insert(chain.titles.begin(), *item.title);
      if (!throughShortcut) {
        chain.ownTitles.insert(chain.ownTitles.begin(), *item.title);
      }
      const auto parents = account.parents.find(static_cast<int>(sid));
      if (parents == account.parents.end()) {
        // A folder shared with the user: on disk under its shortcut's title, where the shortcut
        // sits (when the shortcut is not in the trash).
        if (account.realSchema && account.shortcut && sid == account.shortcutTarget &&
            account.items[static_cast<size_t>(*account.shortcut - 1)].trashed == 0) {
          chain.titles.front() = account.shortcutTitle;
          throughShortcut = true;
          sid = 1;
          continue;
        }
        break;
      }
      sid = *parents->second.begin();
    }
    if (!throughShortcut) {
      chain.ownTitles.clear();
    }
    if (chain.isFile) {
      const std::string extension = editorExtensionOf(account.mimeType);
      const std::string& title = chain.titles.back();
      const bool carries =
          !extension.empty() && title.size() > extension.size() && title.ends_with(extension);
      chain.fileName = extension.empty() || carries ? title : title + extension;
      if (!extension.empty() && !carries) {
        chain.triedFirst = title;
      }
    }
    const size_t folders = chain.titles.size() - (chain.isFile ? 1 : 0);
    if (folders == 0 || chain.titles.front() != "My Drive") {
      return std::nullopt;
    }
    return chain;
  }
  return std::nullopt;
}

bool sameEntry(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isFolderAt(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool sameFolder(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether a folder other than `made` holds `rest` (the chain below "My Drive") where a walk
// could meet it before `made` in mount `ours`: below any entry of an earlier mount, or that
// entry's "My Drive", or that mount's own "My Drive". In our own mount the folder "My Drive" is
// the first start folder of a chain that names it, so nothing there comes first. Entries are
// taken widely (hidden ones and files too): a needless skip costs an oracle, a missed rival
// would be a false finding.
bool rivalChain(const std::vector<std::string>& mounts, size_t ours,
                const std::vector<std::string>& rest, const std::string& made) {
  std::string below;
  for (const std::string& title : rest) {
    below += "/" + title;
  }
  const auto rival = [&](const std::string& start) {
    return isFolderAt(start + below) && !sameFolder(start + below, made);
  };
  for (size_t m = 0; m < ours; ++m) {
    std::error_code ignored;
    std::vector<std::string> starts;
    for (const auto& entry : fs::directory_iterator(mounts[m], ignored)) {
      starts.push_back(entry.path().string() + "/My Drive");
      starts.push_back(entry.path().string());
    }
    starts.push_back(mounts[m] + "/My Drive");
    if (std::any_of(starts.begin(), starts.end(), rival)) {
      return true;
    }
  }
  return false;
}

// Other people's folders named like the user's own drive, in one mount.
const std::array<std::string, 4> kCopyRoots = {"Shared drives/My Drive", "Shared drives/Mon Drive",
                                               "Other computers/My Drive", "Computers/Mon Drive"};

// Whether `path` is `root` or lies below it, by their text.
bool inside(const std::string& path, const std::string& root) {
  return path == root || path.starts_with(root + "/");
}

// Whether `path` and its parent are real folders, not links: a copy made through a link that the
// random entries left would share folders with the user's own drive.
bool plainFolders(const std::string& path) {
  struct stat info {};
  struct stat parent {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         lstat(fs::path(path).parent_path().c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
}

std::string resultPath(const ResolveResult& result) {
  if (const auto* exact = std::get_if<ResolveResult::Exact>(&result.value)) {
    return exact->url.path();
  }
  if (const auto* partial = std::get_if<ResolveResult::Partial>(&result.value)) {
    return partial->url.path();
  }
  if (const auto* file = std::get_if<ResolveResult::File>(&result.value)) {
    return file->url.path();
  }
  return "";
}

void makeMount(FuzzedDataProvider& input, const testing::ScratchDir& home,
               const std::string& mount) {
  home.makeFolder(mount);
  const int entries = input.ConsumeIntegralInRange(0, 12);
  for (int e = 0; e < entries; ++e) {
    std::string path = mount;
    bool ok = true;
    for (int depth = input.ConsumeIntegralInRange(1, 4); depth > 0 && ok; --depth) {
      const std::string name = title(input);
      ok = makeable(name);
      path += "/" + name;
    }
    if (!ok) {
      continue;
    }
    std::error_code ignored;
    switch (input.ConsumeIntegralInRange(0, 5)) {
      case 0:
        fs::create_directories(fs::path(home.at(path)).parent_path(), ignored);
        std::ofstream(home.at(path)) << "file";
        break;
      case 1:  // a link back to the mount: a loop for any walk that follows it
        fs::create_directories(fs::path(home.at(path)).parent_path(), ignored);
        fs::create_directory_symlink(home.at(mount), home.at(path), ignored);
        break;
      case 2:  // a broken link
        fs::create_directories(fs::path(home.at(path)).parent_path(), ignored);
        fs::create_symlink(home.at(path) + "-missing", home.at(path), ignored);
        break;
      default:
        fs::create_directories(home.at(path), ignored);
    }
  }
}

std::map<std::string, std::string> accountFiles(const testing::ScratchDir& home) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(home.at(kDriveFs), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_regular_file(ignored)) {
      files[it->path().string()] = testing::readFile(it->path().string());
    }
  }
  return files;
}

// A copy of the account folders of `home` in `copy`, each database with every commit moved
// into its file and no side file left (SQLite recovers the -wal, checkpoints it and leaves WAL
// mode). False when a database could not be brought there.
bool settledCopy(const testing::ScratchDir& home, const testing::ScratchDir& copy) {
  std::error_code error;
  fs::create_directories(copy.at("Library/Application Support/Google"), error);
  fs::copy(home.at(kDriveFs), copy.at(kDriveFs), fs::copy_options::recursive, error);
  if (error) {
    return false;
  }
  for (const auto& account : fs::directory_iterator(copy.at(kDriveFs), error)) {
    const std::string path = account.path().string() + "/metadata_sqlite_db";
    sqlite3* db = nullptr;
    const bool settled =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!settled || fs::exists(path + "-wal") || fs::exists(path + "-shm")) {
      return false;
    }
  }
  return !error;
}

bool insideAMount(const testing::ScratchDir& home, const std::string& path) {
  if (!path.starts_with(home.at(kCloudStorage + "GoogleDrive-"))) {
    return false;
  }
  for (const auto& part : fs::path(path)) {
    if (part == "." || part == "..") {
      return false;
    }
  }
  return true;
}

void checkResult(const testing::ScratchDir& home, const ResolveResult& result) {
  if (const auto* exact = std::get_if<ResolveResult::Exact>(&result.value)) {
    require(insideAMount(home, exact->url.path()));
    require(RealFileSystem().isFolder(exact->url.path()));
  } else if (const auto* partial = std::get_if<ResolveResult::Partial>(&result.value)) {
    require(insideAMount(home, partial->url.path()));
    require(RealFileSystem().isFolder(partial->url.path()));
  } else if (const auto* file = std::get_if<ResolveResult::File>(&result.value)) {
    require(insideAMount(home, file->url.path()));
    require(RealFileSystem().exists(file->url.path()));
  } else if (const auto* notOnDisk = std::get_if<ResolveResult::NotOnDisk>(&result.value)) {
    require(!notOnDisk->titles.empty());
  }
}

// Whether any entry below the mounts (hidden ones and files too, links not followed) bears one of
// `names`.
bool namedOnDisk(const std::vector<std::string>& mounts, const std::vector<std::string>& names) {
  for (const std::string& mount : mounts) {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(mount, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      const std::string name = it->path().filename().string();
      if (std::find(names.begin(), names.end(), name) != names.end()) {
        return true;
      }
    }
  }
  return false;
}

// Whether `folders` (a chain of a root other than My Drive), or the same without its top, could
// be walked whole from a start folder outside My Drive in any mount: below any entry of the mount
// but its My Drive, or in the mount itself. Entries are taken widely, as in rivalChain.
bool walkableOutsideMyDrive(const std::vector<std::string>& mounts,
                            const std::vector<std::string>& folders) {
  for (size_t skip = 0; skip < std::min<size_t>(folders.size(), 2); ++skip) {
    std::string below;
    for (size_t t = skip; t < folders.size(); ++t) {
      below += "/" + folders[t];
    }
    for (const std::string& mount : mounts) {
      std::error_code ignored;
      std::vector<std::string> starts = {mount};
      for (const auto& entry : fs::directory_iterator(mount, ignored)) {
        if (entry.path().filename() != "My Drive") {
          starts.push_back(entry.path().string());
        }
      }
      if (std::any_of(starts.begin(), starts.end(),
                      [&](const std::string& start) { return isFolderAt(start + below); })) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const testing::ScratchDir home;
  const int accounts = input.ConsumeIntegralInRange(0, 2);
  std::vector<WrittenDatabase> written;
  for (int a = 0; a < accounts; ++a) {
    const std::string folder = home.makeFolder(kDriveFs + "account" + std::to_string(a));
    written.push_back(writeDatabase(input, folder + "/metadata_sqlite_db"));
  }
  // The first account may hold the second's planned item shared with it, with no shortcut.
  if (accounts == 2 && written[1].plannedId && input.ConsumeBool()) {
    writeSharedCopy(home.at(kDriveFs + "account0/metadata_sqlite_db"), *written[1].plannedId,
                    written[0]);
  }
  const int mounts = input.ConsumeIntegralInRange(0, 2);
  std::vector<std::string> mountPaths;
  for (int m = 0; m < mounts; ++m) {
    const std::string mount = kCloudStorage + "GoogleDrive-" + std::string(1, char('a' + m));
    makeMount(input, home, mount);
    mountPaths.push_back(home.at(mount));
  }
  std::string identifier;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: {  // the item of a planned chain, where there is one
      const auto planned = std::find_if(written.begin(), written.end(),
                                        [](const WrittenDatabase& w) { return w.plannedId; });
      identifier = planned != written.end() ? *planned->plannedId : kIds[0];
      break;
    }
    case 1:
      identifier = kIds[input.ConsumeIntegralInRange<size_t>(0, kIds.size() - 1)];
      break;
    default:
      identifier = input.ConsumeRandomLengthString(40);
  }

  // The certain answer, when the fuzzer makes the item's chain on disk itself.
  std::optional<ResolveResult::Case> certain;
  // The copies of the user's own chain in other people's folders, each with whether it holds
  // more of the chain than the user's own (then it may serve).
  std::vector<std::pair<std::string, bool>> copies;
  std::vector<std::string> sharedTitles;
  for (const WrittenDatabase& account : written) {
    sharedTitles.insert(sharedTitles.end(), account.sharedTitles.begin(),
                        account.sharedTitles.end());
  }
  const std::optional<CertainChain> chain =
      identifier == "root"
          ? std::nullopt
          : certainChain(written, identifier, !namedOnDisk(mountPaths, sharedTitles));
  if (chain && mounts > 0 && input.ConsumeBool()) {
    const size_t ours = input.ConsumeIntegralInRange<size_t>(0, mountPaths.size() - 1);
    const std::vector<std::string> rest(chain->titles.begin() + 1,
                                        chain->titles.end() - (chain->isFile ? 1 : 0));
    // All of the chain, or its top part only: the rest is not synced yet.
    const size_t made =
        input.ConsumeBool() ? rest.size() : input.ConsumeIntegralInRange<size_t>(0, rest.size());
    std::string below;
    for (size_t t = 0; t < made; ++t) {
      below += "/" + rest[t];
    }
    const std::string folder = mountPaths[ours] + "/My Drive" + below;
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string file = folder + "/" + chain->fileName;
    const bool makesFile = made == rest.size() && chain->isFile && input.ConsumeBool();
    if (makesFile) {
      std::ofstream(file) << "file";
    }
    const bool userMade = !error && isFolderAt(folder);
    for (const std::string& root : kCopyRoots) {
      if (!input.ConsumeBool()) {
        continue;
      }
      const std::string copy = mountPaths[ours] + "/" + root;
      std::error_code copyError;
      fs::create_directories(copy + below, copyError);
      if (makesFile) {
        std::ofstream(copy + below + "/" + chain->fileName) << "file";
      }
      // The oracle holds where no title below the top names My Drive again (a second walk would
      // then start in the copies' parents, where a complete walk counts).
      const bool namesMyDriveAgain = std::any_of(rest.begin(), rest.end(), [](const auto& t) {
        return t == "My Drive" || t == "Mon Drive";
      });
      if (copyError || !userMade || namesMyDriveAgain || !plainFolders(copy)) {
        continue;
      }
      const bool deeper = made < rest.size() && isFolderAt(copy + below + "/" + rest[made]);
      copies.emplace_back(copy, deeper);
    }
    // Reached through a shortcut, the item's own chain is walked first: it must lead nowhere.
    std::vector<std::string> ownFolders = chain->ownTitles;
    if (chain->isFile && !ownFolders.empty()) {
      ownFolders.pop_back();
    }
    const bool ownChainLeadsNowhere =
        chain->ownTitles.empty() || (!ownFolders.empty() && ownFolders.front() != "My Drive" &&
                                     !walkableOutsideMyDrive(mountPaths, ownFolders));
    // An editor's file whose title lacks the extension is looked for by its title first.
    const bool triedFirstMissing =
        !chain->triedFirst || !fs::exists(folder + "/" + *chain->triedFirst);
    if (made == rest.size() && userMade && ownChainLeadsNowhere && triedFirstMissing &&
        !rivalChain(mountPaths, ours, rest, folder)) {
      struct stat info {};
      if (chain->isFile && stat(file.c_str(), &info) == 0) {
        certain = ResolveResult::File{FileURL(file)};
      } else {
        certain = ResolveResult::Exact{FileURL(folder, true)};
      }
    }
  }

  const auto before = accountFiles(home);
  testing::RecordingFileSystem fm(home.url());
  const DriveResolver resolver(fm);
  // Only where every account holds a database the fuzzer wrote: a FIFO or a folder is not copied
  // as it stands.
  const bool allDatabases =
      std::all_of(written.begin(), written.end(),
                  [](const WrittenDatabase& account) { return account.readable; });
  if (allDatabases && !written.empty() && identifier != "root") {
    const testing::ScratchDir copy;
    const auto chain = resolver.lookupChain(identifier);
    if (settledCopy(home, copy)) {
      const RealFileSystem copyFm(copy.url());
      require(DriveResolver(copyFm).lookupChain(identifier) == chain);
    }
  }
  const ResolveResult first = resolver.resolve(identifier);
  checkResult(home, first);
  if (mounts == 0) {
    require(std::holds_alternative<ResolveResult::DriveNotRunning>(first.value));
  }
  if (const auto* folder = certain ? std::get_if<ResolveResult::Exact>(&*certain) : nullptr) {
    const auto* exact = std::get_if<ResolveResult::Exact>(&first.value);
    require(exact != nullptr && sameFolder(exact->url.path(), folder->url.path()));
  }
  if (const auto* file = certain ? std::get_if<ResolveResult::File>(&*certain) : nullptr) {
    const auto* found = std::get_if<ResolveResult::File>(&first.value);
    require(found != nullptr && sameEntry(found->url.path(), file->url.path()));
  }
  for (const auto& [copy, deeper] : copies) {
    require(deeper || !inside(resultPath(first), copy));
  }
  require(resolver.resolve(identifier) == first);
  const auto after = accountFiles(home);
  require(after == before);
  return 0;
}
