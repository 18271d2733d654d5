/*
 * Checks which folders runtimeFolder() accepts and what it falls back to, by pointing environment
 * variables at folders built for each test. The fixture gives every test an empty base folder and
 * puts the two variables back afterwards, since environment, umask and working files outlive a
 * single test. Each case prepares a path, exports it, calls runtimeFolder() and compares the
 * result, the mode bits on disk and the error text.
 */
#include "platform/win/RuntimeFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using velt::win::runtimeFolder;

namespace {

// The process id in the folder name keeps parallel runs of the program apart. Tests within one run
// share the name, so SetUp first removes what an aborted run with the same id may have left.
class RuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = fs::temp_directory_path() / ("velt_win_rt_" + std::to_string(::getpid()));
        fs::remove_all(m_base);
        fs::create_directories(m_base);
        // Saved before a test changes them. An optional keeps "not set" apart from "set to an
        // empty text", which restore() must reproduce differently.
        m_savedVelt = getenvOr("VELT_RUNTIME_DIR");
        m_savedXdg = getenvOr("XDG_RUNTIME_DIR");
    }
    void TearDown() override {
        restore("VELT_RUNTIME_DIR", m_savedVelt);
        restore("XDG_RUNTIME_DIR", m_savedXdg);
        fs::remove_all(m_base);
    }
    static std::optional<std::string> getenvOr(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Uses lstat, so a symbolic link would report its own mode and not its target's. If the call
    // fails, the zeroed struct yields 0, which cannot pass for 0700.
    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }

    fs::path m_base;
    std::optional<std::string> m_savedVelt, m_savedXdg;
};

TEST_F(RuntimeFolder, OnlyAPrivateFolderOfThisUserIsAccepted) {
    struct Case {
        const char* name;
        // Prepares the folder under `base` and returns it.
        std::function<fs::path(const fs::path& base)> prepare;
        bool accepted;
        // In force only while runtimeFolder() runs, not while the case is prepared.
        mode_t umask = 022;
    };
    const Case cases[] = {
        {"missing folder is created", [](const fs::path& b) { return b / "new"; }, true},
        {"private folder",
         [](const fs::path& b) {
             // The mode given by create_directory depends on the umask, so chmod sets the exact
             // bits the case is about.
             fs::create_directory(b / "p");
             ::chmod((b / "p").c_str(), 0700);
             return b / "p";
         },
         true},
        {"created under a umask that takes the owner's bits", [](const fs::path& b) { return b / "masked"; }, true,
         0777},
        {"open to the group",
         [](const fs::path& b) {
             fs::create_directory(b / "g");
             ::chmod((b / "g").c_str(), 0750);
             return b / "g";
         },
         false},
        {"open to others for search only",
         [](const fs::path& b) {
             fs::create_directory(b / "o");
             ::chmod((b / "o").c_str(), 0701);
             return b / "o";
         },
         false},
        {"symbolic link to a private folder",
         [](const fs::path& b) {
             fs::create_directory(b / "target");
             ::chmod((b / "target").c_str(), 0700);
             fs::create_directory_symlink(b / "target", b / "link");
             return b / "link";
         },
         false},
        {"a plain file",
         [](const fs::path& b) {
             std::ofstream(b / "file") << "x";
             return b / "file";
         },
         false},
        {"parent missing", [](const fs::path& b) { return b / "no" / "such"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the umask call: under the 0777 case, anything prepared afterwards would
        // be created without permissions.
        const fs::path folder = c.prepare(m_base);
        ::setenv("VELT_RUNTIME_DIR", folder.c_str(), 1);
        // The umask belongs to the whole process, so it is put back before the checks. With 0777,
        // a plain mkdir with mode 0700 would leave 0700 & ~0777 = 0, yet the case still expects
        // 0700.
        const mode_t savedMask = ::umask(c.umask);
        std::string error;
        std::optional<fs::path> got = runtimeFolder(&error);
        ::umask(savedMask);
        EXPECT_EQ(got.has_value(), c.accepted) << error;
        if (c.accepted) {
            EXPECT_EQ(*got, folder);
            EXPECT_EQ(modeOf(folder), 0700u);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST_F(RuntimeFolder, FolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const fs::path folder = m_base / "theirs";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    // The folder is already 0700, so its owner is the one thing left to refuse. Had chown failed,
    // the folder would still be root's own and the test would prove nothing.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    ::setenv("VELT_RUNTIME_DIR", folder.c_str(), 1);
    std::string error;
    EXPECT_FALSE(runtimeFolder(&error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

TEST_F(RuntimeFolder, DefaultsToVeltUnderTheUsersRuntimeFolder) {
    ::unsetenv("VELT_RUNTIME_DIR");
    ::setenv("XDG_RUNTIME_DIR", m_base.c_str(), 1);
    // The "velt" folder does not exist beforehand, so the call has to create it as well as name
    // it.
    std::optional<fs::path> got = runtimeFolder();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, m_base / "velt");
    EXPECT_EQ(modeOf(*got), 0700u);
}

}  // namespace
