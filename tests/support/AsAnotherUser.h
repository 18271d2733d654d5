#pragma once
// A few steps of another user's program in a folder that others may write:
// a forked child (no new program is started, so nothing of the checkout
// needs to be reachable by that user) gives up root for "nobody" and runs
// them. Only a test running as root can do that.
#include "tests/support/AnotherUser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace velt::testsupport {

// Whether asAnotherUser can run steps as another user here.
inline bool canActAsAnotherUser() {
    return ::geteuid() == 0;
}

// Runs `steps` as nobody in a child process: what they answered ("" when
// all went well), or what kept them from running.
inline std::string asAnotherUser(const std::function<std::string()>& steps) {
    if (!canActAsAnotherUser()) return "only root can act as another user";
    int ends[2];
    if (::pipe(ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(ends[0]);
        std::string said = "cannot become nobody";
        if (becomeAnotherUser()) said = steps();
        std::size_t done = 0;
        while (done < said.size()) {
            const ssize_t n = ::write(ends[1], said.data() + done, said.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (said.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) said = "the other user's program failed";
    return said;
}

// Why another user cannot write in `folder` (a folder of mode 0777 the
// test made, in a temporary folder that user may not enter, as TMPDIR may
// name one), or "" when they can: a test then skips with that reason.
inline std::string folderOutOfAnotherUsersReach(const std::string& folder) {
    if (!canActAsAnotherUser()) return "only root can act as another user";
    const std::string said = asAnotherUser([&]() -> std::string {
        return ::access(folder.c_str(), W_OK | X_OK) == 0 ? "" : "nobody cannot write in " + folder;
    });
    return said;
}

}  // namespace velt::testsupport
