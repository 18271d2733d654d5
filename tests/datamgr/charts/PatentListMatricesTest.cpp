// The matrices whose cells list the patents behind them and the counts
// that share their axes: the year axis, the applicant-by-year matrix
// CHT035, the technology-by-year and technology-by-applicant matrices
// CHT033 and CHT034, the radar counts CHT023 and CHT024, and the heading
// columns cut from a code. One fixture tree.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/FormPicture.h"

#include "datamgr/charts/MakeChart035.h"
#include "datamgr/charts/PatentListMatrix.h"
#include "datamgr/charts/frmChart023Condition.h"
#include "datamgr/charts/frmChart024Condition.h"
#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/charts/frmChart034Condition.h"
#include "datamgr/charts/frmChart035Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Constants.h"
#include "platform/forms/ListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;

// Chooses the entry of a box whose text is `text` as a user would: a new
// position raises the box's Click.
void choose(velt::forms::ComboBox* box, const std::string& text) {
    for (int i = 0; i < box->ListCount(); ++i) {
        if (box->List(i) == text) {
            box->setListIndex(i);
            return;
        }
    }
    FAIL() << "no entry " << text;
}

Lines entries(const velt::forms::ComboBox* box) {
    Lines out;
    for (int i = 0; i < box->ListCount(); ++i) out.push_back(box->List(i));
    return out;
}

const std::string kRangeMessage = "년도범위을(를) 선택해 주십시요\n";
const std::string kReversedMessage = "종료년도는 시작년도보다 커야 합니다\n";

class PatentListMatricesTest : public ConditionDialogTest {
protected:
    void SetUp() override {
        ConditionDialogTest::SetUp();
        s = addSubject("목록 '행렬'");
        // Variant spellings of A unify to A; a patent naming A and A2 stands
        // once for A.
        db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'A', 'A2')", {s});
        patent("p1", {{"assignees", "A|B"}, {"appl_date", "1999-03-01"}, {"public_date", "2001-01-01"}});
        patent("p2", {{"assignees", "A"}, {"appl_date", "2000-05-05"}});
        patent("p3", {{"assignees", "A2|A"}, {"appl_date", "1999-07-07"}});
        patent("p'4", {{"assignees", "O'Neil %사"}, {"appl_date", "2002-01-01"}});
        // A date that is no year lies in no range; a filtered-out patent
        // counts nowhere.
        patent("p5", {{"assignees", "B"}, {"appl_date", "abcd"}});
        patent("p6", {{"assignees", "B"}, {"appl_date", "1995-01-01"}, {"filter_flag", 0}});
        // Codes: p1 has two symbols of H01L in two main groups; A12 and
        // A1234 are missing from the root's technology codes.
        db().execute("INSERT INTO CodeTech (root_id, code) VALUES (?, 'A123'), (?, 'B1')", {s, s});
        codes("p1", "H01L-021/00|H01L-023/00", "257/700", "A123", "상");
        codes("p2", "H01L-021/00", "257/700|257/800", "A12", "하");
        codes("p3", "G06F-003/00", "", "B1", "");
        codes("p'4", "H04N-005/00", "", "A1234", "상");
        codes("p5", "G06F-003/00", "", "", "");
    }

    void codes(const std::string& applNum, const char* ipc, const char* uscodes, const char* tech,
               const char* importance) {
        const auto text = [](const char* v) { return *v ? Variant(v) : Variant::null(); };
        db().execute("UPDATE ApplMain SET ipc = ?, uscodes = ?, code_tech = ?, code_importance = ? "
                     "WHERE appl_num = ?",
                     {text(ipc), text(uscodes), text(tech), text(importance), applNum});
    }

    // Chooses family and level, then ticks the lines of list 1 and list 2
    // whose texts are given (and nothing else).
    template <class Dialog>
    static void pick(Dialog& dialog, const std::string& familyText, const std::string& levelText,
                     const Lines& codeLines, const Lines& secondLines) {
        choose(dialog.codes().Combo1, familyText);
        if (!levelText.empty()) choose(dialog.codes().Combo2, levelText);
        const auto tickLines = [](velt::forms::ListBox* list, const Lines& wanted) {
            for (int i = 0; i < list->ListCount(); ++i)
                list->setSelected(i, std::find(wanted.begin(), wanted.end(), list->List(i)) != wanted.end());
        };
        tickLines(dialog.lst1Item, codeLines);
        tickLines(dialog.lst2Item, secondLines);
    }

    void patent(const std::string& applNum, Fields fields) { addPatent(s, s, applNum, fields); }

    static Lines lines2(const ChartDialogFrame& dialog) {
        Lines out;
        for (int i = 0; i < dialog.lst2Item->ListCount(); ++i) out.push_back(dialog.lst2Item->List(i));
        return out;
    }
    static std::vector<int> ticked2(const ChartDialogFrame& dialog) {
        std::vector<int> out;
        for (int i = 0; i < dialog.lst2Item->ListCount(); ++i)
            if (dialog.lst2Item->Selected(i)) out.push_back(i);
        return out;
    }
    static void tick2(ChartDialogFrame& dialog, std::initializer_list<int> positions) {
        for (int i : positions) dialog.lst2Item->setSelected(i, true);
    }

    Rows cells(const std::string& table) { return rows("SELECT row, col, val FROM " + table + " ORDER BY row, col"); }

    // Sum, Old and current table of a chart, for "nothing changed" checks.
    std::string chartState(const std::string& table) {
        using velt::testsupport::describe;
        return describe(rows("SELECT * FROM " + table + "Sum")) +
               describe(rows("SELECT * FROM " + table + "Old ORDER BY rowid")) +
               describe(rows("SELECT * FROM " + table + " ORDER BY rowid"));
    }

    std::int32_t s = 0;
};

