#pragma once
// What an interrupted save-as leaves: a save-as (copyDatabaseTo) in a child
// process of the test, killed (kill -9, as a crash or a logout ends it) at a
// step of its own.

#include "platform/db/Compaction.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace velt::testsupport {

// Saves `source` as `copy` in a child process and kills it at `step` (at
// Copying, once the copy's file holds bytes): "" when it got there, else
// why not. The child has this process's environment (its working folder).
inline std::string killSaveAsAt(velt::db::CopyStep step, const std::filesystem::path& source,
                                const std::filesystem::path& copy) {
    int ready[2];
    if (::pipe(ready) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(ready[0]);
        velt::db::setCopyHook([&](velt::db::CopyStep s, const std::filesystem::path& file) {
            if (s != step) return;
            std::error_code ec;
            const char said = s == velt::db::CopyStep::Copying && std::filesystem::file_size(file, ec) == 0 ? 'e' : 'k';
            if (::write(ready[1], &said, 1) != 1) ::_exit(4);
            for (;;) ::pause();
        });
        try {
            velt::db::copyDatabaseTo(source, copy);
        } catch (...) {
        }
        ::_exit(3);
    }
    ::close(ready[1]);
    char said = 0;
    const bool reached = ::read(ready[0], &said, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (!reached) return "the save-as did not get to the step";
    if (said == 'e') return "the copy's file held no bytes inside the copy";
    return "";
}

}  // namespace velt::testsupport
