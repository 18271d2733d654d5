// Whether a running entry of another inode is a copy's: the record of the
// jobs the agent ended or gave up, kept outside the analysis file and
// bounded, and the decision from what is certain (the record, the original
// under the name the entry was entered under), never from an inode alone.

#include "agent/engine/CopiedEntryRule.h"
#include "agent/engine/JobEntries.h"
#include "agent/engine/JobFileLock.h"
#include "platform/base/WorkingFolder.h"
#include "platform/db/Connection.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace velt::agent {
namespace {

TEST(JobEndRecord, KeepsTheNewestEndsOfEachJobInItsFileAndName) {
    velt::testsupport::TestHome home;
    const std::string path = home.file("분석.db").string();
    const auto recorded = [&](std::int32_t job, const std::string& id, const std::string& name) {
        return RecordedEndOf(job, id, name);
    };
    EXPECT_EQ(recorded(1, "2049:100", path), RecordedEnd::NotRecorded) << "no record yet";
    const std::int32_t count = static_cast<std::int32_t>(kJobEndsKept) + 3;
    for (std::int32_t job = 1; job <= count; ++job) ASSERT_TRUE(RecordJobEnd(job, "2049:100", path));
    const struct {
        std::int32_t job;
        std::string id;
        std::string name;
        RecordedEnd expected;
    } cases[] = {
        {1, "2049:100", path, RecordedEnd::NotRecorded},  // the oldest went
        {3, "2049:100", path, RecordedEnd::NotRecorded},
        {4, "2049:100", path, RecordedEnd::Ended},
        {count, "2049:100", path, RecordedEnd::Ended},
        {count, "2049:101", path, RecordedEnd::NotRecorded},       // another file
        {count, "2049:100", path + "x", RecordedEnd::NotRecorded},  // another name
        {count + 1, "2049:100", path, RecordedEnd::NotRecorded},  // another job
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("job " + std::to_string(c.job) + " " + c.id + " " + c.name);
        EXPECT_EQ(recorded(c.job, c.id, c.name), c.expected);
    }
    // Written whole and renamed into place: the record alone, this user's.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(velt::workingFolder()))
        if (entry.path().filename().string().rfind(kJobEndsFileName, 0) == 0) ++files;
    EXPECT_EQ(files, 1u) << "no half-written record left beside it";
    struct stat st {};
    ASSERT_EQ(::stat((velt::workingFolder() / kJobEndsFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The entry of job 5 carried into `this.db` from `original.db` (another
// inode), with what is known of that job elsewhere.
TEST(CopiedEntryRule, AnEntryOfAnotherInodeIsACopysOnlyOnCertainGrounds) {
    enum class Record { None, Ended, Unreadable };
    enum class Original { Gone, HoldsTheEntry, HoldsAnotherFilesEntry, EntryEnded, IsThisFile };
    const struct {
        const char* name;
        bool running;
        bool enteredHere;
        Record record;
        Original original;
        EntryOrigin expected;
    } cases[] = {
        {"not running", false, false, Record::None, Original::Gone, EntryOrigin::ThisFile},
        {"entered in this file", true, true, Record::Ended, Original::HoldsTheEntry, EntryOrigin::ThisFile},
        {"moved since (nothing known)", true, false, Record::None, Original::Gone, EntryOrigin::ThisFile},
        {"moved back under its name", true, false, Record::None, Original::IsThisFile, EntryOrigin::ThisFile},
        {"its end recorded", true, false, Record::Ended, Original::Gone, EntryOrigin::Copy},
        {"the original holds it (no record: another user's agent)", true, false, Record::None,
         Original::HoldsTheEntry, EntryOrigin::Copy},
        {"the original holds another file's entry", true, false, Record::None, Original::HoldsAnotherFilesEntry,
         EntryOrigin::ThisFile},
        {"the original's entry ended", true, false, Record::None, Original::EntryEnded, EntryOrigin::ThisFile},
        {"record unreadable", true, false, Record::Unreadable, Original::Gone, EntryOrigin::Unclear},
        {"record unreadable, the original holds it", true, false, Record::Unreadable, Original::HoldsTheEntry,
         EntryOrigin::Copy},
    };
    constexpr std::int32_t kJob = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velt::testsupport::TestHome home;
        const std::filesystem::path here = home.file("this.db"), original = home.file("original.db");
        velt::testsupport::newAnalysisDatabase(here);
        velt::testsupport::newAnalysisDatabase(original);
        const std::string hereId = DatabaseFileId(here.string()), originalId = DatabaseFileId(original.string());
        ASSERT_NE(hereId, originalId);

        entries::Entry entry;
        entry.jobId = kJob;
        entry.running = c.running;
        entry.enteredIn = c.enteredHere ? hereId : originalId;
        entry.enteredPath = c.original == Original::IsThisFile ? here.string() : original.string();
        if (c.record == Record::Ended) {
            ASSERT_TRUE(RecordJobEnd(kJob, entry.enteredIn, entry.enteredPath));
        }
        if (c.record == Record::Unreadable) std::filesystem::create_directories(velt::workingFolder() / kJobEndsFileName);
        switch (c.original) {
            case Original::Gone:
                std::filesystem::remove(original);
                break;
            case Original::HoldsTheEntry:
            case Original::HoldsAnotherFilesEntry:
            case Original::EntryEnded: {
                const std::string id = c.original == Original::HoldsAnotherFilesEntry ? "2049:1" : originalId;
                ASSERT_EQ(entries::enterRunningJob(original.string(), id, kJob, 0, ""), entries::Written::Yes);
                if (c.original == Original::EntryEnded) {
                    ASSERT_EQ(entries::markJobEnded(original.string(), kJob, 0, 0, ""), entries::Written::Yes);
                }
                break;
            }
            case Original::IsThisFile:
                break;
        }
        EXPECT_EQ(OriginOf(entry, here.string(), hereId), c.expected);
    }
}

}  // namespace
}  // namespace velt::agent
