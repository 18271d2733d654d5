/*
 * Defines fsync and fdatasync in the program itself, so that a call is noted by record() and then
 * handed to the C library's function. The notes go into one list shared by all threads under a
 * mutex. A recording empties that list before it raises the flag, and recorded() lowers the flag
 * before it copies.
 */
#include "tests/support/SyncRecording.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace velt::testsupport {

namespace {

std::atomic<bool> g_recording{false};
std::mutex g_mutex;
std::vector<RecordedSync> g_syncs;

void record(int fd) {
    if (!g_recording) return;
    RecordedSync sync;
    char path[4096];
    // readlink adds no terminating zero, so the length it returns bounds the path.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (n > 0) sync.path.assign(path, static_cast<std::size_t>(n));
    struct stat st {};
    sync.folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (sync.folder) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(sync.path, ec))
            sync.names.insert(entry.path().filename().string());
    }
    const std::lock_guard lock(g_mutex);
    g_syncs.push_back(std::move(sync));
}

}  // namespace

SyncRecording::SyncRecording() {
    {
        const std::lock_guard lock(g_mutex);
        g_syncs.clear();
    }
    g_recording = true;
}

SyncRecording::~SyncRecording() {
    g_recording = false;
}

std::vector<RecordedSync> SyncRecording::recorded() {
    g_recording = false;
    const std::lock_guard lock(g_mutex);
    return g_syncs;
}

}  // namespace velt::testsupport

// The program's own definitions, found before the C library's.
extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    // RTLD_NEXT looks past this definition; calling fsync by name here would recurse without end.
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    velt::testsupport::record(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fdatasync"));
    velt::testsupport::record(fd);
    return real(fd);
}
