// What a database file beside Drive for desktop says of itself before it is opened: its journal
// mode, and how much it can hold.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "resolver/account_connection.h"

namespace quillane {

// How the database at `databasePath` must be opened (account_connection.h): walWithoutLog when
// its header marks it as a WAL database and no -wal stands beside it, else other.
SideFiles sideFilesOf(const FileSystem& fm, const std::string& databasePath);

// The bytes of the database file and of its -wal, if any: what the database can hold, from which
// its bounds are sized (lookup_limits.h).
std::uint64_t databaseBytes(const std::string& databasePath);

}  // namespace quillane
