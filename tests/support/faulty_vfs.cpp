/*
 * Wraps SQLite's default VFS in one that can refuse chosen calls and otherwise passes them on.
 * install() copies the default VFS, replaces its file-level entry points and registers the copy
 * under its own name. x_open then pairs each SQLite file handle with a real one, and the method
 * table routes later calls through the wrappers, which consult the shared fault flags first. The
 * flags, busy count and injected count are global, so set() affects every connection using this
 * VFS at once.
 */
#include "support/faulty_vfs.hpp"

#include <sqlite3.h>

#include <cstring>

namespace fl::test {
namespace {

std::atomic<unsigned> g_faults{0};
std::atomic<int> g_busy_calls{-1};  // with kBusy: refuse this many locks, then grant (-1: all)
std::atomic<int> g_injected{0};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// SQLite sees only `base`, which must stay the first member because real() casts the handle it
// gets back to File.
struct File {
    sqlite3_file base;
    sqlite3_file* real;  // lives right behind this struct
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// Asking also counts, so call this only where a yes makes the call fail.
bool has(unsigned fault) {
    if (!(g_faults.load() & fault)) return false;
    ++g_injected;
    return true;
}

int x_close(sqlite3_file* f) {
    int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    return rc;
}
int x_read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    if (has(FaultyVfs::kReadError)) return SQLITE_IOERR_READ;
    return real(f)->pMethods->xRead(real(f), p, n, off);
}
int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    // Returns before the real write, so the bytes already on disk stay as they were.
    if (has(FaultyVfs::kFull)) return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int x_lock(sqlite3_file* f, int level) {
    if ((g_faults.load() & FaultyVfs::kBusy) && g_busy_calls.load() != 0) {
        // With set(kBusy, 2) the first two requests are refused as the count goes 2, 1, 0, and the
        // third reaches the real file. A count of -1 is never lowered, so refusals go on until the
        // next set().
        if (g_busy_calls.load() > 0) --g_busy_calls;
        ++g_injected;
        return SQLITE_BUSY;
    }
    return real(f)->pMethods->xLock(real(f), level);
}
int x_unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int x_sector_size(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int x_device(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    // `extend` is tested first so that a request merely to map existing memory is neither refused
    // nor counted.
    if (extend && has(FaultyVfs::kNoShm)) return SQLITE_IOERR_SHMSIZE;
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    // Locks on the shared memory go straight through; kBusy refuses only those requested through
    // x_lock.
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int x_shm_unmap(sqlite3_file* f, int del) {
    return real(f)->pMethods->xShmUnmap(real(f), del);
}

// Memory-mapped reads would go around x_read.
int x_fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    // Success with a null pointer tells SQLite that nothing is mapped, and it falls back to an
    // ordinary read.
    return SQLITE_OK;
}
int x_unfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// Entries are matched by position. Version 3 makes SQLite look at the shared-memory and fetch
// entries at the end.
const sqlite3_io_methods kMethods = {
    3,           x_close,   x_read,     x_write,          x_truncate,     x_sync,
    x_file_size, x_lock,    x_unlock,   x_check_reserved, x_file_control, x_sector_size,
    x_device,    x_shm_map, x_shm_lock, x_shm_barrier,    x_shm_unmap,    x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Zeroed so that a failed real open that never sets the methods leaves a null the check below
    // can rely on.
    std::memset(file->real, 0, static_cast<std::size_t>(g_real->szOsFile));
    file->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
    // SQLite calls xClose whenever the methods are set, even after a failed open, so the wrapper
    // shows methods exactly when the real file has some to close.
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}

int x_delete(sqlite3_vfs*, const char* name, int sync) {
    return g_real->xDelete(g_real, name, sync);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}

}  // namespace

void FaultyVfs::install() {
    if (!g_real) {
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = *g_real;
        g_vfs.iVersion = 1;  // only the calls forwarded below; SQLite uses defaults for the rest
        // SQLite allocates this many bytes per handle: our struct plus room for the real file
        // placed right behind it.
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.zName = kName;
        g_vfs.pNext = nullptr;
        g_vfs.xOpen = x_open;
        g_vfs.xDelete = x_delete;
        g_vfs.xAccess = x_access;
        g_vfs.xFullPathname = x_full_pathname;
        sqlite3_vfs_register(&g_vfs, 0);
    }
    set(kNone);
}

void FaultyVfs::set(unsigned faults, int busy_calls) {
    g_busy_calls = busy_calls;
    g_injected = 0;
    // Stored last, so a thread that sees the new faults also finds their counters already set.
    g_faults = faults;
}

int FaultyVfs::injected() {
    return g_injected.load();
}

}  // namespace fl::test
