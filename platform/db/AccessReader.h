#pragma once
// The part of the Access reader that calls libmdb. It runs only in the child
// process that AccessFile forks, and reports through the messages of
// AccessWire.h. Internal to platform_db.
#include <string>
#include <vector>

namespace velt::db::detail {

struct AccessTask {
    std::string file;
    std::string jet3CodePage;
    bool listOnly = true;             // list the user tables ('T' each), or
    std::vector<std::string> tables;  // copy these, by their listed names
};

// The child's exit status when it ran out of the memory it may use.
inline constexpr int kReaderOutOfMemory = 7;

// Reads the file and writes the messages to `fd`, ending with 'D' on success
// or 'X' with the reason. Returns the exit code for the child: 0 after 'D'.
int runAccessReader(const AccessTask& task, int fd) noexcept;

}  // namespace velt::db::detail
