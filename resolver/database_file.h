// What a database file beside Drive for desktop says of itself before it is opened: its journal
// mode. (How much it holds, which sizes its bounds, is databaseContentBytes in lookup_limits.h.)
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "resolver/account_connection.h"

namespace quillane {

// How the database at `databasePath` must be opened (account_connection.h): walWithoutLog when
// its header marks it as a WAL database and no -wal stands beside it, else other.
SideFiles sideFilesOf(const FileSystem& fm, const std::string& databasePath);

}  // namespace quillane
