// The navigator's Save, revert and Close: where a saved edit goes, the
// outcome left for the tree menu, the failures that keep everything as it
// was, and the working copy that no other program can refill.

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/WriterWait.h"
#include "tests/datamgr/SaveKill.h"
#include "tests/support/WriteLockHolder.h"
#include "platform/forms/Constants.h"
#include "tests/datamgr/navigator/NavigatorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velt::mgr::navigator::test {
namespace {

using velt::forms::vbNo;
using velt::forms::vbYes;
using Keys = std::vector<std::string>;

class NavigatorSaveTest : public NavigatorTest {
protected:
    // Types a text into one cell through the long-text box.
    void type(const std::string& applNum, int col, const std::string& text) {
        const int row = rowOf(applNum);
        ASSERT_GT(row, 0) << applNum;
        select(row, col, row, col);
        form().txtContent_GotFocus();
        form().txtContent->setText(text);
    }
    void deleteRecord(const std::string& applNum) {
        const int row = rowOf(applNum);
        ASSERT_GT(row, 0) << applNum;
        select(row, 1, row, 27);
        form().cmdDelete_Click();
    }
    Rows copiesOf(const std::string& applNum) {
        return rows("SELECT subject_id, title FROM ApplMain WHERE appl_num = ? ORDER BY subject_id", {applNum});
    }
    Keys numbersOf(std::int32_t subject) {
        Keys out;
        for (const Row& row : rows("SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {subject}))
            out.push_back(row[0].toString());
        return out;
    }
};

// An edit saved in S reaches every copy under S's root (S, its parent R, the
// sibling S2) and no other tree; new codes join the root's code tables; a
// deleted record leaves S and the subjects below it, with job-log rows. The
// save says how many records it stored (four cells of one and another
// deleted: two), as the record editor's 저장 tells its count.
TEST_F(NavigatorSaveTest, SaveReachesEveryCopyUnderTheRootAndRemovesDeletedRecords) {
    frmNavigator& f = open(s);
    type("KR-1", 17, "새 제목");
    type("KR-1", 24, "Z");
    type("KR-1", 25, "H99");
    type("KR-1", 26, "V9");
    deleteRecord("KR-2");
    gintDialogResult = -1;
    f.cmdApply_Click();

    EXPECT_EQ(messageTexts(), std::vector<std::string>{"2건의 자료를 저장하였습니다."});
    EXPECT_TRUE(!m_script.messages().empty() && m_script.messages()[0].buttonSet() == velt::forms::vbOKOnly);
    EXPECT_EQ(copiesOf("KR-1"), (Rows{{r, "새 제목"}, {s, "새 제목"}, {s2, "새 제목"}, {t, "other tree"}}));
    EXPECT_EQ(value("SELECT code_tech FROM ApplMain WHERE appl_num = 'KR-1' AND subject_id = ?", {s2}), "H99");
    EXPECT_EQ(numbersOf(s), (Keys{"KR-1", "KR-3", "KR-4"}));
    EXPECT_EQ(numbersOf(c), Keys{});
    EXPECT_EQ(numbersOf(r), (Keys{"KR-1", "KR-2", "KR-3", "KR-4"}));
    EXPECT_EQ(rows("SELECT subject_id, job_type, inserted_qty, job_desc FROM ArcJobLog ORDER BY subject_id"),
              (Rows{{s, "Edit(Multi)", -1, "S's 주제"}, {c, "Edit(Multi)", -1, "PARENT:S's 주제"}}));
    EXPECT_EQ(rows("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id IN (?, ?) ORDER BY subject_id", {s, c}),
              (Rows{{3}, {0}}));
    EXPECT_EQ(value("SELECT count(*) FROM CodeImportance WHERE root_id = ? AND code = 'Z'", {r}), 1);
    EXPECT_EQ(value("SELECT count(*) FROM CodeTech WHERE root_id = ? AND code = 'H99'", {r}), 1);
    EXPECT_EQ(value("SELECT count(*) FROM CodeValue WHERE root_id = ? AND code = 'V9'", {r}), 1);

    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-4"}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-1"), 17), " 새 제목");
    EXPECT_EQ(workingCopy("SELECT count(*), sum(abs(state)) FROM ApplMainTemp"), (Rows{{0, N}}));
    EXPECT_EQ(currentProgressBar(), nullptr);
    f.cmdClose_Click();
    EXPECT_EQ(messageTexts().size(), 1u) << "the close asks nothing";
    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_FALSE(f.Loaded());
}

