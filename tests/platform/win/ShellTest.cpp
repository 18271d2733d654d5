/*
 * Tests starting programs and opening targets, both for real and through a launch hook. Real
 * launches run a helper that dumps its working folder and arguments to a file, which readDump()
 * waits for and splits. The other tests install a hook that records each LaunchRequest, so they
 * can inspect what would be launched, or that nothing was, without side effects. The hook is
 * global state, so TearDown clears it after every test.
 */
#include "platform/win/Shell.h"

#include <QUrl>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace velt::win;

namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = fs::temp_directory_path() / ("velt_win_shell_" + std::to_string(::getpid()));
        fs::remove_all(m_base);
        fs::create_directories(m_base);
    }
    void TearDown() override {
        // The capturing hook holds a pointer to this fixture, so it must be gone before the
        // fixture is destroyed.
        setLaunchHook({});
        fs::remove_all(m_base);
    }

    // The detached helper writes its file when it has run; wait for it.
    static std::vector<std::string> readDump(const fs::path& file) {
        // Waits at most 6000 x 10 ms, about a minute. After a timeout the file does not open and
        // the result is empty, which the caller's size check reports.
        for (int i = 0; i < 6000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> items;
        std::size_t start = 0;
        // Each item ends with a NUL, so empty arguments and line breaks survive: the bytes "a",
        // NUL, NUL give "a" and "". Text after the last NUL is dropped.
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\0') {
                items.push_back(all.substr(start, i - start));
                start = i + 1;
            }
        }
        return items;
    }

    // Captures launches instead of running anything.
    void captureLaunches() {
        // Returning true makes the caller see a successful launch. The request is copied because
        // the reference is only promised for the call.
        setLaunchHook([this](const LaunchRequest& r) {
            m_launches.push_back(r);
            return true;
        });
    }

    fs::path m_base;
    std::vector<LaunchRequest> m_launches;
};

TEST_F(Shell, ArgumentsReachTheProgramVerbatim) {
    const std::vector<std::string> args = {
        "plain",
        "with space",
        "\"double quoted\"",
        "'single quoted'",
        "$(touch pwned) `touch pwned2` $HOME",
        "a; touch pwned3 && echo | cat > x",
        "*",
        "",
        "back\\slash \\\"",
        "line\nbreak",
        "특허 분석",
    };
    const fs::path out = m_base / "dump";
    // The helper takes the dump file's path as its first argument and does not list it, so the
    // dump holds the working folder plus args: args.size() + 1 items.
    std::vector<std::string> full = {out.string()};
    full.insert(full.end(), args.begin(), args.end());
    ASSERT_TRUE(startProgram(WIN_TEST_ARGDUMP, full, m_base.string()));
    std::vector<std::string> got = readDump(out);
    ASSERT_EQ(got.size(), args.size() + 1);
    EXPECT_EQ(fs::path(got[0]), m_base);  // the working folder
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(got[i + 1], args[i]);
    // These relative names would appear in the working folder, m_base, if a shell had interpreted
    // the substitutions, the command after the semicolon or the redirection.
    for (const char* name : {"pwned", "pwned2", "pwned3", "x"}) EXPECT_FALSE(fs::exists(m_base / name)) << name;
}

TEST_F(Shell, ProgramThatCannotRunIsAFailure) {
    // No hook is installed here, so the failure comes from the real launch path.
    EXPECT_FALSE(startProgram((m_base / "no-such-program").string()));
    EXPECT_FALSE(startProgram(""));
}

