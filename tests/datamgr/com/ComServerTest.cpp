/*
 * Calls the tree, agent and chart classes through their COM interfaces and compares the statuses,
 * texts, message boxes and database rows that result. Most tests arrange rows through db(), the
 * test's own connection, call a method that works on the calling thread's shared connection, and
 * then read the outcome back through db(). Method failures are mostly reported in a status
 * argument and a message while the HRESULT stays S_OK; a connection the user cancelled is the case
 * where the HRESULT itself fails. Because connection and module state outlive the individual COM
 * objects, several tests depend on the order of calls: open the connection, change the
 * surroundings, then call again.
 */
#include "datamgr/core/global/Global.h"
#include "tests/support/ComCalls.h"
#include "tests/support/DataManagerTest.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/db/BusyRetry.h"
#include "platform/forms/App.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "shared/Velt2MgrInterfaces.h"


#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using velt::com::BStr;
using velt::com::ComPtr;
using velt::com::GUID;
using velt::com::HRESULT;
using velt::db::Variant;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

// Tests mostly call through temporaries such as tree()->GetJobId(...), so nothing they rely on
// from one call to the next is held by a COM object. It lives in the database and in the thread's
// module state.
class ComTest : public velt::testsupport::DataManagerTest {
protected:
    static void SetUpTestSuite() { Velt2Mgr_Register(); }

    ComPtr<_VeltTreeMgr> tree() { return ts::createObject<_VeltTreeMgr>(CLSID_VeltTreeMgr, IID__VeltTreeMgr); }
    // Asks for the agent by one of its alias ids rather than by IID__VeltAgentMgr.
    // CreatesEachClassByIdAndAnswersItsAliases checks that both lead to the same pointer.
    ComPtr<_VeltAgentMgr> agent() {
        return ts::createObject<_VeltAgentMgr>(CLSID_VeltAgentMgr, IID_VeltAgentMgr___v0);
    }
    ComPtr<_VeltChartMgr> chart() { return ts::createObject<_VeltChartMgr>(CLSID_VeltChartMgr, IID__VeltChartMgr); }

    // The main program's message buffer.
    static BStr buffer() { return BStr::allocLength(10000); }

    // Writes the row directly, without the component, for tests that need a subject to exist
    // before the call they examine. The default parent 1 is the root row.
    std::int32_t newSubject(const std::string& name, std::int32_t parent = 1) {
        return ts::addSubject(db(), name, parent);
    }

    // Adds a subject under the root through the component, as the main
    // program does, on whatever file the method takes.
    void insertSubjectThroughTheComponent(const char* name) {
        BStr msg = buffer();
        BStr text = BStr::fromUtf8(name);
        // InsertSubject returns the new row's number here. This helper drops it, since its callers
        // count rows by name.
        std::int32_t id = 0;
        std::int32_t parent = 1;
        std::int16_t status = 0;
        EXPECT_EQ(tree()->InsertSubject(msg, id, text, parent, &status), velt::com::S_OK);
        EXPECT_EQ(status, 1) << msg.toUtf8();
    }

    velt::com::ScopedCoInitialize m_com;
};

// aliases lists further interface ids that the same object must answer with the pointer it gives
// for iid.
struct ClassCase {
    const char* name;
    GUID clsid;
    GUID iid;
    std::vector<GUID> aliases;
};

TEST_F(ComTest, CreatesEachClassByIdAndAnswersItsAliases) {
    const ClassCase cases[] = {
        {"VeltAgentMgr", CLSID_VeltAgentMgr, IID__VeltAgentMgr, {IID_VeltAgentMgr___v0, IID_VeltAgentMgr___v1}},
        {"VeltTreeMgr", CLSID_VeltTreeMgr, IID__VeltTreeMgr, {}},
        {"VeltChartMgr", CLSID_VeltChartMgr, IID__VeltChartMgr, {}},
        {"VeltPbr", CLSID_VeltPbr, IID__VeltPbr, {IID_VeltPbr___v0}},
    };
    for (const ClassCase& c : cases) {
        // Both objects are kept alive together. If the first were released before the second was
        // made, its address could be used again and the comparison below would mean nothing.
        ComPtr<velt::com::IUnknown> first;
        ComPtr<velt::com::IUnknown> second;
        ASSERT_EQ(velt::com::CoCreateInstance(c.clsid, c.iid, first.put()), velt::com::S_OK) << c.name;
        ASSERT_EQ(velt::com::CoCreateInstance(c.clsid, c.iid, second.put()), velt::com::S_OK) << c.name;
        EXPECT_NE(first.get(), second.get()) << c.name << ": one object per call";
        for (const GUID& alias : c.aliases) {
            // COM promises a stable pointer for IUnknown alone; here the aliases must also come
            // back as the very pointer of the main interface, so callers built against either id
            // reach the same functions.
            ComPtr<velt::com::IUnknown> same;
            EXPECT_EQ(first.as(alias, same), velt::com::S_OK) << c.name << " " << alias.toString();
            EXPECT_EQ(same.get(), first.get()) << c.name << ": the same table of functions";
            // An alias must also work as the id asked for at creation, not just in a later query
            // on an existing object.
            ComPtr<velt::com::IUnknown> created;
            EXPECT_EQ(velt::com::CoCreateInstance(c.clsid, alias, created.put()), velt::com::S_OK) << c.name;
        }
        ComPtr<velt::com::IUnknown> other;
        // Picks an interface the class does not have: VeltChartMgr is asked for the tree
        // interface, the other three classes for the chart interface.
        EXPECT_EQ(first.as(IID__VeltChartMgr == c.iid ? IID__VeltTreeMgr : IID__VeltChartMgr, other),
                  velt::com::E_NOINTERFACE)
            << c.name;
    }
}

