/*
 * Registers an SQLite file layer that forwards to the default one, but asks for an injected fault
 * before each write, truncation, sync and deletion. Open places a small header in front of the
 * inner file, inside the one block SQLite allocates, and the file methods reach the inner file
 * through that header. The layer is registered once and not as the default, so a connection gets
 * it only by passing its name.
 */
#include "store_file_layer.h"

#include <sqlite3.h>

#include <cerrno>

#include "os/file_calls.h"

namespace ui {
namespace {

constexpr const char* kName = "cadhost-file-faults";

// The wrapped file: ours first, SQLite's own file right behind it.
struct File {
  // Must stay the first member: SQLite hands out a pointer to this base, and Wrapped casts it back
  // to the whole File.
  sqlite3_file base;
  sqlite3_file* real;
};

// Null asks SQLite for its default layer. The answer is kept from the first call, so later changes
// of the default do not alter where calls go.
sqlite3_vfs& Inner() {
  static sqlite3_vfs* inner = sqlite3_vfs_find(nullptr);
  return *inner;
}

File& Wrapped(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Wrapped(file).real; }

// A full disk has its own result code whatever the operation was. ENOSPC during a write gives
// SQLITE_FULL, while EIO gives SQLITE_IOERR_WRITE.
int Failure(int error, int ioCode) { return error == ENOSPC ? SQLITE_FULL : ioCode; }

// Closes the inner file only; the memory of both parts belongs to SQLite.
int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  // A nonzero value is the errno to simulate. The test precedes the real call, so a failed write
  // leaves the file's content as it was.
  if (const int error = os::file::InjectedFileFault(os::file::Call::Write)) {
    return Failure(error, SQLITE_IOERR_WRITE);
  }
  return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (const int error = os::file::InjectedFileFault(os::file::Call::Truncate)) {
    return Failure(error, SQLITE_IOERR_TRUNCATE);
  }
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (const int error = os::file::InjectedFileFault(os::file::Call::Sync)) {
    return Failure(error, SQLITE_IOERR_FSYNC);
  }
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
// The shared memory methods are forwarded without a fault check. SQLite calls them only if the
// method table says version 2 or higher.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
// Fetch and Unfetch appear only in the version 3 table, because older inner files have no such
// members to forward to.
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// The methods of a wrapped file, of the version the real file offers.
const sqlite3_io_methods* MethodsFor(const sqlite3_io_methods* real) {
  // SQLite reads the version number to decide which members it may call, so each table fills
  // exactly the members of its version. They are static because an open file keeps pointing at its
  // table.
  static const sqlite3_io_methods kMethods[3] = {
      {1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
       FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr},
      {2, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
       FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
       nullptr, nullptr},
      {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
       FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
       Fetch, Unfetch},
  };
  // Clamps to the versions known here: 0 becomes 1, 2 stays 2 and picks index 1, and 4 becomes 3,
  // hiding the newer members from SQLite.
  const int version = real->iVersion < 1 ? 1 : (real->iVersion > 3 ? 3 : real->iVersion);
  return &kMethods[version - 1];
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  File& wrapped = Wrapped(file);
  // Adding 1 steps over one whole File, to the space that szOsFile reserves for the inner file.
  wrapped.real = reinterpret_cast<sqlite3_file*>(&wrapped + 1);
  const int result = Inner().xOpen(&Inner(), name, wrapped.real, flags, outFlags);
  // SQLite calls xClose after a failed open too if pMethods is set. Copying the inner file's null
  // or non-null state keeps that decision with the inner layer.
  wrapped.base.pMethods = wrapped.real->pMethods ? MethodsFor(wrapped.real->pMethods) : nullptr;
  return result;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (const int error = os::file::InjectedFileFault(os::file::Call::Unlink)) {
    return Failure(error, SQLITE_IOERR_DELETE);
  }
  // The inner layer receives itself as first argument, not this layer, since its functions may
  // read fields of their own structure.
  return Inner().xDelete(&Inner(), name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return Inner().xAccess(&Inner(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return Inner().xFullPathname(&Inner(), name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Inner().xDlOpen(&Inner(), name); }
void DlError(sqlite3_vfs*, int size, char* out) { Inner().xDlError(&Inner(), size, out); }
// Takes the library and a symbol name and returns a pointer to a function without parameters, the
// signature SQLite prescribes.
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
  return Inner().xDlSym(&Inner(), library, symbol);
}
void DlClose(sqlite3_vfs*, void* library) { Inner().xDlClose(&Inner(), library); }
int Randomness(sqlite3_vfs*, int size, char* out) {
  return Inner().xRandomness(&Inner(), size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) { return Inner().xSleep(&Inner(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return Inner().xCurrentTime(&Inner(), out); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
  return Inner().xGetLastError ? Inner().xGetLastError(&Inner(), size, out) : 0;
}
// Needs no null check because Registered installs it only when the inner layer offers the call.
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return Inner().xCurrentTimeInt64(&Inner(), out);
}

// Runs the setup once and keeps the result, so a failed registration stays nullptr for the rest of
// the process.
sqlite3_vfs* Registered() {
  static sqlite3_vfs* layer = [] {
    // SQLite links this structure into its own list without copying it, so it must outlive the
    // function. Zero initialization leaves optional members null.
    static sqlite3_vfs vfs{};
    // Version 2 makes SQLite consider xCurrentTimeInt64 while keeping it away from the system call
    // members of version 3.
    vfs.iVersion = 2;
    // SQLite allocates this many bytes per file. With a 16-byte File and an inner size of 120 it
    // is 136, and the inner file starts at byte 16.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + Inner().szOsFile;
    vfs.mxPathname = Inner().mxPathname;
    vfs.zName = kName;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    // SQLite tests xDlOpen for null to see whether libraries can be loaded, so the four members
    // are set together or not at all.
    if (Inner().xDlOpen) {
      vfs.xDlOpen = DlOpen;
      vfs.xDlError = DlError;
      vfs.xDlSym = DlSym;
      vfs.xDlClose = DlClose;
    }
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    // When this is null, SQLite falls back to xCurrentTime.
    vfs.xCurrentTimeInt64 = Inner().iVersion >= 2 && Inner().xCurrentTimeInt64 ? CurrentTimeInt64
                                                                                : nullptr;
    // The 0 keeps the existing default layer, so other connections in the process are unaffected.
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
  }();
  return layer;
}

}  // namespace

// Also returns nullptr if registration failed. The name is a static string, so the caller may keep
// the pointer.
const char* StoreFileLayer() {
  if (!os::file::FileFaultArmed()) return nullptr;
  const sqlite3_vfs* layer = Registered();
  return layer ? layer->zName : nullptr;
}

}  // namespace ui
