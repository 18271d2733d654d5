/*
 * Runs the code-management dialog through listing, tab switching, saving, deleting and the
 * technology-code lookup, and checks the messages and tables that result. Tabs 1 to 5 stand for
 * Country, CodeTech, CodeValue, CodeImportance and CodeT; Country has no root_id, so it gets its
 * own branch in several places. The helpers turn a tab number into a query or a set of fields,
 * which lets one test body serve all five tabs. A test seeds rows, opens the form for a subject,
 * acts on fields and buttons, then compares. An answer to a question must be queued before the
 * click that raises it.
 */
#include "CodesFixture.h"
#include "tests/support/FormPicture.h"

#include "datamgr/codes/frmCodeMgmt.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "platform/forms/Constants.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace velt::mgr;
using velt::mgr::codes::frmCodeMgmt;
using velt::testsupport::describe;

namespace velt::mgr::codes::test {
namespace {

// The rows of a tab's table, for the root given, as describe() shows them.
const char* tableQuery(std::int16_t tab) {
    // Sorting by code keeps the expected texts stable. The query for tab 1 has no placeholder and
    // the others have exactly one, for the root id, so the caller has to pass parameters to match.
    // Tab 5 is the default branch.
    switch (tab) {
        case 1:
            return "SELECT country_code, country_name, country_name_en FROM Country ORDER BY country_code";
        case 2:
            return "SELECT code, class1_name, class2_name, class3_name, class4_name FROM CodeTech WHERE root_id = ? "
                   "ORDER BY code";
        case 3:
            return "SELECT code, code_name FROM CodeValue WHERE root_id = ? ORDER BY code";
        case 4:
            return "SELECT code, code_name FROM CodeImportance WHERE root_id = ? ORDER BY code";
        default:
            return "SELECT code, alias FROM CodeT WHERE root_id = ? ORDER BY code";
    }
}

class CodeMgmtTest : public CodesTest {
protected:
    // Reads the rows under `root` even when the form was opened for a subject below it, because
    // codes are stored with the top-level subject.
    std::string table(std::int16_t tab) {
        if (tab == 1) return describe(rows(tableQuery(tab)));
        return describe(rows(tableQuery(tab), {root}));
    }

    // Types the code and the names into the tab's entry fields.
    static void type(frmCodeMgmt& f, std::int16_t tab, const std::string& code, const std::vector<std::string>& n) {
        // A name left out becomes an empty text, so each field of the tab is overwritten and
        // nothing from the row shown before lingers. With {"새", "이름"} on tab 2, txtTech3 and
        // txtTech4 are emptied, and a save stores them as Null.
        auto name = [&](std::size_t i) { return i < n.size() ? n[i] : std::string(); };
        switch (tab) {
            case 1:
                f.txtCountryCode->setText(code);
                f.txtCountryName->setText(name(0));
                f.txtCountryNameEn->setText(name(1));
                break;
            case 2:
                f.txtTechCode->setText(code);
                f.txtTech1->setText(name(0));
                f.txtTech2->setText(name(1));
                f.txtTech3->setText(name(2));
                f.txtTech4->setText(name(3));
                break;
            // This tab has a code field only. Names passed for it are ignored, which lets the
            // empty-code cases hand the same two names to every tab.
            case 3:
                f.txtValueCode->setText(code);
                break;
            case 4:
                f.txtImpCode->setText(code);
                f.txtImpName->setText(name(0));
                break;
            default:
                f.txtT1->setText(code);
                f.txtT2->setText(name(0));
        }
    }

    // The texts of the tab's entry fields.
    static std::vector<std::string> entry(frmCodeMgmt& f, std::int16_t tab) {
        // Gives the code first and then the names in the order type() takes them, so the result
        // compares directly with what was typed. Its size also tells how many fields a tab has: 5
        // for tab 2, 1 for tab 3.
        switch (tab) {
            case 1:
                return {f.txtCountryCode->Text(), f.txtCountryName->Text(), f.txtCountryNameEn->Text()};
            case 2:
                return {f.txtTechCode->Text(), f.txtTech1->Text(), f.txtTech2->Text(), f.txtTech3->Text(),
                        f.txtTech4->Text()};
            case 3:
                return {f.txtValueCode->Text()};
            case 4:
                return {f.txtImpCode->Text(), f.txtImpName->Text()};
            default:
                return {f.txtT1->Text(), f.txtT2->Text()};
        }
    }

