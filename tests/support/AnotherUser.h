#pragma once
// Programs run as another user: the unprivileged user "nobody" (65534),
// whom a test running as root becomes to meet the modes root is not
// stopped by (a read-only share, a file it may only read).
//
// That user must reach what it runs. A checkout in a private folder (a
// scratch folder made by mktemp -d, root's home) keeps the build's programs
// and libraries out of its reach: exec of the program, or the loader's
// search for a library of the build folder, fails with exit code 127 and
// the test only sees a child that never answered. So:
//
// - programsForAnotherUser({program, module, data file...}) gives the
//   files as that user can run (or read) them: where they are when the
//   user reaches them and every library they load; else a copy (hard links
//   where the file system allows) in a temporary folder of its own, with
//   the libraries the user cannot reach in its lib/ folder (for
//   LD_LIBRARY_PATH, which the loader searches before the programs' own run
//   path). Files of the build folder keep their place relative to it in
//   the copy, so a program that looks for plug-ins beside itself finds
//   them; others go to its bin/ folder. Made once per test process and
//   removed when it ends. ChildTestProgram uses it for the test program
//   itself; a test that starts another program of the build as that user
//   (with QProcess, fork and exec, ...) asks it for the program, its
//   modules and the files it reads there, and runs what it gives
//   (at(file)) with its environment().
// - anotherUserUnavailable() says why no program of this process can run
//   as that user ("" when one can): not root, no such user, or the test
//   program cannot be made reachable (a private temporary folder).
// - VELT_SKIP_WITHOUT_ANOTHER_USER() in a test that needs the other user
//   skips it with that reason, or fails it where VELT_TEST_ANOTHER_USER is
//   "required" (the project's CI, which runs as root, sets it, so that a
//   skip cannot hide there). VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER() is
//   for a test whose other program runs as this user when this user is not
//   root (the modes stop it then) and must not run as root;
//   VELT_SKIP_WITHOUT_ANOTHER_USER_FOR(programs) for other programs.
// - becomeAnotherUser() is for a forked child that does not exec.
//
// Only functions safe between fork and exec run in the children here: what
// they need is made before the fork.

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace velt::testsupport {

inline constexpr uid_t kAnotherUser = 65534;

// Gives up root for the other user; false when it cannot. Safe between
// fork and exec.
inline bool becomeAnotherUser() noexcept {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kAnotherUser) == 0 && ::setuid(kAnotherUser) == 0;
}

namespace anotheruser {

inline std::string readAllFrom(int fd) {
    std::string said;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    return said;
}

// Which of `paths` the other user cannot read (and run, where `run[i]`),
// asked of a child process that becomes that user; `error` says why it
// could not be asked.
inline std::set<std::string> unreachable(const std::vector<std::filesystem::path>& paths, const std::vector<bool>& run,
                                         std::string& error) {
    std::vector<std::string> names;
    for (const auto& p : paths) names.push_back(p.string() + "\n");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        error = "fork failed";
        return {};
    }
    if (child == 0) {
        ::close(ends[0]);
        if (!becomeAnotherUser()) ::_exit(2);
        for (std::size_t i = 0; i < names.size(); ++i) {
            names[i].back() = '\0';
            const bool reached = ::access(names[i].c_str(), run[i] ? (R_OK | X_OK) : R_OK) == 0;
            names[i].back() = '\n';
            if (!reached && ::write(ends[1], names[i].data(), names[i].size()) != static_cast<ssize_t>(names[i].size()))
                ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    const std::string said = readAllFrom(ends[0]);
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = WIFEXITED(status) && WEXITSTATUS(status) == 2 ? "cannot become the user nobody"
                                                               : "the check as the user nobody failed";
        return {};
    }
    std::set<std::string> found;
    std::size_t start = 0;
    for (std::size_t end; (end = said.find('\n', start)) != std::string::npos; start = end + 1)
        found.insert(said.substr(start, end - start));
    return found;
}

// The shared libraries `program` loads, as the loader finds them (ldd).
inline std::vector<std::filesystem::path> librariesOf(const std::filesystem::path& program, std::string& error) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return {};
    }
    std::string name = program.string();
    std::string ldd = "ldd";
    char* argv[] = {ldd.data(), name.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        error = "fork failed";
        return {};
    }
    if (child == 0) {
        ::dup2(ends[1], 1);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, 2);
        ::execvp("ldd", argv);
        ::_exit(127);
    }
    ::close(ends[1]);
    const std::string listed = readAllFrom(ends[0]);
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A module (a plug-in, a preloaded library) lists as a program does; a
    // file that is no dynamic program lists nothing and needs nothing.
    std::vector<std::filesystem::path> libraries;
    std::size_t start = 0;
    while (start < listed.size()) {
        std::size_t end = listed.find('\n', start);
        if (end == std::string::npos) end = listed.size();
        const std::string line = listed.substr(start, end - start);
        start = end + 1;
        const std::size_t arrow = line.find("=> ");
        if (arrow == std::string::npos) continue;
        const std::size_t from = arrow + 3;
        const std::size_t to = line.find(" (", from);
        const std::string path = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!path.empty() && path.front() == '/') libraries.emplace_back(path);
    }
    if (libraries.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 127)
        error = "ldd is missing: the libraries of " + name + " cannot be listed";
    return libraries;
}

