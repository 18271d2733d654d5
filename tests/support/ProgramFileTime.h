#pragma once
// Gives the running test program's file another modification time for a
// while, as a copy or an installation does, and puts the old one back (to
// the nanosecond, so that the build sees no change).
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <stdexcept>
#include <string>

namespace velt::testsupport {

class ProgramFileTime {
public:
    // `seconds`: the new time, seconds since 1970.
    explicit ProgramFileTime(std::time_t seconds) {
        char path[PATH_MAX] = {};
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) throw std::runtime_error("the program file cannot be named");
        m_path.assign(path, static_cast<std::size_t>(n));
        struct stat before {};
        if (::stat(m_path.c_str(), &before) != 0) throw std::runtime_error("no program file " + m_path);
        m_times[0] = before.st_atim;
        m_times[1] = before.st_mtim;
        const timespec changed[2] = {{seconds, 0}, {seconds, 0}};
        if (::utimensat(AT_FDCWD, m_path.c_str(), changed, 0) != 0)
            throw std::runtime_error("the time of " + m_path + " cannot be set");
    }
    ~ProgramFileTime() { ::utimensat(AT_FDCWD, m_path.c_str(), m_times, 0); }
    ProgramFileTime(const ProgramFileTime&) = delete;
    ProgramFileTime& operator=(const ProgramFileTime&) = delete;

private:
    std::string m_path;
    timespec m_times[2] = {};
};

}  // namespace velt::testsupport
