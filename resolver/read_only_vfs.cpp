#include "resolver/read_only_vfs.h"

#include <sqlite3.h>

#include <string>

#include "platform/native_files.h"
#include "resolver/lookup_limits.h"

namespace quillane {

namespace {

constexpr char kVfsName[] = "quillane-read-only";

// SQLite allocates szOsFile bytes for each file: this header, then the default VFS's own file.
struct ReadOnlyFile {
  sqlite3_file base;
  sqlite3_file* real;
  // The database has no -shm: SQLite keeps this connection's wal-index in its heap.
  bool privateIndex;
  // The database's -shm is there but is no regular file (a FIFO, a folder): no wal-index can be
  // read from it.
  bool unusableIndex;
};

sqlite3_vfs* defaultVfs(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}
sqlite3_file* real(sqlite3_file* file) {
  return reinterpret_cast<ReadOnlyFile*>(file)->real;
}
bool privateIndex(sqlite3_file* file) {
  return reinterpret_cast<ReadOnlyFile*>(file)->privateIndex;
}
bool unusableIndex(sqlite3_file* file) {
  return reinterpret_cast<ReadOnlyFile*>(file)->unusableIndex;
}

int closeFile(sqlite3_file* file) {
  sqlite3_file* inner = real(file);
  return inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
}
int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
int refuseWrite(sqlite3_file*, const void*, int, sqlite3_int64) {
  return SQLITE_READONLY;
}
int refuseTruncate(sqlite3_file*, sqlite3_int64) {
  return SQLITE_READONLY;
}
// Nothing was written, so there is nothing to make durable.
int skipSync(sqlite3_file*, int) {
  return SQLITE_OK;
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
  return real(file)->pMethods->xFileSize(real(file), size);
}
int lock(sqlite3_file* file, int level) {
  return real(file)->pMethods->xLock(real(file), level);
}
int unlock(sqlite3_file* file, int level) {
  return real(file)->pMethods->xUnlock(real(file), level);
}
int checkReservedLock(sqlite3_file* file, int* reserved) {
  return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}
int fileControl(sqlite3_file* file, int op, void* argument) {
  return real(file)->pMethods->xFileControl(real(file), op, argument);
}
int sectorSize(sqlite3_file* file) {
  return real(file)->pMethods->xSectorSize(real(file));
}
int deviceCharacteristics(sqlite3_file* file) {
  return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// With no -shm, SQLite is told that the shared memory exists read-only and that no other
// connection has initialised it; it then builds the wal-index in its own heap (and calls none of
// the other shared-memory methods meanwhile).
int shmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** memory) {
  if (privateIndex(file)) {
    *memory = nullptr;
    return SQLITE_READONLY_CANTINIT;
  }
  if (unusableIndex(file)) {
    *memory = nullptr;
    return SQLITE_IOERR_SHMOPEN;
  }
  return real(file)->pMethods->xShmMap(real(file), page, pageSize, extend, memory);
}
int shmLock(sqlite3_file* file, int offset, int count, int flags) {
  if (privateIndex(file) || unusableIndex(file)) {
    return SQLITE_OK;
  }
  return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}
void shmBarrier(sqlite3_file* file) {
  if (!privateIndex(file) && !unusableIndex(file)) {
    real(file)->pMethods->xShmBarrier(real(file));
  }
}
// Never deletes the -shm: the deletion flag is dropped.
int shmUnmap(sqlite3_file* file, int) {
  if (privateIndex(file) || unusableIndex(file)) {
    return SQLITE_OK;
  }
  return real(file)->pMethods->xShmUnmap(real(file), 0);
}
int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
  return real(file)->pMethods->xFetch(real(file), offset, amount, pointer);
}
int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

const sqlite3_io_methods kFileMethods = {
    3,
    closeFile,
    readFile,
    refuseWrite,
    refuseTruncate,
    skipSync,
    fileSize,
    lock,
    unlock,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

// Temporary files (temp_store is memory), anything without a name and anything that is not a
// regular file are refused; every other file is opened read-only, never created, and never
// deleted on close. The default VFS opens a file in a way that would wait for a FIFO's writer, so
// the kind is found first, by a look that never waits (a FIFO named -wal, -shm or -journal, or
// named like the database, is no file that SQLite can use).
int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<ReadOnlyFile*>(file);
  wrapper->base.pMethods = nullptr;
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  wrapper->real->pMethods = nullptr;
  wrapper->privateIndex = false;
  wrapper->unusableIndex = false;
  constexpr int kTemporary = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                             SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL |
                             SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_DELETEONCLOSE;
  if (name == nullptr || (flags & kTemporary) != 0 || !isReadableRegularFile(name)) {
    return SQLITE_CANTOPEN;
  }
  const int readOnlyFlags =
      (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE)) |
      SQLITE_OPEN_READONLY;
  const int opened =
      defaultVfs(vfs)->xOpen(defaultVfs(vfs), name, wrapper->real, readOnlyFlags, outFlags);
  if (opened != SQLITE_OK) {
    // The default VFS leaves pMethods null after a failed open, unless it wants xClose called.
    if (wrapper->real->pMethods != nullptr) {
      wrapper->base.pMethods = &kFileMethods;
    }
    return opened;
  }
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
    const std::string index = std::string(name) + "-shm";
    wrapper->privateIndex = entryIsMissing(index);
    wrapper->unusableIndex = !wrapper->privateIndex && !isReadableRegularFile(index);
  }
  wrapper->base.pMethods = &kFileMethods;
  return SQLITE_OK;
}