TEST_F(NavigatorSaveTest, DeletingEverythingShownLeavesTheRecordsTheFilterHides) {
    frmNavigator& f = open(s);
    select(1, 2, f.rowCount(), 27);
    gridKey(velt::forms::vbKeyDelete);
    f.cmdApply_Click();
    EXPECT_EQ(numbersOf(s), (Keys{"KR-3"}));
    EXPECT_EQ(numbersOf(c), Keys{});
    EXPECT_EQ(gridKeys(), Keys{});
    f.optAll->setValue(true);
    EXPECT_EQ(gridKeys(), (Keys{"KR-3"}));
}

// After a save the grid shows what a fresh fill shows, whether the order
// list only takes the saved records' new rows (edits that keep every
// record in its place) or is filled again (a mark changed by the stored
// filter, a record deleted), in both views.
TEST_F(NavigatorSaveTest, AfterASaveTheGridShowsWhatAFreshFillShows) {
    db().execute(
        "INSERT INTO FilterItemInfo (subject_id, where_readable, where_syntax) VALUES (?, 'title', "
        "'title IS NOT ''out''')",
        {s});
    const struct {
        const char* name;
        bool all;
        std::function<void()> edit;
        const char* said;
    } cases[] = {
        {"titles edited", false, [&] { type("KR-1", 17, "새 제목"), type("KR-4", 17, "다른 제목"); },
         "2건의 자료를 저장하였습니다."},
        {"titles edited, every record shown", true, [&] { type("KR-2", 17, "제목 셋"); },
         "1건의 자료를 저장하였습니다."},
        {"a record's mark changed", false, [&] { type("KR-2", 17, "out"), type("KR-1", 17, "제목 넷"); },
         "2건의 자료를 저장하였습니다."},
        {"a record deleted", true, [&] { type("KR-1", 17, "제목 다섯"), deleteRecord("KR-4"); },
         "2건의 자료를 저장하였습니다."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        m_script.clearRecords();
        frmNavigator& f = open(s);
        if (k.all) f.optAll->setValue(true);
        k.edit();
        f.cmdApply_Click();
        ASSERT_EQ(messageTexts(), std::vector<std::string>{k.said});
        const auto shown = [&] {
            std::vector<std::vector<std::string>> out;
            for (int row = 1; row <= f.rowCount(); ++row) out.push_back(gridRow(row));
            return out;
        };
        const auto saved = shown();
        f.RefreshGrid();
        EXPECT_EQ(saved, shown());
        f.cmdClose_Click();
    }
    EXPECT_EQ(value("SELECT filter_flag FROM ApplMain WHERE appl_num = 'KR-2' AND subject_id = ?", {s}), 0);

    // The saved records are the rows the list names after the save, also
    // those the grid has not read again yet (past its first block of rows):
    // deleting everything shown then takes them too.
    for (int i = 0; i < 200; ++i) addPatentWithAncestors(s, "KR-5" + std::to_string(100 + i));
    frmNavigator& f = open(s);
    type("KR-5299", 17, "마지막 제목");
    f.cmdApply_Click();
    EXPECT_EQ(workingCopy("SELECT count(*) FROM NavigatorOrder o WHERE NOT EXISTS (SELECT 1 FROM ApplMain a "
                          "WHERE a.rowid = o.src AND a.appl_num = o.appl_num)"),
              (Rows{{0}}));
    select(1, 2, f.rowCount(), 27);
    gridKey(velt::forms::vbKeyDelete);
    f.cmdApply_Click();
    EXPECT_EQ(numbersOf(s), (Keys{"KR-2", "KR-3"}));
}

// A save looks for the edited records only at the rows where the grid wrote
// them. A record edited before the list was filled again (the other view)
// stands at another row now: the list is then filled again, not left
// naming the record's old row, also where the grid has not read it again.
TEST_F(NavigatorSaveTest, RecordsEditedBeforeTheListWasFilledAgainAreFollowed) {
    for (int i = 0; i < 300; ++i) addPatentWithAncestors(s, "KR-5" + std::to_string(100 + i));
    frmNavigator& f = open(s);
    // KR-3, which the filter hides, stands before the new records here.
    f.optAll->setValue(true);
    type("KR-5250", 17, "먼저 고친 제목");
    f.optFilter->setValue(true);
    type("KR-5390", 17, "나중에 고친 제목");
    f.cmdApply_Click();
    ASSERT_EQ(messageTexts(), std::vector<std::string>{"2건의 자료를 저장하였습니다."});
    EXPECT_EQ(workingCopy("SELECT count(*) FROM NavigatorOrder o WHERE NOT EXISTS (SELECT 1 FROM ApplMain a "
                          "WHERE a.rowid = o.src AND a.appl_num = o.appl_num)"),
              (Rows{{0}}));
    EXPECT_EQ(rows("SELECT DISTINCT title FROM ApplMain WHERE appl_num = 'KR-5250'"), (Rows{{"먼저 고친 제목"}}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-5250"), 17), " 먼저 고친 제목");
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-5390"), 17), " 나중에 고친 제목");
}

TEST_F(NavigatorSaveTest, SaveWithoutChangesWritesNothingButRefreshes) {
    frmNavigator& f = open(s);
    const std::string before = dumpDatabase();
    gintDialogResult = -1;
    f.cmdApply_Click();
    EXPECT_TRUE(messageTexts().empty()) << "nothing was stored: " << messageTexts()[0];
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_TRUE(f.refreshed());
    f.cmdClose_Click();
    EXPECT_EQ(gintDialogResult, 1);
}

// What the dialog leaves in gintDialogResult, and when it asks.
TEST_F(NavigatorSaveTest, RevertAndCloseOutcomes) {
    struct Case {
        const char* name;
        std::function<void()> steps;
        std::vector<int> answers;
        std::vector<const char*> asked;
        bool stillOpen;
        std::int16_t result;
        Keys stored;  // S's KR-1 title afterwards
    };
    const std::string revertQuestion = "S's 주제주제 내의 데이터를 편집하기 이전의 상태로 복귀합니다";
    const char* closeQuestion = "수정후 저장되지 않은 데이터가 있습니다. 저장하지 않고 종료하시겠읍니까?";
    const Case cases[] = {
        {"closed at once", [this] { form().cmdClose_Click(); }, {}, {}, false, -1, {"반도체 메모리"}},
        {"edit, close answered No stays open",
         [this] {
             type("KR-1", 17, "x");
             form().cmdClose_Click();
         },
         {vbNo},
         {"close"},
         true,
         -1,
         {"반도체 메모리"}},
        {"edit, close answered Yes drops the edit",
         [this] {
             type("KR-1", 17, "x");
             form().cmdClose_Click();
         },
         {vbYes},
         {"close"},
         false,
         -1,
         {"반도체 메모리"}},
        {"change of view, then close",
         [this] {
             form().optAll->setValue(true);
             form().cmdClose_Click();
         },
         {},
         {},
         false,
         1,
         {"반도체 메모리"}},
        {"revert answered No keeps the edit and sets -1",
         [this] {
             type("KR-1", 17, "x");
             form().cmdCancel_Click();
             EXPECT_EQ(form().editCount(), 1);
         },
         {vbNo},
         {"revert"},
         true,
         -1,
         {"반도체 메모리"}},
        {"revert answered Yes drops the edit, close asks nothing",
         [this] {
             type("KR-1", 17, "x");
             form().cmdCancel_Click();
             EXPECT_EQ(form().editCount(), 0);
             EXPECT_EQ(form().msgGrid->TextMatrix(rowOf("KR-1"), 17), " 반도체 메모리");
             form().cmdClose_Click();
         },
         {vbYes},
         {"revert"},
         false,
         -1,
         {"반도체 메모리"}},
        {"saved, then reverted: the save stays, the result is -1 until Close",
         [this] {
             type("KR-1", 17, "saved");
             form().cmdApply_Click();
             form().cmdCancel_Click();
         },
         {velt::forms::vbOK, vbYes},
         {"1건의 자료를 저장하였습니다.", "revert"},
         true,
         -1,
         {"saved"}},
        // The close box asks as 닫기 does about an edit not saved (it used
        // to drop it without a word), and sets no outcome: the save's 1
        // stays.
        {"the close box after a save that wrote changes, an edit dropped as asked",
         [this] {
             type("KR-1", 17, "saved");
             form().cmdApply_Click();
             type("KR-1", 17, "unsaved");
             form().close();
         },
         {velt::forms::vbOK, vbYes},
         {"1건의 자료를 저장하였습니다.", "close"},
         false,
         1,
         {"saved"}},
        {"the close box with an edit, answered No, stays open with it",
         [this] {
             type("KR-1", 17, "unsaved");
             form().close();
             EXPECT_EQ(form().editCount(), 1);
         },
         {vbNo},
         {"close"},
         true,
         -1,
         {"반도체 메모리"}},
        {"the close box without anything", [this] { form().close(); }, {}, {}, false, -1, {"반도체 메모리"}},
    };
    for (const Case& c : cases) {
        open(s);
        m_script.clearRecords();
        for (int answer : c.answers) m_script.answer(answer);
        gintDialogResult = -1;
        c.steps();
        std::vector<std::string> asked;
        for (const std::string& text : messageTexts()) asked.push_back(text == revertQuestion  ? "revert"
                                                                        : text == closeQuestion ? "close"
                                                                                                : text);
        EXPECT_EQ(asked, std::vector<std::string>(c.asked.begin(), c.asked.end())) << c.name;
        EXPECT_EQ(form().Loaded(), c.stillOpen) << c.name;
        EXPECT_EQ(gintDialogResult, c.result) << c.name;
        EXPECT_EQ(value("SELECT title FROM ApplMain WHERE appl_num = 'KR-1' AND subject_id = ?", {s}).toString(),
                  c.stored[0])
            << c.name;
        if (form().Loaded()) form().Unload();
        db().execute("UPDATE ApplMain SET title = '반도체 메모리' WHERE appl_num = 'KR-1'");
        db().execute("UPDATE ApplMain SET title = 'other tree' WHERE appl_num = 'KR-1' AND subject_id = ?", {t});
    }
}

// A write the database refuses: the reason is shown, the grid, the working
// copy and the counter stay as they were, and the dialog goes on working.
TEST_F(NavigatorSaveTest, RefusedCellWritesChangeNothing) {
    frmNavigator& f = open(s);
    sharedConn().execute(
        "CREATE TEMP TRIGGER refuse_title BEFORE UPDATE ON ApplMainTemp "
        "WHEN NEW.appl_num = 'KR-2' AND NEW.title = 'FAIL' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    select(rowOf("KR-1"), 17, rowOf("KR-2"), 17);
    f.txtContent_GotFocus();
    f.txtContent->setText("FAIL");
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("refused by the test"), std::string::npos);
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-1"), 17), " 반도체 메모리");
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-2"), 17), " 전극");
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_EQ(workingCopy("SELECT count(*) FROM ApplMainTemp WHERE state <> 0"), (Rows{{0}}));

    // Record deletion the database refuses: no mark, no refresh.
    sharedConn().execute(
        "CREATE TEMP TRIGGER refuse_delete BEFORE UPDATE ON ApplMainTemp "
        "WHEN NEW.appl_num = 'KR-2' AND NEW.state = -1 BEGIN SELECT RAISE(ABORT, 'no deletion'); END");
    select(rowOf("KR-1"), 1, rowOf("KR-2"), 27);
    f.cmdDelete_Click();
    EXPECT_EQ(messageTexts().size(), 2u);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "KR-4"}));
    EXPECT_FALSE(f.refreshed());
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_EQ(currentProgressBar(), nullptr);

    // Still usable.
    type("KR-4", 17, "works");
    EXPECT_EQ(f.editCount(), 1);
    EXPECT_EQ(workingCopy("SELECT appl_num, title FROM ApplMainTemp WHERE state = 1"), (Rows{{"KR-4", "works"}}));
}