    // Four codes extend one another, one character per level, and B2 stands apart. Each name
    // carries its own code, such as 중-A12, so a value read from the wrong row shows in the
    // comparison. All four levels are filled even for the short code A, so blanks in the lookup
    // test come from the form and not from the data.
    void addCodes() {
        for (const char* code : {"A", "A1", "A12", "A123", "B2"})
            db().execute(
                "INSERT INTO CodeTech (root_id, code, class1_name, class2_name, class3_name, class4_name) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {root, code, std::string("대-") + code, std::string("중-") + code, std::string("소-") + code,
                 std::string("세-") + code});
    }
};

// ---------------------------------------------------------------- loading

TEST_F(CodeMgmtTest, ShowsTheCodesOfTheTopLevelSubjectOnly) {
    addCodes();
    // Rows under root -1 and under `other` are decoys for each table that has a root_id. If the
    // filter by root were lost, the counts below would be too high.
    db().execute("INSERT INTO CodeTech (root_id, code, class1_name) VALUES (-1, 'S1', 'staged'), (?, 'X9', 'x')",
                 {other});
    db().execute(
        "INSERT INTO CodeValue (root_id, code, code_name) VALUES (?, 'V2', '이름'), (?, 'V1', NULL), "
        "(-1, 'V0', NULL), (?, 'VX', NULL)",
        {root, root, other});
    db().execute("INSERT INTO CodeImportance (root_id, code, code_name) VALUES (?, 'H', '높음'), (-1, 'L', '낮음')",
                 {root});
    db().execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, '렌즈', '렌즈군,광학계'), (?, '기타', NULL)",
                 {root, other});
    db().execute("INSERT INTO Country VALUES ('KR', '대한민국', 'Korea'), ('JP', NULL, 'Japan')");

    // Opened two steps away from where the codes live: the form is given `grandchild` and has to
    // find `root` itself, while the caption keeps the name of the subject it was opened for.
    auto f = open<frmCodeMgmt>(grandchild);
    EXPECT_EQ(f->lngRootId, root);
    EXPECT_EQ(f->Caption(), "VELT 2.1 - 손자");
    EXPECT_EQ(f->intTabIndex, 1);
    ASSERT_EQ(f->lstCountry->ListCount(), 2);
    EXPECT_EQ(f->lstCountry->List(0), "JP()");  // a missing Korean name
    EXPECT_EQ(f->lstCountry->List(1), "KR(대한민국)");
    // Opening loads the first tab and, with nothing typed or saved, puts its first entry into the
    // fields.
    EXPECT_EQ(f->txtCountryCode->Text(), "JP");
    // Countries carry no root_id, so this list is the same for every subject, and copying is
    // switched off here. Tab 2 switches it on again.
    EXPECT_FALSE(f->cmdCodeCopy->isEnabled());

    f->LoadCodeTab(2);
    // One heading row and the five codes of `root`; S1 and X9 are left out.
    ASSERT_EQ(f->msgGrid->Rows(), 6);
    EXPECT_EQ(f->msgGrid->TextMatrix(0, 0), "기술코드");
    EXPECT_EQ(f->msgGrid->TextMatrix(1, 0), "A");
    EXPECT_EQ(f->msgGrid->TextMatrix(5, 0), "B2");
    EXPECT_EQ(f->txtTechCode->Text(), "A");  // row 1, as a click gives it
    EXPECT_EQ(f->txtTech4->Text(), "세-A");
    EXPECT_TRUE(f->cmdCodeCopy->isEnabled());

    f->LoadCodeTab(3);
    ASSERT_EQ(f->lstValue->ListCount(), 2);
    EXPECT_EQ(f->lstValue->List(0), "V1");
    EXPECT_EQ(f->lstValue->List(1), "V2");  // the code alone, also with a name

    f->LoadCodeTab(4);
    ASSERT_EQ(f->lstImp->ListCount(), 1);
    EXPECT_EQ(f->lstImp->List(0), "H(높음)");

    f->LoadCodeTab(5);
    ASSERT_EQ(f->msgGrid1->Rows(), 2);
    EXPECT_EQ(f->msgGrid1->TextMatrix(0, 0), "기술구성요소코드");
    EXPECT_EQ(f->msgGrid1->TextMatrix(1, 1), "렌즈군,광학계");
}

TEST_F(CodeMgmtTest, ClicksFillTheEntryFieldsAndTheHeadingRowChangesNothing) {
    addCodes();
    // Each country lacks one of its names. A NULL has to arrive in the text field as an empty
    // text.
    db().execute("INSERT INTO Country VALUES ('KR', NULL, 'Korea'), ('US', '미국', NULL)");
    auto f = open<frmCodeMgmt>(root);
    f->lstCountry->setListIndex(0);  // fires Click
    EXPECT_EQ(f->txtCountryName->Text(), "");
    EXPECT_EQ(f->txtCountryNameEn->Text(), "Korea");
    f->lstCountry->setListIndex(1);
    EXPECT_EQ(f->txtCountryCode->Text(), "US");
    EXPECT_EQ(f->txtCountryName->Text(), "미국");

    f->LoadCodeTab(2);
    // Setting the row only moves the grid's position, so the click handler is called by hand,
    // unlike the list above, where setting the index fires it. Row 0 is the heading, which makes
    // row 3 the third code, A12.
    f->msgGrid->setRow(3);
    f->msgGrid_Click();
    EXPECT_EQ(f->txtTechCode->Text(), "A12");
    EXPECT_EQ(f->txtTech2->Text(), "중-A12");
    // The heading row holds column titles. Taken as data it would put 기술코드 into the code field, so
    // A12 has to stay.
    f->msgGrid->setRow(0);
    f->msgGrid_Click();
    EXPECT_EQ(f->txtTechCode->Text(), "A12");
}

TEST_F(CodeMgmtTest, EmptyTablesGiveEmptyListsAndFieldsKeepTheirTexts) {
    auto f = open<frmCodeMgmt>(root);
    EXPECT_EQ(f->lstCountry->ListCount(), 0);
    EXPECT_EQ(f->txtCountryCode->Text(), "");
    // Typed before the tab is shown. There is no first row to load, so Q is left in place; the
    // grid still counts 1 for its heading.
    f->txtTechCode->setText("Q");
    f->LoadCodeTab(2);
    EXPECT_EQ(f->msgGrid->Rows(), 1);
    EXPECT_EQ(f->txtTechCode->Text(), "Q");
}

