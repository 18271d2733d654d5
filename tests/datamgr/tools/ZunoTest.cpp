/*
 * Tests frmZUNO, which lists the priority numbers of a subject's marked patents and turns the
 * chosen line into a ZUNO job. Loading fills the list; OK or a double click then writes the
 * ArcJobLog row and afterwards sends its id to the agent window. That order decides the failures:
 * a failed insert sends nothing, while a missing agent leaves the row in place. The list is read
 * through working tables that other programs rebuild as well, so one test disturbs them during
 * loading.
 */
#include "ToolsFixture.h"

#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/tools/frmZUNO.h"
#include "tests/support/OtherProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velt::mgr::tools::frmZUNO;
using velt::testsupport::describe;

namespace velt::mgr::tools::test {
namespace {

class ZunoTest : public ToolsTest {
protected:
    // The base SetUp has to run first, because it creates the subjects whose ids are used here.
    // The patents cover the cases the list must tell apart: several priorities out of order, one
    // with a quote, none, an unmarked patent and one of another subject.
    void SetUp() override {
        ToolsTest::SetUp();
        addPatent(subject, subject, "KR1", {{"rv1", "1"}, {"priority_nums", "P3|P1|P2"}});
        addPatent(subject, subject, "KR2", {{"rv1", "1"}, {"priority_nums", "Q'1"}});
        addPatent(subject, subject, "KR3", {{"rv1", "1"}});                           // no priority
        addPatent(subject, subject, "KR4", {{"rv1", "0"}, {"priority_nums", "R1"}});  // not marked
        addPatent(other, other, "JP1", {{"rv1", "1"}, {"priority_nums", "X1"}});
        // The working tables hold another subject, as an earlier chart left them.
        db().execute("INSERT INTO SubjectAppl (root_id, subject_id, appl_num, rv1) VALUES (?, ?, 'JP1', '1')",
                     {other, other});
        db().execute("INSERT INTO ApplPriority (appl_num, priority_num) VALUES ('JP1', 'X1')");
    }

    static std::vector<std::string> lines(const frmZUNO& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.lst1Item->ListCount(); ++i) out.push_back(f.lst1Item->List(i));
        return out;
    }

    // Gives one described line per ZUNO job, oldest id first, and empty text when none is
    // recorded.
    std::string zunoRows() {
        return describe(
            rows("SELECT job_id, subject_id, job_type, job_desc FROM ArcJobLog WHERE job_type = 'ZUNO' "
                 "ORDER BY job_id"));
    }
};

TEST_F(ZunoTest, ListsEachPriorityOfTheSubjectsMarkedPatents) {
    auto f = open<frmZUNO>(subject);
    EXPECT_EQ(f->Caption(), "VELT 2.1 - 주제 '가'");
    EXPECT_EQ(f->Frame2->Caption(), "출원번호(우선권번호)");
    // KR1's "P3|P1|P2" is split at the bars and sorted into three lines. KR3 has no priority to
    // show, KR4 has rv1 '0' and JP1 belongs to the other subject, so five patents give four lines.
    EXPECT_EQ(lines(*f), (std::vector<std::string>{"KR1(P1)", "KR1(P2)", "KR1(P3)", "KR2(Q'1)"}));
}

TEST_F(ZunoTest, OkRecordsTheJobAndHandsItsIdToTheAgent) {
    startAgent();
    auto f = open<frmZUNO>(subject);
    // Indexes start at 0, so 1 picks "KR1(P2)" and the job's description must be "P2", without the
    // patent number.
    f->lst1Item->setListIndex(1);
    f->cmdOk_Click();
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_FALSE(f->Loaded());
    // The dialog is already unloaded, but its job id stays readable; the checks below compare the
    // recorded row and the sent id with it.
    ASSERT_GT(f->lngJobId, 0);
    EXPECT_EQ(zunoRows(), std::to_string(f->lngJobId) + " | " + std::to_string(subject) + " | \"ZUNO\" | \"P2\"\n");
    EXPECT_EQ(jobsSent, std::vector<std::int64_t>{f->lngJobId});
    EXPECT_FALSE(value("SELECT reg_date FROM ArcJobLog WHERE job_id = ?", {f->lngJobId}).isNull());

    // A second opening records a second job; a quote is recorded as it is.
    auto again = open<frmZUNO>(subject);
    again->lst1Item->setListIndex(3);
    // A double click does the work of OK by itself: it records the job for "Q'1" and sends it.
    again->lst1Item_DblClick();
    EXPECT_EQ(jobsSent.size(), 2u);
    EXPECT_GT(again->lngJobId, f->lngJobId);
    EXPECT_EQ(value("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {again->lngJobId}), velt::db::Variant("Q'1"));
}

TEST_F(ZunoTest, WithoutAnAgentTheJobStaysRecordedAndTheUserIsTold) {
    auto f = open<frmZUNO>(subject);
    f->lst1Item->setListIndex(0);
    f->cmdOk_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("검색 에이전트"), std::string::npos);
    // The row is written before the agent is looked for, so the message about the missing agent
    // does not undo it, and the dialog closes as after a success.
    EXPECT_EQ(count("SELECT count(*) FROM ArcJobLog WHERE job_type = 'ZUNO' AND job_desc = 'P1'"), 1);
    EXPECT_FALSE(f->Loaded());
}

TEST_F(ZunoTest, OkWithoutALineAsksForOne) {
    startAgent();
    auto f = open<frmZUNO>(subject);
    // No line was picked after loading, so OK must stop before recording or sending and leave the
    // dialog open for another try.
    f->cmdOk_Click();
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"선택된 데이터가 없습니다. 목록을 선택하시거나 더블클릭하십시요"});
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(zunoRows(), "");
    EXPECT_TRUE(jobsSent.empty());
}

