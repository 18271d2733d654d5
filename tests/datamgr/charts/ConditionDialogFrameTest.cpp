// The frame every condition dialog shares, driven through the applicant
// ranking (the simplest list dialog) and, where a dialog differs, the
// others: opening, the top-N and all boxes, restoring the saved choice, the
// selection messages, OK and Close, the failure paths, the unification of
// names, texts with quotes, the dispatcher's request, and the picture of
// the technology ranking's dialog.

#include "tests/datamgr/charts/ConditionDialogFixture.h"

#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/charts/frmChart004Condition.h"
#include "datamgr/charts/frmChart005Condition.h"
#include "datamgr/charts/frmChart007Condition.h"
#include "datamgr/charts/frmChart009Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TabStrip.h"
#include "tests/support/FormPicture.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;
using Ticks = std::vector<int>;

const std::string kApplicantMessage = "분석하고자 하는 출원인을(를) 선택해 주십시요\n";
const std::string kCodeMessage = "분석하고자 하는 코드을(를) 선택해 주십시요\n";
const std::string kLevelMessage = "분석하고자 하는 기술수준을(를) 선택해 주십시요\n";
const std::string kCountryMessage = "분석하고자 하는 국가를 선택해 주십시요\n";
const std::string kNotANumber = "숫자를 입력하여 주십시요\n";
const std::string kTooLong = "너무 큰 숫자를 입력하셨습니다\n";

using FrameTest = ConditionDialogTest;

TEST_F(FrameTest, OpeningListsTheItemsCountFirstWithUnknownLast) {
    const std::int32_t s = applicantExample("반도체");
    auto dialog = open<frmChart003Condition>(s, "CHT003");
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_EQ(dialog->Caption(), "VELT 2.1 - 반도체");
    EXPECT_EQ(dialog->strSubjectName, "반도체");
    EXPECT_EQ(dialog->lngRootId, s);
    EXPECT_EQ(lines(*dialog), (Lines{"[12]A", "[7]B", "[3]C", "[2]UnKnown"}));
    EXPECT_TRUE(ticked(*dialog).empty());
    EXPECT_EQ(dialog->TabStrip1->Tabs(1).Caption(), "조건지정");
    EXPECT_EQ(dialog->Frame2->Caption(), "상위/임의지정");
    EXPECT_EQ(dialog->Label1->Caption(), "상위");
    EXPECT_EQ(dialog->chk1Item->Caption(), "전체");
    EXPECT_EQ(dialog->cmdOk->Caption(), "확인");
    EXPECT_EQ(dialog->cmdClose->Caption(), "닫기");
    EXPECT_EQ(dialog->cbo1Item->ListCount(), 5);
    EXPECT_EQ(dialog->cbo1Item->List(3), "10");
    EXPECT_EQ(dialog->cbo1Item->Text(), "");
    // Centred on the screen, to the pixel.
    EXPECT_NEAR(dialog->Left(), (velt::forms::Screen.Width() - dialog->Width()) / 2, 15);
    EXPECT_NEAR(dialog->Top(), (velt::forms::Screen.Height() - dialog->Height()) / 2, 15);
    EXPECT_EQ(dialog->intLoading, 0);
    EXPECT_TRUE(dialog->cmdOk->isEnabled());
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_TRUE(messageTexts().empty());
    // The scratch rows are the dialog's own: the shared table holds none.
    EXPECT_EQ(count("SELECT count(*) FROM TempTb"), 0);
    EXPECT_TRUE(hasPrivateScratchTables(sharedConn().conn()));
}

TEST_F(FrameTest, SubjectWithoutFilteredPatentsListsOnlyUnknown) {
    const std::int32_t s = addSubject("빈 주제");
    addApplicants(s, s, "X-1", {"A"}, 0);
    auto dialog = open<frmChart003Condition>(s, "CHT003");
    EXPECT_EQ(lines(*dialog), (Lines{"[0]UnKnown"}));
}

