// The helpers that run another test program: a child that has gone is an
// answer that says how it ended and what it wrote (never a test program
// killed by SIGPIPE, never only "no answer"), and as another user the
// program runs from where that user reaches it, or the test is told why it
// cannot.

#include "tests/support/AnotherUser.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/ProbeLibrary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using velt::testsupport::ChildTestProgram;
using velt::testsupport::ParentLink;

constexpr const char* kDoes = "VELT_TEST_CHILD_DOES";

// The child: what VELT_TEST_CHILD_DOES says.
//   answer  - answers each line through the build's library, as its user
//   exit    - writes a line to stderr and ends with exit code 3, unread
//   signal  - writes a line and is killed by SIGKILL, unread
//   silent  - reads every line and answers none
TEST(ChildTestProgramChild, Does) {
    const char* does = std::getenv(kDoes);
    if (!does || !ParentLink::present()) GTEST_SKIP() << "run by the tests below";
    const std::string what = does;
    ParentLink parent;
    std::string line;
    if (what == "exit") {
        std::fprintf(stderr, "leaving now\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    if (what == "signal") {
        std::fprintf(stderr, "stopping\n");
        std::fflush(stderr);
        ::kill(::getpid(), SIGKILL);
    }
    while (parent.receive(line))
        if (what == "answer") parent.send(velt::testsupport::probe::heard(line));
}

// A folder of its own under the temporary folder, removed with everything
// in it; of mode `mode`.
class Folder {
public:
    explicit Folder(mode_t mode) {
        std::string pattern = (fs::temp_directory_path() / "velt-support-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
        ::chmod(m_path.c_str(), mode);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// This program and the build's library it loads beside it, copied into
// `folder`: the program there, which finds the library beside it.
fs::path copyOfThisProgram(const fs::path& folder) {
    const fs::path self = velt::testsupport::thisProgram();
    fs::copy_file(self, folder / self.filename());
    fs::copy_file(self.parent_path() / "libvelt_test_probe.so", folder / "libvelt_test_probe.so");
    return folder / self.filename();
}

struct EndCase {
    const char* does;
    const char* ended;  // in the answer
    const char* wrote;  // in the answer
};

class ChildTestProgramEnds : public ::testing::TestWithParam<EndCase> {};

// Before: lines sent to a child that had ended killed the test program with
// SIGPIPE once the pipe's buffer was full, and a single line was answered
// "(no answer)" alone.
TEST_P(ChildTestProgramEnds, AChildThatIsGoneIsToldWithHowItEndedAndWhatItWrote) {
    const EndCase& c = GetParam();
    ChildTestProgram child("ChildTestProgramChild.Does", {std::string(kDoes) + "=" + c.does}, false);
    // More than a pipe holds, so that writing meets the closed end.
    const std::string line(100000, 'x');
    std::string answer;
    for (int i = 0; i < 10 && answer.rfind("(no answer: the line could not be sent", 0) != 0; ++i)
        answer = child.ask(line);
    EXPECT_EQ(answer.rfind("(no answer: the line could not be sent: ", 0), 0u) << answer;
    EXPECT_NE(answer.find(c.ended), std::string::npos) << answer;
    EXPECT_NE(answer.find(c.wrote), std::string::npos) << answer;
    EXPECT_NE(child.said().find(c.ended), std::string::npos) << child.said();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ChildTestProgramEnds,
    ::testing::Values(EndCase{"exit", "ended with exit code 3", "leaving now"},
                      EndCase{"signal", "ended by signal 9", "stopping"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.does); });

TEST(ChildTestProgramSilent, ALineNotAnsweredInTimeSaysTheChildStillRuns) {
    ChildTestProgram child("ChildTestProgramChild.Does", {std::string(kDoes) + "=silent"}, false);
    const std::string answer = child.ask("hello", std::chrono::milliseconds(200));
    EXPECT_EQ(answer.rfind("(no answer: none within 200 ms; the other program still runs", 0), 0u) << answer;
    EXPECT_EQ(child.wait(), 0) << child.said();
}

TEST(ChildTestProgramAnswers, TheChildAnswersAndEndsWell) {
    ChildTestProgram child("ChildTestProgramChild.Does", {std::string(kDoes) + "=answer"}, false);
    EXPECT_EQ(child.ask("hello"), "heard hello as " + std::to_string(::geteuid()));
    EXPECT_EQ(child.wait(), 0) << child.said();
}

// The checkout in a private folder (mktemp -d, root's home): the other user
// cannot start the program there - the loader does not reach the library
// beside it - and the helper runs it from a copy that user reaches.
TEST(AnotherUserPrograms, AProgramInAFolderTheOtherUserCannotEnterRunsFromACopy) {
    VELT_SKIP_WITHOUT_ANOTHER_USER();
    Folder privateFolder(0700);
    const fs::path program = copyOfThisProgram(privateFolder.path());

    // As it lies, the other user cannot start it.
    const std::string name = program.string();
    std::string filter = "--gtest_filter=ChildTestProgramChild.Does";
    char* argv[] = {const_cast<char*>(name.c_str()), filter.data(), nullptr};
    const pid_t direct = ::fork();
    if (direct == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, 2);
        if (velt::testsupport::becomeAnotherUser()) ::execv(name.c_str(), argv);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(direct, &status, 0), direct);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127) << "the folder must keep the other user out";

    const velt::testsupport::ProgramsForAnotherUser& programs = velt::testsupport::programsForAnotherUser({program});
    ASSERT_EQ(programs.unavailable(), "");
    EXPECT_FALSE(programs.folder().empty()) << "a copy";
    EXPECT_TRUE(fs::exists(programs.folder() / "lib" / "libvelt_test_probe.so")) << "with the library";
    ChildTestProgram child(program, "ChildTestProgramChild.Does", {std::string(kDoes) + "=answer"}, true);
    EXPECT_EQ(child.ask("hello"), "heard hello as " + std::to_string(velt::testsupport::kAnotherUser));
    EXPECT_EQ(child.wait(), 0) << child.said();
}

// Where the other user reaches the program and its library, they run where
// they lie: nothing is copied.
TEST(AnotherUserPrograms, AProgramTheOtherUserReachesRunsWhereItLies) {
    VELT_SKIP_WITHOUT_ANOTHER_USER();
    Folder open(0755);
    const fs::path program = copyOfThisProgram(open.path());
    const auto programs = velt::testsupport::ProgramsForAnotherUser::make({program});
    ASSERT_EQ(programs->unavailable(), "");
    EXPECT_TRUE(programs->folder().empty());
    EXPECT_EQ(programs->at(program), program);
    EXPECT_TRUE(programs->environment().empty());
}

// A temporary folder the other user cannot enter (where a copy, and the
// tests' files for that user, would lie): the reason says so, and names
// what chooses it.
TEST(AnotherUserPrograms, WhereNoCopyCanBeReachedTheReasonSaysWhy) {
    VELT_SKIP_WITHOUT_ANOTHER_USER();
    Folder privateFolder(0700);
    Folder privateTemp(0700);
    const fs::path program = copyOfThisProgram(privateFolder.path());
    const char* old = std::getenv("TMPDIR");
    const std::optional<std::string> oldTemp = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", privateTemp.path().c_str(), 1);
    const auto programs = velt::testsupport::ProgramsForAnotherUser::make({program});
    if (oldTemp)
        ::setenv("TMPDIR", oldTemp->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_NE(programs->unavailable().find("the user nobody cannot enter the temporary folder " +
                                           privateTemp.path().string()),
              std::string::npos)
        << programs->unavailable();
    EXPECT_NE(programs->unavailable().find("TMPDIR"), std::string::npos) << programs->unavailable();
}

}  // namespace
