#pragma once
// The file a save-as (copyDatabaseTo) writes its copy into before the copy
// takes its name, and the removal of those an interrupted one left.
// Internal to platform_db.
//
// The programs know such a file by a record, never by its name or its
// bytes: a line in a record in the user's working folder (SaveAsFiles.dat:
// the user's id, the file's device, inode and birth time, where its file
// system keeps one, and its absolute name), written once the file is made
// and held, before anything is written into it; the line goes once the
// file is gone or has become the copy. Where the file system makes a file
// without a name (O_TMPFILE), the file is made so, held, recorded and then
// given its name, the last two under one lock of the record: a file killed
// on its way either has no name (and is gone with its process) or has its
// line. Elsewhere a line without an inode is written before the file is
// made by its name, and the inode once it is held. A save-as holds its
// file, from before its inode is recorded until it ends, by a lock of the
// file's open description on one byte far beyond anything SQLite locks: it
// ends with the process however the process ends, and no close of another
// descriptor drops it. The record is changed under flock(), which never
// meets SQLite's locks.
//
// The clean-up acts only on the record's lines of this user: on a line with
// a device and inode whose name still names that very file (born at that
// time: an inode number is given again to a later file), a regular file
// of this user, that no process holds a lock on (nor on its "-shm") and
// that no save-as of this process is making; it then removes the file and
// its side files, whatever is in them. A line whose name leads to no file
// or to another file, or that has no inode yet, is dropped and never acted
// on; another user's line stays. So:
// - the record lost or removed: what interrupted save-as runs left stays,
//   and nothing else is removed;
// - a user's file put at a recorded name is another file (another inode,
//   or the same number born later): it stays;
// - on a file system that cannot make a file without a name, a save-as
//   killed between making its file and recording the inode leaves an
//   empty file, which stays.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace velt::db::detail {

// A file a save-as of this process is making, recorded and held while the
// object lives.
class ScratchFile {
public:
    // Makes `file` (an absolute name) as a new file of `mode`, holds and
    // records it. Null when a file of that name is there; throws
    // std::system_error (the system's error number) when it cannot be made.
    // `made` (tests) is called once the file is there (without its name
    // where it is made so), before its inode is recorded.
    static std::unique_ptr<ScratchFile> make(const std::filesystem::path& file, mode_t mode,
                                             const std::function<void()>& made = {});
    // Removes the file and its side files while its name still names it,
    // then its line of the record.
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // A descriptor of the file, open for reading and writing until the
    // object goes: nothing of SQLite's is held through it.
    int fd() const { return m_fd; }
    // True while the name names this file.
    bool named() const;

private:
    ScratchFile(std::filesystem::path file, int fd, dev_t dev, ino_t ino);
    // The same, by its name from the start.
    static std::unique_ptr<ScratchFile> makeNamed(const std::filesystem::path& file, mode_t mode,
                                                  const std::function<void()>& made);

    std::filesystem::path m_file;
    int m_fd;
    dev_t m_dev;
    ino_t m_ino;
};

// Removes what interrupted save-as runs of this user left, as the record
// lists it (above); a file that cannot be removed stays, quietly, with its
// line.
void removeLeftScratch();

// The record's file in the working folder (tests).
std::filesystem::path scratchRecord();

// Tests: files are made by their names, as where the file system refuses a
// file without a name.
void setUnnamedFilesRefused(bool refused);

}  // namespace velt::db::detail