// The top-N box, its Change (typing) and its Click (choosing) alike.
TEST_F(FrameTest, TopNBoxTicksTheFirstItems) {
    const std::int32_t s = applicantExample();
    auto dialog = open<frmChart003Condition>(s, "CHT003");
    struct Case {
        const char* text;
        Ticks ticks;
        Lines messages;
    } cases[] = {
        {"3", {0, 1, 2}, {}},    {"0", {}, {}},
        {"-2", {}, {}},          {"99", {0, 1, 2, 3}, {}},
        {" 2 ", {0, 1}, {}},     {"abc", {}, {kNotANumber}},
        {"", {}, {kNotANumber}}, {"123456789", {}, {kTooLong}},
    };
    for (const Case& c : cases) {
        for (bool click : {false, true}) {
            tick(*dialog, {3});
            dialog->cbo1Item->blockSignals(true);
            dialog->cbo1Item->setText(c.text);
            dialog->cbo1Item->blockSignals(false);
            takeMessages();
            if (click)
                dialog->cbo1Item_Click();
            else
                dialog->cbo1Item_Change();
            EXPECT_EQ(ticked(*dialog), c.ticks) << c.text << (click ? " click" : " change");
            EXPECT_EQ(takeMessages(), c.messages) << c.text;
        }
    }
    // Typing into the box runs the same steps at every keystroke.
    dialog->cbo1Item->setText("2");
    EXPECT_EQ(ticked(*dialog), (Ticks{0, 1}));
}

TEST_F(FrameTest, AllBoxTicksAndUnticksEveryItemAndFollowsNothingElse) {
    const std::int32_t s = applicantExample();
    auto dialog = open<frmChart003Condition>(s, "CHT003");
    dialog->chk1Item->setValue(velt::forms::vbChecked);
    EXPECT_EQ(ticked(*dialog), (Ticks{0, 1, 2, 3}));
    dialog->cbo1Item->setText("1");
    EXPECT_EQ(ticked(*dialog), (Ticks{0}));
    EXPECT_EQ(dialog->chk1Item->Value(), velt::forms::vbChecked);
    dialog->chk1Item->setValue(velt::forms::vbUnchecked);
    EXPECT_TRUE(ticked(*dialog).empty());
}

TEST_F(FrameTest, SavedChoiceIsTickedAgainWhereItStillMatchesExactly) {
    std::string ninetyEight;
    for (int i = 0; i < 98; ++i) ninetyEight += "X" + std::to_string(i) + "|";
    struct Case {
        const char* name;
        std::string saved;
        Ticks ticks;
    } cases[] = {
        {"the items of the list", "A|B", {0, 1}},
        {"an item no longer listed", "B|Z", {1}},
        {"blanks around the parts", " A | C ", {0, 2}},
        {"an empty part", "A||UnKnown", {0, 3}},
        {"a key differing only in case", "a|B|unknown", {1}},
        {"the 99th part", ninetyEight + "C", {2}},
        {"the 100th part", ninetyEight + "X98|C", {}},
    };
    for (const Case& c : cases) {
        const std::int32_t s = applicantExample(c.name);
        db().execute("INSERT INTO CHT003Sum (subject_id, sel_conditions) VALUES (?, ?)", {s, c.saved});
        auto dialog = open<frmChart003Condition>(s, "CHT003");
        EXPECT_EQ(ticked(*dialog), c.ticks) << c.name;
    }
}

