// quillane_floor: the least work a program can do to answer one link on the happy path, as the
// yardstick for Quillane's own start-to-answer time.
//
//   HOME=fixture quillane_floor 'tessaline://open?id=ID'
//
// It does what the resolver must do for an item that is found: list the mounts and the account
// folders, run the lookup query once, list the mount's subfolders with d_type and sort them by
// bytes, test each start folder, walk the chain, and print the terminal line. No Unicode
// normalisation, no URI parser, no event loop, no partial matches: those are what Quillane adds.

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kQuery[] =
    "WITH RECURSIVE chain(sid, depth) AS (\n"
    "  SELECT stable_id, 0 FROM items WHERE id = ?1 AND trashed = 0\n"
    "  UNION ALL\n"
    "  SELECT p.parent_stable_id, c.depth + 1 FROM chain c\n"
    "  JOIN stable_parents p ON p.item_stable_id = c.sid\n"
    "   AND p.parent_stable_id = (SELECT MIN(parent_stable_id) FROM stable_parents WHERE "
    "item_stable_id = c.sid)\n"
    "  WHERE c.depth < 64)\n"
    "SELECT i.local_title, i.is_folder FROM chain c JOIN items i ON i.stable_id = c.sid ORDER BY "
    "c.depth DESC;";

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Whether a database is in WAL mode and at rest: its header's read and write versions (bytes 18
// and 19) are 2, and neither a -wal nor a -shm file is beside it. Such a database is opened as
// immutable, the way Quillane opens it, so that reading it leaves no side files behind.
bool restingWal(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  unsigned char header[20] = {};
  const ssize_t read = pread(fd, header, sizeof header, 0);
  close(fd);
  return read == static_cast<ssize_t>(sizeof header) &&
         std::equal(header, header + 16, "SQLite format 3") && header[18] == 2 && header[19] == 2 &&
         !exists(path + "-wal") && !exists(path + "-shm");
}

// A file: URI for a path, with the bytes that a URI path cannot hold as they are escaped.
std::string fileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || std::string_view("/-._~").find(c) != std::string::npos) {
      uri.push_back(c);
    } else {
      uri += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return uri;
}

// Visible subfolders of `folder`, by byte order of their paths.
std::vector<std::string> subfolders(const std::string& folder) {
  std::vector<std::string> result;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    return result;
  }
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') {
      continue;
    }
    const std::string path = folder + "/" + entry->d_name;
    if (entry->d_type == DT_DIR ||
        ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && isDirectory(path))) {
      result.push_back(path);
    }
  }
  closedir(dir);
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const char* home = std::getenv("HOME");
  if (argc < 2 || home == nullptr) {
    return 0;
  }
  const std::string link = argv[1];
  const auto at = link.find("id=");
  const std::string id = at == std::string::npos ? "" : link.substr(at + 3);
  const std::string root = home;

  std::vector<std::string> mounts;
  for (std::string& folder : subfolders(root + "/Library/CloudStorage")) {
    if (folder.compare(folder.rfind('/') + 1, 12, "GoogleDrive-") == 0) {
      mounts.push_back(std::move(folder));
    }
  }

  std::vector<std::string> titles;
  bool isFile = false;
  for (const std::string& account :
       subfolders(root + "/Library/Application Support/Google/DriveFS")) {
    const std::string path = account + "/metadata_sqlite_db";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const int opened = restingWal(path)
                           ? sqlite3_open_v2((fileUri(path) + "?immutable=1").c_str(), &db,
                                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                           : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (opened == SQLITE_OK) {
      sqlite3_busy_timeout(db, 3000);
      if (sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
          if (const unsigned char* title = sqlite3_column_text(statement, 0)) {
            std::string name = reinterpret_cast<const char*>(title);
            std::replace(name.begin(), name.end(), '/', ':');
            titles.push_back(std::move(name));
          }
          isFile = sqlite3_column_int(statement, 1) == 0;
        }
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    if (!titles.empty()) {
      break;
    }
  }
  if (titles.empty()) {
    return 0;
  }
  const std::string fileName = isFile ? titles.back() : "";
  if (isFile) {
    titles.pop_back();
  }

  for (const std::string& mount : mounts) {
    std::vector<std::string> starts;
    for (const std::string& sub : subfolders(mount)) {
      starts.push_back(sub + "/" + titles[0]);
    }
    starts.push_back(mount + "/" + titles[0]);
    for (std::string folder : starts) {
      if (!isDirectory(folder)) {
        continue;
      }
      size_t k = 1;
      for (; k < titles.size() && isDirectory(folder + "/" + titles[k]); ++k) {
        folder += "/" + titles[k];
      }
      if (k == titles.size()) {
        const std::string file = folder + "/" + fileName;
        struct stat info {};
        const bool reveal = isFile && stat(file.c_str(), &info) == 0;
        std::printf("%s\t%s\n", reveal ? "reveal" : "open", reveal ? file.c_str() : folder.c_str());
        return 0;
      }
    }
  }
  return 0;
}