// A read that fails when the window opens: the window came up blank (no
// title, tab names, labels or button texts) and said nothing, as what threw
// was swallowed before its texts were set. Its texts are now set first, and
// the failed read is told with its reason.
TEST_F(CodeMgmtTest, AReadThatFailsAtTheOpeningIsToldAndTheWindowStillReadsWhole) {
    // Each case renames one table away so that a different read fails during loading, and puts it
    // back at the end of its round. The messages and fixed texts expected are the same for both.
    const struct {
        const char* name;
        const char* breakIt;
    } cases[] = {
        {"the subject's name and its top-level subject", "ALTER TABLE ArcSubjectTree RENAME TO ArcSubjectTreeGone"},
        {"the first tab's codes", "ALTER TABLE Country RENAME TO CountryGone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(c.breakIt);
        // The record still holds the message of the round before, and the count below has to cover
        // this opening alone.
        m_script.clearRecords();
        auto f = open<frmCodeMgmt>(root);
        EXPECT_EQ(f->TabStrip1->Tabs(1).Caption(), "국가코드");
        EXPECT_EQ(f->TabStrip1->Tabs(5).Caption(), "기술구성요소");
        EXPECT_EQ(f->lblCountryCode->Caption(), "국가코드");
        EXPECT_EQ(f->cmdSave->Caption(), "저장");
        EXPECT_EQ(f->cmdClose->Caption(), "닫기");
        // rfind with position 0 matches only at the start. The rest of the caption is left open
        // because the subject's name is what the first case makes unreadable.
        EXPECT_EQ(f->Caption().rfind("VELT 2.1", 0), 0u) << f->Caption();
        ASSERT_EQ(m_script.messages().size(), 1u);
        const std::string told = m_script.messages()[0].prompt;
        const std::string first = "코드 목록을 읽지 못했습니다.\n";
        EXPECT_EQ(told.substr(0, first.size()), first) << told;
        EXPECT_GT(told.size(), first.size()) << "the reason follows";
        // The form goes first, then the module state, so the next round opens a new form and
        // inherits nothing from the failed one.
        f.reset();
        resetModuleState();
        // Undoes the rename that belongs to this case. The second case needs the subject tree
        // readable again, otherwise its failure would come from the wrong table.
        db().execute(std::string(c.breakIt).find("ArcSubjectTree") != std::string::npos
                         ? "ALTER TABLE ArcSubjectTreeGone RENAME TO ArcSubjectTree"
                         : "ALTER TABLE CountryGone RENAME TO Country");
    }
}

TEST_F(CodeMgmtTest, TheTreeMenuOpensTheEditorOnTheFirstTabAndAnswersNothingDone) {
    installFamilyLists();
    std::int32_t subject = child;
    tree::TreeMenuTexts texts;
    std::string caption;
    // The callback runs while the menu call has the dialog on view, and it closes the dialog so
    // that the call can return. The caption is copied out because the form is only at hand inside
    // the callback.
    m_script.onModalShow([&](velt::forms::Form& form) {
        auto& editor = dynamic_cast<frmCodeMgmt&>(form);
        caption = editor.Caption();
        EXPECT_EQ(editor.intTabIndex, 1);
        editor.cmdClose_Click();
    });
    // Entry 5 of the tree menu leads to this editor. The result is -1 although appMsg says
    // succeed: the dialog ran without trouble, but the tree is told that nothing was done.
    EXPECT_EQ(tree::VeltTreeMgrMenus(subject, 5, texts, treeMenuDialogs()), -1);
    EXPECT_EQ(caption, "VELT 2.1 - 하위");
    EXPECT_EQ(texts.appMsg, "succeed");
}

// ---------------------------------------------------------- switching tabs

// An entry typed on a tab and not saved was replaced by the tab's first
// entry (or emptied) when the analyst changed to another tab and back,
// without a word. It stays in its tab's fields, the list read afresh around
// it, and closing the dialog from whichever tab is on view asks about it.
TEST_F(CodeMgmtTest, ATypedEntryStaysInItsTabAcrossASwitchAndClosingAsksAboutIt) {
    addCodes();
    db().execute("INSERT INTO Country VALUES ('KR', '대한민국', 'Korea')");
    db().execute("INSERT INTO CodeValue (root_id, code) VALUES (?, 'V1')", {root});
    db().execute("INSERT INTO CodeImportance (root_id, code, code_name) VALUES (?, 'H', '높음')", {root});
    db().execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, '렌즈', '렌즈군')", {root});
    struct Case {
        std::int16_t tab;
        std::string code;
        std::vector<std::string> names;
        std::int16_t other;  // the tab changed to and back from
        int listed;          // the tab's list or grid lines, read afresh
    };
    // The expected count follows from the seeds. The lists on tabs 1, 3 and 4 hold one entry each;
    // the grids add a heading row, so five technology codes give 6 and one term gives 2.
    const Case cases[] = {
        {1, "ZZ", {"새 나라", "New"}, 2, 1},
        {2, "C9", {"전기", "", "", "칩"}, 5, 6},
        {3, "고온", {}, 1, 1},
        {4, "M", {"보통"}, 3, 1},
        {5, "광학", {"렌즈군,광학계"}, 4, 2},
    };
    const auto listed = [](frmCodeMgmt& f, std::int16_t tab) {
        switch (tab) {
            case 1:
                return f.lstCountry->ListCount();
            case 2:
                return f.msgGrid->Rows();
            case 3:
                return f.lstValue->ListCount();
            case 4:
                return f.lstImp->ListCount();
            default:
                return f.msgGrid1->Rows();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        auto f = open<frmCodeMgmt>(root);
        f->TabStrip1->setSelectedItem(c.tab);  // as a click on the tab
        type(*f, c.tab, c.code, c.names);
        // The fields as typed: the code, then the names (empty where none).
        std::vector<std::string> typed{c.code};
        const std::size_t fields = entry(*f, c.tab).size();
        // Field 0 is the code, already in `typed`, so a tab with n fields takes n - 1 names. Tab 2
        // adds four, tab 3 adds none.
        for (std::size_t i = 0; i + 1 < fields; ++i) typed.push_back(i < c.names.size() ? c.names[i] : "");
        ASSERT_EQ(entry(*f, c.tab), typed);

        f->TabStrip1->setSelectedItem(c.other);
        // Called without a tab number it answers for the whole dialog, so the entry counts
        // although its tab is out of view.
        EXPECT_TRUE(f->hasUnsavedEntry());
        f->TabStrip1->setSelectedItem(c.tab);
        EXPECT_EQ(f->intTabIndex, c.tab);
        EXPECT_EQ(listed(*f, c.tab), c.listed);
        EXPECT_EQ(entry(*f, c.tab), typed);
        // The streamed text is evaluated only when the check fails, so front() is not reached on
        // an empty vector.
        EXPECT_TRUE(m_script.messages().empty()) << messageTexts().front();

        // Closed with the other tab on view: asked about, No stays with it.
        f->TabStrip1->setSelectedItem(c.other);
        // With No the dialog has to stay loaded and the fields untouched; the second round below
        // closes the same form with Yes. The question names the tab that holds the entry, not the
        // one on view.
        m_script.answer(velt::forms::vbNo);
        f->cmdClose_Click();
        ASSERT_EQ(m_script.messages().size(), 1u);
        const std::string prompt = m_script.messages()[0].prompt;
        EXPECT_EQ(
            prompt.rfind(
                "코드관리의 \"" + f->TabStrip1->Tabs(c.tab).Caption() + "\" 탭에 저장하지 않은 입력이 있습니다: ", 0),
            0u)
            << prompt;
        EXPECT_NE(prompt.find(" " + c.code + ".\n저장하지 않고 닫으시겠습니까?"), std::string::npos) << prompt;
        EXPECT_TRUE(f->Loaded());
        f->TabStrip1->setSelectedItem(c.tab);
        EXPECT_EQ(entry(*f, c.tab), typed);
        // Clears the first question, so the count of 1 after the next click belongs to the second
        // one.
        m_script.clearRecords();
        m_script.answer(velt::forms::vbYes);
        f->cmdClose_Click();
        EXPECT_EQ(m_script.messages().size(), 1u);
        EXPECT_FALSE(f->Loaded());
        m_script.clearRecords();
    }

    // Entries typed on two tabs: the question names both, the program's end
    // keeps both.
    auto f = open<frmCodeMgmt>(root);
    // A new form opens on tab 1, so its fields can be typed into without switching first.
    type(*f, 1, "ZZ", {"새 나라"});
    f->TabStrip1->setSelectedItem(4);
    type(*f, 4, "M", {"보통"});
    f->TabStrip1->setSelectedItem(2);
    // Both tabs share one sheet. A row is the tab's caption, the field's label and the typed text,
    // which is enough to find the field again.
    const std::optional<velt::kept::Edits> kept = f->editsToKeep();
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->sheets.size(), 1u);
    // From here on this local hides the fixture's rows() function in the rest of the test.
    const auto& rows = kept->sheets[0].rows;
    // Looks for a whole row anywhere in the sheet, so the checks don't depend on the order in
    // which tabs and fields are written.
    const auto has = [&](const std::vector<std::string>& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    EXPECT_TRUE(has({f->TabStrip1->Tabs(1).Caption(), f->lblCountryCode->Caption(), "ZZ"}));
    EXPECT_TRUE(has({f->TabStrip1->Tabs(4).Caption(), f->lblImpName->Caption(), "보통"}));
    m_script.clearRecords();
    m_script.answer(velt::forms::vbNo);
    f->cmdClose_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    // Tabs are named in tab order, followed by the label and code of each entry. The other names
    // typed, such as 보통, don't appear in the question.
    EXPECT_EQ(m_script.messages()[0].prompt,
              "코드관리의 \"" + f->TabStrip1->Tabs(1).Caption() + "\", \"" + f->TabStrip1->Tabs(4).Caption() +
                  "\" 탭에 저장하지 않은 입력이 있습니다: " + f->lblCountryCode->Caption() + " ZZ, " +
                  f->lblImpCode->Caption() + " M.\n저장하지 않고 닫으시겠습니까?");
    // Saving one leaves the other asked about.
    f->TabStrip1->setSelectedItem(1);
    // Saving works on the tab on view and empties its fields, which ends the unsaved state of tab
    // 1. Tab 4 has to keep its own state through that save and the reload of the list.
    f->cmdSave_Click();
    EXPECT_TRUE(f->hasUnsavedEntry(4));
    EXPECT_FALSE(f->hasUnsavedEntry(1));
}

// ------------------------------------------------------------------ saving

struct SaveCase {
    // Becomes part of the test's name, and GoogleTest accepts only letters, digits and underscores
    // there; each name must also be unique within the suite.
    const char* name;
    std::int16_t tab;
    std::vector<std::string> before;  // statements; "R" stands for the root
    std::string code;
    // In the order type() takes them; names left out are typed as empty texts.
    std::vector<std::string> names;
    std::string after;  // describe() of the tab's table
};

// Joins the fixture with a parameter source, so the helpers are shared between the plain tests and
// the parameterized ones.
class CodeSaveTest : public CodeMgmtTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(CodeSaveTest, StoresTheCodeTrimmedAndUpdatesTheCodeTheKeyHolds) {
    const SaveCase& p = GetParam();
    // Taken by value because the text is changed below and the parameter itself is const.
    for (std::string sql : p.before) {
        // Replaces only the letter and keeps the comma: with a root id of 7, (R, 'A1') becomes (7,
        // 'A1'). The R in 'KR' is followed by a quote and so doesn't match. The loop ends because
        // the digits put in contain no R.
        for (std::size_t at; (at = sql.find("R,")) != std::string::npos;) sql.replace(at, 1, std::to_string(root));
        db().execute(sql);
    }
    auto f = open<frmCodeMgmt>(grandchild);
    f->LoadCodeTab(p.tab);
    type(*f, p.tab, p.code, p.names);
    f->cmdSave_Click();

    EXPECT_TRUE(m_script.messages().empty()) << messageTexts().front();
    EXPECT_EQ(table(p.tab), p.after);
    // The fields are emptied after a save.
    velt::forms::TextBox* codeField[] = {nullptr,         f->txtCountryCode, f->txtTechCode,
                                         f->txtValueCode, f->txtImpCode,     f->txtT1};
    // The array has an unused null in slot 0, so the tab number serves as the index without
    // shifting.
    EXPECT_EQ(codeField[p.tab]->Text(), "");
}

// The cases pin down how input becomes a row. Codes are trimmed and matched without regard to
// case, and a match keeps its stored spelling: kr updates KR. Empty names turn into Null. A
// characteristic already listed is left as it is, including its name. On tab 5 each line break
// becomes one comma, so a CRLF b CRLF is stored as a,b, with the comma at the end.
INSTANTIATE_TEST_SUITE_P(
    Tabs, CodeSaveTest,
    ::testing::Values(
        SaveCase{"NewCountry", 1, {}, "KR", {"대한민국", "Korea"}, "\"KR\" | \"대한민국\" | \"Korea\"\n"},
        SaveCase{"CountryWithBlanksUpdatesIt",
                 1,
                 {"INSERT INTO Country VALUES ('KR', '한국', NULL)"},
                 "  KR ",
                 {"대한민국", ""},
                 "\"KR\" | \"대한민국\" | Null\n"},
        SaveCase{"CountryInOtherCaseUpdatesItAndKeepsItsCode",
                 1,
                 {"INSERT INTO Country VALUES ('KR', '한국', NULL)"},
                 "kr",
                 {"대한민국", " Korea "},
                 "\"KR\" | \"대한민국\" | \"Korea\"\n"},
        SaveCase{
            "NameWithQuoteAndPercent", 1, {}, "O'", {"오'닐 100%", "O'Neil"}, "\"O'\" | \"오'닐 100%\" | \"O'Neil\"\n"},
        SaveCase{"NewTechCode",
                 2,
                 {},
                 "A123",
                 {"전기", "", "소자", "반도체 '칩'"},
                 "\"A123\" | \"전기\" | Null | \"소자\" | \"반도체 '칩'\"\n"},
        SaveCase{"TechCodeInOtherCaseIsListed",
                 2,
                 {"INSERT INTO CodeTech (root_id, code, class1_name) VALUES (R, 'A1', 'old')"},
                 "a1 ",
                 {"새", "이름"},
                 "\"A1\" | \"새\" | \"이름\" | Null | Null\n"},
        SaveCase{"NewCharacteristic", 3, {}, " 고온 ", {}, "\"고온\" | Null\n"},
        SaveCase{"ListedCharacteristicWritesNothing",
                 3,
                 {"INSERT INTO CodeValue (root_id, code, code_name) VALUES (R, 'V1', '이름')"},
                 "V1",
                 {},
                 "\"V1\" | \"이름\"\n"},
        SaveCase{"CharacteristicInOtherCaseIsNotAddedTwice",
                 3,
                 {"INSERT INTO CodeValue (root_id, code) VALUES (R, 'V1')"},
                 " v1",
                 {},
                 "\"V1\" | Null\n"},
        SaveCase{"NewImportance", 4, {}, "H", {"높음"}, "\"H\" | \"높음\"\n"},
        SaveCase{"ImportanceWithBlanksUpdatesIt",
                 4,
                 {"INSERT INTO CodeImportance (root_id, code, code_name) VALUES (R, 'H', '높음')"},
                 " H",
                 {"매우 높음"},
                 "\"H\" | \"매우 높음\"\n"},
        SaveCase{"SynonymsOnThreeLines", 5, {}, "렌즈", {"a\r\nb\r\nc"}, "\"렌즈\" | \"a,b,c\"\n"},
        SaveCase{"FinalLineBreakLeavesATrailingComma", 5, {}, "렌즈", {"a\r\nb\r\n"}, "\"렌즈\" | \"a,b,\"\n"},
        SaveCase{"TermInOtherCaseUpdatesItsSynonyms",
                 5,
                 {"INSERT INTO CodeT (root_id, code, alias) VALUES (R, 'Lens', 'x')"},
                 "LENS",
                 {"optic\r\nglass"},
                 "\"Lens\" | \"optic,glass\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodeMgmtTest, AfterASaveTheListTicksTheSavedCodeAndTheGridShowsItsRow) {
    addCodes();
    auto f = open<frmCodeMgmt>(root);
    type(*f, 1, "KR", {"대한민국", "Korea"});
    f->cmdSave_Click();
    // The form remembers the code it just saved, and the reload after the save uses it to tick
    // that entry. The fields themselves are already empty by then.
    EXPECT_EQ(f->strSavedCountryCode, "KR");
    ASSERT_EQ(f->lstCountry->ListCount(), 1);
    EXPECT_TRUE(f->lstCountry->Selected(0));
    EXPECT_EQ(f->txtCountryCode->Text(), "");
    // Selecting tab 1 again with the fields empty ticks nothing.
    f->LoadCodeTab(1);
    // The tick lasts for a single load. Choosing the tab again starts without it, and the empty
    // fields are not refilled from the first row either.
    EXPECT_FALSE(f->lstCountry->Selected(0));
    EXPECT_EQ(f->txtCountryName->Text(), "");

    f->LoadCodeTab(2);
    type(*f, 2, "A123", {"전기", "전자", "소자", "칩"});
    f->cmdSave_Click();
    // Leaves the tab and comes back, which reads the grid afresh. The tab then starts from the
    // saved A123, row 4 in code order, and shows the names just stored.
    f->LoadCodeTab(3);
    f->LoadCodeTab(2);
    EXPECT_EQ(f->txtTechCode->Text(), "A123");  // not row 1
    EXPECT_EQ(f->txtTech4->Text(), "칩");
}

// One entry per tab: what is typed as the code and the exact text of the request that must follow.
struct EmptyCodeCase {
    std::int16_t tab;
    const char* typed;
    const char* message;
};

class EmptyCodeTest : public CodeMgmtTest, public ::testing::WithParamInterface<EmptyCodeCase> {};

TEST_P(EmptyCodeTest, AnEmptyOrBlankCodeIsAskedForAndNothingIsWritten) {
    const EmptyCodeCase& p = GetParam();
    auto f = open<frmCodeMgmt>(root);
    f->LoadCodeTab(p.tab);
    // The names are filled in so that the code is the only thing missing, and the refusal can't be
    // put down to an empty form.
    type(*f, p.tab, p.typed, {"이름", "name"});
    const std::string before = dumpDatabase();
    f->cmdSave_Click();
    ASSERT_EQ(messageTexts(), std::vector<std::string>{p.message});
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_EQ(dumpDatabase(), before);
}

// Tabs 2 and 4 get blanks and not an empty text, which shows that the code is trimmed before it is
// tested. Each message names the code in the words of its own tab.
INSTANTIATE_TEST_SUITE_P(Tabs, EmptyCodeTest,
                         ::testing::Values(EmptyCodeCase{1, "", "국가코드(을)를 입력하십시요\n"},
                                           EmptyCodeCase{2, "   ", "기술코드(을)를 입력하십시요\n"},
                                           EmptyCodeCase{3, "", "특성코드(을)를 입력하십시요\n"},
                                           EmptyCodeCase{4, " ", "중요도(을)를 입력하십시요\n"},
                                           EmptyCodeCase{5, "", "기술구성요소(을)를 입력하십시요\n"}));

TEST_F(CodeMgmtTest, AFailedSaveIsShownAndKeepsTheFieldsAndTheTable) {
    // Only inserts into this table fail, so opening the form and loading the tab still work and
    // the error comes from the save alone.
    failInsertsInto("CodeImportance");
    auto f = open<frmCodeMgmt>(root);
    f->LoadCodeTab(4);
    type(*f, 4, "H", {"높음"});
    f->cmdSave_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("forced failure"), std::string::npos);
    EXPECT_EQ(f->txtImpCode->Text(), "H");
    EXPECT_EQ(f->txtImpName->Text(), "높음");
    // A failed save must not be remembered as saved, or the next load would look for a code that
    // isn't in the table. The fields keep their texts so that the save can be tried again.
    EXPECT_EQ(f->strSavedImpCode, "");
    EXPECT_EQ(count("SELECT count(*) FROM CodeImportance"), 0);
}

// ---------------------------------------------------------------- deleting

struct DeleteCase {
    const char* name;
    std::int16_t tab;
    const char* table;
    const char* column;  // the patents' column, or null
};

class CodeDeleteTest : public CodeMgmtTest, public ::testing::WithParamInterface<DeleteCase> {};

// Deleting a code has two effects: the row under the root goes, and patents of that root which
// carry exactly this code get Null. The seeds surround the one code to delete with near matches
// that have to stay.
TEST_P(CodeDeleteTest, DeletesTheTickedCodeAndClearsExactlyThatCodeFromTheRootsPatents) {
    const DeleteCase& p = GetParam();
    const std::string table = p.table;
    if (table == "Country")
        db().execute("INSERT INTO Country (country_code) VALUES ('A1'), ('B2')");
    else if (table == "CodeTech")
        db().execute("INSERT INTO CodeTech (root_id, code) VALUES (?, 'A1'), (?, 'B2'), (?, 'A1')",
                     {root, root, other});
    else
        db().execute("INSERT INTO " + table + " (root_id, code) VALUES (?, 'A1'), (?, 'B2'), (?, 'A1')",
                     {root, root, other});
    // A tab without a patent column still gets patents, filled through code_tech. They show that
    // deleting a country or a term leaves patent codes alone even where the text is the same.
    const std::string column = p.column ? p.column : "code_tech";
    addPatent(child, root, "P1", {{column, "A1"}});
    // Belongs to `grandchild`, while the form below is opened for `child`. It is cleared all the
    // same, because clearing goes by the root and not by the subject on view.
    addPatent(grandchild, root, "P2", {{column, "A1"}});
    addPatent(child, root, "P3", {{column, "a1"}});   // another spelling stays
    addPatent(child, root, "P4", {{column, "A12"}});  // a longer code stays
    addPatent(other, other, "P5", {{column, "A1"}});  // another root stays

    auto f = open<frmCodeMgmt>(child);
    f->LoadCodeTab(p.tab);
    // Grids have no ticks; there the current row is what gets deleted, and row 1 is A1, just below
    // the heading. Lists take the ticked entries.
    if (p.tab == 2 || p.tab == 5) {
        velt::grid::FlexGrid* grid = p.tab == 2 ? f->msgGrid : f->msgGrid1;
        grid->setRow(1);
    } else {
        velt::forms::ListBox* list = p.tab == 1 ? f->lstCountry : p.tab == 3 ? f->lstValue : f->lstImp;
        list->setSelected(0, true);
    }
    f->cmdDelete_Click();

    EXPECT_TRUE(m_script.messages().empty());
    const std::string remaining =
        table == "Country" ? describe(rows("SELECT country_code FROM Country"))
                           : describe(rows("SELECT root_id, code FROM " + table + " ORDER BY root_id, code"));
    // Country has no second root to protect, so only B2 is left. In the other tables the A1 of
    // `other` has to survive next to the B2 of `root`.
    if (table == "Country")
        EXPECT_EQ(remaining, "\"B2\"\n");
    else
        EXPECT_EQ(remaining, std::to_string(root) + " | \"B2\"\n" + std::to_string(other) + " | \"A1\"\n");
    const std::string patents = describe(rows("SELECT appl_num, " + column + " FROM ApplMain ORDER BY appl_num"));
    if (p.column)
        EXPECT_EQ(patents, "\"P1\" | Null\n\"P2\" | Null\n\"P3\" | \"a1\"\n\"P4\" | \"A12\"\n\"P5\" | \"A1\"\n");
    else
        EXPECT_EQ(patents, "\"P1\" | \"A1\"\n\"P2\" | \"A1\"\n\"P3\" | \"a1\"\n\"P4\" | \"A12\"\n\"P5\" | \"A1\"\n");
}

// Country and Term have no column to clear, so for them all five patents must come back unchanged.
INSTANTIATE_TEST_SUITE_P(Tabs, CodeDeleteTest,
                         ::testing::Values(DeleteCase{"Country", 1, "Country", nullptr},
                                           DeleteCase{"Tech", 2, "CodeTech", "code_tech"},
                                           DeleteCase{"Characteristic", 3, "CodeValue", "code_value"},
                                           DeleteCase{"Importance", 4, "CodeImportance", "code_importance"},
                                           DeleteCase{"Term", 5, "CodeT", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodeMgmtTest, DeletesTheSelectedRangeOfGridRows) {
    addCodes();  // A, A1, A12, A123, B2
    auto f = open<frmCodeMgmt>(root);
    f->LoadCodeTab(2);
    // The range is set from the bottom up, row 5 to row 3, so the delete must handle an end above
    // its start. Rows 3 to 5 are A12, A123 and B2, which leaves A and A1.
    f->msgGrid->setRow(5);
    f->msgGrid->setRowSel(3);
    f->cmdDelete_Click();
    EXPECT_EQ(describe(rows("SELECT code FROM CodeTech ORDER BY code")), "\"A\"\n\"A1\"\n");
}

TEST_F(CodeMgmtTest, DeleteWithNothingTickedOrNoRowsAsksOrDoesNothing) {
    db().execute("INSERT INTO CodeImportance (root_id, code) VALUES (?, 'H')", {root});
    auto f = open<frmCodeMgmt>(root);
    // The form opens on tab 1, whose list is empty. Tab 4 does have a row, but it isn't ticked,
    // and both lead to the same kind of request.
    f->cmdDelete_Click();
    f->LoadCodeTab(4);
    f->cmdDelete_Click();
    f->LoadCodeTab(3);
    f->cmdDelete_Click();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"삭제하고자 하는 국가(을)를 선택(더블클릭)해 주십시요\n",
                                                        "삭제하고자 하는 중요도코드(을)를 선택(더블클릭)해 주십시요\n",
                                                        "삭제하고자 하는 특성코드(을)를 선택(더블클릭)해 주십시요\n"}));
    f->LoadCodeTab(5);  // no rows
    f->cmdDelete_Click();
    // The H of tab 4 was listed but not ticked, so it must still be there after all four attempts.
    EXPECT_EQ(count("SELECT count(*) FROM CodeImportance"), 1);
}

TEST_F(CodeMgmtTest, AFailedDeleteIsShownAndChangesNothing) {
    db().execute("INSERT INTO CodeValue (root_id, code) VALUES (?, 'V1'), (?, 'V2')", {root, root});
    // The trigger below fires per updated row, so without a patent that carries V1 nothing would
    // fail.
    addPatent(child, root, "P1", {{"code_value", "V1"}});
    // Makes the clearing of patents fail and leaves the delete from CodeValue working. An
    // unchanged dump then shows that both steps stand or fall together.
    db().execute(
        "CREATE TRIGGER fail_clear BEFORE UPDATE ON ApplMain BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    auto f = open<frmCodeMgmt>(root);
    f->LoadCodeTab(3);
    f->lstValue->setSelected(0, true);
    f->lstValue->setSelected(1, true);
    const std::string before = dumpDatabase();
    f->cmdDelete_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(dumpDatabase(), before);
    // The ticks have to stay as well, so the same delete can be tried again without choosing the
    // codes anew.
    EXPECT_TRUE(f->lstValue->Selected(0));
    EXPECT_TRUE(f->lstValue->Selected(1));
}

// ---------------------------------------------------- technology-code lookup

TEST_F(CodeMgmtTest, TheLookupFillsTheLevelsTypedAndRefusesAFifthCharacter) {
    addCodes();
    // Starts with the same letter but belongs to another root; its name must not turn up in any
    // step.
    db().execute("INSERT INTO CodeTech (root_id, code, class1_name) VALUES (?, 'A9', 'other root')", {other});
    auto f = open<frmCodeMgmt>(root);
    f->LoadCodeTab(2);
    f->txtTechCode->setText("");
    // Filled with a marker so that blanks prove something: after the first key only level 1 has a
    // name, and the other three must have been emptied, not left at keep.
    for (velt::forms::TextBox* box : {f->txtTech1, f->txtTech2, f->txtTech3, f->txtTech4}) box->setText("keep");

    struct Step {
        int key;
        // A key press is handled before the character reaches the field, so the lookup has to work
        // with the field's text plus the key, or less its last character for a backspace.
        const char* fieldBefore;  // what the field holds when the key comes
        std::vector<std::string> names;
        int keyAfter;
    };
    // The length of the resulting code decides how many levels are filled: a1 finds A1 and shows
    // two names, although that row stores four. A fifth character is dropped by setting the key to
    // 0. Backspace on a123 looks up a12; on a it leaves no code and all names are cleared. The
    // quote gives a12', which matches nothing, so the names of the step before stay.
    const Step steps[] = {
        {'a', "", {"대-A", "", "", ""}, 'a'},  // case-blind
        {'1', "a", {"대-A1", "중-A1", "", ""}, '1'},
        {'2', "a1", {"대-A12", "중-A12", "소-A12", ""}, '2'},
        {'3', "a12", {"대-A123", "중-A123", "소-A123", "세-A123"}, '3'},
        {'4', "a123", {"대-A123", "중-A123", "소-A123", "세-A123"}, 0},  // refused
        {velt::forms::vbKeyBack, "a123", {"대-A12", "중-A12", "소-A12", ""}, velt::forms::vbKeyBack},
        {'\'', "a12", {"대-A12", "중-A12", "소-A12", ""}, '\''},  // no code: names stay, no error
        {velt::forms::vbKeyBack, "a", {"", "", "", ""}, velt::forms::vbKeyBack},
    };
    for (const Step& s : steps) {
        // Set anew for each step, because calling the handler directly is no real keystroke and
        // nothing adds the character to the field.
        f->txtTechCode->setText(s.fieldBefore);
        // A copy, since the handler changes its argument and the table of steps is const.
        int key = s.key;
        f->txtTechCode_KeyPress(key);
        EXPECT_EQ(key, s.keyAfter) << s.fieldBefore << " + " << s.key;
        const std::vector<std::string> names = {f->txtTech1->Text(), f->txtTech2->Text(), f->txtTech3->Text(),
                                                f->txtTech4->Text()};
        EXPECT_EQ(names, s.names) << s.fieldBefore << " + " << s.key;
    }
    EXPECT_TRUE(m_script.messages().empty());
}

// ----------------------------------------------------------------- picture

TEST_F(CodeMgmtTest, RendersTheTechnologyTab) {
    addCodes();
    // Adds a code with names of realistic length to the short generated ones, so the picture shows
    // how wide texts sit in the grid and fields.
    db().execute(
        "INSERT INTO CodeTech (root_id, code, class1_name, class2_name, class3_name, class4_name) VALUES "
        "(?, 'H01', '전기', '기본전기소자', '반도체장치', '전계효과 트랜지스터')",
        {root});
    auto f = open<frmCodeMgmt>(child);
    f->LoadCodeTab(2);
    f->Show();
    const QImage picture = f->grab().toImage();
    // The expected size is 6915 / 15 = 461 by 8025 / 15 = 535 pixels.
    EXPECT_EQ(picture.width(), 6915 / 15);
    EXPECT_EQ(picture.height(), 8025 / 15);
    EXPECT_TRUE(velt::testsupport::savePicture(picture, "frmCodeMgmt_tech"));
    f->Unload();
}

}  // namespace
}  // namespace velt::mgr::codes::test