TEST_F(NavigatorSaveTest, RefusedSaveKeepsTheEditsForAnotherTry) {
    frmNavigator& f = open(s);
    db().execute(
        "CREATE TRIGGER refuse_save BEFORE INSERT ON ApplMain WHEN NEW.title = '저장 실패' "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full (test)'); END");
    type("KR-1", 17, "저장 실패");
    deleteRecord("KR-2");
    const std::string before = dumpDatabase();
    gintDialogResult = -1;
    f.cmdApply_Click();
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("the disk is full (test)"), std::string::npos);
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_EQ(f.editCount(), 2);
    EXPECT_EQ(workingCopy("SELECT appl_num, state FROM ApplMainTemp WHERE state <> 0 ORDER BY appl_num"),
              (Rows{{"KR-1", 1}, {"KR-2", -1}}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-1"), 17), " 저장 실패");
    EXPECT_EQ(currentProgressBar(), nullptr);

    db().execute("DROP TRIGGER refuse_save");
    f.cmdApply_Click();
    ASSERT_EQ(messageTexts().size(), 2u);
    EXPECT_EQ(messageTexts()[1], "2건의 자료를 저장하였습니다.");
    EXPECT_EQ(copiesOf("KR-1"), (Rows{{r, "저장 실패"}, {s, "저장 실패"}, {s2, "저장 실패"}, {t, "other tree"}}));
    EXPECT_EQ(numbersOf(s), (Keys{"KR-1", "KR-3", "KR-4"}));
    EXPECT_EQ(gintDialogResult, 1);
}

// Another program holding the write lock for longer than the connection's
// busy timeout: Save waits it out, showing that it waits, and saves whole.
TEST_F(NavigatorSaveTest, SaveWaitsOutAnotherProgramsWriter) {
    using namespace std::chrono_literals;
    frmNavigator& f = open(s);
    type("KR-1", 17, "기다린 저장");
    deleteRecord("KR-2");
    sharedConn().conn().setBusyTimeout(150ms);
    {
        velt::testsupport::WriteLockHolder other(dbPath(), 1200ms);
        f.cmdApply_Click();
        EXPECT_GE(other.retries(), 1);
        for (const std::string& text : other.progressTexts()) EXPECT_EQ(text, kWaitingForWriterText);
    }
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"2건의 자료를 저장하였습니다."});
    EXPECT_EQ(copiesOf("KR-1"), (Rows{{r, "기다린 저장"}, {s, "기다린 저장"}, {s2, "기다린 저장"}, {t, "other tree"}}));
    EXPECT_EQ(numbersOf(s), (Keys{"KR-1", "KR-3", "KR-4"}));
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_EQ(currentProgressBar(), nullptr);
}

