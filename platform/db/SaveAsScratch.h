#pragma once
// The files a save-as (compactDatabaseTo) makes on its way to the copy, and
// the removal of those an interrupted one left. Internal to platform_db.
//
// A save-as makes two files that are not the copy: the page copy of one
// state of the source ("<copy>.<digits>__pages", in the temporary folder or
// beside the source or the copy) and the compacted copy before it takes its
// name ("<copy>__", beside the copy). These names (with SQLite's side files
// "-journal", "-wal" and "-shm" of them) are the programs' own: a save-as
// refuses them as the copy's name. A file under such a name is left over
// when it is a database or empty, it is not the file the caller keeps, and
// no save-as holds it: a save-as holds each of its files, from the moment it
// is made, by a lock of the file's open description on one byte far beyond
// anything SQLite reads, writes or locks, which ends with the process
// however it ends, and which no close of another descriptor drops.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace velt::db::detail {

// True when a file of that name would be taken for a save-as's own file.
bool isScratchName(const std::string& fileName);

// A file a save-as of this process is making, held while the object lives.
class ScratchFile {
public:
    // Makes `file` as a new file of `mode` and holds it. Null when a file
    // of that name is there; throws DbError (the reason in Korean) when it
    // cannot be made.
    static std::unique_ptr<ScratchFile> make(const std::filesystem::path& file, mode_t mode);
    // Removes the file and its side files while its name still names it.
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // A descriptor of the file, open for reading and writing until the
    // object goes: nothing else of SQLite's is held through it.
    int fd() const { return m_fd; }
    // True while the name names this file.
    bool named() const;
    // Removes the name (the file stays for those who have it open).
    void unname();

private:
    ScratchFile(std::filesystem::path file, int fd, dev_t dev, ino_t ino);

    std::filesystem::path m_file;
    int m_fd;
    dev_t m_dev;
    ino_t m_ino;
};

// Removes from `folder` what interrupted save-as runs left there, except
// `keep` (a file that must stay whatever its name, e.g. the source); a
// file that cannot be removed stays, quietly.
void removeLeftScratch(const std::filesystem::path& folder, const std::filesystem::path& keep);

}  // namespace velt::db::detail
