#pragma once
// The first bytes of a file that the process may hold open through SQLite.
//
// On Linux, closing any descriptor of a file drops every POSIX lock the
// process holds on it, also those SQLite holds for its connections (the
// shared lock each connection of a file in WAL mode keeps for as long as it
// is open): SQLite still believes it holds them, and another program's
// last close then takes the file's log away under the running program. A
// file that a connection of this process may have open (the analysis file
// chosen again in a dialog, a merge's source) is therefore never opened and
// closed beside SQLite: its first bytes are read through SQLite's own file
// layer, which keeps a descriptor open for as long as a lock of the process
// on that file lives.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace velt::db {

// Why the first bytes could not be had: the system's error number, and
// whether the file could not be opened (missing, no permission) or not be
// read once open (a folder).
class FileHeadError : public std::system_error {
public:
    FileHeadError(int error, bool opening)
        : std::system_error(error, std::generic_category(), opening ? "open" : "read"), m_opening(opening) {}
    bool opening() const noexcept { return m_opening; }

private:
    bool m_opening;
};

// Up to `bytes` bytes from the start of `file` (fewer when the file is
// shorter). Throws FileHeadError.
std::string readFileHead(const std::filesystem::path& file, std::size_t bytes);

}  // namespace velt::db