// A save killed at any point leaves all of it or nothing: the subject of
// 1,500 more records (in S and its parent R) gets 400 titles and 100
// deletions in a child process, which is killed at points spread at random
// over its save, each time on a fresh copy of the file.
TEST_F(NavigatorSaveTest, AKilledSaveLeavesAllOfItOrNothing) {
    velt::mgr::test::addRecordsForKilledSaves(db(), r, s);
    const std::filesystem::path pristine = home().file("pristine.db");
    const std::filesystem::path work = home().file("killed.db");
    velt::mgr::test::copyDatabase(dbPath(), pristine);
    int before = 0, after = 0;
    const std::vector<std::string> problems =
        velt::mgr::test::killSavesAtRandomPoints("navigator", pristine, work, s, 400, 100, 8, before, after);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    EXPECT_EQ(before + after, 8) << before << " before, " << after << " after";
}

TEST_F(NavigatorSaveTest, FailedLoadSaysWhyAndClosesTheProgressBar) {
    db().execute("UPDATE ArcSubjectTree SET subject_name = NULL WHERE subject_id = ?", {s});
    frmNavigator& f = open(s);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0].rfind("데이터를 불러오지 못했습니다.\n", 0), 0u);
    EXPECT_GT(messageTexts()[0].size(), std::string("데이터를 불러오지 못했습니다.\n").size());
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_TRUE(f.Loaded());
    gintDialogResult = -1;
    f.cmdClose_Click();
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(gintDialogResult, -1);
}

