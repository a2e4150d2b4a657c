// The log files' writes gathered in memory until anything else is done to the file.
#include "db/GatheredLog.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace server {
namespace {

// More than a commit of the writer's holds (a group of 64 debits is about 600 frames, 2.5 MB):
// the bytes gathered go out before a write would pass it.
constexpr int kMostGathered = 4 << 20;

sqlite3_vfs* g_base = nullptr;

// A log file's syncs, run on a thread of their own while the writer polls for their end.
class SyncThread {
 public:
  SyncThread() : thread_([this] { Loop(); }) {}
  ~SyncThread() {
    Post(kStop);
    thread_.join();
  }
  SyncThread(const SyncThread&) = delete;
  SyncThread& operator=(const SyncThread&) = delete;

  int Sync(sqlite3_file* file, int flags) {
    file_ = file;
    flags_ = flags;
    Post(kSync);
    Await(kDone, kWriterPolls);
    state_.store(kIdle, std::memory_order_relaxed);
    return rc_;
  }

 private:
  enum State { kIdle, kSync, kDone, kStop };
  // How long the writer polls for its sync (many times the disk's, beyond which it sleeps), and
  // the sync thread for the next one: longer than a commit's checkpoint (0.7 ms) takes between
  // two. At 500 us the thread slept at every checkpoint, and woken, its syncs took 185 us
  // instead of 135 for a while after.
  static constexpr std::chrono::microseconds kWriterPolls{10'000}, kSyncerPolls{2'000};

  void Loop() {
    for (;;) {
      const State next = Await(kSync, kSyncerPolls, /*orStop=*/true);
      if (next == kStop) return;
      rc_ = file_->pMethods->xSync(file_, flags_);
      Post(kDone);
    }
  }

  // The other side sees the new state at its next poll, or is woken if it gave up polling.
  void Post(State s) {
    state_.store(s, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) {
      std::lock_guard lock(mutex_);
      woken_.notify_all();
    }
  }
  State Await(State wanted, std::chrono::microseconds polls, bool orStop = false) {
    const auto ready = [&] {
      const State s = state_.load(std::memory_order_acquire);
      return s == wanted || (orStop && s == kStop);
    };
    const auto until = std::chrono::steady_clock::now() + polls;
    while (!ready()) {
      if (std::chrono::steady_clock::now() >= until) {
        std::unique_lock lock(mutex_);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        woken_.wait(lock, ready);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
        break;
      }
      std::this_thread::yield();
    }
    return state_.load(std::memory_order_acquire);
  }

