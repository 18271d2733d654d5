// The program's build of the record editor, opened from the six
// "특허서지사항" buttons: a viewer on all of the subject's patents, modeless,
// opened once and then only raised, and the entry checks of its number and
// date boxes with the program's own messages.
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/ValueRecordEditor.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TerminationSignals.h"
#include "tests/value/MainReceiver.h"
#include "tests/value/ValueFixture.h"
#include "value/engine/AnalysisLinks.h"
#include "value/ui/DataHandler.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"

namespace valuetest {
namespace {

using namespace velt::forms;
using velt::mgr::editor::frmEdit;
using velt::mgr::editor::valueRecordEditor;

class RecordEditorTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("반도체");
        // Numbered out of order; only the second passes the filter.
        addPatent(chip, "KR2001-0000003", std::string("셋째"), 0);
        addPatent(chip, "KR1999-0000001", std::string("첫째"), 0);
        addPatent(chip, "KR2000-0000002", std::string("둘째"), 1);
        display = addSubject("디스플레이");
        addPatent(display, "KR2005-0000009", std::string("표시 장치"));
    }
    // A click on the first "특허서지사항" button (cmd11).
    static frmEdit& openFrom(velt::value::frmValueEvaluation& w) {
        w.cmdLink_Click(1, 1);
        frmEdit* editor = valueRecordEditor();
        if (!editor) throw std::runtime_error("the editor did not open");
        return *editor;
    }
    std::int32_t chip = 0;
    std::int32_t display = 0;
};

TEST_F(RecordEditorTest, OpensModelessOnTheSubjectsFirstPatentWithAllPatents) {
    MainReceiver main;
    auto w = loadWindow();
    w->Show(vbModeless);
    choose(*w, "반도체", "KR2001-0000003");
    frmEdit& e = openFrom(*w);

    EXPECT_TRUE(e.Loaded());
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(e.isModal());
    EXPECT_EQ(e.parentWidget(), nullptr);  // not owned by the evaluation window
    EXPECT_EQ(e.Caption(), "VELT 2.1 - 반도체");
    EXPECT_EQ(e.lngSubjectId, chip);
    EXPECT_EQ(e.strApplNum, "KR2001-0000003");
    // All patents, from the first by number, whatever patent was chosen.
    EXPECT_TRUE(e.optAll->Value());
    EXPECT_FALSE(e.optFilter->Value());
    EXPECT_EQ(e.txtApplNum->Text(), "KR1999-0000001");
    EXPECT_EQ(e.txtTitle->Text(), "첫째");
    EXPECT_EQ(e.lblCount->Caption(), "1/3");
    EXPECT_EQ(e.lblHsb->Caption(), "1 / 3");
    e.hsbEdit->setValue(3);
    e.hsbEdit_Change();
    EXPECT_EQ(e.txtApplNum->Text(), "KR2001-0000003");

    // A viewer: no command buttons but its own close button.
    EXPECT_FALSE(e.fraCommand->isVisibleTo(&e));
    EXPECT_FALSE(e.fraCommandAll->isVisibleTo(&e));
    ASSERT_NE(e.cmdCloseValue, nullptr);
    EXPECT_TRUE(e.cmdCloseValue->isVisibleTo(&e));
    EXPECT_EQ(e.cmdCloseValue->Caption(), "닫기");
    EXPECT_EQ(e.Label16->Caption(), "기술특성코드");
    ASSERT_EQ(e.cboPatentClass->ListCount(), 4);
    const char* kinds[] = {"공개특허", "공개실용", "등록특허", "등록실용"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.cboPatentClass->List(i), kinds[i]);

    // Loading ended the program's way: bar gone, default pointer, no message
    // and nothing told to the main program.
    EXPECT_EQ(velt::value::valueProgressBar(), nullptr);
    EXPECT_EQ(Screen.MousePointer(), vbDefault);
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(main.received.empty());

    // The evaluation window stays usable meanwhile.
    choose(*w, "반도체", "KR1999-0000001");
    EXPECT_EQ(w->txtTitle->Text(), "첫째");

    // The data manager's own build is unchanged.
    frmEdit own;
    EXPECT_EQ(own.cmdCloseValue, nullptr);
    EXPECT_FALSE(own.isValueBuild());
}