// The cases share one subject and one job and run in order on the same database, so CancelJob
// comes last, after the calls that read and describe the job.
TEST_F(ComTest, SuccessStatusesAndTexts) {
    const std::int32_t subject = newSubject("반도체");
    const std::int32_t job = ts::addJob(db(), subject);
    using Call = std::function<HRESULT(BStr&, std::int16_t*)>;
    const struct {
        const char* name;
        Call call;
        std::int16_t status;
        const char* text;
    } cases[] = {
        {"InsertSubject",
         [&](BStr& msg, std::int16_t* st) {
             // The interface takes its arguments by non-const reference, so each lambda passes
             // local variables rather than the captured const ids.
             BStr name = BStr::fromUtf8("메모리");
             std::int32_t id = 0;
             std::int32_t parent = subject;
             return tree()->InsertSubject(msg, id, name, parent, st);
         },
         1, "Succeed in InsertSubject"},
        {"GetJobId",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t id = 0;
             std::int32_t s = subject;
             return tree()->GetJobId(msg, id, s, st);
         },
         1, "Succeed in GetJobId"},
        {"GetSubjectTitle",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr name;
             return tree()->GetSubjectTitle(msg, j, name, st);
         },
         1, "Succeed in GetSubjectTitle"},
        {"UpdateJobDescription",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr d = BStr::fromUtf8("desc");
             return tree()->UpdateJobDescription(msg, j, d, st);
         },
         1, "UpdateJobDescription Succeed"},
        {"CancelJob",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr d = BStr::fromUtf8("user");
             return tree()->CancelJob(msg, j, d, st);
         },
         1, "Succeed in CancelJob"},
    };
    for (const auto& c : cases) {
        // A new 10000-character buffer per case keeps one text from showing up in the next. The
        // exact comparison below also requires the method to replace the padding, not just write
        // into its beginning.
        BStr msg = buffer();
        std::int16_t status = 0;
        ASSERT_EQ(c.call(msg, &status), velt::com::S_OK) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(msg.toUtf8(), c.text) << c.name;
    }
}

// The agent's writers of the job log and of subjects, while another program
// holds the write lock longer than one busy wait: each waits it out.
TEST_F(ComTest, JobLogAndSubjectWritersWaitOutALongWrite) {
    const std::int32_t subject = newSubject("반도체");
    const std::int32_t job = ts::addJob(db(), subject);
    // The shared connection must be open before its busy timeout can be changed below.
    velt::mgr::EnsureDatabase();
    (void)velt::mgr::busyRetryOptions();
    // Each attempt gives up at once, so the test waits for nothing.
    velt::mgr::sharedConn().conn().setBusyTimeout(std::chrono::milliseconds(0));
    // Plays the other program: a separate connection to the same file, whose open transaction
    // blocks the shared connection's writes.
    velt::db::Connection holder(dbPath());
    // The observer runs when a write was refused as busy and is about to be tried again.
    // Committing here frees the lock, so the sequence is fixed without any sleeping: the method
    // meets the lock, the holder lets go, the next attempt succeeds.
    velt::db::setBusyRetryObserver([&](int, const velt::db::DbError&) {
        if (holder.inTransaction()) holder.commit();
    });
    using Call = std::function<HRESULT(BStr&, std::int16_t*)>;
    const struct {
        const char* name;
        Call call;
        const char* check;  // counts 1 once the call has written
    } cases[] = {
        {"InsertSubject",
         [&](BStr& msg, std::int16_t* st) {
             BStr name = BStr::fromUtf8("메모리");
             std::int32_t id = 0;
             std::int32_t parent = subject;
             return tree()->InsertSubject(msg, id, name, parent, st);
         },
         "SELECT count(*) FROM ArcSubjectTree WHERE subject_name = '메모리'"},
        {"GetJobId",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t id = 0;
             std::int32_t s = subject;
             return tree()->GetJobId(msg, id, s, st);
         },
         "SELECT count(*) - 1 FROM ArcJobLog"},
        {"UpdateJobDescription",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr d = BStr::fromUtf8("desc");
             return tree()->UpdateJobDescription(msg, j, d, st);
         },
         "SELECT count(*) FROM ArcJobLog WHERE job_desc = 'desc'"},
        {"CancelJob",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr d = BStr::fromUtf8("user");
             return tree()->CancelJob(msg, j, d, st);
         },
         "SELECT count(*) FROM ArcJobLog WHERE job_desc = 'Cancel:user'"},
    };
    for (const auto& c : cases) {
        holder.begin();
        // Sets the option to its own value, so no data changes, but as a write statement it makes
        // SQLite take the write lock.
        holder.execute("UPDATE Options SET opt_value = opt_value WHERE name = 'merge_type'");
        BStr msg = buffer();
        std::int16_t status = 0;
        ASSERT_EQ(c.call(msg, &status), velt::com::S_OK) << c.name;
        EXPECT_EQ(status, 1) << c.name << ": " << msg.toUtf8();
        // Within the loop the holder commits nowhere but in the observer, so a transaction still
        // open here would mean the method never had to retry.
        EXPECT_FALSE(holder.inTransaction()) << c.name << " never met the lock";
        // The queries are built to give 1 after the write. For GetJobId the log already holds the
        // row from addJob, so 2 rows minus 1 gives 1.
        EXPECT_EQ(db().scalar(c.check), Variant(1)) << c.name;
    }
    // The observer holds a reference to the local holder, so it is taken out here, before holder
    // goes away at the end of the test.
    velt::db::setBusyRetryObserver({});
}

