// The record editor's commands: adding a record (the checks, the question,
// its place in both orders), deleting, Save All into the subject and the
// subjects above it, Cancel All; the drawing viewer; the entry masks.

#include "datamgr/editor/EditListChanges.h"
#include "datamgr/editor/frmDrawing.h"
#include "shared/EntryMasks.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/WriterWait.h"
#include "tests/datamgr/editor/EditorFixture.h"
#include "tests/datamgr/SaveKill.h"
#include "tests/support/WriteLockHolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <fstream>

namespace velt::mgr::editor::test {
namespace {

using velt::forms::vbCancel;
using velt::forms::vbNo;
using velt::forms::vbYes;

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class EditorCommandsTest : public EditorTest {
protected:
    // New mode with a typed record.
    void typeNewRecord(const std::string& number, const std::string& title = "새 특허",
                       const std::string& date = "2002-03-04") {
        form().cmdNew_Click();
        form().txtApplNum->setText(number);
        form().txtTitle->setText(title);
        form().txtApplDate->setText(date);
    }
    Texts numbersOf(std::int32_t subject) {
        Texts out;
        for (const Row& row : rows("SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {subject}))
            out.push_back(row[0].toString());
        return out;
    }
};

TEST(EntryMasksTest, NumbersAndDatesByLength) {
    using velt::masks::checkApplNum;
    using velt::masks::checkDate;
    const struct {
        const char* text;
        bool refused;
        int position;
        bool dash;
    } numbers[] = {{"", false, 0, false},          {"K", false, 1, false},           {"k1", true, 1, false},
                   {"1", true, 0, false},          {"KR1", false, 3, false},         {"KR19a", true, 4, false},
                   {"KR1999", false, 6, false},    {"KR1999-", false, 7, false},     {"KR1999x", true, 6, false},
                   {"KR1999-123456", false, 13, false}, {"KR1999-12345a", true, 12, false},
                   {"KR1999-1234567u", false, 15, false}, {"한국", false, 2, false}};
    for (const auto& c : numbers) {
        const auto r = checkApplNum(c.text);
        EXPECT_EQ(r.refused, c.refused) << c.text;
        EXPECT_EQ(r.position, c.position) << c.text;
        EXPECT_EQ(r.appendDash, std::string(c.text) == "KR1999") << c.text;
    }
    const struct {
        const char* text;
        bool refused;
        int position;
        bool dash;
    } dates[] = {{"2", false, 1, false},           {"2001", false, 4, true},        {"200a", true, 3, false},
                 {"2001-", false, 5, false},       {"20011", true, 4, false},       {"2001-02", false, 7, true},
                 {"2001-02-2", false, 9, false},   {"2001-02-23", false, 10, false}, {"2001-02-30", true, 0, false},
                 {"2000-02-29", false, 10, false}, {"1900-02-29", true, 0, false},   {"2001-13-01", true, 0, false},
                 {"20010223", true, 7, false},    {"2001-02-23x", false, 11, false}};
    for (const auto& c : dates) {
        const auto r = checkDate(c.text);
        EXPECT_EQ(r.refused, c.refused) << c.text;
        EXPECT_EQ(r.position, c.position) << c.text;
        EXPECT_EQ(r.appendDash, c.dash) << c.text;
    }
}

// The masks in the boxes: the "-" appended, a refused character selected
// with the message, Backspace over "-" bringing it back.
TEST_F(EditorCommandsTest, MasksInTheBoxes) {
    frmEdit& f = open(s);
    f.cmdNew_Click();
    f.txtApplNum->setText("KR1999");
    EXPECT_EQ(f.txtApplNum->Text(), "KR1999-");
    EXPECT_EQ(f.txtApplNum->SelStart(), 7);
    EXPECT_TRUE(messageTexts().empty());
    f.txtApplNum->setText("K1");
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], "잘못 입력하셨습니다.\n(입력예:KR1999-1234567, JP2001-2134567)");
    EXPECT_EQ(f.txtApplNum->SelStart(), 1);
    EXPECT_EQ(f.txtApplNum->SelLength(), 1);

    f.txtApplDate->setText("2001-02-3");
    f.txtApplDate->setText("2001-02-30");
    ASSERT_EQ(messageTexts().size(), 2u);
    EXPECT_EQ(messageTexts()[1], "잘못 입력하셨습니다.\n(입력예:2001-02-23)");
    EXPECT_EQ(f.txtApplDate->SelStart(), 0);
    EXPECT_EQ(f.txtApplDate->SelLength(), 10);
    // Backspace over the appended "-" gives it back at once.
    f.txtRegDate->setText("2001");
    EXPECT_EQ(f.txtRegDate->Text(), "2001-");
    f.txtRegDate->setText("2001");
    EXPECT_EQ(f.txtRegDate->Text(), "2001-");
    // In Edit mode the number box runs no mask.
    f.cmdCancel_Click();
    EXPECT_EQ(f.strEditMode, "Edit");
    EXPECT_EQ(messageTexts().size(), 2u);
}

TEST_F(EditorCommandsTest, ConfirmAddRecordChecksAndAsks) {
    const struct {
        const char* name;
        const char* number;
        const char* title;
        const char* date;
        int answer;  // 0: no question expected
        const char* message;
        const char* mode;
        bool added;
    } cases[] = {
        {"empty number", "", "t", "2002-01-01", 0, "출원번호을(를) 입력해 주십시요", "New", false},
        {"13 characters", "KR2002-123456", "t", "2002-01-01", 0,
         "출원번호 형식이 잘못되었습니다\n(입력예:KR1999-1234567, JP2001-2134567)", "New", false},
        {"16 characters", "KR2002-123456789", "t", "2002-01-01", 0,
         "출원번호 형식이 잘못되었습니다\n(입력예:KR1999-1234567, JP2001-2134567)", "New", false},
        {"no title", "KR2002-1234567", "", "2002-01-01", 0, "명칭을(를) 입력해 주십시요", "New", false},
        {"no date", "KR2002-1234567", "t", "", 0, "출원일자을(를) 입력해 주십시요", "New", false},
        {"cancel", "KR2002-1234567", "t", "2002-01-01", vbCancel, nullptr, "New", false},
        {"no", "KR2002-1234567", "t", "2002-01-01", vbNo, nullptr, "Edit", false},
        {"yes, 14 in lower case", "kr2002-1234567", "t", "2002-01-01", vbYes, nullptr, "Edit", true},
        {"yes, 15", "KR2002-1234567A", "t", "2002-01-01", vbYes, nullptr, "Edit", true},
    };
    for (const auto& c : cases) {
        frmEdit& f = open(s);
        m_script.clearRecords();
        f.cmdNew_Click();
        f.txtApplNum->setText(c.number);
        f.txtTitle->setText(c.title);
        f.txtApplDate->setText(c.date);
        m_script.clearRecords();
        if (c.answer) m_script.answer(c.answer);
        f.cmdChange_Click();
        const auto shown = m_script.messages();
        if (c.answer) {
            ASSERT_GE(shown.size(), 1u) << c.name;
            EXPECT_EQ(shown[0].title, "특허 정보 추가") << c.name;
            EXPECT_NE(shown[0].prompt.find("현재 입력된 정보를 추가하시겠습니까?"), std::string::npos) << c.name;
        }
        if (c.message) {
            ASSERT_FALSE(shown.empty()) << c.name;
            EXPECT_EQ(shown.back().prompt, c.message) << c.name;
        } else if (!c.answer) {
            EXPECT_TRUE(shown.empty()) << c.name;
        }
        EXPECT_EQ(f.strEditMode, c.mode) << c.name;
        EXPECT_EQ(f.txtApplNum->Locked(), std::string(c.mode) == "Edit") << c.name;
        EXPECT_EQ(f.intTotalCount, c.added ? 11 : 10) << c.name;
        if (c.added) {
            EXPECT_EQ(f.txtApplNum->Text(), upper(c.number)) << c.name;
        }
        if (std::string(c.mode) == "New") {
            EXPECT_EQ(f.txtTitle->Text(), c.title) << c.name;
        }
    }

    // A number the editor holds already, also a deleted one, is refused.
    frmEdit& f = open(s);
    for (int round = 0; round < 2; ++round) {
        typeNewRecord("KR2002-7777777");
        m_script.clearRecords();
        m_script.answer(vbYes);
        f.cmdChange_Click();
        if (round == 0) {
            EXPECT_EQ(f.strEditMode, "Edit");
            f.cmdDelete_Click();
        }
    }
    ASSERT_EQ(m_script.messages().size(), 2u);
    EXPECT_EQ(m_script.messages()[1].prompt, "출원번호가 같은 데이터가 이미 존재합니다.");
    EXPECT_EQ(f.strEditMode, "New");
    EXPECT_EQ(f.intTotalCount, 10);
}

// The place of a new record in both orders, under each view: gapless in
// number order, deleted entries left at -1.
TEST_F(EditorCommandsTest, PlaceNewRecordKeepsBothOrdersGapless) {
    const struct {
        const char* name;
        bool all;
        const char* number;
        bool passes;
        std::int32_t seqTotal;
        std::int32_t current;
    } cases[] = {
        {"first, filtered view", false, "KR-00", true, 1, 1},
        {"last, all", true, "KR-99", true, 11, 11},
        {"between, outside the filter, filtered view", false, "KR-055", false, 6, 1},
        {"between, outside the filter, all", true, "KR-055", false, 6, 6},
    };
    for (const auto& c : cases) {
        frmEdit& f = open(s);
        f.strFilterWhere = c.passes ? "" : "(title like '%메모리%')";
        if (c.all) f.optAll->setValue(true);
        EditPositions at{f.intTotalCount, f.intFilterCount, f.intCurPos};
        RecordValues record;
        record.applNum = c.number;
        record.values[0] = "새 특허";
        InsertNewRecord(r, s, record, {}, f.strFilterWhere, c.all, at);
        EXPECT_EQ(at.total, 11) << c.name;
        EXPECT_EQ(at.filtered, c.passes ? 4 : 3) << c.name;
        EXPECT_EQ(at.current, c.current) << c.name;
        const Rows list = workingCopy(
            "SELECT seq_total, seq_filter FROM TempEdit WHERE appl_num = ?", {std::string(c.number)});
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(list[0][0], c.seqTotal) << c.name;
        EXPECT_EQ(list[0][1].isNull(), !c.passes) << c.name;
        // Both orders run 1..n without a gap, in number order.
        const Rows totals = workingCopy("SELECT seq_total FROM TempEdit WHERE seq_total > 0 ORDER BY appl_num");
        for (std::size_t i = 0; i < totals.size(); ++i) EXPECT_EQ(totals[i][0], static_cast<int>(i + 1)) << c.name;
        const Rows filtered = workingCopy("SELECT seq_filter FROM TempEdit WHERE seq_filter > 0 ORDER BY appl_num");
        ASSERT_EQ(filtered.size(), c.passes ? 4u : 3u) << c.name;
        for (std::size_t i = 0; i < filtered.size(); ++i) EXPECT_EQ(filtered[i][0], static_cast<int>(i + 1)) << c.name;
        EXPECT_EQ(workingCopy("SELECT m.filter_flag, t.state FROM TempEdit t, ApplMainTemp m WHERE t.appl_num = "
                              "m.appl_num AND t.appl_num = ?",
                              {std::string(c.number)}),
                  (Rows{{c.passes ? 1 : 0, 2}}))
            << c.name;
    }
}

TEST_F(EditorCommandsTest, PlaceNewRecordIntoAnEmptyListAndBeforeADeletedEntry) {
    frmEdit& f = open(s);
    // Before a deleted entry: KR-03 deleted, KR-025 takes the place of KR-04.
    f.optAll->setValue(true);
    moveTo(3);
    f.cmdDelete_Click();
    EditPositions at{f.intTotalCount, f.intFilterCount, f.intCurPos};
    RecordValues record;
    record.applNum = "KR-025";
    InsertNewRecord(r, s, record, {}, "", true, at);
    EXPECT_EQ(workingCopy("SELECT seq_total FROM TempEdit WHERE appl_num IN ('KR-025', 'KR-03', 'KR-04') "
                          "ORDER BY appl_num"),
              (Rows{{3}, {-1}, {4}}));
    EXPECT_EQ(at.total, 10);

    // An empty list.
    const std::int32_t empty = addSubject("빈 주제", r);
    frmEdit& g = open(empty);
    EditPositions none{g.intTotalCount, g.intFilterCount, g.intCurPos};
    record.applNum = "JP2001-1234567";
    InsertNewRecord(r, empty, record, {}, "", false, none);
    EXPECT_EQ(none.total, 1);
    EXPECT_EQ(none.filtered, 1);
    EXPECT_EQ(none.current, 1);
    EXPECT_EQ(editList(), (Rows{{"JP2001-1234567", 1, 1, 2}}));
}

// Five present, filtered at 2 and 4: deleting total position 2 under all.
TEST_F(EditorCommandsTest, DeletionRenumbersBothOrders) {
    db().execute("DELETE FROM ApplMain WHERE appl_num > 'KR-05'");
    db().execute("UPDATE ApplMain SET filter_flag = CASE WHEN appl_num IN ('KR-02', 'KR-04') THEN 1 ELSE 0 END");
    frmEdit& f = open(s);
    f.optAll->setValue(true);
    moveTo(2);
    type("Title", f.txtTitle, "지울 기록");
    f.cmdDelete_Click();
    EXPECT_EQ(editList(), (Rows{{"KR-01", 1, N, 0},
                                {"KR-02", -1, -1, -1},
                                {"KR-03", 2, N, 0},
                                {"KR-04", 3, 1, 0},
                                {"KR-05", 4, N, 0}}));
    EXPECT_EQ(f.intTotalCount, 4);
    EXPECT_EQ(f.intFilterCount, 1);
    EXPECT_EQ(f.txtApplNum->Text(), "KR-03");
    EXPECT_EQ(f.lblCount->Caption(), "1/4");
    EXPECT_EQ(f.intChangeCount, 0);
    // The last one: the new last is shown; only the edit list knows of the
    // deletions (the working copy holds no changed record).
    moveTo(4);
    f.cmdDelete_Click();
    EXPECT_EQ(f.txtApplNum->Text(), "KR-04");
    EXPECT_EQ(workingCopy("SELECT count(*) FROM ApplMainTemp"), (Rows{{0}}));
    // Cancel All, the deletions dropped when asked: nothing reaches the
    // subject.
    m_script.clearRecords();
    m_script.answer(vbNo);
    f.cmdCancelAll_Click();
    EXPECT_FALSE(f.Loaded());
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("삭제 2건"), std::string::npos) << messageTexts()[0];
    EXPECT_EQ(numbersOf(s), (Texts{"KR-01", "KR-02", "KR-03", "KR-04", "KR-05"}));
}

// Closing without Save All while the work is not in the subject: a review
// note stored with "저장" (told "1건의 데이터 항목을 수정하였습니다."), a
// title typed and not stored, a record added. The close box and Cancel All
// ask whether to write it: Yes writes it all as Save All does and closes,
// No drops it and closes, Cancel keeps the editor open with the work. With
// nothing pending, nothing is asked.
TEST_F(EditorCommandsTest, ClosingWithWorkNotInTheSubjectAsksWhetherToWriteIt) {
    enum class Way { CloseBox, CancelAll };
    enum class Work { StoredNote, TypedTitle, AddedRecord, Nothing };
    const struct {
        const char* name;
        Way way;
        Work work;
        int answer;  // 0: no question expected
        bool staysOpen;
        bool written;
    } cases[] = {
        {"close box, stored note, write", Way::CloseBox, Work::StoredNote, vbYes, false, true},
        {"close box, stored note, drop", Way::CloseBox, Work::StoredNote, vbNo, false, false},
        {"close box, stored note, stay", Way::CloseBox, Work::StoredNote, vbCancel, true, false},
        {"cancel all, stored note, write", Way::CancelAll, Work::StoredNote, vbYes, false, true},
        {"cancel all, stored note, stay", Way::CancelAll, Work::StoredNote, vbCancel, true, false},
        {"close box, typed title, write", Way::CloseBox, Work::TypedTitle, vbYes, false, true},
        {"close box, added record, write", Way::CloseBox, Work::AddedRecord, vbYes, false, true},
        {"close box, nothing", Way::CloseBox, Work::Nothing, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE ApplMain SET review_comment = '검토', title = '반도체 메모리' WHERE appl_num = 'KR-02'");
        db().execute("DELETE FROM ApplMain WHERE appl_num = 'KR2003-1234567'");
        frmEdit& f = open(s);
        ASSERT_EQ(f.txtApplNum->Text(), "KR-02");
        std::string expectedPart;
        const char* writtenSql = "";
        switch (c.work) {
            case Work::StoredNote:
                f.optReview->setValue(true);
                type("Other", f.txtOther, "닫기 전에 쓴 검토의견");
                f.cmdChange_Click();
                ASSERT_EQ(messageTexts().back(), "1건의 데이터 항목을 수정하였습니다.");
                expectedPart = "수정 1건";
                writtenSql = "SELECT count(*) FROM ApplMain WHERE appl_num = 'KR-02' AND review_comment = '닫기 전에 쓴 "
                             "검토의견'";
                break;
            case Work::TypedTitle:
                type("Title", f.txtTitle, "닫기 전에 고친 제목");
                expectedPart = "화면에서 고친 항목 1건";
                writtenSql = "SELECT count(*) FROM ApplMain WHERE appl_num = 'KR-02' AND title = '닫기 전에 고친 제목'";
                break;
            case Work::AddedRecord:
                typeNewRecord("KR2003-1234567");
                m_script.answer(vbYes);
                f.cmdChange_Click();
                expectedPart = "추가 1건";
                writtenSql = "SELECT count(*) FROM ApplMain WHERE appl_num = 'KR2003-1234567'";
                break;
            case Work::Nothing:
                break;
        }
        m_script.clearRecords();
        gintDialogResult = -1;
        if (c.answer) m_script.answer(c.answer);
        if (c.way == Way::CloseBox)
            f.close();
        else
            f.cmdCancelAll_Click();
        EXPECT_EQ(m_script.pendingAnswers(), 0u);
        const auto shown = m_script.messages();
        if (c.answer) {
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown[0].prompt.find("전체 저장을 하지 않아 주제에 반영되지 않은 편집이 있습니다:\n" + expectedPart),
                      std::string::npos)
                << shown[0].prompt;
            EXPECT_EQ(shown[0].buttonSet(), velt::forms::vbYesNoCancel);
            EXPECT_EQ(shown[0].title, "수정 데이타 저장 확인");
        } else {
            EXPECT_TRUE(shown.empty()) << shown[0].prompt;
        }
        EXPECT_EQ(f.Loaded(), c.staysOpen);
        EXPECT_EQ(f.isVisible(), c.staysOpen);
        EXPECT_EQ(gintDialogResult, c.written ? 1 : -1);
        // Written, the work is in the subject and in its parent.
        if (*writtenSql) {
            EXPECT_EQ(count(writtenSql), c.written ? 2 : 0);
        }
        if (c.staysOpen) {
            // The work is still there to be saved.
            EXPECT_TRUE(readPendingEdits(s).any());
            m_script.answer(vbNo);
            f.cmdCancelAll_Click();
            EXPECT_FALSE(f.Loaded());
        }
    }
}

// Save All: an edit reaches every copy under the root, an added record the
// subject and its parent ("CHILD:" rows), a deletion the subject; a number
// the root's tree holds elsewhere is added as state 2.
TEST_F(EditorCommandsTest, SaveAllHandsTheEditsToTheSubjectAndItsParent) {
    const std::int32_t other = addSubject("다른 주제", r);
    addPatent(other, r, "JP2001-7654321", {{"title", "다른 곳"}});
    frmEdit& f = open(s);
    type("Title", f.txtTitle, "고친 제목");
    m_script.answer(vbYes);
    moveTo(2);  // stores KR-02
    f.cmdDelete_Click();  // KR-05 leaves
    typeNewRecord("KR2003-1234567");
    m_script.answer(vbYes);
    f.cmdChange_Click();
    ASSERT_EQ(f.strEditMode, "Edit");
    typeNewRecord("JP2001-7654321", "같은 번호");
    m_script.answer(vbYes);
    gintDialogResult = -1;
    f.cmdSaveAll_Click();
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(gintDialogResult, 1);

    EXPECT_EQ(rows("SELECT subject_id, title FROM ApplMain WHERE appl_num = 'KR-02' ORDER BY subject_id"),
              (Rows{{r, "고친 제목"}, {s, "고친 제목"}}));
    EXPECT_EQ(numbersOf(s), (Texts{"JP2001-7654321", "KR-01", "KR-02", "KR-03", "KR-04", "KR-06", "KR-07", "KR-08",
                                   "KR-09", "KR-10", "KR2003-1234567"}));
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num = 'KR2003-1234567'", {r}), 1);
    // The number held elsewhere received the editor's record there too.
    EXPECT_EQ(value("SELECT title FROM ApplMain WHERE subject_id = ? AND appl_num = 'JP2001-7654321'", {other}),
              "같은 번호");
    const Rows jobs = rows("SELECT subject_id, job_type, job_desc FROM ArcJobLog WHERE job_type = 'Edit' "
                           "ORDER BY subject_id, job_desc");
    ASSERT_FALSE(jobs.empty());
    bool child = false;
    for (const Row& job : jobs)
        if (job[0] == velt::db::Variant(r) && job[2].toString().rfind("CHILD:", 0) == 0) child = true;
    EXPECT_TRUE(child) << velt::testsupport::describe(jobs);
}

// Another program holding the write lock for longer than the connection's
// busy timeout: Save All waits it out, showing that it waits, and hands
// everything on.
TEST_F(EditorCommandsTest, SaveAllWaitsOutAnotherProgramsWriter) {
    using namespace std::chrono_literals;
    frmEdit& f = open(s);
    type("Title", f.txtTitle, "기다린 제목");
    m_script.answer(vbYes);
    moveTo(2);  // stores KR-02
    f.cmdDelete_Click();  // KR-05 leaves
    gintDialogResult = -1;
    sharedConn().conn().setBusyTimeout(150ms);
    {
        velt::testsupport::WriteLockHolder other(dbPath(), 1200ms);
        f.cmdSaveAll_Click();
        EXPECT_GE(other.retries(), 1);
        for (const std::string& text : other.progressTexts()) EXPECT_EQ(text, velt::mgr::kWaitingForWriterText);
    }
    EXPECT_EQ(messageTexts().size(), 1u) << messageTexts().back();  // the store question of the move
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_EQ(rows("SELECT subject_id, title FROM ApplMain WHERE appl_num = 'KR-02' ORDER BY subject_id"),
              (Rows{{r, "기다린 제목"}, {s, "기다린 제목"}}));
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num = 'KR-05'", {s}), 0);
}

// Save All killed at any point leaves all of it or nothing: 1,500 more
// records of the subject (and of its parent), 400 of them stored with a new
// title and 100 deleted in a child process, which is killed at points spread
// at random over its Save All, each time on a fresh copy of the file.
TEST_F(EditorCommandsTest, AKilledSaveAllLeavesAllOfItOrNothing) {
    velt::mgr::test::addRecordsForKilledSaves(db(), r, s);
    const std::filesystem::path pristine = home().file("pristine.db");
    const std::filesystem::path work = home().file("killed.db");
    velt::mgr::test::copyDatabase(dbPath(), pristine);
    int before = 0, after = 0;
    const std::vector<std::string> problems =
        velt::mgr::test::killSavesAtRandomPoints("editor", pristine, work, s, 400, 100, 8, before, after);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    EXPECT_EQ(before + after, 8) << before << " before, " << after << " after";
}

// Cancel in the add question keeps the editor open in New mode with what
// was typed; nothing is handed on.
TEST_F(EditorCommandsTest, SaveAllStopsWhenTheTypedRecordIsKept) {
    for (int answer : {vbCancel, 0}) {
        frmEdit& f = open(s);
        if (answer)
            typeNewRecord("KR2003-1234567");
        else
            typeNewRecord("KR2003-1234567", "");  // refused: no title
        if (answer) m_script.answer(answer);
        f.cmdSaveAll_Click();
        EXPECT_TRUE(f.Loaded());
        EXPECT_EQ(f.strEditMode, "New");
        EXPECT_EQ(f.txtApplNum->Text(), "KR2003-1234567");
        EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE appl_num = 'KR2003-1234567'"), 0);
    }
}

// The viewer: the opening size and its arithmetic, a picture stretched over
// the area, and a file that is no picture failing the show.
TEST_F(EditorCommandsTest, DrawingViewer) {
    const QString png = QString::fromStdString((home().file("drawing.png")).string());
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::blue, 4));
        painter.drawEllipse(10, 10, 100, 60);
        painter.drawLine(0, 0, 120, 80);
    }
    ASSERT_TRUE(picture.save(png));
    frmDrawing viewer;
    viewer.lngSubjectId = s;
    viewer.strSelFileName = png.toStdString();
    viewer.Show(velt::forms::vbModal);
    EXPECT_EQ(viewer.Caption(), "VELT 2.1 - 편집 주제");
    EXPECT_EQ(viewer.Image1->Width(), 7880);
    EXPECT_EQ(viewer.Image1->Height(), 5055);
    EXPECT_EQ(viewer.cmdClose->Left(), 3940);
    EXPECT_EQ(viewer.cmdClose->Top(), 5155);
    EXPECT_EQ(viewer.cmdClose->Caption(), "닫기");
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(VELT_BINARY_DIR "/tests/datamgr/editor");
    QDir().mkpath(dir);
    ASSERT_TRUE(viewer.grab().toImage().save(dir + QStringLiteral("/drawing.png")));
    viewer.setWidth(6000);
    EXPECT_EQ(viewer.Image1->Width(), 5880);
    EXPECT_EQ(viewer.cmdClose->Left(), 2940);
    viewer.cmdClose_Click();
    EXPECT_FALSE(viewer.Loaded());

    const std::string text = (home().file("note.png")).string();
    std::ofstream(text) << "not a picture";
    frmDrawing broken;
    broken.strSelFileName = text;
    EXPECT_ANY_THROW(broken.Show(velt::forms::vbModal));
    EXPECT_FALSE(broken.Loaded());
}