  std::atomic<State> state_{kIdle};
  std::atomic<int> sleepers_{0};
  std::mutex mutex_;
  std::condition_variable woken_;
  sqlite3_file* file_ = nullptr;  // the sync's, handed over with state_
  int flags_ = 0;
  int rc_ = SQLITE_OK;
  std::thread thread_;  // last: it starts once the rest is ready
};

// A log file: the default file system's own, and the bytes written after `start` not yet given
// to it. The base file's state follows this header in the same allocation.
struct Gathered {
  sqlite3_file self;
  sqlite3_file* base;
  char* bytes;
  int size;
  int capacity;
  sqlite3_int64 start;
  SyncThread* syncer;  // started at the first sync
};
constexpr int kHead = (sizeof(Gathered) + 15) & ~15;

Gathered* Of(sqlite3_file* f) { return reinterpret_cast<Gathered*>(f); }

// The default file system takes at most 128 KiB less a byte in one write (it masks the length
// with 0x1ffff), so the gathered bytes go out in pieces of 64 KiB: one for a commit of up to 15
// frames.
constexpr int kMostPerWrite = 64 << 10;

int Flush(Gathered* g) {
  int rc = SQLITE_OK;
  for (int at = 0; at < g->size && rc == SQLITE_OK; at += kMostPerWrite)
    rc = g->base->pMethods->xWrite(g->base, g->bytes + at, std::min(kMostPerWrite, g->size - at), g->start + at);
  g->size = 0;
  return rc;
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  Gathered* g = Of(f);
  const bool follows = offset == g->start + g->size;
  if (g->size > 0 && (!follows || amount > kMostPerWrite || g->size + amount > kMostGathered)) {
    if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
  }
  if (amount > kMostPerWrite) return g->base->pMethods->xWrite(g->base, data, amount, offset);
  if (g->size + amount > g->capacity) {
    int capacity = g->capacity == 0 ? 64 << 10 : g->capacity;
    while (capacity < g->size + amount) capacity *= 2;
    auto* grown = static_cast<char*>(sqlite3_realloc(g->bytes, capacity));
    // Without memory to gather in, this write goes out on its own, after those before it.
    if (grown == nullptr) {
      if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
      return g->base->pMethods->xWrite(g->base, data, amount, offset);
    }
    g->bytes = grown;
    g->capacity = capacity;
  }
  if (g->size == 0) g->start = offset;
  std::memcpy(g->bytes + g->size, data, static_cast<std::size_t>(amount));
  g->size += amount;
  return SQLITE_OK;
}

int Close(sqlite3_file* f) {
  Gathered* g = Of(f);
  const int flushed = Flush(g);
  delete g->syncer;
  g->syncer = nullptr;
  sqlite3_free(g->bytes);
  g->bytes = nullptr;
  g->capacity = 0;
  const int rc = g->base->pMethods->xClose(g->base);
  return flushed != SQLITE_OK ? flushed : rc;
}

// Whatever reads, measures, syncs or cuts the file sees the gathered bytes on it first.
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  Gathered* g = Of(f);
  if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
  return g->base->pMethods->xRead(g->base, out, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Gathered* g = Of(f);
  if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
  return g->base->pMethods->xTruncate(g->base, size);
}
int Sync(sqlite3_file* f, int flags) {
  Gathered* g = Of(f);
  if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
  if (g->syncer == nullptr) {
    try {
      g->syncer = new SyncThread;
    } catch (...) {  // no thread to be had: this one syncs, as it would without us
      return g->base->pMethods->xSync(g->base, flags);
    }
  }
  return g->syncer->Sync(g->base, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  Gathered* g = Of(f);
  if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
  return g->base->pMethods->xFileSize(g->base, size);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  Gathered* g = Of(f);
  if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
  return g->base->pMethods->xFileControl(g->base, op, arg);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  Gathered* g = Of(f);
  *out = nullptr;
  if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
  return g->base->pMethods->iVersion >= 3 ? g->base->pMethods->xFetch(g->base, offset, amount, out) : SQLITE_OK;
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  Gathered* g = Of(f);
  return g->base->pMethods->iVersion >= 3 ? g->base->pMethods->xUnfetch(g->base, offset, page) : SQLITE_OK;
}

// The rest touch no bytes of the file.
int Lock(sqlite3_file* f, int level) { return Of(f)->base->pMethods->xLock(Of(f)->base, level); }
int Unlock(sqlite3_file* f, int level) { return Of(f)->base->pMethods->xUnlock(Of(f)->base, level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Of(f)->base->pMethods->xCheckReservedLock(Of(f)->base, out);
}
int SectorSize(sqlite3_file* f) { return Of(f)->base->pMethods->xSectorSize(Of(f)->base); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Of(f)->base->pMethods->xDeviceCharacteristics(Of(f)->base);
}
// A log file has no shared memory of its own (the database file holds it).
int ShmMap(sqlite3_file*, int, int, int, void volatile**) { return SQLITE_IOERR_SHMMAP; }
int ShmLock(sqlite3_file*, int, int, int) { return SQLITE_IOERR_SHMLOCK; }
void ShmBarrier(sqlite3_file*) {}
int ShmUnmap(sqlite3_file*, int) { return SQLITE_OK; }

const sqlite3_io_methods kLogMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  if ((flags & SQLITE_OPEN_WAL) == 0) return g_base->xOpen(g_base, name, f, flags, outFlags);
  Gathered* g = Of(f);
  g->self.pMethods = nullptr;
  g->base = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHead);
  g->base->pMethods = nullptr;
  g->bytes = nullptr;
  g->size = g->capacity = 0;
  g->start = 0;
  g->syncer = nullptr;
  const int rc = g_base->xOpen(g_base, name, g->base, flags, outFlags);
  // A base file left with methods is closed through ours even when the open failed.
  if (g->base->pMethods != nullptr) g->self.pMethods = &kLogMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_base->xFullPathname(g_base, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_base->xDlError(g_base, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_base->xDlSym(g_base, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_base->xDlClose(g_base, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_base->xRandomness(g_base, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_base->xSleep(g_base, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
  return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  if (g_base->iVersion >= 2 && g_base->xCurrentTimeInt64) return g_base->xCurrentTimeInt64(g_base, out);
  double days = 0;
  const int rc = g_base->xCurrentTime(g_base, &days);
  *out = static_cast<sqlite3_int64>(days * 86400000.0);
  return rc;
}

}  // namespace

const char* GatheredLogVfs() {
  static const char* const name = [] {
    g_base = sqlite3_vfs_find(nullptr);
    if (g_base == nullptr) throw std::runtime_error("SQLite has no default file system");
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = kHead + g_base->szOsFile;
    vfs.mxPathname = g_base->mxPathname;
    vfs.zName = "vantrelo-gathered-log";
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) throw std::runtime_error("cannot register the log's file system");
    return vfs.zName;
  }();
  return name;
}

}  // namespace server