// Another program refilling ApplMainTemp while the navigator is open changes
// neither what it shows nor what its Save writes.
TEST_F(NavigatorSaveTest, AnotherProgramsRefillDoesNotReachTheSave) {
    frmNavigator& f = open(s);
    type("KR-1", 17, "mine");
    db().execute("DELETE FROM ApplMainTemp");
    db().execute("INSERT INTO ApplMainTemp SELECT * FROM ApplMain WHERE subject_id = ?", {t});
    db().execute("UPDATE ApplMainTemp SET state = 1, title = 'foreign'");
    db().execute(
        "INSERT INTO ApplMainTemp (root_id, subject_id, appl_num, title, state) VALUES (?, ?, 'KR-4', 'foreign', -1)",
        {r, s});
    f.optAll->setValue(true);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "KR-3", "KR-4"}));
    f.cmdApply_Click();
    EXPECT_EQ(copiesOf("KR-1"), (Rows{{r, "mine"}, {s, "mine"}, {s2, "mine"}, {t, "other tree"}}));
    EXPECT_EQ(numbersOf(s), (Keys{"KR-1", "KR-2", "KR-3", "KR-4"}));
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE title = 'foreign'"), 0);
    // The other program's rows are still its own.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp WHERE title = 'foreign'"), 2);
    f.cmdClose_Click();
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp WHERE title = 'foreign'"), 2);
}

}  // namespace
}  // namespace velt::mgr::navigator::test