// A file placed for the other user: a hard link where the file may be read
// (and run) by others already, else a copy that may.
inline bool place(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(to.parent_path(), ec);
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) {
        error = "cannot read " + from.string();
        return false;
    }
    const mode_t others = S_IROTH | ((st.st_mode & S_IXUSR) ? S_IXOTH : 0);
    if ((st.st_mode & others) == others) {
        std::filesystem::create_hard_link(from, to, ec);
        if (!ec) return true;
    }
    ec.clear();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    ::chmod(to.c_str(), (st.st_mode & S_IXUSR) ? 0755 : 0644);
    return true;
}

inline std::filesystem::path buildFolder() {
#ifdef VELT_BINARY_DIR
    return std::filesystem::path(VELT_BINARY_DIR);
#else
    return {};
#endif
}

inline bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    const auto rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace anotheruser

// Where the other user finds the files it was asked for.
class ProgramsForAnotherUser {
public:
    // Why the files cannot be given to the other user; "" when they can.
    const std::string& unavailable() const { return m_unavailable; }
    // The copy's folder; empty when the files are used where they lie.
    const std::filesystem::path& folder() const { return m_folder; }
    // Where `original` (one of the files asked for) is for the other user.
    std::filesystem::path at(const std::filesystem::path& original) const {
        const auto found = m_placed.find(original);
        return found == m_placed.end() ? original : found->second;
    }
    // "NAME=value" to add to the program's environment: LD_LIBRARY_PATH
    // with the copied libraries first (nothing when none were copied).
    std::vector<std::string> environment() const {
        if (m_libraries.empty()) return {};
        std::string value = m_libraries.string();
        if (const char* old = std::getenv("LD_LIBRARY_PATH"); old && *old) value += std::string(":") + old;
        return {"LD_LIBRARY_PATH=" + value};
    }

    ~ProgramsForAnotherUser() {
        // Only the process that made the copy removes it (a forked child
        // that ends through exit() must not).
        if (!m_folder.empty() && ::getpid() == m_maker) {
            std::error_code ec;
            std::filesystem::remove_all(m_folder, ec);
        }
    }
    ProgramsForAnotherUser() = default;
    ProgramsForAnotherUser(const ProgramsForAnotherUser&) = delete;
    ProgramsForAnotherUser& operator=(const ProgramsForAnotherUser&) = delete;