// OK with nothing chosen (or, in the technology dialogs, no level) shows
// the dialog's message, writes nothing and keeps the dialog open.
TEST_F(FrameTest, SelectionMessagesOfEveryDialog) {
    const std::int32_t s = applicantExample();
    addPatent(s, s, "IPC-1", {{"ipc", "H04L-012/00"}});
    struct Case {
        const char* chartId;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
        std::function<void(ChartDialogFrame&)> before;
        std::string message;
    } cases[] = {
        {"CHT003", [&] { return open<frmChart003Condition>(s, "CHT003"); }, nullptr, kApplicantMessage},
        {"CHT007", [&] { return open<frmChart007Condition>(s, "CHT007"); }, nullptr, kApplicantMessage},
        {"CHT005", [&] { return open<frmChart005Condition>(s, "CHT005"); }, nullptr, kCountryMessage},
        {"CHT004", [&] { return open<frmChart004Condition>(s, "CHT004"); }, nullptr, kCodeMessage},
        {"CHT004", [&] { return open<frmChart004Condition>(s, "CHT004"); },
         [](ChartDialogFrame& d) {
             auto& tech = dynamic_cast<ChartTechDialogFrame&>(d);
             tech.Combo1->setListIndex(2);  // US Class: the level box is emptied
             d.lst1Item->setSelected(0, true);
         },
         kLevelMessage},
        {"CHT009", [&] { return open<frmChart009Condition>(s, "CHT009"); }, nullptr, kCodeMessage},
        {"CHT009", [&] { return open<frmChart009Condition>(s, "CHT009"); },
         [](ChartDialogFrame& d) { dynamic_cast<ChartTechDialogFrame&>(d).Combo1->setListIndex(1); }, kLevelMessage},
    };
    for (const Case& c : cases) {
        auto dialog = c.open();
        if (c.before) c.before(*dialog);
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(takeMessages(), Lines{c.message}) << c.chartId;
        EXPECT_TRUE(dialog->Loaded()) << c.chartId;
        EXPECT_EQ(gintChartResult, -1) << c.chartId;
        EXPECT_EQ(count("SELECT count(*) FROM " + std::string(c.chartId) + "Sum"), 0) << c.chartId;
    }
}

TEST_F(FrameTest, MessagesHaveTheInformationIconAndTheTitle) {
    const std::int32_t s = applicantExample();
    auto dialog = open<frmChart003Condition>(s, "CHT003");
    dialog->cmdOk_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
}

// A second OK moves the first chart to the previous chart and the first
// list to sel_conditions_old; the outcome is 1 and the dialog unloads.
TEST_F(FrameTest, SecondOkKeepsTheFirstChartAsThePreviousOne) {
    const std::int32_t s = applicantExample();
    auto first = open<frmChart003Condition>(s, "CHT003");
    tick(*first, {0, 1});
    first->cmdOk_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_FALSE(first->Loaded());
    EXPECT_EQ(currentProgressBar(), nullptr);

    auto second = open<frmChart003Condition>(s, "CHT003");
    EXPECT_EQ(ticked(*second), (Ticks{0, 1}));
    EXPECT_EQ(gintChartResult, -1);
    second->lst1Item->setSelected(0, false);
    tick(*second, {2});
    second->cmdOk_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT003 ORDER BY col, row"),
              (Rows{{0, 0, "B"}, {1, 0, "7"}, {0, 1, "C"}, {1, 1, "3"}}));
    EXPECT_EQ(rows("SELECT subject_id, row, col, val FROM CHT003Old ORDER BY col, row"),
              (Rows{{s, 0, 0, "A"}, {s, 1, 0, "12"}, {s, 0, 1, "B"}, {s, 1, 1, "7"}}));
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT003Sum"), (Rows{{"B|C", "A|B"}}));
}

// Another subject's chart never becomes this subject's previous chart, and
// a subject's own previous chart outlives another subject's build.
TEST_F(FrameTest, BuildingAnotherSubjectKeepsThisSubjectsPreviousChart) {
    const std::int32_t a = applicantExample("가");
    const std::int32_t b = applicantExample("나");
    auto build = [&](std::int32_t subject, std::initializer_list<int> positions) {
        auto dialog = open<frmChart003Condition>(subject, "CHT003");
        for (int i = 0; i < dialog->lst1Item->ListCount(); ++i) dialog->lst1Item->setSelected(i, false);
        tick(*dialog, positions);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1);
    };
    build(b, {0});
    build(b, {1});
    build(a, {2});
    EXPECT_EQ(rows("SELECT subject_id, val FROM CHT003Old WHERE row = 0 ORDER BY subject_id"), (Rows{{b, "A"}}));
    std::string mapType;
    ASSERT_EQ(SwapPreviousChart(b, "CHT003", mapType, nullptr), 1);
    EXPECT_EQ(rows("SELECT val FROM CHT003 WHERE row = 0"), (Rows{{"A"}}));
    EXPECT_EQ(count("SELECT count(*) FROM CHT003Old WHERE val = 'C'"), 0);
}

