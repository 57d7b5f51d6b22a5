// A SQLite VFS through which a connection can read a database and nothing else: it never creates,
// writes, truncates or deletes a file, whatever the pager would like to do.
//
// It wraps the platform's default VFS. Every file is opened read-only and never created, so a
// side file that is missing stays missing (a WAL database whose -wal is missing cannot be opened
// through it: open such a database as immutable). Writes, truncations and deletions fail. Only
// regular files are opened, and no open waits: a database, -wal, -journal or -shm that is a FIFO,
// a device or a folder cannot be opened (a -shm of that kind fails the first read of the
// wal-index), so its connection fails at once instead of waiting for a FIFO's writer.
//
// The wal-index: when a WAL database has its -wal but no -shm, no other connection is using it
// (a connection in normal locking mode always has the -shm). The shared-memory calls then answer
// as a read-only -shm that no other connection has initialised (SQLITE_READONLY_CANTINIT), which
// makes SQLite build the wal-index of this one connection in its own heap memory from the -wal,
// as it does for a read-only -shm: the committed transactions in the -wal are read, and no -shm
// is made. When the -shm exists, the calls go to the default VFS; the connection must then be
// opened with the URI parameter readonly_shm=1, so that it reads the -shm and never writes it.
//
// Registered on first use, not as the default VFS; safe to call from any thread.
#pragma once

namespace quillane {

// The name to give sqlite3_open_v2 for this VFS, or nullptr when it could not be registered.
const char* readOnlyVfsName();

}  // namespace quillane