    // Makes them (see the top of this file): `files` are programs and
    // modules by their full paths. Not kept: programsForAnotherUser() is
    // the one to call.
    static std::unique_ptr<ProgramsForAnotherUser> make(const std::vector<std::filesystem::path>& files) {
        namespace fs = std::filesystem;
        auto made = std::make_unique<ProgramsForAnotherUser>();
        if (::geteuid() != 0) {
            made->m_unavailable = "another user needs root";
            return made;
        }
        if (!::getpwuid(kAnotherUser)) {
            made->m_unavailable = "there is no user nobody (" + std::to_string(kAnotherUser) + ") on this machine";
            return made;
        }
        std::vector<fs::path> needed;
        std::vector<bool> run;
        std::set<fs::path> libraries;
        std::string error;
        // Programs and modules are run; a data file given with them is read.
        const auto runs = [](const fs::path& file) {
            struct stat st {};
            return ::stat(file.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
        };
        for (const fs::path& file : files) {
            needed.push_back(file);
            run.push_back(runs(file));
            for (const fs::path& library : anotheruser::librariesOf(file, error)) libraries.insert(library);
            if (!error.empty()) {
                made->m_unavailable = error;
                return made;
            }
        }
        for (const fs::path& library : libraries) {
            needed.push_back(library);
            run.push_back(false);
        }
        // The tests give that user their files under the temporary folder,
        // and a copy would lie there.
        std::error_code ec;
        const fs::path temporary = fs::temp_directory_path(ec);
        needed.push_back(temporary);
        run.push_back(true);
        const std::set<std::string> missed = anotheruser::unreachable(needed, run, error);
        if (!error.empty()) {
            made->m_unavailable = error;
            return made;
        }
        if (missed.count(temporary.string())) {
            made->m_unavailable = "the user nobody cannot enter the temporary folder " + temporary.string() +
                                  ": every folder above it must be open to others (TMPDIR chooses it)";
            return made;
        }
        if (missed.empty()) return made;

        // A copy the other user reaches: the folder of its own is open to
        // others, and so must be every folder above it (else the reason
        // says so).
        std::string pattern = (temporary / "velt-other-user-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            made->m_unavailable = "cannot make a temporary folder for the other user's copy";
            return made;
        }
        made->m_folder = pattern;
        made->m_maker = ::getpid();
        const fs::path build = anotheruser::buildFolder();
        std::vector<fs::path> placed;
        std::vector<bool> placedRun;
        for (const fs::path& file : files) {
            const fs::path to = anotheruser::isInside(file, build) ? made->m_folder / file.lexically_relative(build)
                                                                   : made->m_folder / "bin" / file.filename();
            if (!anotheruser::place(file, to, error)) {
                made->m_unavailable = error;
                return made;
            }
            made->m_placed[file] = to;
            placed.push_back(to);
            placedRun.push_back(runs(file));
        }
        const fs::path lib = made->m_folder / "lib";
        for (const fs::path& library : libraries) {
            if (!missed.count(library.string())) continue;
            if (!anotheruser::place(library, lib / library.filename(), error)) {
                made->m_unavailable = error;
                return made;
            }
            made->m_libraries = lib;
            placed.push_back(lib / library.filename());
            placedRun.push_back(false);
        }
        // The copy's folders are open to others.
        ::chmod(made->m_folder.c_str(), 0755);
        for (fs::recursive_directory_iterator it(made->m_folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0755);
        const std::set<std::string> stillMissed = anotheruser::unreachable(placed, placedRun, error);
        if (!error.empty())
            made->m_unavailable = error;
        else if (!stillMissed.empty())
            made->m_unavailable = "the user nobody cannot reach " + *stillMissed.begin() +
                                  ", a copy in a temporary folder: every folder above it must be open to others "
                                  "(TMPDIR chooses where it lies)";
        return made;
    }

private:
    std::string m_unavailable;
    std::filesystem::path m_folder;
    std::filesystem::path m_libraries;
    std::map<std::filesystem::path, std::filesystem::path> m_placed;
    pid_t m_maker = 0;
};

// The files as the other user can run them, made the first time they are
// asked for in this process and kept until it ends.
inline const ProgramsForAnotherUser& programsForAnotherUser(const std::vector<std::filesystem::path>& files) {
    static std::mutex guard;
    static std::map<std::vector<std::filesystem::path>, std::unique_ptr<ProgramsForAnotherUser>> made;
    const std::lock_guard<std::mutex> lock(guard);
    auto& entry = made[files];
    if (!entry) entry = ProgramsForAnotherUser::make(files);
    return *entry;
}

// This test program as the other user can run it.
inline std::filesystem::path thisProgram() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}
inline const ProgramsForAnotherUser& thisProgramForAnotherUser() {
    return programsForAnotherUser({thisProgram()});
}

// Why no program of this process can run as the other user; "" when one can.
inline std::string anotherUserUnavailable() {
    return thisProgramForAnotherUser().unavailable();
}
inline bool anotherUserAvailable() {
    return anotherUserUnavailable().empty();
}

// Whether a test that cannot have the other user must fail rather than skip.
inline bool anotherUserRequired() {
    const char* value = std::getenv("VELT_TEST_ANOTHER_USER");
    return value && std::string(value) == "required";
}

}  // namespace velt::testsupport

// Skips the test with the reason when `programs` (a ProgramsForAnotherUser)
// cannot be had by the other user (fails it where that user is required).
#define VELT_SKIP_WITHOUT_ANOTHER_USER_FOR(programs)                                               \
    do {                                                                                           \
        const std::string veltWhyNoOtherUser = (programs).unavailable();                           \
        if (!veltWhyNoOtherUser.empty()) {                                                         \
            if (::velt::testsupport::anotherUserRequired()) FAIL() << veltWhyNoOtherUser;          \
            GTEST_SKIP() << veltWhyNoOtherUser;                                                    \
        }                                                                                          \
    } while (false)

// The same for this test program run as the other user (ChildTestProgram).
#define VELT_SKIP_WITHOUT_ANOTHER_USER() \
    VELT_SKIP_WITHOUT_ANOTHER_USER_FOR(::velt::testsupport::thisProgramForAnotherUser())

// The same for a test whose other program runs as this user when this user
// is not root (the modes stop it then), and as the other user when it is.
#define VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER()                \
    do {                                                        \
        if (::geteuid() == 0) VELT_SKIP_WITHOUT_ANOTHER_USER(); \
    } while (false)
