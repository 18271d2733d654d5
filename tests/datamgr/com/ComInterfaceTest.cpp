// The subject commands, the tree-menu dialogs and the compaction reached the
// way the programs reach them: classes made by id, methods called through
// their interfaces, on one thread that keeps its module state between calls.
#include "tests/datamgr/core/merge/MergeFixture.h"
#include "tests/support/ComCalls.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/tree/TreeDialogList.h"
#include "datamgr/core/tree/TreeMenuDialog.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/forms/Constants.h"
#include "shared/Velt2MgrInterfaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using velt::com::BStr;
using velt::com::ComPtr;
using velt::com::HRESULT;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

// Adds COM access to the merge fixture, so a test can prepare rows directly through the database
// helpers and then act on them through the interfaces.
class ComInterfaceTest : public MergeTest {
protected:
    static void SetUpTestSuite() { Velt2Mgr_Register(); }

    ComPtr<_VeltAgentMgr> agent() { return ts::createObject<_VeltAgentMgr>(CLSID_VeltAgentMgr, IID__VeltAgentMgr); }

    // Built before the test body and destroyed after it, so interface pointers local to a test are
    // released while COM is still initialised on the thread.
    velt::com::ScopedCoInitialize m_com;
};

// Walks one subject through menu index 7 (create), 9 (rename) and 8 (delete). The ids chain: the
// number handed back by the create call is the target of the later calls.
TEST_F(ComInterfaceTest, TreeMenuCreatesRenamesAndDeletesASubject) {
    const std::int32_t top = addSubject("상위 주제", 1, 1);
    addPatentWithAncestors(top, "KR-1");

    const ts::TreeMenuResult created = ts::callTreeMenu(7, top, "O'Neil 주제", "설명", "홍길동");
    ASSERT_EQ(created.hr, velt::com::S_OK);
    EXPECT_EQ(created.status, 1);
    EXPECT_EQ(created.appMsg, "succeed");
    ASSERT_GT(created.subjectId, top);
    const std::int32_t child = created.subjectId;
    EXPECT_EQ(value("SELECT parent FROM ArcSubjectTree WHERE subject_id = ?", {child}).toInt64(), top);
    // The child gets the patent number its parent already has, plus a job row. The delete below
    // must clear the child's rows and still leave the parent's own KR-1 in place.
    addPatent(child, top, "KR-1");
    db().execute("INSERT INTO ArcJobLog(subject_id, job_type, reg_date) VALUES (?, 'Merge', '2024-01-01')", {child});

    const ts::TreeMenuResult renamed = ts::callTreeMenu(9, child, "  새 이름  ");
    ASSERT_EQ(renamed.hr, velt::com::S_OK);
    EXPECT_EQ(renamed.status, 1);
    EXPECT_EQ(renamed.appMsg, "succeed");
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {child}).toString(), "새 이름");

    const ts::TreeMenuResult deleted = ts::callTreeMenu(8, child);
    ASSERT_EQ(deleted.hr, velt::com::S_OK);
    EXPECT_EQ(deleted.status, 1);
    EXPECT_EQ(deleted.appMsg, "succeed");
    EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {child}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {child}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ArcJobLog WHERE subject_id = ?", {child}), 0);
    EXPECT_EQ(numbersOf(top), (std::vector<std::string>{"KR-1"}));

    // Deleting it again: nothing there, nothing done.
    const ts::TreeMenuResult again = ts::callTreeMenu(8, child);
    // With nothing to delete the call still returns S_OK and "succeed"; the status alone changes,
    // from 1 to -1.
    ASSERT_EQ(again.hr, velt::com::S_OK);
    EXPECT_EQ(again.status, -1);
    EXPECT_EQ(again.appMsg, "succeed");
    EXPECT_TRUE(m_script.messages().empty());
}

// Every form the tree-menu list names is registered by its family once the
// library is loaded, so no menu of the programs answers "not built".
TEST_F(ComInterfaceTest, EveryTreeMenuDialogIsRegistered) {
    velt::mgr::installFamilyLists();
    int listed = 0;
    // Probes indexes instead of walking the list, so gaps are expected and skipped. The range
    // stays far below the 16-bit limit of 32767, so the cast loses nothing.
    for (int index = 0; index <= 1000; ++index) {
        const auto* entry = velt::mgr::tree::menuDialogOf(static_cast<std::int16_t>(index));
        if (!entry) continue;
        ++listed;
        EXPECT_TRUE(velt::mgr::treeMenuDialogs().contains(entry->form)) << index << " " << entry->form;
    }
    // Keeps the loop from passing without checking anything: if the lookup returned null
    // throughout, no form would be tested and listed would stay 0.
    EXPECT_EQ(listed, 13);
}