// Makes SQL statements fail from outside, by a renamed table or a trigger that raises an error,
// and checks what the error exit reports and cleans up.
TEST_F(ComTest, FailureStatusesTextsAndTheErrorExit) {
    const std::int32_t subject = newSubject("반도체");
    const std::int32_t job = ts::addJob(db(), subject);
    // SQLite triggers fire per row. Without a hit for this job, CancelJob's delete would touch no
    // row and the refusing trigger would not run.
    ts::addSearchHit(db(), job, "KR1");
    using Call = std::function<HRESULT(BStr&, std::int16_t*)>;
    const struct {
        const char* name;
        const char* arrange;  // SQL that makes the method fail
        Call call;
        std::int16_t status;
        const char* text;
    } cases[] = {
        {"GetSubjectTitle", "ALTER TABLE ArcJobLog RENAME TO ArcJobLogAway",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr name;
             return tree()->GetSubjectTitle(msg, j, name, st);
         },
         2, "Error in GetSubjectTitle  !!!\nno such table: ArcJobLog"},
        {"UpdateJobDescription",
         "CREATE TRIGGER refuse BEFORE UPDATE ON ArcJobLog BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr d = BStr::fromUtf8("desc");
             return tree()->UpdateJobDescription(msg, j, d, st);
         },
         2, "UpdateJobDescription  !!!\nrefused"},
        {"CancelJob",
         "CREATE TRIGGER refuse BEFORE DELETE ON AgtSearchResult BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [&](BStr& msg, std::int16_t* st) {
             std::int32_t j = job;
             BStr d = BStr::fromUtf8("user");
             return tree()->CancelJob(msg, j, d, st);
         },
         2, "Error in CancelJob  !!!\nrefused"},
    };
    for (const auto& c : cases) {
        db().execute(c.arrange);
        // Open the shared connection first, so that the record set exists and
        // the pointer is busy as a dispatcher would leave them.
        velt::mgr::EnsureDatabase();
        // Sets the busy pointer on purpose, so that the default pointer found after the call
        // proves that the error exit reset it.
        velt::mgr::ShowHourglass();
        BStr msg = buffer();
        std::int16_t status = 0;
        ASSERT_EQ(c.call(msg, &status), velt::com::S_OK) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        // The text joins the method's own prefix and the database's message with a newline: the
        // trigger's 'refused' gives "Error in CancelJob  !!!\nrefused".
        EXPECT_EQ(msg.toUtf8(), c.text) << c.name;
        EXPECT_EQ(velt::forms::Screen.MousePointer(), velt::forms::vbDefault) << c.name << ": busy state ended";
        EXPECT_FALSE(velt::mgr::gRs->isOpen()) << c.name;
        // The two trigger cases use the same trigger name, so it has to go before the next CREATE
        // TRIGGER. The first case makes no trigger, hence IF EXISTS.
        db().execute("DROP TRIGGER IF EXISTS refuse");
        // After the first case the table has to get its name back, because the later cases put a
        // trigger on ArcJobLog and call methods that write to it.
        if (db().scalar("SELECT count(*) FROM sqlite_master WHERE name = 'ArcJobLogAway'") == Variant(1))
            db().execute("ALTER TABLE ArcJobLogAway RENAME TO ArcJobLog");
    }
    // CancelJob's update was rolled back with the refused delete.
    EXPECT_TRUE(db().scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job}).isNull());
    // The hit stored before the loop is still there, since the one delete that aimed at it was
    // refused.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM AgtSearchResult"), Variant(1));
}

// The next automatic number lies beyond the 32-bit range, so the row can be inserted but its id
// cannot be returned. The method answers "Overflow" and takes the insert back.
TEST_F(ComTest, FailedInsertSubjectLeavesNothingBehind) {
    ts::pushAutoNumberPast32Bits(db(), "ArcSubjectTree");
    BStr msg = buffer();
    BStr name = BStr::fromUtf8("너무 큰 번호");
    // A recognisable start value: finding 77 again after the call shows that a failed insert does
    // not write to the id argument.
    std::int32_t id = 77;
    std::int32_t parent = 1;
    std::int16_t status = 0;
    ASSERT_EQ(tree()->InsertSubject(msg, id, name, parent, &status), velt::com::S_OK);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(msg.toUtf8(), "Error in InsertSubject\nOverflow");
    EXPECT_EQ(id, 77);
    // Only the root row is left, so the insert was rolled back.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcSubjectTree"), Variant(1));
}

// The counterpart of FailedInsertSubjectLeavesNothingBehind: the same overflow, but GetJobId does
// not undo its insert, so the log keeps a row whose number the caller never received.
TEST_F(ComTest, FailingGetJobIdLeavesItsRow) {
    const std::int32_t subject = newSubject("반도체");
    ts::pushAutoNumberPast32Bits(db(), "ArcJobLog");
    BStr msg = buffer();
    std::int32_t id = 0;
    std::int32_t s = subject;
    std::int16_t status = 0;
    ASSERT_EQ(tree()->GetJobId(msg, id, s, &status), velt::com::S_OK);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(msg.toUtf8(), "Error in GetJobId.  !!!\nOverflow");
    velt::db::Recordset rs(db(), "SELECT job_id, subject_id, job_type FROM ArcJobLog");
    ASSERT_EQ(rs.recordCount(), 1);
    // 2147483648 is one more than the largest 32-bit signed value, 2147483647. The database stores
    // it without trouble; handing it back in the 32-bit argument is what fails.
    EXPECT_EQ(rs["job_id"], Variant(2147483648LL));
    EXPECT_EQ(rs["subject_id"], Variant(subject));
    EXPECT_EQ(rs["job_type"], Variant("Agent"));
}

