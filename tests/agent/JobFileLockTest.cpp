// The lock of a job in the database file: another process sees it as long
// as this one holds it, and not after it gave it back or ended; the file's
// open description goes once the file is gone.

#include "agent/engine/JobFileLock.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "tests/support/TestHome.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velt::agent {
namespace {

constexpr const char* kLockDatabase = "VELT_TEST_LOCK_DATABASE";
constexpr const char* kLockJob = "VELT_TEST_LOCK_JOB";

// Another process: this test program again, which tries the lock and ends
// with 1 when it had it.
TEST(JobFileLockChild, DISABLED_TriesTheLock) {
    const char* database = std::getenv(kLockDatabase);
    if (!database) GTEST_SKIP() << "run by the lock's tests";
    std::_Exit(LockJobInFile(database, std::atoi(std::getenv(kLockJob))) ? 1 : 0);
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
// The answer of LockJobInFile in another process; -1 when it could not run.
int LockedInAnotherProcess(const std::string& database, std::int32_t jobId) {
    const std::string filter = "--gtest_filter=JobFileLockChild.DISABLED_TriesTheLock";
    const std::string databaseVar = std::string(kLockDatabase) + "=" + database;
    const std::string jobVar = std::string(kLockJob) + "=" + std::to_string(jobId);
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--gtest_also_run_disabled_tests"),
                               const_cast<char*>(filter.c_str()), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(databaseVar.c_str()));
    env.push_back(const_cast<char*>(jobVar.c_str()));
    env.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), env.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
VELT_GCC12_FALSE_ALARMS_END

TEST(JobFileLock, AnotherProcessSeesTheLockUntilItIsGivenBackOrItsProcessEnds) {
    velt::testsupport::TestHome home;
    const std::string database = home.file("분석.db").string();
    std::ofstream(database) << "a database file";

    ASSERT_TRUE(LockJobInFile(database, 7));
    EXPECT_EQ(LockedInAnotherProcess(database, 7), 0) << "held here";
    EXPECT_EQ(LockedInAnotherProcess(database, 8), 1) << "another job's lock is free";
    EXPECT_TRUE(LockJobInFile(database, 8)) << "the child's lock went with it";
    UnlockJobInFile(database, 7);
    UnlockJobInFile(database, 8);
    EXPECT_EQ(LockedInAnotherProcess(database, 7), 1) << "given back";
    EXPECT_FALSE(LockJobInFile(home.file("missing.db").string(), 7)) << "no file, no lock";
}

// A live job's lock is seen by the identity of its file, also once another
// file was put in its place (the locked one then in no folder), and only for
// that job and while it is held.
TEST(JobFileLock, AHeldLockIsSeenByItsFilesIdentityWhereverThatFileIs) {
    velt::testsupport::TestHome home;
    const std::string database = home.file("held.db").string();
    std::ofstream(database) << "a database file";
    const std::string fileId = DatabaseFileId(database);
    ASSERT_TRUE(LockJobInFile(database, 11));
    EXPECT_TRUE(JobLockHeldInFile(fileId, 11));
    EXPECT_FALSE(JobLockHeldInFile(fileId, 12)) << "another job";
    const std::string copy = home.file("copy.db").string();
    std::ofstream(copy) << "a database file";
    std::filesystem::rename(copy, database);
    ASSERT_NE(DatabaseFileId(database), fileId);
    EXPECT_TRUE(JobLockHeldInFile(fileId, 11)) << "held in the file put aside";
    EXPECT_FALSE(JobLockHeldInFile(DatabaseFileId(database), 11)) << "not in the file in its place";
    UnlockJobInFile(database, 11);
    EXPECT_FALSE(JobLockHeldInFile(fileId, 11)) << "given back";
    EXPECT_FALSE(JobLockHeldInFile("", 11));
}

TEST(JobFileLock, TheDescriptionOfAFileGoneIsClosed) {
    velt::testsupport::TestHome home;
    const int before = OpenJobLockFiles();
    const std::string first = home.file("first.db").string();
    const std::string second = home.file("second.db").string();
    std::ofstream(first) << "a database file";
    std::ofstream(second) << "another";
    ASSERT_TRUE(LockJobInFile(first, 1));
    ASSERT_TRUE(LockJobInFile(second, 1));
    EXPECT_EQ(OpenJobLockFiles(), before + 2);
    std::remove(first.c_str());
    EXPECT_EQ(OpenJobLockFiles(), before + 1);
    UnlockJobInFile(second, 1);
    std::remove(second.c_str());
    EXPECT_EQ(OpenJobLockFiles(), before);
}

}  // namespace
}  // namespace velt::agent