// The drawing button: a chosen picture is shown and stored at once; a file
// that is no picture asks, and Yes opens the file dialog again.
TEST_F(EditorCommandsTest, DrawingFileChosenShownAndStored) {
    const std::string png = (home().file("it's 도면.png")).string();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    const std::string text = (home().file("note.png")).string();
    std::ofstream(text) << "not a picture";

    frmEdit& f = open(s);
    m_script.cancelFileDialog();
    f.cmdFileSelect_Click();
    EXPECT_EQ(f.intChangeCount, 0);
    EXPECT_EQ(f.txtDrawing->Text(), "");

    m_script.chooseFile(text).answer(vbYes).chooseFile(png);
    f.cmdFileSelect_Click();
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0],
              "선택한 도면이 그림 형식이 아니거나 지원 형식의 그림이 아닙니다.\n계속 하시겠습니까?");
    EXPECT_EQ(m_script.messages()[0].title, "도면 형식 오류");
    EXPECT_EQ(f.txtDrawing->Text(), png);
    EXPECT_EQ(f.intChangeCount, 1);
    EXPECT_EQ(workingCopy("SELECT drawing_file FROM ApplMainTemp WHERE appl_num = 'KR-02'"), (Rows{{png}}));

    m_script.chooseFile(text).answer(vbNo);
    f.txtDrawing->setText("");
    f.cmdFileSelect_Click();
    EXPECT_EQ(f.txtDrawing->Text(), "");
    EXPECT_EQ(workingCopy("SELECT drawing_file FROM ApplMainTemp WHERE appl_num = 'KR-02'"), (Rows{{png}}));
}