// The year axis as it opens and as the user moves it, through the
// applicant-by-year dialog.
TEST_F(PatentListMatricesTest, YearAxisWithoutSavedChoiceTakesTheWholeRange) {
    auto dialog = open<frmChart035Condition>(s, "CHT035");
    YearAxis& axis = dialog->yearAxis();
    EXPECT_EQ(entries(axis.cboYrType), (Lines{"출원년도", "공개년도", "공고년도", "등록년도"}));
    EXPECT_EQ(axis.cboYrType->Text(), "출원년도");
    EXPECT_EQ(entries(axis.cboYrFrom), (Lines{"1999", "2000", "2001", "2002"}));
    EXPECT_EQ(entries(axis.cboYrTo), (Lines{"2002", "2001", "2000", "1999"}));
    EXPECT_EQ(axis.cboYrFrom->Text(), "1999");
    EXPECT_EQ(axis.cboYrTo->Text(), "2002");
    // Only years with a patent, ascending.
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]1999", "[1]2000", "[1]2002"}));
    EXPECT_EQ(lines(*dialog), (Lines{"[4]A", "[2]B", "[1]O'Neil %사"}));
    EXPECT_EQ(entries(dialog->cbo2Item), (Lines{"3", "5", "7", "10", "15"}));
    EXPECT_EQ(dialog->intLoading, 0);
    EXPECT_TRUE(takeMessages().empty());
}

// The saved type and range come back; a saved year outside the current
// range leaves its box without a choice and OK asks for the range.
TEST_F(PatentListMatricesTest, YearAxisRestoresTheSavedRange) {
    const struct {
        const char* name;
        const char* type;
        const char* from;
        const char* to;
        const char* shownType;
        const char* shownFrom;
        const char* shownTo;
        Lines years;
    } cases[] = {
        {"saved", "출원년도", "1999", "2000", "출원년도", "1999", "2000", {"[2]1999", "[1]2000"}},
        {"other type", "공개년도", "2001", "2001", "공개년도", "2001", "2001", {"[1]2001"}},
        {"unknown type", "아무년도", "2000", "2002", "출원년도", "2000", "2002", {"[1]2000", "[1]2002"}},
        {"start outside", "출원년도", "1990", "2000", "출원년도", "", "2000", {}},
        {"end outside", "출원년도", "1999", "2030", "출원년도", "1999", "", {}},
    };
    for (const auto& c : cases) {
        db().execute("DELETE FROM CHT035Sum");
        db().execute("INSERT INTO CHT035Sum (subject_id, sel1, sel2, sel3, sel_conditions1) VALUES (?, ?, ?, ?, ?)",
                     {s, c.type, c.from, c.to, "2000"});
        auto dialog = open<frmChart035Condition>(s, "CHT035");
        YearAxis& axis = dialog->yearAxis();
        EXPECT_EQ(axis.cboYrType->Text(), c.shownType) << c.name;
        EXPECT_EQ(axis.cboYrFrom->Text(), c.shownFrom) << c.name;
        EXPECT_EQ(axis.cboYrTo->Text(), c.shownTo) << c.name;
        EXPECT_EQ(lines2(*dialog), c.years) << c.name;
        if (!c.years.empty()) {
            // The saved year is ticked again where it is listed.
            const bool listed2000 = std::find(c.years.begin(), c.years.end(), "[1]2000") != c.years.end();
            EXPECT_EQ(ticked2(*dialog).size(), listed2000 ? 1u : 0u) << c.name;
            continue;
        }
        takeMessages();
        tick(*dialog, {0});
        dialog->cmdOk_Click();
        EXPECT_EQ(takeMessages(), Lines{kRangeMessage}) << c.name;
        EXPECT_EQ(gintChartResult, -1) << c.name;
        EXPECT_TRUE(dialog->Loaded()) << c.name;
    }
}