TEST_F(Shell, HookReceivesProgramRequestsInsteadOfLaunching) {
    captureLaunches();
    const fs::path out = m_base / "never";
    EXPECT_TRUE(startProgram(WIN_TEST_ARGDUMP, {out.string(), "a b"}, "/tmp"));
    // An assertion that stops the test, because the lines below index the first element.
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0].kind, LaunchRequest::Kind::Program);
    EXPECT_EQ(m_launches[0].program, WIN_TEST_ARGDUMP);
    EXPECT_EQ(m_launches[0].arguments, (std::vector<std::string>{out.string(), "a b"}));
    EXPECT_EQ(m_launches[0].workingFolder, "/tmp");
    // Replaces the recording hook: whatever the hook returns becomes the result of startProgram().
    setLaunchHook([](const LaunchRequest&) { return false; });
    EXPECT_FALSE(startProgram(WIN_TEST_ARGDUMP, {out.string()}));
}

TEST_F(Shell, OnlyFilesAndWebAddressesAreOpened) {
    captureLaunches();
    // Covers script and other schemes in mixed case, a web address without a host, and files that
    // do not exist. The last entry looks like a file name but reads as a URL with the scheme
    // "relative".
    const std::string refused[] = {
        "",
        "javascript:alert(1)",
        "JavaScript:alert(document.cookie)",
        "vbscript:msgbox(1)",
        "data:text/html,<script>alert(1)</script>",
        "mailto:someone@example.com",
        "ftp://example.com/file",
        "about:blank",
        "http://",
        "file:///no/such/file.html",
        "/no/such/file.html",
        "relative:name.html",
    };
    for (const std::string& target : refused) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(openWithDefaultProgram(target));
    }
    // Checked once after the loop: a refused target must not reach the hook at all, even if the
    // call returned false.
    EXPECT_TRUE(m_launches.empty());
}

TEST_F(Shell, AcceptedTargetsAreHandedOverAsUrls) {
    captureLaunches();
    // A file name that a shell would take apart.
    const fs::path file = m_base / "a b;$(touch pwned)`id`&'x\".html";
    // The file has to exist, since names of missing files are refused.
    std::ofstream(file) << "<html></html>";

    struct Case {
        std::string target;
        std::string url;  // expected, FullyEncoded
    };
    // Built with Qt because the temporary folder differs between machines. It serves both as the
    // expected URL for the plain path and as a target that must pass through unchanged.
    const std::string fileUrl =
        QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString();
    // A space becomes %20 while the query stays as it is; scheme and host are lowercased, but the
    // path keeps its case.
    const Case cases[] = {
        {"http://example.com/a b?q=1&r=2", "http://example.com/a%20b?q=1&r=2"},
        {"HTTPS://Example.com/path", "https://example.com/path"},
        {file.string(), fileUrl},
        {fileUrl, fileUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Without this, launches from earlier cases would add up and the count of one would fail
        // from the second case on.
        m_launches.clear();
        EXPECT_TRUE(openWithDefaultProgram(c.target));
        ASSERT_EQ(m_launches.size(), 1u);
        EXPECT_EQ(m_launches[0].kind, LaunchRequest::Kind::Open);
        EXPECT_EQ(m_launches[0].url, c.url);
    }
    // The file URL names exactly that file.
    EXPECT_EQ(QUrl(QString::fromStdString(fileUrl)).toLocalFile().toStdString(), file.string());
}

TEST_F(Shell, RelativeFileNameOpensFromTheCurrentFolder) {
    captureLaunches();
    std::ofstream(m_base / "help.html") << "x";
    // The current folder is shared by the whole process. It is put back before the assertion that
    // can leave the test early, and before TearDown deletes the folder it pointed to.
    const fs::path saved = fs::current_path();
    fs::current_path(m_base);
    EXPECT_TRUE(openWithDefaultProgram("help.html"));
    fs::current_path(saved);
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(m_launches[0].url)).toLocalFile().toStdString(),
              (m_base / "help.html").string());
}

TEST_F(Shell, OpeningWithoutAGuiApplicationFailsQuietly) {
    std::ofstream(m_base / "page.html") << "x";
    // With no hook set, the request goes to the real opener. The file exists, so a missing target
    // cannot be the reason for the false result.
    EXPECT_FALSE(openWithDefaultProgram((m_base / "page.html").string()));
}

}  // namespace