// The main program switches the system to another file by pointing velt2 at
// it; the next method of this thread must work on that file, not on the one
// its connection was opened on.
TEST_F(ComTest, MethodsFollowTheDataSourceToAnotherFile) {
    // Opens its own short-lived connection to the file it is given, so the count does not depend
    // on where the shared connection currently points.
    const auto subjects = [](const std::filesystem::path& file) {
        velt::db::Connection conn(file);
        return conn.scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_name = '새 파일'").toInt64();
    };
    const auto insert = [this] { insertSubjectThroughTheComponent("새 파일"); };
    insert();
    ASSERT_TRUE(velt::mgr::gConn && velt::mgr::gConn->isOpen());
    EXPECT_EQ(subjects(dbPath()), 1);

    const std::filesystem::path other = home().file("other.db");
    ts::newAnalysisDatabase(other);
    ts::useAsDataSource(other);
    insert();
    EXPECT_EQ(subjects(other), 1) << "the method ran on the file velt2 names now";
    // Still 1, from the first insert: the second one went to the other file alone.
    EXPECT_EQ(subjects(dbPath()), 1);
    EXPECT_EQ(velt::mgr::gConn->conn().path(), other);

    // A call nested in another call's transaction keeps that call's file.
    std::string appMsg;
    // Runs a frame directly to stand for an outer call whose transaction is open while the data
    // source changes underneath it.
    const velt::mgr::MethodFrame frame{"done", 0, "failed", true};
    EXPECT_EQ(velt::mgr::runMethodFrame(appMsg, frame,
                                        [&] {
                                            ts::useAsDataSource(dbPath());
                                            // Does what a nested method would do first. Moving to
                                            // the newly named file here would part the outer call
                                            // from its open transaction, so the connection has to
                                            // stay on the other file.
                                            velt::mgr::EnsureDatabase();
                                            EXPECT_EQ(velt::mgr::gConn->conn().path(), other);
                                            velt::mgr::sharedConn().execute("UPDATE Options SET opt_value = opt_value");
                                            return velt::mgr::kFrameSuccess;
                                        }),
              1)
        << appMsg;
    // The next call moves to the file named now.
    insert();
    // The count goes from 1 to 2 here while the other file stays at 1, so the postponed switch
    // took place with the first call after the frame.
    EXPECT_EQ(subjects(dbPath()), 2);
    EXPECT_EQ(subjects(other), 1);
}

// Another tool puts a copy of the file in its place (a copy renamed over
// it). The connection of this thread stays on the file it opened, which no
// program finds any more; the next method must work on the file under the
// name (it used to go on writing into the replaced file for good, as the
// name had not changed).
TEST_F(ComTest, MethodsFollowAFilePutInThePlaceOfTheirs) {
    const auto insert = [this] { insertSubjectThroughTheComponent("새 주제"); };
    insert();
    ASSERT_TRUE(velt::mgr::gConn && velt::mgr::gConn->isOpen());
    // Together with the check after the copy this shows that the flag really changes. Without
    // both, the last expectation could hold even if no replacement had been noticed.
    ASSERT_FALSE(velt::mgr::gConn->conn().fileReplaced());
    ASSERT_TRUE(ts::putCopyInPlaceOf(dbPath(), home().file("copy.db")));
    ASSERT_TRUE(velt::mgr::gConn->conn().fileReplaced());
    insert();
    // The flag belongs to the open connection, so it can be false again only because the insert
    // made the thread connect anew to the file now under that name.
    EXPECT_FALSE(velt::mgr::gConn->conn().fileReplaced()) << "the method ran on the file under the name";
}