// A start after the end, from either box, keeps the list and OK refuses;
// a type change empties both boxes and the list until both ends are
// chosen again.
TEST_F(PatentListMatricesTest, YearAxisHandlersFollowTheRange) {
    auto dialog = open<frmChart035Condition>(s, "CHT035");
    YearAxis& axis = dialog->yearAxis();
    tick2(*dialog, {0});
    takeMessages();

    choose(axis.cboYrFrom, "2002");  // equal years pass
    EXPECT_EQ(lines2(*dialog), (Lines{"[1]2002"}));
    choose(axis.cboYrTo, "2000");  // 2002 > 2000
    EXPECT_EQ(takeMessages(), Lines{kReversedMessage});
    EXPECT_EQ(lines2(*dialog), (Lines{"[1]2002"}));
    tick(*dialog, {0});
    tick2(*dialog, {0});
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kReversedMessage});
    EXPECT_EQ(gintChartResult, -1);
    choose(axis.cboYrFrom, "1999");
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]1999", "[1]2000"}));
    choose(axis.cboYrFrom, "2001");  // after 2000, from the first box
    EXPECT_EQ(takeMessages(), Lines{kReversedMessage});
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]1999", "[1]2000"}));

    choose(axis.cboYrType, "공개년도");
    EXPECT_EQ(axis.cboYrFrom->ListIndex(), -1);
    EXPECT_EQ(axis.cboYrTo->ListIndex(), -1);
    EXPECT_EQ(entries(axis.cboYrFrom), (Lines{"2001"}));
    EXPECT_TRUE(lines2(*dialog).empty());
    EXPECT_EQ(lines(*dialog), (Lines{"[4]A", "[2]B", "[1]O'Neil %사"}));  // the applicants stay
    choose(axis.cboYrTo, "2001");
    EXPECT_TRUE(lines2(*dialog).empty());
    choose(axis.cboYrFrom, "2001");
    EXPECT_EQ(lines2(*dialog), (Lines{"[1]2001"}));
    // A type without any year of the subject's patents: nothing to choose.
    choose(axis.cboYrType, "등록년도");
    EXPECT_EQ(axis.cboYrFrom->ListCount(), 0);
    EXPECT_TRUE(lines2(*dialog).empty());
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kRangeMessage});
    EXPECT_TRUE(dialog->cmdOk->Enabled());
}