// The agent calls other methods on its thread before it compacts, so the
// thread's shared connection is open on the file when CompactDB comes.
TEST_F(ComInterfaceTest, CompactDBAfterOtherCallsOfTheThreadReplacesTheFile) {
    const std::int32_t s = addSubject("주제", 1);
    const std::string filler(3000, 'x');
    // 200 rows of 3000 characters put about 600,000 characters into the file. Deleting 199 of them
    // leaves free pages, which SQLite keeps in the file unless auto-vacuum is on, so compaction
    // has something to give back.
    for (int i = 0; i < 200; ++i) addPatent(s, s, "KR-" + std::to_string(i), {{"abstract", filler}});
    db().execute("DELETE FROM ApplMain WHERE appl_num <> 'KR-7'");
    // The test's own connection must not stay on the file while that file is being replaced.
    closeTestConnection();
    // Opens the thread's shared connection and also leaves a fresh change, the new name, that has
    // to survive the compaction.
    ASSERT_EQ(ts::callTreeMenu(9, s, "압축 전").status, 1);
    ASSERT_TRUE(velt::mgr::gConn && velt::mgr::gConn->isOpen());
    const auto sizeBefore = std::filesystem::file_size(dbPath());

    BStr path = BStr::fromUtf8(dbPath().string());
    BStr password = BStr::fromUtf8(";pwd=tarvoqe!");
    EXPECT_EQ(agent()->CompactDB(path, password), velt::com::S_OK);

    // += appends to the file name without a separator, so "a.db" becomes "a.db__", a neighbour in
    // the same folder. No file of that name may remain after success.
    std::filesystem::path temp = dbPath();
    temp += "__";
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_LT(std::filesystem::file_size(dbPath()), sizeBefore);
    EXPECT_EQ(numbersOf(s), (std::vector<std::string>{"KR-7"}));
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {s}).toString(), "압축 전");
    closeTestConnection();
    // The thread's next call opens the compacted file.
    EXPECT_EQ(ts::callTreeMenu(9, s, "압축 후").status, 1);
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {s}).toString(), "압축 후");
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(ComInterfaceTest, FailedCompactionIsAFailedCallWithItsReason) {
    const std::filesystem::path missing = home().file("missing.db");
    // The three methods take the same arguments, and lambdas without captures convert to plain
    // function pointers, so one loop can check the same failure rules on each.
    struct Method {
        const char* name;
        HRESULT (*call)(_VeltAgentMgr&, BStr&, BStr&);
    };
    const Method methods[] = {
        {"CompactDB", [](_VeltAgentMgr& a, BStr& p, BStr& w) { return a.CompactDB(p, w); }},
        {"CompactAccessDB", [](_VeltAgentMgr& a, BStr& p, BStr& w) { return a.CompactAccessDB(p, w); }},
        {"CompactMyDB", [](_VeltAgentMgr& a, BStr& p, BStr& w) { return a.CompactMyDB(p, w); }},
    };
    for (const Method& m : methods) {
        BStr path = BStr::fromUtf8(missing.string());
        BStr password = BStr::fromUtf8(";pwd=tarvoqe!");
        // The temporary pointer from agent() lives until the end of this full expression, so the
        // reference passed to the lambda stays valid during the call.
        const HRESULT hr = m.call(*agent(), path, password);
        EXPECT_TRUE(velt::com::FAILED(hr)) << m.name;
        // Read directly after the failing call, before the thread makes another one. The assertion
        // comes first because the lines below dereference the result.
        const auto info = velt::com::GetErrorInfo();
        ASSERT_TRUE(info.has_value()) << m.name;
        // The description has to name the file that could not be compacted, but must not repeat
        // the password passed with it.
        EXPECT_NE(info->description.find("missing.db"), std::string::npos) << m.name << ": " << info->description;
        EXPECT_EQ(info->description.find("tarvoqe"), std::string::npos) << m.name;
        // SQLite's default way of opening a missing file creates it, so a failed compaction must
        // be shown not to leave an empty database behind.
        EXPECT_FALSE(std::filesystem::exists(missing)) << m.name;
    }
    EXPECT_TRUE(m_script.messages().empty());
}

}  // namespace
}  // namespace velt::mgr::test