TEST_F(RecordEditorTest, EverySixButtonOpensItAndAClickWhileOpenOnlyRaisesIt) {
    auto w = loadWindow();
    choose(*w, "반도체", "KR2000-0000002");
    int records = 0;
    for (const auto& link : velt::value::analysisLinks()) {
        if (link.chartNumber != 0) continue;
        ++records;
        w->cmdLink_Click(link.criterion, link.position);
        ASSERT_NE(valueRecordEditor(), nullptr) << link.criterion;
        EXPECT_TRUE(valueRecordEditor()->Loaded()) << link.criterion;
        valueRecordEditor()->cmdCloseValue_Click();
        EXPECT_FALSE(valueRecordEditor()->Loaded());
    }
    EXPECT_EQ(records, 6);

    frmEdit& e = openFrom(*w);
    e.hsbEdit->setValue(2);
    e.hsbEdit_Change();
    // Another subject chosen; the click brings the same, unchanged editor.
    choose(*w, "디스플레이", "KR2005-0000009");
    w->cmdLink_Click(18, 2);
    EXPECT_EQ(valueRecordEditor(), &e);
    EXPECT_EQ(e.txtSubject->Text(), "반도체");
    EXPECT_EQ(e.txtApplNum->Text(), "KR2000-0000002");
    EXPECT_EQ(e.lblCount->Caption(), "1/3");
    // Only the two members follow the click.
    EXPECT_EQ(e.lngSubjectId, display);
    EXPECT_EQ(e.strApplNum, "KR2005-0000009");

    // Closed and opened again: the new subject.
    e.cmdCloseValue_Click();
    w->cmdLink_Click(1, 1);
    EXPECT_EQ(e.txtSubject->Text(), "디스플레이");
    EXPECT_EQ(e.txtApplNum->Text(), "KR2005-0000009");
    EXPECT_EQ(e.lblCount->Caption(), "1/1");
    EXPECT_TRUE(prompts().empty());
}

TEST_F(RecordEditorTest, ClosingTheEvaluationWindowLeavesTheEditorOpen) {
    auto w = loadWindow();
    w->Show(vbModeless);
    choose(*w, "반도체", "KR2000-0000002");
    frmEdit& e = openFrom(*w);
    w->cmdClose_Click();
    EXPECT_FALSE(w->Loaded());
    EXPECT_TRUE(e.Loaded());
    EXPECT_TRUE(e.isVisible());
    w.reset();
    EXPECT_TRUE(e.isVisible());
}

TEST_F(RecordEditorTest, KindsOutsideTheFourShowAnEmptyField) {
    db().execute("UPDATE ApplMain SET patent_class = '31' WHERE appl_num = 'KR1999-0000001'");
    db().execute("UPDATE ApplMain SET patent_class = '21' WHERE appl_num = 'KR2000-0000002'");
    db().execute("UPDATE ApplMain SET patent_class = '32' WHERE appl_num = 'KR2001-0000003'");
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    frmEdit& e = openFrom(*w);
    const char* shown[] = {"", "등록특허", ""};
    for (int position = 1; position <= 3; ++position) {
        e.hsbEdit->setValue(position);
        e.hsbEdit_Change();
        EXPECT_EQ(e.cboPatentClass->Text(), shown[position - 1]) << position;
    }
}

TEST_F(RecordEditorTest, AChangedRecordStaysInTheWorkingCopyWithBlanksAsEmptyText) {
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    frmEdit& e = openFrom(*w);
    e.Field_GotFocus("Title");
    e.txtTitle->setText("   ");
    e.Field_LostFocus("Title");
    e.msgCost->setTextMatrix(1, 0, "2024-01-01");
    e.msgCost->setTextMatrix(1, 1, "출원료");
    m_script.answer(vbYes);
    e.hsbEdit->setValue(2);
    e.hsbEdit_Change();
    ASSERT_EQ(prompts(), (std::vector<std::string>{"수정한 자료를 저장하시겠습니까?"}));

    // The editor's own copy holds the change, a field of blanks as ''.
    velt::db::Recordset copy(velt::mgr::sharedConn().conn(),
                             "SELECT title FROM ApplMainTemp WHERE appl_num = 'KR1999-0000001'");
    ASSERT_FALSE(copy.eof());
    EXPECT_TRUE(copy.field(0).isText());
    EXPECT_EQ(copy.field(0).toString(), "");
    // Nothing beyond it: the patent table and the My Patent lists.
    EXPECT_EQ(db().scalar("SELECT title FROM ApplMain WHERE appl_num = 'KR1999-0000001'").toString(), "첫째");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM MyPatentCost").toInt64(), 0);

    // Another change, then "닫기", the close box and the program's end from
    // outside (which closes the program's windows as their close boxes
    // would, the evaluation window last): this build hands nothing on, and
    // says so before the changes go; No keeps the window, and the program.
    e.Field_GotFocus("Title");
    e.txtTitle->setText("바뀐 명칭");
    e.Field_LostFocus("Title");
    enum class Way { CloseButton, CloseBox, ProgramEnd };
    for (const Way way : {Way::CloseButton, Way::CloseBox, Way::ProgramEnd}) {
        const int n = int(way);
        m_script.answer(vbNo);
        if (way == Way::CloseBox)
            e.close();
        else if (way == Way::CloseButton)
            e.cmdCloseValue_Click();
        else
            EXPECT_FALSE(closeFormsAsTheirCloseBoxes(w.get()));
        const std::vector<std::string> shown = prompts();
        ASSERT_EQ(shown.size(), 1u) << n;
        EXPECT_NE(shown[0].find("이 창에서 고친 자료(수정 1건, 화면에서 고친 항목 1건)는 가치평가 프로그램에서 주제에 "
                                "반영되지 않으며"),
                  std::string::npos)
            << shown[0];
        EXPECT_TRUE(e.Loaded()) << n;
        EXPECT_TRUE(e.isVisible()) << n;
        EXPECT_TRUE(w->Loaded()) << n;
    }
    m_script.answer(vbYes);
    e.cmdCloseValue_Click();
    EXPECT_EQ(prompts().size(), 1u);
    EXPECT_FALSE(e.Loaded());
    EXPECT_EQ(db().scalar("SELECT title FROM ApplMain WHERE appl_num = 'KR2000-0000002'").toString(), "둘째");
    EXPECT_EQ(db().scalar("SELECT title FROM ApplMain WHERE appl_num = 'KR1999-0000001'").toString(), "첫째");
}