// The applicant-by-year rows: one per (applicant, year, patent), grouped
// by applicant; the empty result's one row per applicant.
TEST_F(PatentListMatricesTest, ApplicantByYearRows) {
    const struct {
        const char* name;
        std::vector<int> applicants;  // positions in [4]A, [2]B, [1]O'Neil %사
        std::vector<int> years;       // positions in 1999, 2000, 2002
        Rows cells;
    } cases[] = {
        {"A and B",
         {0, 1},
         {0, 1},
         {{0, 0, "출원인"}, {0, 1, "1999"}, {0, 2, "2000"},
          {1, 0, "A"}, {1, 1, "p1"}, {1, 2, N},
          {2, 0, "A"}, {2, 1, "p3"}, {2, 2, N},
          {3, 0, "A"}, {3, 1, N}, {3, 2, "p2"},
          {4, 0, "B"}, {4, 1, "p1"}, {4, 2, N}}},
        {"quotes and percent",
         {2},
         {2},
         {{0, 0, "출원인"}, {0, 1, "2002"}, {1, 0, "O'Neil %사"}, {1, 1, "p'4"}}},
        {"no patent in the years",
         {1, 2},
         {1},
         {{0, 0, "출원인"}, {0, 1, "2000"}, {1, 0, "B"}, {1, 1, N}, {2, 0, "O'Neil %사"}, {2, 1, N}}},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart035Condition>(s, "CHT035");
        // The last case's ticks come back: start from none.
        for (int i = 0; i < dialog->lst1Item->ListCount(); ++i) dialog->lst1Item->setSelected(i, false);
        for (int i = 0; i < dialog->lst2Item->ListCount(); ++i) dialog->lst2Item->setSelected(i, false);
        for (int i : c.applicants) dialog->lst1Item->setSelected(i, true);
        for (int i : c.years) dialog->lst2Item->setSelected(i, true);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        EXPECT_EQ(dialog->intNumOfCell(), 1) << c.name;
        EXPECT_EQ(cells("CHT035"), c.cells) << c.name;
    }
    EXPECT_EQ(rows("SELECT sel1, sel2, sel3, sel_conditions, sel_conditions1, cell_num, sel_conditions_old, "
                   "sel_conditions1_old, cell_num_old FROM CHT035Sum WHERE subject_id = ?",
                   {s}),
              (Rows{{"출원년도", "1999", "2002", "B|O'Neil %사", "2000", 1, "O'Neil %사", "2002", 1}}));
    // The dialog's own scratch rows (private to the shared connection).
    EXPECT_EQ(sharedConn().conn().scalar("SELECT group_concat(col_str, '|') FROM TempTb1"), Variant("B|O'Neil %사"));
    // The saved names and years are ticked again.
    auto again = open<frmChart035Condition>(s, "CHT035");
    EXPECT_EQ(ticked(*again), (std::vector<int>{1, 2}));
    EXPECT_EQ(ticked2(*again), (std::vector<int>{1}));
}

// OK's own refusals write nothing: no applicant, no year.
TEST_F(PatentListMatricesTest, ApplicantByYearNeedsBothLists) {
    const struct {
        bool applicant;
        bool year;
        const char* message;
    } cases[] = {
        {false, true, "분석하고자 하는 출원인을(를) 선택해 주십시요\n"},
        {true, false, "분석하고자 하는 년도을(를) 선택해 주십시요\n"},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart035Condition>(s, "CHT035");
        if (c.applicant) tick(*dialog, {0});
        if (c.year) tick2(*dialog, {0});
        takeMessages();
        const std::string before = dumpDatabase();
        dialog->cmdOk_Click();
        EXPECT_EQ(takeMessages(), Lines{c.message});
        EXPECT_EQ(gintChartResult, -1);
        EXPECT_EQ(dumpDatabase(), before);
    }
}

// The builder refuses what the dialog never hands it.
TEST_F(PatentListMatricesTest, ApplicantByYearBuilderRefusesBadInput) {
    ChartChoice applicants;
    applicants.add("A", "A", "3");
    ChartChoice years;
    years.add("1999", "1999", "2");
    const struct {
        const char* name;
        YearRange range;
        bool withApplicants;
    } cases[] = {
        {"no type", {"아무년도", "1999", "2000"}, true},
        {"reversed", {"출원년도", "2000", "1999"}, true},
        {"no year", {"출원년도", "", "2000"}, true},
        {"nothing chosen", {"출원년도", "1999", "2000"}, false},
    };
    const std::string before = dumpDatabase();
    for (const auto& c : cases) {
        EXPECT_THROW(MakeChart035(s, c.range, c.withApplicants ? applicants : ChartChoice{}, years),
                     std::invalid_argument)
            << c.name;
        EXPECT_EQ(dumpDatabase(), before) << c.name;
    }
}

