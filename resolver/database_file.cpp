#include "resolver/database_file.h"

#include <algorithm>
#include <array>

#include "platform/native_files.h"

namespace quillane {

namespace {

// Whether the database file's header marks it as being in WAL journal mode (the read and write
// format versions, bytes 18 and 19, are 2).
bool headerSaysWal(const std::string& databasePath) {
  std::array<unsigned char, 20> header{};
  constexpr unsigned char kMagic[] = "SQLite format 3";
  return readFileStart(databasePath, header.data(), header.size()) &&
         std::equal(std::begin(kMagic), std::end(kMagic), header.begin()) && header[18] == 2 &&
         header[19] == 2;
}

}  // namespace

SideFiles sideFilesOf(const FileSystem& fm, const std::string& databasePath) {
  return headerSaysWal(databasePath) && !fm.exists(databasePath + "-wal") ? SideFiles::walWithoutLog
                                                                          : SideFiles::other;
}

}  // namespace quillane