// Each case inserts through the interface and compares the typed name with the stored one. The
// last case repeats the first name and must succeed: unlike the tree menu's create dialog,
// InsertSubject accepts duplicates.
TEST_F(ComTest, InsertSubjectWritesANewSubjectRow) {
    const struct {
        const char* name;
        const char* typed;
        Variant stored;
    } cases[] = {
        {"plain", "반도체", Variant("반도체")},
        {"apostrophe as typed", "Tom's cell", Variant("Tom's cell")},
        {"outer blanks dropped", "  전지  ", Variant("전지")},
        {"blank becomes null", "   ", Variant::null()},
        {"a second of the same name", "반도체", Variant("반도체")},
    };
    for (const auto& c : cases) {
        BStr msg = buffer();
        BStr name = BStr::fromUtf8(c.typed);
        std::int32_t id = 0;
        std::int32_t parent = 1;
        std::int16_t status = 0;
        ASSERT_EQ(tree()->InsertSubject(msg, id, name, parent, &status), velt::com::S_OK) << c.name;
        ASSERT_EQ(status, 1) << c.name << ": " << msg.toUtf8();
        // Finding exactly one row by the returned id also proves that the id argument received the
        // number of the new row.
        velt::db::Recordset rs(db(), "SELECT * FROM ArcSubjectTree WHERE subject_id = ?", {id});
        ASSERT_EQ(rs.recordCount(), 1) << c.name;
        EXPECT_EQ(rs["subject_name"], c.stored) << c.name;
        EXPECT_EQ(rs["parent"], Variant(1)) << c.name;
        EXPECT_EQ(rs["status"], Variant(2)) << c.name;
        // regex_match has to cover the whole string, so the date must carry a time with seconds
        // and nothing else, as in "2001-01-05 09:30:00".
        EXPECT_TRUE(std::regex_match(rs["reg_date"].toString(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
            << c.name;
        // The call has no arguments for owner or comment, so those columns stay NULL instead of
        // becoming empty strings.
        EXPECT_TRUE(rs["owner"].isNull()) << c.name;
        EXPECT_TRUE(rs["comment"].isNull()) << c.name;
        EXPECT_TRUE(rs["cnt_total"].isNull()) << c.name;
    }
}

// Follows two jobs of one subject, so that describing or cancelling the first can be shown to
// leave the second alone.
TEST_F(ComTest, JobRowsAreHandedOutDescribedAndCancelled) {
    const std::int32_t subject = newSubject("반도체");
    BStr msg = buffer();
    std::int16_t status = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int32_t s = subject;
    ASSERT_EQ(tree()->GetJobId(msg, first, s, &status), velt::com::S_OK);
    ASSERT_EQ(tree()->GetJobId(msg, second, s, &status), velt::com::S_OK);
    EXPECT_GT(second, first);
    velt::db::Recordset rs(db(), "SELECT * FROM ArcJobLog WHERE job_id = ?", {first});
    EXPECT_EQ(rs["subject_id"], Variant(subject));
    EXPECT_EQ(rs["job_type"], Variant("Agent"));
    EXPECT_TRUE(rs["job_desc"].isNull());
    EXPECT_FALSE(rs["reg_date"].isNull());
    EXPECT_TRUE(rs["collected_qty"].isNull());

    // Updates the description through the interface and returns what the table then holds, so the
    // expectations below compare typed text with stored text.
    auto describe = [&](std::int32_t job, const std::string& text) {
        BStr m = buffer();
        BStr d = BStr::fromUtf8(text);
        std::int16_t st = 0;
        EXPECT_EQ(tree()->UpdateJobDescription(m, job, d, &st), velt::com::S_OK);
        EXPECT_EQ(st, 1);
        return db().scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job});
    };
    EXPECT_EQ(describe(first, "  KR 반도체 and 'DRAM'  "), Variant("KR 반도체 and 'DRAM'"));
    // An empty text clears the description: the column becomes NULL, not "".
    EXPECT_TRUE(describe(first, "").isNull());

    ts::addSearchHit(db(), first, "KR1");
    ts::addSearchHit(db(), first, "KR2");
    // The hit of the second job is the control. After the first job is cancelled its two hits must
    // be gone and this one must remain.
    ts::addSearchHit(db(), second, "KR3");
    auto cancel = [&](std::int32_t job, const std::string& text) {
        BStr m = buffer();
        BStr d = BStr::fromUtf8(text);
        std::int16_t st = 0;
        EXPECT_EQ(tree()->CancelJob(m, job, d, &st), velt::com::S_OK);
        return st;
    };
    EXPECT_EQ(cancel(first, "user's stop"), 1);
    // Cancelling overwrites the description with "Cancel:" and the given text; the apostrophe
    // arrives unchanged.
    EXPECT_EQ(db().scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {first}), Variant("Cancel:user's stop"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {first}), Variant(0));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {second}), Variant(1));
    // A job without hits, and a job without a row.
    EXPECT_EQ(cancel(first, "again"), 1);
    // A job number without a row counts as success, and the next line checks that no row was
    // created for it.
    EXPECT_EQ(cancel(9999, "none"), 1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcJobLog WHERE job_id = 9999"), Variant(0));
}

// Covers a job that exists and number 9999, which does not. Both answer status 1; the unknown job
// is recognisable by its empty title.
TEST_F(ComTest, GetSubjectTitleGivesTheJobsSubjectAndShowsIt) {
    const std::int32_t subject = newSubject("반도체");
    const std::int32_t job = ts::addJob(db(), subject);
    const struct {
        std::int32_t job;
        const char* name;
    } cases[] = {{job, "반도체"}, {9999, ""}};
    for (const auto& c : cases) {
        m_script.clearRecords();
        BStr msg = buffer();
        // Starts with a text so that the unknown job shows the argument being emptied rather than
        // left alone.
        BStr name = BStr::fromUtf8("previous");
        std::int32_t j = c.job;
        std::int16_t status = 0;
        ASSERT_EQ(tree()->GetSubjectTitle(msg, j, name, &status), velt::com::S_OK);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(name.toUtf8(), c.name);
        const auto shown = m_script.messages();
        ASSERT_EQ(shown.size(), 1u);
        // The box joins the job number and the title, so for the unknown job the prompt is
        // "job:9999--" with nothing after the dashes.
        EXPECT_EQ(shown[0].prompt, "job:" + std::to_string(c.job) + "--" + c.name);
        EXPECT_EQ(shown[0].buttons, velt::forms::vbOKOnly);
        EXPECT_EQ(shown[0].title, velt::forms::App.Title());
    }
}

