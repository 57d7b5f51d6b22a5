// The connection through which one account database is read: opened through the read-only VFS
// (read_only_vfs.h), in the way its side files call for, and restricted (restrictConnection in
// lookup_limits.h) before anything is prepared on it.
//
//   const HeapLimit heap(heapLimitBytes(databaseContentBytes(path)));
//   AccountConnection db = openAccountDatabase(path, SideFiles::other);
//   if (!db) return;   // the account knows nothing
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace quillane {

// How a database is opened, by the side files that stand beside it.
enum class SideFiles {
  // A WAL database without its -wal: no connection is using it and all its commits are in the
  // file itself (a -shm, if there is one, is stale).
  walWithoutLog,
  // Any other database: a rollback-journal one, or a WAL one with its -wal, in use or not.
  other,
};

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Owns the connection; closing it never checkpoints and never writes.
using AccountConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens the database at `databasePath` (an absolute path) read-only:
// - a WAL database without its -wal is read as immutable (no locks, no -wal, no -shm). A writer
//   that starts meanwhile writes to a new -wal, not to this file, until it checkpoints;
// - every other database is read with readonly_shm=1: a live writer's -shm is read and never
//   written (the reader takes a read mark that is already there), and with no live writer the
//   wal-index is built in this connection's memory from the -wal, so the commits it holds are
//   found. With a -wal and no -shm the VFS has SQLite do the same.
// Null when the VFS cannot be had, the open fails or a restriction cannot be set. Call it under a
// HeapLimit: the open reads the schema's first page.
AccountConnection openAccountDatabase(const std::string& databasePath, SideFiles sideFiles);

}  // namespace quillane