// A statement that fails in OK leaves the conditions, the previous chart
// and the current table as they were; the dialog stays open with -1.
TEST_F(PatentListMatricesTest, AFailedOkChangesNothing) {
    const struct {
        const char* chartId;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
    } cases[] = {
        {"CHT023", [&] { return open<frmChart023Condition>(s, "CHT023"); }},
        {"CHT024", [&] { return open<frmChart024Condition>(s, "CHT024"); }},
        {"CHT033", [&] { return open<frmChart033Condition>(s, "CHT033"); }},
        {"CHT034", [&] { return open<frmChart034Condition>(s, "CHT034"); }},
        {"CHT035", [&] { return open<frmChart035Condition>(s, "CHT035"); }},
    };
    for (const auto& c : cases) {
        const std::string table = c.chartId;
        auto first = c.open();
        tick(*first, {0});
        tick2(*first, {0});
        first->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << table;
        const std::string before = chartState(table);
        auto dialog = c.open();
        tick(*dialog, {1});
        db().execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, -1) << table;
        EXPECT_TRUE(dialog->Loaded()) << table;
        EXPECT_EQ(currentProgressBar(), nullptr) << table;
        EXPECT_EQ(chartState(table), before) << table;
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << table;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        db().execute("DROP TRIGGER refuse");
    }
}

// Through the chart menu: the outcome, the number of heading columns in
// lpszMsg1, the condition text and the table the grid view reads.
TEST_F(PatentListMatricesTest, ChartMenuHandsBackTheHeadingColumns) {
    velt::mgr::installFamilyLists();
    const struct {
        const char* chartId;
        const char* msg1;
        const char* condition;
    } cases[] = {{"CHT023", "msg1", "G06,A"},
                 {"CHT024", "msg1", "G06,1999"},
                 {"CHT033", "4", "G06F-003"},
                 {"CHT034", "2", "G06"},
                 {"CHT035", "1", "A"}};
    // The technology-by-year matrix asks for IPC MainGroup, the
    // technology-by-applicant matrix opens at "Class".
    db().execute("INSERT INTO CHT033Sum (subject_id, sel4, sel5) VALUES (?, 'IPC', 'MainGroup')", {s});
    for (const auto& c : cases) {
        ChartMenuTexts texts;
        texts.chartId = c.chartId;
        texts.msg1 = "msg1";
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<ChartDialogFrame&>(form);
            dialog.lst1Item->setSelected(0, true);
            dialog.lst2Item->setSelected(0, true);
            dialog.cmdOk_Click();
        });
        EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), 1) << c.chartId;
        EXPECT_EQ(texts.msg1, c.msg1) << c.chartId;
        EXPECT_EQ(texts.retMsg2, c.condition) << c.chartId;
        EXPECT_GT(count("SELECT count(*) FROM " + std::string(c.chartId)), 0) << c.chartId;
        EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = ?", {c.chartId}), Variant(s));
    }
    EXPECT_TRUE(messageTexts().empty());
}

// The technology-by-year rows at each family and level: the heading
// columns cut from the code, one row per (code, year, patent), and the
// empty result's one row per code.
TEST_F(PatentListMatricesTest, TechnologyByYearRows) {
    const struct {
        const char* name;
        const char* family;
        const char* level;
        Lines codes;
        Lines years;
        int headings;
        Rows cells;
    } cases[] = {
        {"subclass", "IPC", "SubClass", {"[2]H01L"}, {"[2]1999", "[1]2000"}, 3,
         {{0, 0, "IPC분류"}, {0, 1, "IPC분류"}, {0, 2, "IPC분류"}, {0, 3, "1999"}, {0, 4, "2000"},
          {1, 0, "H"}, {1, 1, "01"}, {1, 2, "L"}, {1, 3, "p1"}, {1, 4, N},
          {2, 0, "H"}, {2, 1, "01"}, {2, 2, "L"}, {2, 3, N}, {2, 4, "p2"}}},
        {"two main groups of one patent", "IPC", "MainGroup", {"[2]H01L-021", "[1]H01L-023"},
         {"[2]1999", "[1]2000"}, 4,
         {{0, 0, "IPC분류"}, {0, 1, "IPC분류"}, {0, 2, "IPC분류"}, {0, 3, "IPC분류"}, {0, 4, "1999"}, {0, 5, "2000"},
          {1, 0, "H"}, {1, 1, "01"}, {1, 2, "L"}, {1, 3, "-021"}, {1, 4, "p1"}, {1, 5, N},
          {2, 0, "H"}, {2, 1, "01"}, {2, 2, "L"}, {2, 3, "-021"}, {2, 4, N}, {2, 5, "p2"},
          {3, 0, "H"}, {3, 1, "01"}, {3, 2, "L"}, {3, 3, "-023"}, {3, 4, "p1"}, {3, 5, N}}},
        {"US subclass", "US Class", "SubClass", {"[2]257/700"}, {"[2]1999", "[1]2000"}, 2,
         {{0, 0, "USCode"}, {0, 1, "USCode"}, {0, 2, "1999"}, {0, 3, "2000"},
          {1, 0, "257/"}, {1, 1, "257/700"}, {1, 2, "p1"}, {1, 3, N},
          {2, 0, "257/"}, {2, 1, "257/700"}, {2, 2, N}, {2, 3, "p2"}}},
        {"technology code, fourth level", "기술분류", "세부기술명", {"[2]A123"}, {"[2]1999", "[1]2002"}, 4,
         {{0, 0, "기술분류"}, {0, 1, "기술분류"}, {0, 2, "기술분류"}, {0, 3, "기술분류"}, {0, 4, "1999"},
          {0, 5, "2002"},
          {1, 0, "A"}, {1, 1, "1"}, {1, 2, "2"}, {1, 3, "3"}, {1, 4, "p1"}, {1, 5, N},
          {2, 0, "A"}, {2, 1, "1"}, {2, 2, "2"}, {2, 3, "3"}, {2, 4, N}, {2, 5, "p'4"}}},
        {"no patent: one row per code, an importance code whole", "중요도코드", "", {"[1]하"}, {"[2]1999"}, 1,
         {{0, 0, "중요도코드"}, {0, 1, "1999"}, {1, 0, "하"}, {1, 1, N}}},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart033Condition>(s, "CHT033");
        pick(*dialog, c.family, c.level, c.codes, c.years);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        EXPECT_EQ(dialog->intNumOfCell(), c.headings) << c.name;
        EXPECT_EQ(value("SELECT cell_num FROM CHT033Sum WHERE subject_id = ?", {s}), Variant(c.headings)) << c.name;
        EXPECT_EQ(cells("CHT033"), c.cells) << c.name;
    }
}