// Calls the create entry of the tree menu with names that exist already: once under a chosen
// branch, once in other letter case, once with outer blanks. None of these differences makes a
// name new.
TEST_F(ComTest, CreateSubjectRefusesADuplicateNameAnywhereInTheTree) {
    const auto tree = ts::addSmallTree(db());
    // Built from the same string resources as the message box, so a change of wording in the
    // resources does not break the test.
    const std::string expectedPrompt = velt::mgr::LoadResString(1283) + "\n\r" + velt::mgr::LoadResString(1284);
    const struct {
        const char* name;
        std::int32_t parent;
    } duplicates[] = {{"DRAM", tree.battery}, {"dram", tree.semiconductor}, {" 메모리 ", 1}};
    for (const auto& d : duplicates) {
        m_script.clearRecords();
        const ts::TreeMenuResult r = ts::callTreeMenu(7, d.parent, d.name, "comment", "owner");
        ASSERT_EQ(r.hr, velt::com::S_OK) << d.name;
        // A refusal is not a failure of the call: status and id are -1, while the HRESULT is S_OK
        // and the text still says "succeed". The message box is what tells the user.
        EXPECT_EQ(r.status, -1) << d.name;
        EXPECT_EQ(r.subjectId, -1) << d.name;
        EXPECT_EQ(r.appMsg, "succeed") << d.name;
        const auto shown = m_script.messages();
        ASSERT_EQ(shown.size(), 1u) << d.name;
        EXPECT_EQ(shown[0].prompt, expectedPrompt);
        EXPECT_EQ(shown[0].title, "VELT 2.1");
        EXPECT_EQ(shown[0].icon(), velt::forms::vbInformation);
        EXPECT_EQ(shown[0].buttonSet(), velt::forms::vbOKOnly);
    }
    // Seven rows, the root and the small tree, are what was there before the refused calls.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcSubjectTree"), Variant(7));
}

TEST_F(ComTest, CreateSubjectStoresNameCommentAndOwnerAsTyped) {
    const std::int32_t parent = newSubject("반도체");
    // The name loses its outer blanks, and the apostrophes in name, comment and owner must reach
    // the table as they are.
    const ts::TreeMenuResult r = ts::callTreeMenu(7, parent, " Kim's DRAM ", "it's new", "O'Brien");
    ASSERT_EQ(r.hr, velt::com::S_OK);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.appMsg, "succeed");
    EXPECT_GT(r.subjectId, parent);
    EXPECT_TRUE(m_script.messages().empty());
    velt::db::Recordset rs(db(), "SELECT * FROM ArcSubjectTree WHERE subject_id = ?", {r.subjectId});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs["subject_name"], Variant("Kim's DRAM"));
    EXPECT_EQ(rs["comment"], Variant("it's new"));
    EXPECT_EQ(rs["owner"], Variant("O'Brien"));
    EXPECT_EQ(rs["parent"], Variant(parent));
    EXPECT_EQ(rs["status"], Variant(2));

    // A blank name is stored as NULL and never counts as a duplicate.
    EXPECT_EQ(ts::callTreeMenu(7, parent, "  ").status, 1);
    EXPECT_EQ(ts::callTreeMenu(7, parent, "").status, 1);
    // Two rows, from "  " and "". Had blank names been compared like others, the second call would
    // have been refused as a duplicate.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_name IS NULL"), Variant(2));
}

// Calls CreateSubject directly instead of through the menu, because its duplicate flag can be seen
// only here. It must tell a database error apart from a refused name.
TEST_F(ComTest, CreateSubjectFailureIsSilent) {
    ts::pushAutoNumberPast32Bits(db(), "ArcSubjectTree");
    velt::mgr::gintDialogResult = -1;
    // Starts as true so that the false found afterwards shows that the function set it.
    bool duplicate = true;
    EXPECT_EQ(velt::mgr::CreateSubject(1, "새 주제", "", "", duplicate), -1);
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(velt::mgr::gintDialogResult, -1);
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcSubjectTree"), Variant(1));
}

// Menu index 601 takes a file path in the text argument and returns the version found there in
// retMsg1. Only V21 gives status 1; the older versions give -1 but still report their name.
TEST_F(ComTest, TreeMenuVersionOfAnotherFile) {
    velt::mgr::CreateAnalysisDatabase(home().file("v21.db"));
    ts::makeV20File(home().file("v20.db"));
    ts::makeV10File(home().file("v10.db"));
    const struct {
        const char* file;
        const char* version;
        std::int16_t outcome;
    } cases[] = {{"v21.db", "V21", 1}, {"v20.db", "V20", -1}, {"v10.db", "V10", -1}};
    for (const auto& c : cases) {
        const ts::TreeMenuResult r = ts::callTreeMenu(601, 2, home().file(c.file).string());
        ASSERT_EQ(r.hr, velt::com::S_OK) << c.file;
        EXPECT_EQ(r.status, c.outcome) << c.file;
        EXPECT_EQ(r.retMsg1, c.version) << c.file;
        EXPECT_EQ(r.appMsg, "succeed") << c.file;
    }
}

