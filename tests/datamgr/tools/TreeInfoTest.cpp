/*
 * Checks frmTreeInfo, which shows a subject's name, owner and comment in locked boxes and its
 * recorded jobs in a grid. Each test writes its rows first and then calls open(), since the form
 * reads the database while loading. jobDateText, which shortens the stored dates, is also tested
 * by itself.
 */
#include "ToolsFixture.h"

#include "datamgr/tools/frmTreeInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velt::mgr::tools::frmTreeInfo;
using velt::mgr::tools::jobDateText;

namespace velt::mgr::tools::test {
namespace {

class TreeInfoTest : public ToolsTest {
protected:
    // Adds one job with fixed values for the remaining quantities: 0 for dup_qty_self, NULL for
    // dup_qty_prev and 2 for invalid_qty. That is why the expected grid rows all carry "0", "" and
    // "2" in those columns. A null `desc` is stored as SQL NULL, not as empty text.
    void job(std::int32_t s, const char* date, const char* type, velt::db::Variant collected,
             velt::db::Variant inserted, const char* desc) {
        db().execute(
            "INSERT INTO ArcJobLog (subject_id, reg_date, job_type, collected_qty, inserted_qty, dup_qty_self, "
            "dup_qty_prev, invalid_qty, job_desc) VALUES (?, ?, ?, ?, ?, 0, NULL, 2, ?)",
            {s, date, type, collected, inserted, desc ? velt::db::Variant(desc) : velt::db::Variant::null()});
    }

    // Row 0 holds the headings, so the first job is row 1.
    static std::vector<std::string> row(const frmTreeInfo& f, int r) {
        std::vector<std::string> out;
        for (int c = 0; c < f.msgFG1->Cols(); ++c) out.push_back(f.msgFG1->TextMatrix(r, c));
        return out;
    }
};

TEST_F(TreeInfoTest, ShowsTheSubjectsTextsLocked) {
    // The doubled quotes are SQL escapes; the stored comment has single ones, and the form must
    // show them unchanged.
    db().execute("UPDATE ArcSubjectTree SET owner = '김 분석', comment = '설명 ''인용''' WHERE subject_id = ?",
                 {subject});
    auto f = open<frmTreeInfo>(subject);
    EXPECT_EQ(f->Caption(), "VELT 2.1 - 주제 '가'");
    EXPECT_EQ(f->txtSubject->Text(), "주제 '가'");
    EXPECT_EQ(f->txtOwner->Text(), "김 분석");
    EXPECT_EQ(f->txtDesc->Text(), "설명 '인용'");
    EXPECT_TRUE(f->txtOwner->Locked());
    EXPECT_FALSE(f->cmdOk->Visible());
    EXPECT_EQ(f->lblOwner->Caption(), "작성자");

    // This local form hides the fixture's `other` subject id for the rest of the test.
    auto other = open<frmTreeInfo>(child);  // no owner, no comment
    EXPECT_EQ(other->txtOwner->Text(), "");
    EXPECT_EQ(other->txtDesc->Text(), "");
}

TEST_F(TreeInfoTest, ListsTheJobsNewestFirstWithoutAgencyJobsAndEmptyRows) {
    // Seven jobs go in and three must come out. A job is kept if either quantity is set and not
    // zero, so NULL with -3 stays and so does 7 with NULL, while 0 with 0 and NULL with NULL drop
    // out. The ZUNO job is left out despite its quantities, and the last one belongs to another
    // subject. The dates are not in order here, so the grid's order has to come from sorting.
    job(subject, "2007-03-05 14:07:09", "Agent", 120, 100, "검색");
    job(subject, "2008-01-02 09:30:00", "Edit(Multi)", velt::db::Variant::null(), -3, "Cancel: x");
    job(subject, "2009-06-01 00:00:00", "ZUNO", 5, 5, "KR1020");    // agency job
    job(subject, "2009-06-02 00:00:00", "Merge", 0, 0, "nothing");  // recorded nothing
    job(subject, "2009-06-03 00:00:00", "Merge", velt::db::Variant::null(), velt::db::Variant::null(), "null");
    job(subject, "2006-12-31", "Merge", 7, velt::db::Variant::null(), nullptr);  // a date alone
    job(other, "2010-01-01 00:00:00", "Agent", 1, 1, "other subject");

    auto f = open<frmTreeInfo>(subject);
    EXPECT_EQ(f->TabStrip1->Tabs(1).Caption(), "등록정보");
    // Three jobs and the heading row make 4; the assertion keeps the cell reads below inside the
    // grid.
    ASSERT_EQ(f->msgFG1->Rows(), 4);
    ASSERT_EQ(f->msgFG1->Cols(), 8);
    EXPECT_EQ(row(*f, 0), (std::vector<std::string>{"    작업일자    ", "작업주체", "수집건수", "삽입건수", "자체중복",
                                                    "기존중복", "부적합", "       작업내용"}));
    // The date loses its century and its seconds, and a NULL quantity gives an empty cell while a
    // zero is shown as "0".
    EXPECT_EQ(row(*f, 1),
              (std::vector<std::string>{"08-01-02 09:30", "Edit(Multi)", "", "-3", "0", "", "2", "Cancel: x"}));
    EXPECT_EQ(row(*f, 2), (std::vector<std::string>{"07-03-05 14:07", "Agent", "120", "100", "0", "", "2", "검색"}));
    EXPECT_EQ(row(*f, 3), (std::vector<std::string>{"06-12-31 00:00", "Merge", "7", "", "0", "", "2", ""}));
    EXPECT_EQ(f->msgFG1->ColWidth(7), 4000);
    EXPECT_EQ(f->msgFG1->ColWidth(1), 1500);
}

// No subject has the id 9999, so the caption stops after its dash and the grid keeps its heading
// row.
TEST_F(TreeInfoTest, ASubjectWithoutARowOrJobsShowsTheHeadsOnly) {
    auto f = open<frmTreeInfo>(9999);
    EXPECT_EQ(f->Caption(), "VELT 2.1 - ");
    EXPECT_EQ(f->txtSubject->Text(), "");
    EXPECT_EQ(f->msgFG1->Rows(), 1);
}

// A full date and time is cut to minutes, and a date alone gets 00:00. Empty text stays empty, and
// text that is no date comes back as it was, so an odd stored value remains visible.
TEST(JobDateTextTest, FormatsTheStoredText) {
    EXPECT_EQ(jobDateText("2007-03-05 14:07:09"), "07-03-05 14:07");
    EXPECT_EQ(jobDateText("1999-12-31 23:59"), "99-12-31 23:59");
    EXPECT_EQ(jobDateText("2007-03-05"), "07-03-05 00:00");
    EXPECT_EQ(jobDateText(""), "");
    EXPECT_EQ(jobDateText("gestern"), "gestern");
}

TEST_F(TreeInfoTest, Renders) {
    db().execute("UPDATE ArcSubjectTree SET owner = '김 분석', comment = '반도체 공정 특허 분석' WHERE subject_id = ?",
                 {subject});
    job(subject, "2007-03-05 14:07:09", "Agent", 120, 100, "검색: 반도체 and 공정");
    job(subject, "2008-01-02 09:30:00", "Edit(Multi)", velt::db::Variant::null(), -3, "CHILD:하위");
    auto f = open<frmTreeInfo>(subject);
    const QImage picture = renderForm(*f, "frmTreeInfo");
    // 10185 form units at 15 to the pixel make 679 pixels.
    EXPECT_EQ(picture.width(), 10185 / 15);
    f->Unload();
}

}  // namespace
}  // namespace velt::mgr::tools::test
