// Whether a running entry of another inode is a copy's: the record of the
// jobs the agent ended or gave up, kept outside the analysis file and
// bounded, and the decision from what is certain (the live lock, the
// record's line of that very entry while its file is where the line says,
// the original under the name the entry was entered under), never from an
// inode or a job number alone; and the rule's remaining failure cases as
// CopiedEntryRule.h names them.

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
#include <fstream>
#include <set>
#include <string>

namespace velt::agent {
namespace {

entries::Entry EntryOf(std::int32_t job, const std::string& token, const std::string& file, const std::string& path) {
    entries::Entry entry;
    entry.jobId = job;
    entry.running = true;
    entry.token = token;
    entry.enteredIn = file;
    entry.enteredPath = path;
    return entry;
}

TEST(JobEndRecord, KeepsTheNewestLinesOfEachEntryAndReadsAnEarlierAgentsLines) {
    velt::testsupport::TestHome home;
    const std::string path = home.file("분석.db").string();
    const auto lines = [&](std::int32_t job, const std::string& token, const std::string& id, const std::string& name) {
        const std::optional<std::vector<RecordedLine>> found = RecordedLinesOf(EntryOf(job, token, id, name));
        return found ? static_cast<int>(found->size()) : -1;
    };
    EXPECT_EQ(lines(1, "t", "2049:100", path), 0) << "no record yet";
    const std::int32_t count = static_cast<std::int32_t>(kJobEndsKept) + 3;
    for (std::int32_t job = 1; job <= count; ++job)
        ASSERT_TRUE(RecordJobEnded(EntryOf(job, "t", "2049:100", path), "2049:100", path));
    const struct {
        std::int32_t job;
        std::string token;
        std::string id;
        std::string name;
        int expected;
    } cases[] = {
        {1, "t", "2049:100", path, 0},  // the oldest went
        {3, "t", "2049:100", path, 0},
        {4, "t", "2049:100", path, 1},
        {count, "t", "2049:100", path, 1},
        {count, "u", "2049:100", path, 0},         // another entry of the number (it came back)
        {count, "", "2049:100", path, 0},          // an earlier agent's entry
        {count, "t", "2049:101", path, 0},         // another file
        {count, "t", "2049:100", path + "x", 0},  // another name
        {count + 1, "t", "2049:100", path, 0},    // another job
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("job " + std::to_string(c.job) + " " + c.token + " " + c.id + " " + c.name);
        EXPECT_EQ(lines(c.job, c.token, c.id, c.name), c.expected);
    }
    // Written whole and renamed into place: the record alone, this user's.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(velt::workingFolder()))
        if (entry.path().filename().string().rfind(kJobEndsFileName, 0) == 0) ++files;
    EXPECT_EQ(files, 1u) << "no half-written record left beside it";
    struct stat st {};
    ASSERT_EQ(::stat((velt::workingFolder() / kJobEndsFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A line of an earlier agent (the job id, the file, the name) is an end
    // in that file under that name, of an entry without a token; a name
    // with a tab or a line feed is read back as it was written.
    const std::string odd = home.file("a\tb\nc.db").string();
    {
        std::ofstream(velt::workingFolder() / kJobEndsFileName, std::ios::app) << "7\t2049:300\t" << path << "\n";
    }
    ASSERT_TRUE(RecordJobGivenUp(EntryOf(8, "v", "2049:301", odd), "2049:302"));
    const std::optional<std::vector<RecordedLine>> earlier = RecordedLinesOf(EntryOf(7, "", "2049:300", path));
    ASSERT_TRUE(earlier && earlier->size() == 1u);
    EXPECT_EQ(earlier->front().kind, RecordedLine::Kind::Ended);
    EXPECT_EQ(earlier->front().fileId, "2049:300");
    EXPECT_EQ(earlier->front().path, path);
    EXPECT_EQ(lines(7, "t", "2049:300", path), 0) << "an entry with a token is never an earlier agent's";
    const std::optional<std::vector<RecordedLine>> givenUp = RecordedLinesOf(EntryOf(8, "v", "2049:301", odd));
    ASSERT_TRUE(givenUp && givenUp->size() == 1u);
    EXPECT_EQ(givenUp->front().kind, RecordedLine::Kind::GivenUp);
    EXPECT_EQ(givenUp->front().fileId, "2049:302");
}

TEST(JobEndRecord, EachEntrysTokenIsItsOwn) {
    std::set<std::string> tokens;
    for (int i = 0; i < 1000; ++i) {
        const std::string token = NewEntryToken();
        ASSERT_EQ(token.size(), 32u);
        ASSERT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 1000u);
}

// The entry of job 5 carried into `this.db` from `original.db` (another
// inode), with what is known of that job elsewhere: the live lock, the
// record, the file under the name it was entered under.
TEST(CopiedEntryRule, AnEntryOfAnotherInodeIsACopysOnlyOnCertainGrounds) {
    enum class Record {
        None,
        Ended,                 // its end in the original, under the original's name
        EndedOfAnotherEntry,   // the same number, file and name, another entry (the number came back)
        GivenUpForThisFile,    // this file was put in the place of the original mid-job
        GivenUpForAnotherFile, // another file was (moved since)
        EarlierAgentsLine,     // an earlier agent's line: number, file, name
        Unreadable,
    };
    enum class Original {
        Gone,               // nothing under its name
        HoldsTheEntry,      // still holds this very entry, running
        HoldsAnotherEntry,  // holds another running entry of the number
        EntryEnded,         // holds the job's entry no more (stored it)
        RewoundInPlace,     // its content put back to before the job (its inode kept)
        IsThisFile,         // the name leads to this file (restored over the original)
        AnotherFile,        // the name leads to a third file (the original moved, a new inode)
    };
    enum class Lock { None, OfTheEntry, OfAnotherEntry };
    const struct {
        const char* name;
        bool running;
        bool enteredHere;
        bool token;  // false: an earlier agent's entry
        Record record;
        Original original;
        Lock lock;
        EntryOrigin expected;
        bool heldBy = false;  // the box names the original, which stores the job when opened
    } cases[] = {
        {"not running", false, false, true, Record::None, Original::Gone, Lock::None, EntryOrigin::ThisFile},
        {"moved since (nothing known)", true, false, true, Record::None, Original::Gone, Lock::None,
         EntryOrigin::ThisFile},
        {"moved back under its name", true, false, true, Record::None, Original::IsThisFile, Lock::None,
         EntryOrigin::ThisFile},
        {"a live agent runs it in the original", true, false, true, Record::None, Original::HoldsTheEntry,
         Lock::OfTheEntry, EntryOrigin::Copy},
        {"a live agent runs it, a copy put under its name", true, false, true, Record::None, Original::IsThisFile,
         Lock::OfTheEntry, EntryOrigin::Copy},
        {"a live agent runs another entry of the number in the original", true, false, true, Record::None,
         Original::HoldsAnotherEntry, Lock::OfAnotherEntry, EntryOrigin::ThisFile},
        {"its end in the original, still under its name (a save-as copy)", true, false, true, Record::Ended,
         Original::EntryEnded, Lock::None, EntryOrigin::Copy},
        {"its end in the original, restored over since (a backup taken mid-job)", true, false, true, Record::Ended,
         Original::IsThisFile, Lock::None, EntryOrigin::ThisFile},
        {"another entry of the number ended in the original (the number came back)", true, false, true,
         Record::EndedOfAnotherEntry, Original::EntryEnded, Lock::None, EntryOrigin::ThisFile},
        {"given up for this file put in its place", true, false, true, Record::GivenUpForThisFile,
         Original::IsThisFile, Lock::None, EntryOrigin::Copy},
        {"the original holds it (no record: another user's agent)", true, false, true, Record::None,
         Original::HoldsTheEntry, Lock::None, EntryOrigin::Copy, true},
        {"the original holds another entry of the number (the number came back)", true, false, true, Record::None,
         Original::HoldsAnotherEntry, Lock::None, EntryOrigin::ThisFile},
        {"record unreadable", true, false, true, Record::Unreadable, Original::Gone, Lock::None, EntryOrigin::Unclear},
        {"record unreadable, the original holds it", true, false, true, Record::Unreadable, Original::HoldsTheEntry,
         Lock::None, EntryOrigin::Copy, true},

        // An earlier agent's entry (no token): its number, file and name.
        {"earlier: its end in the original, still under its name", true, false, false, Record::EarlierAgentsLine,
         Original::EntryEnded, Lock::None, EntryOrigin::Copy},
        {"earlier: its end in the original, restored over since", true, false, false, Record::EarlierAgentsLine,
         Original::IsThisFile, Lock::None, EntryOrigin::ThisFile},
        {"earlier: stored since by this agent in the original", true, false, false, Record::Ended,
         Original::EntryEnded, Lock::None, EntryOrigin::Copy},
        {"earlier: the original holds it", true, false, false, Record::None, Original::HoldsTheEntry, Lock::None,
         EntryOrigin::Copy, true},
        {"earlier: the original holds another file's entry", true, false, false, Record::None,
         Original::HoldsAnotherEntry, Lock::None, EntryOrigin::ThisFile},

        // The remaining failure cases (CopiedEntryRule.h), each as it stands.
        {"failure 1: the original stored it, no record here (a duplicate)", true, false, true, Record::None,
         Original::EntryEnded, Lock::None, EntryOrigin::ThisFile},
        {"failure 2: its end in the original, gone from its name since (a duplicate)", true, false, true,
         Record::Ended, Original::Gone, Lock::None, EntryOrigin::ThisFile},
        {"failure 2: its end in the original, moved since (a duplicate)", true, false, true, Record::Ended,
         Original::AnotherFile, Lock::None, EntryOrigin::ThisFile},
        {"failure 3: the original rewound in place after its end (still taken as a copy's)", true, false, true,
         Record::Ended, Original::RewoundInPlace, Lock::None, EntryOrigin::Copy},
        {"failure 4: given up for a file put in its place, moved since (stored)", true, false, true,
         Record::GivenUpForAnotherFile, Original::IsThisFile, Lock::None, EntryOrigin::ThisFile},
        {"failure 4: a file put in its place under an earlier agent (stored)", true, false, false,
         Record::EarlierAgentsLine, Original::IsThisFile, Lock::None, EntryOrigin::ThisFile},
        {"failure 5: a copy with the inode its original had (taken for the original)", true, true, true,
         Record::Ended, Original::HoldsTheEntry, Lock::None, EntryOrigin::ThisFile},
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

        entries::Entry entry = EntryOf(kJob, c.token ? "1111aaaa" : "", c.enteredHere ? hereId : originalId,
                                       c.original == Original::IsThisFile ? here.string() : original.string());
        entry.running = c.running;
        entries::Entry another = entry;
        if (c.token)
            another.token = "2222bbbb";
        else
            another.enteredIn = "2049:1";

        switch (c.record) {
            case Record::None:
                break;
            case Record::Ended:
                ASSERT_TRUE(RecordJobEnded(entry, originalId, entry.enteredPath));
                break;
            case Record::EndedOfAnotherEntry:
                ASSERT_TRUE(RecordJobEnded(another, originalId, entry.enteredPath));
                break;
            case Record::GivenUpForThisFile:
                ASSERT_TRUE(RecordJobGivenUp(entry, hereId));
                break;
            case Record::GivenUpForAnotherFile:
                ASSERT_TRUE(RecordJobGivenUp(entry, "2049:999999"));
                break;
            case Record::EarlierAgentsLine:
                std::ofstream(velt::workingFolder() / kJobEndsFileName)
                    << kJob << '\t' << entry.enteredIn << '\t' << entry.enteredPath << '\n';
                break;
            case Record::Unreadable:
                std::filesystem::create_directories(velt::workingFolder() / kJobEndsFileName);
                break;
        }
        switch (c.original) {
            case Original::Gone:
                std::filesystem::remove(original);
                break;
            case Original::RewoundInPlace:
                break;
            case Original::HoldsTheEntry:
            case Original::HoldsAnotherEntry:
            case Original::EntryEnded: {
                const entries::Entry& held = c.original == Original::HoldsAnotherEntry ? another : entry;
                ASSERT_EQ(entries::enterRunningJob(original.string(), held.enteredIn, kJob, 0, "", held.token),
                          entries::Written::Yes);
                if (c.original == Original::EntryEnded) {
                    ASSERT_EQ(entries::removeEntry(original.string(), kJob), entries::Written::Yes);
                }
                break;
            }
            case Original::IsThisFile:
                break;
            case Original::AnotherFile: {
                const std::filesystem::path third = home.file("third.db");
                velt::testsupport::newAnalysisDatabase(third);
                std::filesystem::rename(third, original);
                ASSERT_NE(DatabaseFileId(original.string()), originalId);
                break;
            }
        }
        if (c.lock != Lock::None) {
            ASSERT_TRUE(LockJobInFile(original.string(), kJob));
        }

        std::string heldBy = "not set";
        EXPECT_EQ(OriginOf(entry, here.string(), hereId, &heldBy), c.expected);
        EXPECT_EQ(heldBy, c.heldBy ? entry.enteredPath : std::string());
        if (c.lock != Lock::None) UnlockJobInFile(original.string(), kJob);
    }
}

// A copy's entry is taken out with its hits only as the entry judged: not
// one entered since under the same number (another token).
TEST(CopiedEntryRule, TakesOutOnlyThatVeryEntry) {
    velt::testsupport::TestHome home;
    const std::filesystem::path file = home.file("copy.db");
    velt::testsupport::newAnalysisDatabase(file);
    ASSERT_EQ(entries::enterRunningJob(file.string(), "2049:7", 5, 0, "", "newer"), entries::Written::Yes);
    {
        velt::db::Connection conn(file);
        velt::testsupport::addSearchHit(conn, 5, "KR2001-0000001");
    }
    const entries::Entry judged = EntryOf(5, "older", "2049:7", file.string());
    EXPECT_TRUE(DropCopiedEntry(file.string(), judged));
    EXPECT_EQ(entries::stagedHits(file.string(), 5), 1);
    ASSERT_TRUE(entries::readEntry(file.string(), 5).has_value());
    EXPECT_EQ(entries::readEntry(file.string(), 5)->token, "newer");
    EXPECT_TRUE(DropCopiedEntry(file.string(), EntryOf(5, "newer", "2049:7", file.string())));
    EXPECT_EQ(entries::stagedHits(file.string(), 5), 0);
    EXPECT_FALSE(entries::readEntry(file.string(), 5).has_value());
}

}  // namespace
}  // namespace velt::agent