// The drawing dialog lists pictures first, all files a choice away. The live
// database and its side files (listed there when the dialog opens in the
// database's folder) are refused by name or by their first bytes read
// through SQLite, also under a picture's name by a link: no descriptor of
// ours is opened and closed on them (the close wrapper of the test programs
// would stop this test), and the dialog comes again, in the folder just
// used and with the filter just chosen.
TEST_F(EditorCommandsTest, DrawingDialogRefusesTheDatabaseAndItsSideFiles) {
    const std::string png = (home().file("도면.png")).string();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    const std::string database = dbPath().string();
    const std::string disguised = (home().file("도면들") / "그림.png").string();
    std::filesystem::create_directories(home().file("도면들"));
    std::filesystem::create_symlink(dbPath(), disguised);

    frmEdit& f = open(s);
    // The data manager's connection holds the file in WAL mode: its log and
    // index are there beside it.
    ASSERT_TRUE(std::filesystem::exists(database + "-wal"));
    ASSERT_TRUE(std::filesystem::exists(database + "-shm"));
    m_script.chooseFile(database, 2)
        .chooseFile(database + "-wal")
        .chooseFile(database + "-shm")
        .chooseFile(disguised)
        .chooseFile(png);
    f.cmdFileSelect_Click();

    std::vector<std::string> refused;
    for (const auto& box : m_script.messages()) {
        EXPECT_EQ(box.title, "도면 형식 오류");
        refused.push_back(box.prompt);
    }
    const auto box = [](const std::string& file) {
        return "선택한 파일은 데이터베이스 파일이어서 도면으로 열지 않았습니다.\n" + file + "\n그림 파일을 고르십시오.";
    };
    EXPECT_EQ(refused, (std::vector<std::string>{box(database), box(database + "-wal"), box(database + "-shm"),
                                                 box(disguised)}));
    const std::vector<velt::forms::testing::ShownFileDialog> dialogs = m_script.fileDialogs();
    ASSERT_EQ(dialogs.size(), 5u);
    EXPECT_EQ(dialogs[0].filter,
              "그림 파일 (*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff)|*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;"
              "*.tiff|모든 파일 (*)|*");
    EXPECT_EQ(dialogs[0].filterIndex, 1) << "pictures first";
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(dialogs[i].initDir, dbPath().parent_path().string()) << i;
        EXPECT_EQ(dialogs[i].filterIndex, 2) << i;
        EXPECT_EQ(dialogs[i].filter, dialogs[0].filter) << i;
    }
    EXPECT_EQ(dialogs[4].initDir, home().file("도면들").string()) << "where the link was chosen";
    EXPECT_EQ(f.txtDrawing->Text(), png);
    EXPECT_EQ(f.intChangeCount, 1);
    EXPECT_EQ(workingCopy("SELECT drawing_file FROM ApplMainTemp WHERE appl_num = 'KR-02'"), (Rows{{png}}));

    // A database path stored as the record's drawing is not read either:
    // the viewer refuses it as no picture.
    frmDrawing viewer;
    viewer.strSelFileName = database;
    EXPECT_ANY_THROW(viewer.Show(velt::forms::vbModal));
    EXPECT_FALSE(viewer.Loaded());
}

}  // namespace
}  // namespace velt::mgr::editor::test