// The technology-by-applicant rows: a patent under each chosen applicant
// it carries; the empty result's one row per code.
TEST_F(PatentListMatricesTest, TechnologyByApplicantRows) {
    const struct {
        const char* name;
        const char* family;
        const char* level;
        Lines codes;
        Lines applicants;
        int headings;
        Rows cells;
    } cases[] = {
        {"class", "IPC", "Class", {"[2]H01"}, {"[4]A", "[2]B"}, 2,
         {{0, 0, "IPC분류"}, {0, 1, "IPC분류"}, {0, 2, "A"}, {0, 3, "B"},
          {1, 0, "H"}, {1, 1, "01"}, {1, 2, "p1"}, {1, 3, N},
          {2, 0, "H"}, {2, 1, "01"}, {2, 2, "p2"}, {2, 3, N},
          {3, 0, "H"}, {3, 1, "01"}, {3, 2, N}, {3, 3, "p1"}}},
        {"quotes and percent", "IPC", "Section", {"[3]H"}, {"[1]O'Neil %사"}, 1,
         {{0, 0, "IPC분류"}, {0, 1, "O'Neil %사"}, {1, 0, "H"}, {1, 1, "p'4"}}},
        {"no patent", "기술분류", "대분류명", {"[1]B"}, {"[2]B"}, 1,
         {{0, 0, "기술분류"}, {0, 1, "B"}, {1, 0, "B"}, {1, 1, N}}},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart034Condition>(s, "CHT034");
        pick(*dialog, c.family, c.level, c.codes, c.applicants);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        EXPECT_EQ(dialog->intNumOfCell(), c.headings) << c.name;
        EXPECT_EQ(cells("CHT034"), c.cells) << c.name;
    }
    EXPECT_EQ(rows("SELECT sel4, sel5, sel_conditions, sel_conditions1, cell_num, sel_conditions_old, "
                   "sel_conditions1_old, cell_num_old FROM CHT034Sum WHERE subject_id = ?",
                   {s}),
              (Rows{{"기술분류", "대분류명", "B", "B", 1, "H", "O'Neil %사", 1}}));
}