TEST_F(RecordEditorTest, AFailedLoadShowsNoMessage) {
    db().execute("ALTER TABLE ApplMain RENAME TO ApplMainGone");
    auto w = loadWindow();
    w->lngCurrentSubjectId = chip;
    w->cboSubject->setText("반도체");
    w->cboApplNum->setText("KR1999-0000001");
    w->cmdLink_Click(1, 1);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(velt::value::valueProgressBar(), nullptr);
    EXPECT_EQ(Screen.MousePointer(), vbDefault);
}

// The program's entry checks, as the editor's date boxes call them.
TEST_F(RecordEditorTest, DateBoxesTakeTheDatePatternWithTheProgramsMessage) {
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    frmEdit& e = openFrom(*w);
    ASSERT_TRUE(prompts().empty());  // the stored dates fit
    TextBox& box = *e.txtPublicDate;

    // Typing 2, 0, 0, 1 gives "2001-" with the caret at its end.
    box.setText("");
    for (const char* text : {"2", "20", "200", "2001"}) box.setText(text);
    EXPECT_EQ(box.Text(), "2001-");
    EXPECT_EQ(box.SelStart(), 5);
    // Backspace after the dash: the dash comes back at once.
    box.setText("2001");
    EXPECT_EQ(box.Text(), "2001-");
    for (const char* text : {"2001-0", "2001-02"}) box.setText(text);
    EXPECT_EQ(box.Text(), "2001-02-");
    EXPECT_TRUE(prompts().empty());

    // A letter first: the message, the letter left in place and selected.
    box.setText("a");
    auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "잘못 입력하였습니다.");
    EXPECT_EQ(shown[0].title, "VeltValue");
    EXPECT_EQ(shown[0].icon(), vbInformation);
    EXPECT_EQ(shown[0].buttonSet(), vbOKOnly);
    EXPECT_EQ(box.Text(), "a");
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 1);
    m_script.clearRecords();

    // An impossible date: the message when its last digit comes, and the
    // whole date selected.
    box.setText("2001-02-3");
    EXPECT_TRUE(prompts().empty());
    box.setText("2001-02-30");
    EXPECT_EQ(prompts(), (std::vector<std::string>{"잘못 입력하였습니다."}));
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 10);
}

TEST_F(RecordEditorTest, AStoredDateOffThePatternGivesTheMessageWhenShown) {
    db().execute("UPDATE ApplMain SET appl_date = '20010223' WHERE appl_num = 'KR1999-0000001'");
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    openFrom(*w);
    EXPECT_EQ(prompts(), (std::vector<std::string>{"잘못 입력하였습니다."}));
}

TEST(ValueEntryChecks, ApplicationNumbersByLengthWithTheProgramsMessage) {
    velt::forms::testing::Script script;
    velt::value::initialiseValueProgram();
    struct Case {
        const char* text;
        bool refused;
        int position;
        const char* after;  // the box's text after the check
    };
    const Case cases[] = {
        {"", false, 0, ""},
        {"K", false, 1, "K"},
        {"1", true, 0, "1"},
        {"KR", false, 2, "KR"},
        {"K1", true, 1, "K1"},
        {"KR1", false, 3, "KR1"},
        {"KRX", true, 2, "KRX"},
        {"KR1999", false, 6, "KR1999-"},
        {"KR19990", true, 6, "KR19990"},
        {"KR1999-", false, 7, "KR1999-"},
        {"KR1999-1", false, 8, "KR1999-1"},
        {"KR1999-123456X", true, 13, "KR1999-123456X"},
        {"KR1999-1234567", false, 14, "KR1999-1234567"},
        {"KR1999-1234567A", false, 15, "KR1999-1234567A"},
    };
    for (const Case& c : cases) {
        TextBox box;
        box.setText(c.text);
        bool flag = !c.refused;
        script.clearRecords();
        EXPECT_EQ(velt::value::CheckApplNumInput(box, flag), c.position) << c.text;
        EXPECT_EQ(flag, c.refused) << c.text;
        EXPECT_EQ(box.Text(), c.after) << c.text;
        const auto shown = script.messages();
        if (!c.refused) {
            EXPECT_TRUE(shown.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].prompt, "잘못 입력하셨습니다.\n(입력예:KR1999-1234567, JP2001-2134567)");
        EXPECT_EQ(shown[0].title, "VeltValue");
        EXPECT_EQ(shown[0].icon(), vbInformation);
    }
}

}  // namespace
}  // namespace valuetest