// The data source itself is an older file here. Opening menu functions is refused with a message
// box, while the version test of index 601 still has to work.
TEST_F(ComTest, TreeMenuOnAnOlderDatabaseRefusesAllButTheVersionTest) {
    ts::makeV20File(home().file("old.db"));
    ts::useAsDataSource(home().file("old.db"));
    // The Korean text says that an older MDB is in use and asks the user to select a current file
    // and merge the old one into it through the menu.
    const std::string expected =
        "이전 버전의 MDB를 사용하고 있습니다.\t\r"
        "최신 버전의 MDB 파일(예를 들어 Velt21.mdb)을 선택하신 후,\t\r"
        "주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요";
    // Index 2 does nothing on a current database, as TreeMenuUnknownIndexesDoNothing shows, yet it
    // brings up the message here. The version is therefore checked before the index is looked at.
    for (std::int16_t index : {7, 2, 1}) {
        m_script.clearRecords();
        const ts::TreeMenuResult r = ts::callTreeMenu(index, 1, "새 주제");
        ASSERT_EQ(r.hr, velt::com::S_OK) << index;
        EXPECT_EQ(r.status, -1) << index;
        EXPECT_EQ(r.appMsg, "untouched") << index;
        const auto shown = m_script.messages();
        ASSERT_EQ(shown.size(), 1u) << index;
        EXPECT_EQ(shown[0].prompt, expected);
        EXPECT_EQ(shown[0].icon(), velt::forms::vbCritical);
        EXPECT_EQ(shown[0].title, "VELT 2.1");
    }
    ts::makeV10File(home().file("v10.db"));
    m_script.clearRecords();
    // The data source is still the older file at this point. The answer concerns the file named in
    // the call, and no message box appears.
    const ts::TreeMenuResult r = ts::callTreeMenu(601, 1, home().file("v10.db").string());
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.retMsg1, "V10");
    EXPECT_TRUE(m_script.messages().empty());
}

// Indexes without a dialog, zero and a negative number included, are not errors: the call answers
// "succeed" with status -1 and shows nothing.
TEST_F(ComTest, TreeMenuUnknownIndexesDoNothing) {
    for (std::int16_t index : {2, 11, 12, 0, -5}) {
        const ts::TreeMenuResult r = ts::callTreeMenu(index, 1);
        ASSERT_EQ(r.hr, velt::com::S_OK) << index;
        EXPECT_EQ(r.status, -1) << index;
        EXPECT_EQ(r.appMsg, "succeed") << index;
    }
    EXPECT_TRUE(m_script.messages().empty());
}

// The data source names a missing file and the scripted user answers the resulting question with
// Cancel, which leaves the thread without an open connection.
TEST_F(ComTest, CancelledConnectionFailsTheCallsOfTheThread) {
    ts::useAsDataSource(home().file("missing.db"));
    // The answer is queued before the first call, because the question comes up inside that call.
    m_script.answer(velt::forms::vbCancel);
    BStr msg = BStr::fromUtf8("before");
    std::int32_t id = 0;
    std::int32_t s = 1;
    std::int16_t status = 0;
    // The insert fails on the unopened connection, and the error exit's look
    // at the shared record set (never created) fails in turn.
    const HRESULT hr = tree()->GetJobId(msg, id, s, &status);
    // Here the HRESULT itself fails, unlike in the tests where a method reports trouble through
    // its status, because the error exit runs into an error of its own.
    EXPECT_TRUE(velt::com::FAILED(hr));
    const auto info = velt::com::GetErrorInfo();
    ASSERT_TRUE(info);
    // The reason that reaches the caller is the second error, about the object that was not set,
    // not the failed insert that came before it.
    EXPECT_EQ(info->description, velt::mgr::kObjectNotSetText);
    EXPECT_EQ(m_script.messages().size(), 1u);

    // With a transaction the rollback on the unopened connection fails first.
    BStr name = BStr::fromUtf8("x");
    std::int32_t parent = 1;
    EXPECT_TRUE(velt::com::FAILED(tree()->InsertSubject(msg, id, name, parent, &status)));
    // The thread does not ask again.
    EXPECT_EQ(m_script.messages().size(), 1u);
}

// The agent's road through the interface: a job id, one call per hit, the
// analysis that turns the hits into the subject's patents; then a chart
// request opens the chart's dialog, whose close box answers "nothing done".
TEST_F(ComTest, SearchJobAndChartRequestReachTheirWorkThroughTheInterface) {
    const std::int32_t subject = newSubject("반도체");
    BStr msg = buffer();
    std::int16_t status = 0;
    std::int32_t job = 0;
    std::int32_t s = subject;
    ASSERT_EQ(tree()->GetJobId(msg, job, s, &status), velt::com::S_OK);

    for (const char* number : {"1020010001234", "1020010005678"}) {
        // Of the 30 text fields only four are filled; the rest are passed as default BStr values,
        // and the insert must accept them.
        std::array<BStr, 30> f;
        f[1] = BStr::fromUtf8(number);
        f[2] = BStr::fromUtf8("2001-01-05");
        f[6] = BStr::fromUtf8("반도체 소자의 제조 방법");
        f[8] = BStr::fromUtf8("한빛전자 주식회사");
        // The message argument is written by each call, so it gets a full-length buffer again
        // before the next one.
        msg = buffer();
        ASSERT_EQ(
            agent()->InsertSearchResult(msg, job, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                                        f[11], f[12], f[13], f[14], f[15], f[16], f[17], f[18], f[19], f[20], f[21],
                                        f[22], f[23], f[24], f[25], f[26], f[27], f[28], f[29], &status),
            velt::com::S_OK);
        EXPECT_EQ(status, 1) << msg.toUtf8();
    }
    std::int32_t estimated = 7;
    std::int32_t collected = 8;
    BStr reason = BStr::fromUtf8("reason");
    msg = buffer();
    ASSERT_EQ(agent()->AnalyseRawData(msg, job, estimated, collected, reason, &status), velt::com::S_OK);
    EXPECT_EQ(status, 1) << msg.toUtf8();
    // The quantities and the reason are neither read nor changed.
    EXPECT_EQ(estimated, 7);
    EXPECT_EQ(collected, 8);
    EXPECT_EQ(reason.toUtf8(), "reason");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subject}), Variant(2));
    // The analysis uses up its input: the two hits became two patents of the subject and none
    // remain under the job.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}), Variant(0));

    BStr chartId = BStr::fromUtf8("CHT022");
    BStr m1 = BStr::allocLength(255), r1 = BStr::allocLength(255), r2 = BStr::allocLength(255);
    std::int16_t index = 0;
    msg = buffer();
    // The chart dialog is modal, so VeltChartMgrMenu does not return until it closes. The handler
    // has to be in place before the call and closes the form as soon as it is shown.
    m_script.onModalShow([](velt::forms::Form& form) { form.close(); });
    ASSERT_EQ(chart()->VeltChartMgrMenu(msg, s, index, chartId, m1, r1, r2, &status), velt::com::S_OK);
    EXPECT_EQ(status, -1);
    // The dialog's title contains the subject's name, which shows that the subject number passed
    // through the interface reached the dialog.
    EXPECT_EQ(m_script.modalShows(), (std::vector<std::string>{"VELT 2.1 - 반도체"}));
}