int refuseDelete(sqlite3_vfs*, const char*, int) {
  return SQLITE_IOERR_DELETE;
}
int accessFile(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  return defaultVfs(vfs)->xAccess(defaultVfs(vfs), name, flags, result);
}
int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return defaultVfs(vfs)->xFullPathname(defaultVfs(vfs), name, size, out);
}
void* dlOpen(sqlite3_vfs* vfs, const char* name) {
  return defaultVfs(vfs)->xDlOpen(defaultVfs(vfs), name);
}
void dlError(sqlite3_vfs* vfs, int size, char* message) {
  defaultVfs(vfs)->xDlError(defaultVfs(vfs), size, message);
}
void (*dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return defaultVfs(vfs)->xDlSym(defaultVfs(vfs), handle, symbol);
}
void dlClose(sqlite3_vfs* vfs, void* handle) {
  defaultVfs(vfs)->xDlClose(defaultVfs(vfs), handle);
}
int randomness(sqlite3_vfs* vfs, int size, char* out) {
  return defaultVfs(vfs)->xRandomness(defaultVfs(vfs), size, out);
}
// SQLite pauses between its retries of a read that it cannot begin (a -wal whose header does not
// match what it read before, retried about 100 times over 10 s): once the account's turn is over
// the pauses end, so that the retries are soon spent.
int sleepFor(sqlite3_vfs* vfs, int microseconds) {
  if (accountTurnIsOver()) {
    return 0;
  }
  return defaultVfs(vfs)->xSleep(defaultVfs(vfs), microseconds);
}
int currentTime(sqlite3_vfs* vfs, double* now) {
  return defaultVfs(vfs)->xCurrentTime(defaultVfs(vfs), now);
}
int lastError(sqlite3_vfs* vfs, int size, char* message) {
  return defaultVfs(vfs)->xGetLastError(defaultVfs(vfs), size, message);
}
int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return defaultVfs(vfs)->xCurrentTimeInt64(defaultVfs(vfs), now);
}

const char* registerVfs() {
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (base == nullptr || base->iVersion < 2 || base->xCurrentTimeInt64 == nullptr) {
    return nullptr;
  }
  static sqlite3_vfs vfs = {
      2,
      static_cast<int>(sizeof(ReadOnlyFile)) + base->szOsFile,
      base->mxPathname,
      nullptr,
      kVfsName,
      base,
      openFile,
      refuseDelete,
      accessFile,
      fullPathname,
      dlOpen,
      dlError,
      dlSym,
      dlClose,
      randomness,
      sleepFor,
      currentTime,
      lastError,
      currentTimeInt64,
      nullptr,
      nullptr,
      nullptr,
  };
  return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kVfsName : nullptr;
}

}  // namespace

const char* readOnlyVfsName() {
  static const char* const name = registerVfs();
  return name;
}

}  // namespace quillane