// The applicant-by-technology counts: joined rows, the code counted as it
// is listed (a technology code longer than its level counts too).
TEST_F(PatentListMatricesTest, ApplicantByTechnologyCounts) {
    const struct {
        const char* name;
        const char* family;
        const char* level;
        Lines codes;
        Lines applicants;
        Rows cells;
    } cases[] = {
        {"two H symbols add 2", "IPC", "Section", {"[3]H", "[2]G"}, {"[4]A", "[2]B"},
         {{1, 0, "A"}, {2, 0, "B"}, {0, 1, "H"}, {0, 2, "G"},
          {1, 1, "3"}, {1, 2, "2"}, {2, 1, "2"}, {2, 2, "1"}}},
        {"fourth technology level", "기술분류", "세부기술명", {"[2]A123"}, {"[4]A", "[1]O'Neil %사"},
         {{1, 0, "A"}, {2, 0, "O'Neil %사"}, {0, 1, "A123"}, {1, 1, "1"}, {2, 1, "1"}}},
        {"UnKnown meets nothing", "중요도코드", "", {"[2]UnKnown"}, {"[2]B"},
         {{1, 0, "B"}, {0, 1, "UnKnown"}, {1, 1, "0"}}},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart023Condition>(s, "CHT023");
        pick(*dialog, c.family, c.level, c.codes, c.applicants);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        EXPECT_EQ(rows("SELECT row, col, val FROM CHT023 ORDER BY rowid"), c.cells) << c.name;
    }
    EXPECT_EQ(value("SELECT sel_conditions FROM CHT023Sum WHERE subject_id = ?", {s}), Variant("UnKnown|B"));
    // Both lists tick again from the one column.
    auto again = open<frmChart023Condition>(s, "CHT023");
    EXPECT_EQ(again->codes().Combo1->Text(), "중요도코드");
    EXPECT_EQ(ticked(*again).size(), 1u);
    EXPECT_EQ(ticked2(*again), (std::vector<int>{1}));
}

// The technology-by-year counts: every symbol row under IPC, only codes of
// the root's table under the technology code.
TEST_F(PatentListMatricesTest, TechnologyByYearCounts) {
    const struct {
        const char* name;
        const char* family;
        const char* level;
        Lines codes;
        Lines years;
        Rows cells;
    } cases[] = {
        {"two symbols of one subclass add 2", "IPC", "SubClass", {"[2]G06F", "[2]H01L"}, {"[2]1999", "[1]2000"},
         {{1, 0, "G06F"}, {2, 0, "H01L"}, {0, 1, "1999"}, {0, 2, "2000"},
          {1, 1, "1"}, {1, 2, "0"}, {2, 1, "2"}, {2, 2, "1"}}},
        {"codes missing from the code table count nowhere", "기술분류", "대분류명", {"[3]A", "[1]B"},
         {"[2]1999", "[1]2000", "[1]2002"},
         {{1, 0, "A"}, {2, 0, "B"}, {0, 1, "1999"}, {0, 2, "2000"}, {0, 3, "2002"},
          {1, 1, "1"}, {1, 2, "0"}, {1, 3, "0"}, {2, 1, "1"}, {2, 2, "0"}, {2, 3, "0"}}},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart024Condition>(s, "CHT024");
        pick(*dialog, c.family, c.level, c.codes, c.years);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        EXPECT_EQ(rows("SELECT row, col, val FROM CHT024 ORDER BY rowid"), c.cells) << c.name;
    }
    EXPECT_EQ(rows("SELECT sel1, sel2, sel3, sel4, sel5, sel_conditions FROM CHT024Sum WHERE subject_id = ?", {s}),
              (Rows{{"출원년도", "1999", "2002", "기술분류", "대분류명", "A|B|1999|2000|2002"}}));
}