// Runs the same method on the main thread and on a worker, both against one file, and compares the
// connection objects they used.
TEST_F(ComTest, EachThreadHasItsOwnConnection) {
    const std::int32_t subject = newSubject("반도체");
    BStr msg = buffer();
    std::int32_t mainJob = 0;
    std::int32_t s = subject;
    std::int16_t status = 0;
    ASSERT_EQ(tree()->GetJobId(msg, mainJob, s, &status), velt::com::S_OK);
    const velt::mgr::MgrConnection* mainConn = velt::mgr::gConn.get();

    // Written by the worker and read here only after join(), so no lock is needed.
    const velt::mgr::MgrConnection* workerConn = nullptr;
    std::int32_t workerJob = 0;
    std::int16_t workerStatus = 0;
    std::thread worker([&] {
        // COM is initialised per thread, so the worker needs its own. Being declared before the
        // interface pointer, it is also destroyed after it.
        velt::com::ScopedCoInitialize com;
        ComPtr<_VeltTreeMgr> t;
        ASSERT_EQ(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, t.put()), velt::com::S_OK);
        BStr m = BStr::allocLength(1000);
        std::int32_t subj = subject;
        t->GetJobId(m, workerJob, subj, &workerStatus);
        // The address is kept for comparison only and is not dereferenced after the thread has
        // ended. The main thread's connection stays alive throughout, so equal addresses would
        // mean a shared object.
        workerConn = velt::mgr::gConn.get();
    });
    worker.join();
    EXPECT_EQ(workerStatus, 1);
    EXPECT_NE(workerConn, nullptr);
    EXPECT_NE(workerConn, mainConn);
    EXPECT_EQ(velt::mgr::gConn.get(), mainConn);
    EXPECT_NE(workerJob, mainJob);
    // Two connections but one database: both job rows end up in the same table.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcJobLog"), Variant(2));
}

TEST_F(ComTest, ModuleStateBelongsToTheCallingThread) {
    // The agent's window thread and its job worker each keep their own
    // outcomes, versions and rebuild flags: one thread's dialog must not see
    // a table as rebuilt because another thread rebuilt it.
    velt::mgr::gintDialogResult = 1;
    velt::mgr::gintChartResult = 1;
    velt::mgr::gstrSourceVersion = "V20";
    velt::mgr::gstrSourceFile = "/data/old.db";
    velt::mgr::gintTable1Built = -1;
    velt::mgr::gintTable2Built = -1;
    velt::mgr::gintTable3Built = -1;
    velt::mgr::gintPriorityBuilt = -1;

    std::vector<long long> seen;
    // Starts with a text that differs from the expected empty string, so the test fails if the
    // worker did not read the variable.
    std::string seenVersion = "unset";
    std::string seenFile = "unset";
    std::thread worker([&] {
        seen = {velt::mgr::gintDialogResult, velt::mgr::gintChartResult, velt::mgr::gintTable1Built,
                velt::mgr::gintTable2Built,  velt::mgr::gintTable3Built, velt::mgr::gintPriorityBuilt};
        seenVersion = velt::mgr::gstrSourceVersion;
        seenFile = velt::mgr::gstrSourceFile;
        // Written after the worker has read its initial values; the checks after join() show that
        // these writes do not reach the main thread.
        velt::mgr::gintTable1Built = 0;
        velt::mgr::gstrSourceFile = "/data/worker.db";
    });
    worker.join();
    // The worker sees zeros although the main thread had set all six numbers before starting it,
    // so a new thread begins with fresh state, not a copy.
    EXPECT_EQ(seen, (std::vector<long long>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(seenVersion, "");
    EXPECT_EQ(seenFile, "");
    EXPECT_EQ(velt::mgr::gintTable1Built, -1);
    EXPECT_EQ(velt::mgr::gstrSourceFile, "/data/old.db");

    // Starting over forgets them on this thread too.
    velt::mgr::resetModuleState();
    EXPECT_EQ(velt::mgr::gintTable1Built, 0);
    EXPECT_EQ(velt::mgr::gintPriorityBuilt, 0);
    EXPECT_EQ(velt::mgr::gstrSourceFile, "");
}

}  // namespace
}  // namespace velt::mgr::test