TEST_F(FrameTest, EveryEndButACompletedOkLeavesMinusOne) {
    const std::int32_t s = applicantExample();
    auto done = open<frmChart003Condition>(s, "CHT003");
    tick(*done, {0});
    done->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);

    auto closed = open<frmChart003Condition>(s, "CHT003");
    closed->cmdClose_Click();
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_FALSE(closed->Loaded());

    gintChartResult = 1;
    auto boxed = open<frmChart003Condition>(s, "CHT003");
    EXPECT_EQ(gintChartResult, -1);
    gintChartResult = 1;
    boxed->close();  // the window's close box
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_FALSE(boxed->Loaded());
}

// A statement that fails in OK leaves the conditions row, the previous
// chart and the current table as they were; the dialog stays open with the
// outcome -1 and tells why.
TEST_F(FrameTest, FailedOkChangesNothingAndKeepsTheDialogOpen) {
    const std::int32_t s = applicantExample();
    auto first = open<frmChart003Condition>(s, "CHT003");
    tick(*first, {0});
    first->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    db().execute("INSERT INTO CHT003Old (subject_id, row, col, val) VALUES (?, 0, 0, 'earlier')", {s + 100});
    const auto tables = [&] {
        using velt::testsupport::describe;
        return describe(rows("SELECT * FROM CHT003Sum")) + describe(rows("SELECT * FROM CHT003Old ORDER BY rowid")) +
               describe(rows("SELECT * FROM CHT003 ORDER BY rowid")) + describe(rows("SELECT * FROM ChartOwner"));
    };
    const std::string before = tables();

    auto dialog = open<frmChart003Condition>(s, "CHT003");
    tick(*dialog, {1});
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON CHT003 BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    takeMessages();
    dialog->cmdOk_Click();
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_TRUE(dialog->cmdOk->isEnabled());
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_EQ(tables(), before);
    const Lines shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    // Said in Korean; the database's own words on a line of their own.
    EXPECT_EQ(shown[0],
              "차트를 작성하지 못했습니다. 아무것도 바뀌지 않았습니다.\n"
              "데이터가 데이터베이스의 조건에 맞지 않아 쓰지 못했습니다.\n(forced failure)");

    // Once the cause is gone the same dialog completes.
    db().execute("DROP TRIGGER refuse");
    dialog->cmdOk_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT003Sum"), (Rows{{"A|B", "A"}}));
}

// A load that fails closes the progress bar, resets the loading flag, says
// why and disables OK; a later filling that succeeds enables OK again.
TEST_F(FrameTest, FailedFillingDisablesOkUntilAFillingSucceeds) {
    const std::int32_t s = applicantExample();
    db().execute("DROP TABLE RefAssignee");
    auto broken = open<frmChart003Condition>(s, "CHT003");
    EXPECT_TRUE(broken->Loaded());
    EXPECT_FALSE(broken->cmdOk->isEnabled());
    EXPECT_EQ(broken->intLoading, 0);
    EXPECT_EQ(currentProgressBar(), nullptr);
    Lines shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("RefAssignee"), std::string::npos) << shown[0];
    broken->cmdClose_Click();
    EXPECT_EQ(gintChartResult, -1);

    addPatent(s, s, "P-1", {{"priority_nums", "KR2001|US2002"}, {"priority_dates", "2001-01-01|2002-01-01"}});
    db().execute("DELETE FROM Country");
    db().execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국')");
    auto countries = open<frmChart005Condition>(s, "CHT005");
    ASSERT_TRUE(countries->cmdOk->isEnabled());
    db().execute("ALTER TABLE ApplPriority RENAME TO ApplPriorityAway");
    countries->optPriorityNation->setValue(true);
    EXPECT_FALSE(countries->cmdOk->isEnabled());
    EXPECT_EQ(takeMessages().size(), 1u);
    db().execute("ALTER TABLE ApplPriorityAway RENAME TO ApplPriority");
    countries->optApplNation->setValue(true);
    EXPECT_TRUE(countries->cmdOk->isEnabled());
    EXPECT_EQ(lines(*countries).back(), "[15]UnKnown");
}

