#pragma once
// Writing a whole file in the programs' folders (chart pictures, report
// pages, the small files of the working folder, the data-source registry,
// reservation.sav, copies handed to the user), and the words a user reads
// when it fails: a Korean sentence for the reason (a full disk, no
// permission, a read-only disk, a missing folder ...) and, on a line of its
// own, the file and the system's own words in parentheses, as the
// database's failures are told.
//
// Every file the programs replace goes through FileWriter: the new content
// goes into a new file beside the old one, is forced to the disk, gets the
// old file's mode, and only then takes the name (one rename), after which
// the folder is synced so that the new name outlives a power loss. A
// failure at any step removes the new file and leaves the old one as it
// was.
//
// Plain C++ over POSIX; any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace velt {

// What went wrong with which file; no error number means no failure.
struct FileFailure {
    int errnum = 0;
    std::filesystem::path path;
    explicit operator bool() const { return errnum != 0; }
    // fileErrorReason(errnum, path).
    std::string reason() const;
};

// The Korean sentence for a system error number of a file operation.
std::string fileErrorSentence(int errnum);

// The sentence and, under it, "(path: the system's words)" in English.
std::string fileErrorReason(int errnum, const std::filesystem::path& path);

// Who may read a file that a writer puts in place.
enum class FileAccess {
    // A file it replaces keeps its mode; a new one is made as any new file
    // of the user (0666 less the umask).
    AsBefore,
    // Its owner only (0600), whatever the file it replaces allowed.
    OwnerOnly,
};

// The new content of one file, written beside it and put in its place
// whole. Failures name the file the user knows (the path given), never the
// new file beside it; the first failure sticks, and every later step
// returns it. A writer destroyed before commit() removes its new file.
class FileWriter {
public:
    explicit FileWriter(std::filesystem::path path, FileAccess access = FileAccess::AsBefore);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Makes the new file beside the path (empty). The other steps do it
    // first when it was not done.
    FileFailure open();
    // Appends to the new file.
    FileFailure write(std::string_view bytes);
    // Forces the new file to the disk, gives it its mode and closes it;
    // nothing is replaced yet.
    FileFailure finish();
    // finish(), then the new file takes the name, replacing a file there,
    // and the folder is synced.
    FileFailure commit();
    // The failure so far (none while every step went through).
    const FileFailure& failure() const { return m_failure; }

private:
    FileFailure fail(int errnum);
    void discard() noexcept;

    std::filesystem::path m_path;
    FileAccess m_access;
    std::string m_part;  // the new file beside the path
    int m_fd = -1;
    bool m_finished = false;
    bool m_committed = false;
    FileFailure m_failure;
};

// Writes `bytes` to `path` whole or not at all (FileWriter).
FileFailure writeFileWhole(const std::filesystem::path& path, std::string_view bytes,
                           FileAccess access = FileAccess::AsBefore);

// Copies a file whole (as writeFileWhole); the failure names the file that
// could not be read or written.
FileFailure copyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to,
                          FileAccess access = FileAccess::AsBefore);

// Gives the finished file `from` the name `to` as well, replacing a file
// there once it is complete: a second name of the same file where the file
// system allows it (no second write) and a file it replaces had the same
// mode, else a copy (copyFileWhole). The folder of `to` is synced.
FileFailure placeFileAs(const std::filesystem::path& from, const std::filesystem::path& to);

// Syncs the folder of `path`, so that a name given in it outlives a power
// loss (for files that another library renames into place). Some file
// systems cannot sync a folder; nothing more can be done there.
void syncFolderOf(const std::filesystem::path& path) noexcept;

namespace testing {

// For tests, which run as root where no permission stops a write: the new
// file of every writer of `target` cannot be made, failing with `errnum`
// as a full disk or a folder the user may not write would. 0 lifts it.
void refuseNewFilesFor(const std::filesystem::path& target, int errnum);

}  // namespace testing

}  // namespace velt
