#pragma once
// Another user of a folder that others may write, acting on a file of the
// user under test: a child process that gives up root for "nobody" (when
// the tests run as root; else it stays this user, who may do the same in
// such a folder) puts a symbolic link in the file's place, as a program of
// that user could at any moment.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace velt::testsupport {

// Replaces whatever lies at `name` by a link to `linkTo`, made beside it
// and renamed over it (one step, as the folder allows anyone who may write
// it). "" when done, else what went wrong.
inline std::string swapForLinkAsAnotherUser(const std::filesystem::path& name, const std::filesystem::path& linkTo) {
    const std::string made = name.string() + ".other";
    int ends[2];
    if (::pipe(ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(ends[0]);
        const char* wrong = "";
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            wrong = "cannot become nobody";
        else if (::symlink(linkTo.c_str(), made.c_str()) != 0)
            wrong = "cannot make the link";
        else if (::rename(made.c_str(), name.c_str()) != 0)
            wrong = "cannot put the link in the file's place";
        const std::size_t length = std::char_traits<char>::length(wrong);
        const ssize_t written = ::write(ends[1], wrong, length);
        ::_exit(written == static_cast<ssize_t>(length) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (said.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) said = "the other user's program failed";
    return said;
}

}  // namespace velt::testsupport