// Each pair of the root subject applies once, in the order stored, and
// sees what earlier pairs did; names compare without regard to case; a
// patent with two variants of one name counts twice; pairs of other roots
// and pairs with a blank side change nothing.
TEST_F(FrameTest, NamesAreUnifiedThroughTheRootsPairsInOrder) {
    const std::int32_t root = addSubject("뿌리");
    const std::int32_t s = addSubject("가지", root);
    const std::int32_t other = addSubject("남의 뿌리");
    addApplicants(s, root, "U-1", {"SAMSUNG ELEC", "Samsung"});
    addApplicants(s, root, "U-2", {"samsung elec"});
    addApplicants(s, root, "U-3", {"LG"});
    addApplicants(s, root, "U-4", {"Hyundai"});
    db().execute(
        "INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'Samsung', 'SAMSUNG ELEC'), "
        "(?, 'Samsung Group', 'Samsung'), (?, 'Hyundai Motor', 'Hyundai'), (?, '  ', 'LG'), "
        "(?, 'Samsung', 'LG')",
        {root, root, other, root, root - 1000});
    auto dialog = open<frmChart003Condition>(s, "CHT003");
    EXPECT_EQ(lines(*dialog), (Lines{"[3]Samsung Group", "[1]Hyundai", "[1]LG", "[0]UnKnown"}));
}

// Names with a quote, a per cent sign or Korean text are listed, saved,
// written and ticked again exactly.
TEST_F(FrameTest, NamesWithQuotesPercentAndKoreanAreKeptExactly) {
    const std::int32_t s = addSubject("특수");
    const std::string odd = "O'Brien & 50% 삼성";
    addApplicants(s, s, "Q-1", {odd, "plain"});
    addApplicants(s, s, "Q-2", {odd});
    auto dialog = open<frmChart003Condition>(s, "CHT003");
    ASSERT_EQ(lines(*dialog), (Lines{"[2]" + odd, "[1]plain", "[0]UnKnown"}));
    tick(*dialog, {0, 1});
    dialog->cmdOk_Click();
    EXPECT_EQ(rows("SELECT val FROM CHT003 WHERE row = 0 ORDER BY col"), (Rows{{odd}, {"plain"}}));
    EXPECT_EQ(value("SELECT sel_conditions FROM CHT003Sum"), Variant(odd + "|plain"));
    auto again = open<frmChart003Condition>(s, "CHT003");
    EXPECT_EQ(ticked(*again), (Ticks{0, 1}));
}

// The main program's request: menu index 0 shows the chart's dialog from
// the library's own list; OK returns 1 with the filter and condition texts
// and the chart table holds the new chart.
TEST_F(FrameTest, DispatcherShowsEachDialogAndReturnsItsTexts) {
    velt::mgr::installFamilyLists();
    const std::int32_t s = applicantExample();
    addPatent(s, s, "IPC-1", {{"ipc", "H04L-012/00"}});
    db().execute("INSERT INTO FilterItemInfo (subject_id, where_readable) VALUES (?, '국가 = KR')", {s});
    struct Case {
        const char* chartId;
        const char* condition;
    } cases[] = {{"CHT003", "A"}, {"CHT004", "H04"}, {"CHT005", "UnKnown"}, {"CHT007", "A"}, {"CHT009", "H"}};
    for (const Case& c : cases) {
        std::string caption;
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<ChartDialogFrame&>(form);
            caption = dialog.Caption();
            if (auto* tech = dynamic_cast<ChartTechDialogFrame*>(&dialog)) {
                tech->Combo1->setListIndex(0);
                tech->FillLevelCombo();
                tech->Combo2->setListIndex(1);
            }
            dialog.lst1Item->setSelected(0, true);
            dialog.cmdOk_Click();
        });
        ChartMenuTexts texts;
        texts.chartId = c.chartId;
        EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), 1) << c.chartId;
        EXPECT_EQ(caption, "VELT 2.1 - 출원인 예") << c.chartId;
        EXPECT_EQ(texts.retMsg1, "국가 = KR") << c.chartId;
        EXPECT_EQ(texts.retMsg2, c.condition) << c.chartId;
        EXPECT_GT(count("SELECT count(*) FROM " + std::string(c.chartId)), 0) << c.chartId;
        EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = ?", {c.chartId}), Variant(s));
    }
    EXPECT_TRUE(messageTexts().empty());
}