TEST_F(ZunoTest, AFailedRecordTellsTheAgentNothingAndKeepsTheDialogOpen) {
    startAgent();
    // The trigger makes each insert into ArcJobLog fail with a known text, which the message must
    // then contain. ABORT undoes the failing statement, so no row is left.
    db().execute("CREATE TRIGGER fail_job BEFORE INSERT ON ArcJobLog BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    auto f = open<frmZUNO>(subject);
    f->lst1Item->setListIndex(0);
    f->cmdOk_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("forced failure"), std::string::npos);
    EXPECT_TRUE(jobsSent.empty());
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(zunoRows(), "");
}

TEST_F(ZunoTest, AnUnknownSubjectListsNothing) {
    auto f = open<frmZUNO>(9999);
    EXPECT_EQ(f->Caption(), "VELT 2.1 - ");
    EXPECT_EQ(f->lst1Item->ListCount(), 0);
}

// SubjectAppl and ApplPriority are shared by every program on the file.
// Another program rebuilds one or both for its own subject (which has a
// patent of the same number with a priority of its own) right after the
// dialog built one of them: the lines are the subject's own all the same.
TEST_F(ZunoTest, AnotherProgramsRebuildNeverReachesTheLines) {
    // The same patent number with another priority makes a leak visible: rows taken from the other
    // subject would show up as "KR1(X9)".
    addPatent(other, other, "KR1", {{"rv1", "1"}, {"priority_nums", "X9"}});
    const std::vector<std::string> own{"KR1(P1)", "KR1(P2)", "KR1(P3)", "KR2(Q'1)"};
    struct Case {
        const char* name;
        const char* afterTable;  // the dialog's build after which the other program rebuilds
        std::vector<std::string> rebuilt;
        int times;  // in that many runs of the reading
    } cases[] = {
        {"SubjectAppl after its build", "SubjectAppl", {"SubjectAppl"}, 1},
        {"ApplPriority after its build", "ApplPriority", {"ApplPriority"}, 1},
        {"both after the last build", "ApplPriority", {"SubjectAppl", "ApplPriority"}, 1},
        {"both, in every run without the lock", "ApplPriority", {"SubjectAppl", "ApplPriority"},
         velt::mgr::charts::kUnlockedRuns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The other program must be in place before open(), since the form builds and reads the
        // tables while loading. It is made anew for each case and goes away at the end of the
        // round.
        velt::testsupport::OtherProgramBetween between(c.afterTable, c.rebuilt, other, c.times);
        auto f = open<frmZUNO>(subject);
        // Proves that the rebuild took place as often as planned; without this the case could pass
        // undisturbed. In the last case it strikes kUnlockedRuns times, so the lines must still
        // come out right after every unlocked run was spoiled.
        EXPECT_EQ(between.acted(), c.times);
        EXPECT_EQ(between.failure(), "");
        EXPECT_EQ(lines(*f), own);
        // priorityNums runs parallel to the list: entry i is the bare number of line i, so both
        // must have the same order and length.
        EXPECT_EQ(f->priorityNums, (std::vector<std::string>{"P1", "P2", "P3", "Q'1"}));
    }
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(ZunoTest, Renders) {
    auto f = open<frmZUNO>(subject);
    f->lst1Item->setListIndex(1);
    const QImage picture = renderForm(*f, "frmZUNO");
    // 4815 form units at 15 to the pixel make 321 pixels.
    EXPECT_EQ(picture.width(), 4815 / 15);
    f->Unload();
}

}  // namespace
}  // namespace velt::mgr::tools::test
