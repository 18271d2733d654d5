#pragma once
// Writing a whole file in the programs' folders (chart pictures, report
// pages, the small files of the working folder, copies handed to the user),
// and the words a user reads when it fails: a Korean sentence for the
// reason (a full disk, no permission, a read-only disk, a missing folder
// ...) and, on a line of its own, the file and the system's own words in
// parentheses, as the database's failures are told.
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

// Writes `bytes` to `path` whole or not at all: into a new file beside it,
// forced to the disk, then renamed over the path. On failure the new file
// is removed and an earlier file of that name stays as it was.
FileFailure writeFileWhole(const std::filesystem::path& path, std::string_view bytes);

// Copies a file whole (as writeFileWhole); the failure names the file that
// could not be read or written.
FileFailure copyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velt