// The technology ranking's dialog as the form lays it out: twips of the
// layout, Korean captions whole; the picture is kept for a person to look at.
TEST_F(FrameTest, TechnologyRankingDialogIsLaidOutAsTheFormSays) {
    const std::int32_t s = addSubject("반도체 메모리");
    addPatent(s, s, "T-1", {{"ipc", "H04L-012/00|G06F-003/00"}});
    addPatent(s, s, "T-2", {{"ipc", "H04L-029/06"}});
    auto dialog = open<frmChart004Condition>(s, "CHT004");
    tick(*dialog, {0});
    struct Place {
        const char* name;
        QWidget* widget;
        int left, top, width, height;
    };
    const auto rect = [](const QWidget* w) {
        return std::vector<int>{w->x() * 15, w->y() * 15, w->width() * 15, w->height() * 15};
    };
    const Place places[] = {
        {"TabStrip1", dialog->TabStrip1, 240, 240, 4095, 6255}, {"Frame1", dialog->Frame1, 360, 600, 3855, 1215},
        {"Label2", dialog->Label2, 120, 360, 1335, 255},        {"Combo1", dialog->Combo1, 1320, 270, 2295, 300},
        {"Label3", dialog->Label3, 120, 780, 1335, 255},        {"Combo2", dialog->Combo2, 1320, 720, 2295, 300},
        {"Frame2", dialog->Frame2, 360, 1920, 3855, 4455},      {"lst1Item", dialog->lst1Item, 120, 240, 3615, 3630},
        {"Label1", dialog->Label1, 1800, 4095, 495, 255},       {"cbo1Item", dialog->cbo1Item, 2280, 4050, 855, 300},
        {"chk1Item", dialog->chk1Item, 1080, 6000, 735, 255},   {"cmdOk", dialog->cmdOk, 1080, 6600, 1575, 375},
        {"cmdClose", dialog->cmdClose, 2760, 6600, 1575, 375},
    };
    for (const Place& p : places)
        EXPECT_EQ(rect(p.widget), (std::vector<int>{p.left, p.top, p.width, p.height})) << p.name;
    EXPECT_EQ(dialog->Width(), 4440);
    EXPECT_EQ(dialog->Height(), 7065);
    EXPECT_EQ(dialog->Frame1->Caption(), "기술");
    EXPECT_EQ(dialog->Label2->Caption(), "기술분류");
    EXPECT_EQ(dialog->Label3->Caption(), "기술수준");
    EXPECT_EQ(dialog->Combo1->Text(), "IPC");
    EXPECT_EQ(dialog->Combo2->Text(), "Class");
    EXPECT_EQ(lines(*dialog), (Lines{"[2]H04", "[1]G06"}));
    // Every caption fits its control in the dialog's font.
    const QFontMetrics metrics(dialog->font());
    for (QWidget* w : {static_cast<QWidget*>(dialog->Label2), static_cast<QWidget*>(dialog->Label3),
                       static_cast<QWidget*>(dialog->Label1)}) {
        const auto* label = static_cast<velt::forms::Label*>(w);
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(label->Caption())), label->width())
            << label->Caption();
    }
    EXPECT_EQ(QFontInfo(dialog->font()).family().contains(QLatin1String("Nanum")), true);
    const QImage picture = dialog->grab().toImage();
    EXPECT_EQ(picture.width(), 296);
    EXPECT_EQ(picture.height(), 471);
    velt::testsupport::savePicture(picture, "velt-frmChart004Condition");
}

}  // namespace
}  // namespace velt::mgr::charts::test
