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
// The folder may be one that other users write. The new file is made as a
// new file only (a name taken, by a file or a link, is never opened), only
// its owner may read it while it is written, and everything after is done
// on the open file, never through its name. Before it takes the target's
// place the name must still hold the file written: a file or a link that
// another put under it fails the write (EEXIST), and a link never takes
// the target's place.
//
// The file a path names is the one written: a symbolic link stays a link
// and the file it points to gets the new content (its new file is made
// beside that file), where the link may be followed safely: it is the
// user's own (or the system's), or its folder is one only the user and
// the system may write. Another user's link in a folder that others may
// write is not followed: the new file replaces the link itself (in a
// folder with the sticky bit, where that is not allowed, the write is
// refused as for a file this user may not write).
//
// A file this user may not write (a read-only file, or another user's) is
// refused with the reason a write in place would have met, never replaced
// by a file of this user. New files that a process
// left beside a file when it was killed (<name>.part-<machine>-<pid>-<n>,
// made on this machine by a pid no longer running) are removed by the next
// writer in that folder; those of a running process, this one included,
// and those of another machine sharing the folder are left alone.
//
// Plain C++ over POSIX; any thread.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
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

// The sentence and, under it, the path in parentheses: the user reads why
// in Korean and which file; the system's English words are not shown.
std::string fileErrorReason(int errnum, const std::filesystem::path& path);

// Writes all the bytes to an open file, again after an interrupted call; the
// system's error number when the file takes no more, else 0.
int writeAll(int fd, std::string_view bytes);

// Who may read a file that a writer puts in place.
enum class FileAccess {
    // A file it replaces keeps its mode; a new one is made as any new file
    // of the user (0666 less the umask).
    AsBefore,
    // Its owner only (0600), whatever the file it replaces allowed.
    OwnerOnly,
};

// Whether a writer forces what it writes to the disk.
enum class FileSync {
    // The new file before it takes the name, and its folder after: every
    // file the user keeps (settings, lists, pages and workbooks saved).
    ToDisk,
    // Neither: output that the program writes again whenever it is needed
    // (the report window's own pages). Still whole or as it was under its
    // name while the system runs.
    None,
};

// The new content of one file, written beside it and put in its place
// whole. Failures name the file the user knows (the path given), never the
// new file beside it; the first failure sticks, and every later step
// returns it. A writer destroyed before commit() removes its new file.
class FileWriter {
public:
    explicit FileWriter(std::filesystem::path path, FileAccess access = FileAccess::AsBefore,
                        FileSync sync = FileSync::ToDisk);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Makes the new file beside the path (empty), after refusing a file
    // there that this user may not write. The other steps do it first when
    // it was not done.
    FileFailure open();
    // A name of the new file, once open() went through, for a library that
    // writes a file by its name: the process's own name of the open file
    // (/proc/self/fd/<n>), which reaches that file whatever another puts
    // under its name in the folder; the name in the folder only where the
    // system has no such names. Valid until commit().
    const std::string& partPath() const { return m_libraryPath; }
    // Appends to the new file.
    FileFailure write(std::string_view bytes);
    // Gives the new file its mode and forces it to the disk; nothing is
    // replaced yet.
    FileFailure finish();
    // finish(), then the new file takes the name, replacing a file there,
    // and the folder is synced.
    FileFailure commit();
    // finish(), then the new file takes the name only where none is (no
    // file, no link): EEXIST when one is, and nothing there changes. For a
    // file made under a name of its own, which another program may choose
    // at the same moment.
    FileFailure commitAsNewFile();
    // The failure so far (none while every step went through).
    const FileFailure& failure() const { return m_failure; }

private:
    FileFailure fail(int errnum);
    void discard() noexcept;
    int closeFile();

    std::filesystem::path m_path;
    FileAccess m_access;
    FileSync m_sync;
    std::filesystem::path m_target;  // the file the path names, through links
    std::string m_part;              // the new file beside the target
    std::string m_libraryPath;       // partPath()
    int m_fd = -1;
    struct stat m_held {};           // the new file as made: its device and inode
    bool m_opened = false;
    bool m_finished = false;
    bool m_committed = false;
    FileFailure m_failure;
};

// Writes `bytes` to `path` whole or not at all (FileWriter).
FileFailure writeFileWhole(const std::filesystem::path& path, std::string_view bytes,
                           FileAccess access = FileAccess::AsBefore, FileSync sync = FileSync::ToDisk);

// Copies a file whole (as writeFileWhole); the failure names the file that
// could not be read or written.
FileFailure copyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to,
                          FileAccess access = FileAccess::AsBefore, FileSync sync = FileSync::ToDisk);

// Gives the finished file `from` the name `to` as well, replacing a file
// there once it is complete: a second name of the same file where the file
// system allows it (no second write) and a file it replaces had the same
// mode, else a copy (copyFileWhole). A free name takes one call of the
// system. With FileSync::ToDisk the folder of `to` is synced. A link at
// `to` and a file there this user may not write are treated as FileWriter
// treats them.
FileFailure placeFileAs(const std::filesystem::path& from, const std::filesystem::path& to,
                        FileSync sync = FileSync::ToDisk);

// The mode a new file of the user gets: 0666 less the process's umask (read
// without setting it, which other threads would see). For files that
// another library creates with a mode of its own (SQLite's 0644, or 0600
// while a file is made) and that then become the user's.
mode_t newFileMode();

// Whether users other than this one (and the system) may change the names
// in a folder, as stat gave it: writable by others, or by a group other
// than the user's own (the user's primary group, listing nobody else).
bool othersMayWriteFolder(const struct stat& folder);

// Removes from `folder` the new files that writers of this machine left
// there when they were killed (their process is gone), as the next writer
// in that folder would: for a folder that may see no writer for a long
// time (a program's start tidies the folder where it keeps files).
void removeLeftoverNewFiles(const std::filesystem::path& folder);

// Syncs the folder of `path`, so that a name given in it outlives a power
// loss (for files that another library renames into place). Some file
// systems cannot sync a folder; nothing more can be done there.
void syncFolderOf(const std::filesystem::path& path) noexcept;

namespace testing {

// For tests, which run as root where no permission stops a write: the new
// file of every writer of `target` cannot be made, failing with `errnum`
// as a full disk or a folder the user may not write would. 0 lifts it.
void refuseNewFilesFor(const std::filesystem::path& target, int errnum);

// The moments of a writer's new file at which another program sharing the
// folder may act on it.
enum class NewFileStep {
    Made,     // made, empty (a library may write it by its name next)
    Written,  // all written, not yet finished
};

// For tests: `seam` runs at each step of every writer's new file, with the
// new file's name in the folder, as another user's program could act at
// that moment (swap the file for a link). An empty function lifts it.
void onNewFileStep(std::function<void(NewFileStep, const std::filesystem::path& part)> seam);

}  // namespace testing

}  // namespace velt