// After a year-type change a new family and level refill the code list at
// once; OK then asks for the range and writes nothing, and builds once the
// range is chosen.
TEST_F(PatentListMatricesTest, YearTypeThenLevelRefillsTheCodes) {
    const struct {
        const char* chartId;
        std::function<std::unique_ptr<frmChart024Condition>()> open;
    } cases[] = {
        {"CHT024", [&] { return open<frmChart024Condition>(s, "CHT024"); }},
        {"CHT033", [&] { return open<frmChart033Condition>(s, "CHT033"); }},
    };
    for (const auto& c : cases) {
        auto dialog = c.open();
        YearAxis& axis = dialog->yearAxis();
        choose(axis.cboYrType, "공개년도");
        choose(dialog->codes().Combo1, "US Class");
        choose(dialog->codes().Combo2, "Class");
        EXPECT_EQ(lines(*dialog), (Lines{"[2]257/"})) << c.chartId;
        tick(*dialog, {0});
        takeMessages();
        const std::string before = dumpDatabase();
        dialog->cmdOk_Click();
        EXPECT_EQ(takeMessages(), Lines{kRangeMessage}) << c.chartId;
        EXPECT_EQ(dumpDatabase(), before) << c.chartId;
        choose(axis.cboYrFrom, "2001");
        choose(axis.cboYrTo, "2001");
        EXPECT_EQ(lines2(*dialog), (Lines{"[1]2001"})) << c.chartId;
        tick2(*dialog, {0});
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, 1) << c.chartId;
        EXPECT_GT(count("SELECT count(*) FROM " + std::string(c.chartId) + " WHERE val = '2001'"), 0) << c.chartId;
    }
    // The type, family and level boxes take no typed text.
    auto dialog = open<frmChart033Condition>(s, "CHT033");
    for (velt::forms::ComboBox* box : {dialog->yearAxis().cboYrType, dialog->yearAxis().cboYrFrom,
                                       dialog->yearAxis().cboYrTo, dialog->codes().Combo1, dialog->codes().Combo2})
        EXPECT_EQ(box->Style(), velt::forms::vbComboDropdownList);
}

// A code cut into the heading columns of its level.
TEST_F(PatentListMatricesTest, CodeHeadingParts) {
    const struct {
        TechScheme family;
        int level;
        const char* code;
        Lines parts;
        const char* heading;
    } cases[] = {
        {TechScheme::Ipc, 0, "H", {"H"}, "IPC분류"},
        {TechScheme::Ipc, 1, "H01", {"H", "01"}, "IPC분류"},
        {TechScheme::Ipc, 2, "H01L", {"H", "01", "L"}, "IPC분류"},
        {TechScheme::Ipc, 3, "H04L-012", {"H", "04", "L", "-012"}, "IPC분류"},
        {TechScheme::Ipc, 4, "H04L-012/00", {"H", "04", "L", "-012", "H04L-012/00"}, "IPC분류"},
        {TechScheme::Ipc, 3, "H0", {"H", "0", "", ""}, "IPC분류"},
        {TechScheme::TechCode, 0, "A", {"A"}, "기술분류"},
        {TechScheme::TechCode, 3, "A123", {"A", "1", "2", "3"}, "기술분류"},
        {TechScheme::TechCode, 3, "A1", {"A", "1", "", ""}, "기술분류"},
        {TechScheme::UsClass, 0, "257/", {"257/"}, "USCode"},
        {TechScheme::UsClass, 1, "257/700", {"257/", "257/700"}, "USCode"},
        {TechScheme::UsClass, 1, "348", {"", "348"}, "USCode"},
        {TechScheme::Importance, -1, "상", {"상"}, "중요도코드"},
        {TechScheme::TechValue, -1, "V12", {"V12"}, "기술특성"},
    };
    for (const auto& c : cases) {
        const CodeLevel level{c.family, c.level};
        EXPECT_EQ(codeHeadingParts(level, c.code), c.parts) << c.code;
        EXPECT_EQ(codeHeadingColumns(level), static_cast<std::int16_t>(c.parts.size())) << c.code;
        EXPECT_EQ(codeHeadingText(c.family), c.heading) << c.code;
    }
}

// The dialogs as their forms lay them out; the pictures are kept for a
// person to look at (VELT_PICTURE_DIR).
TEST_F(PatentListMatricesTest, DialogsRenderAtTheirFormsSizes) {
    std::vector<std::pair<std::string, std::unique_ptr<ChartDialogFrame>>> dialogs;
    dialogs.emplace_back("frmChart023Condition", open<frmChart023Condition>(s, "CHT023"));
    dialogs.emplace_back("frmChart024Condition", open<frmChart024Condition>(s, "CHT024"));
    dialogs.emplace_back("frmChart033Condition", open<frmChart033Condition>(s, "CHT033"));
    dialogs.emplace_back("frmChart034Condition", open<frmChart034Condition>(s, "CHT034"));
    dialogs.emplace_back("frmChart035Condition", open<frmChart035Condition>(s, "CHT035"));
    for (auto& [name, dialog] : dialogs) {
        tick(*dialog, {0});
        const QImage picture = velt::testsupport::renderForm(*dialog, name.c_str());
        EXPECT_EQ(picture.width(), dialog->width()) << name;
        EXPECT_GT(picture.height(), 0) << name;
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
