#pragma once
// Slows the writes into database files (not their logs) for a while, so that
// a checkpoint, which is what writes a WAL-mode database file, lasts long
// enough for a test to act while it runs. Installed as SQLite's default file
// layer on first use (connections opened before keep theirs) and passing
// everything through unchanged whenever no SlowDatabaseWrites lives.
// Counts the writes it slowed, so that a test knows a checkpoint is under
// way. It can also stop the whole process at the next write into a
// database file (SIGSTOP), as a debugger or a suspended session stops a
// program in the middle of its checkpoint; whoever waits for the process
// sees it stopped and lets it go on with SIGCONT.

#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace velt::testsupport {

class SlowDatabaseWrites {
public:
    // Each of the next `writes` writes into a database file waits `delay`.
    SlowDatabaseWrites(int writes, std::chrono::microseconds delay) {
        install();
        state().delayMicros = delay.count();
        state().slowed = 0;
        state().budget = writes;
    }
    ~SlowDatabaseWrites() { stop(); }
    SlowDatabaseWrites(const SlowDatabaseWrites&) = delete;
    SlowDatabaseWrites& operator=(const SlowDatabaseWrites&) = delete;

    int slowed() const { return state().slowed.load(); }
    // Writes go at their own pace again.
    void stop() { state().budget = 0; }

    // The process stops itself at the next write into a database file,
    // before the write.
    void stopProcessAtNextWrite() { state().stopAtWrite = true; }

    // Waits (up to a minute, against a hang) until more than `count` writes
    // were slowed; false when none came.
    bool waitForWritesBeyond(int count) const {
        for (int i = 0; i < 60000 && slowed() <= count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return slowed() > count;
    }

private:
    struct State {
        sqlite3_vfs vfs{};
        sqlite3_vfs* real = nullptr;
        sqlite3_io_methods methods{};
        std::atomic<int> budget{0};
        std::atomic<int> slowed{0};
        std::atomic<long long> delayMicros{0};
        std::atomic<bool> stopAtWrite{false};
    };
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool database;
    };

    static State& state() {
        static State s;
        return s;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        State& s = state();
        if (reinterpret_cast<File*>(f)->database && s.stopAtWrite.exchange(false)) ::raise(SIGSTOP);
        if (reinterpret_cast<File*>(f)->database && s.budget.fetch_sub(1) > 0) {
            ++s.slowed;
            std::this_thread::sleep_for(std::chrono::microseconds(s.delayMicros.load()));
        }
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        State& s = state();
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        file->base.pMethods = nullptr;
        const int rc = s.real->xOpen(s.real, name, file->real, flags, outFlags);
        if (file->real->pMethods) {
            if (s.methods.iVersion == 0) initMethods(file->real->pMethods);
            file->base.pMethods = &s.methods;
        }
        (void)vfs;
        return rc;
    }

    static void initMethods(const sqlite3_io_methods* r) {
        sqlite3_io_methods& m = state().methods;
        m.iVersion = r->iVersion;
        m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), d, n, o);
        };
        m.xWrite = &write;
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
        m.xSync = [](sqlite3_file* f, int fl) { return real(f)->pMethods->xSync(real(f), fl); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
        m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return real(f)->pMethods->xCheckReservedLock(real(f), r);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        m.xShmMap = [](sqlite3_file* f, int i, int sz, int e, void volatile** p) {
            return real(f)->pMethods->xShmMap(real(f), i, sz, e, p);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
    }

    static void install() {
        State& s = state();
        if (s.real) return;
        s.real = sqlite3_vfs_find(nullptr);
        if (!s.real) throw std::runtime_error("no SQLite file layer");
        s.vfs = *s.real;
        s.vfs.zName = "velt-slow-database-writes";
        s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
        s.vfs.xOpen = &open;
        if (sqlite3_vfs_register(&s.vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot install the file layer");
    }
};

}  // namespace velt::testsupport
