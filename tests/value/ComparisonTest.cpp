// The comparison grid and the value chart table CHT100.
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "platform/grid/FlexGrid.h"
#include "tests/value/MainReceiver.h"
#include "tests/value/ValueFixture.h"
#include "value/ui/ValueGlobal.h"

#include "platform/db/DatabaseFiles.h"
#include "shared/WindowMessages.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/ChildTestProgram.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

namespace valuetest {
namespace {

using namespace velt::forms;
using velt::db::Variant;
using Cell = std::tuple<long long, long long, std::string>;

class ComparisonTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("반도체");
        cell = addSubject("배터리");
        for (const char* n : {"KR1999-0000001", "KR1999-0000002", "KR1999-0000003", "KR1999-0000004", "KR1999-0000005"})
            addPatent(chip, n, std::string("명칭 ") + n);
        addPatent(cell, "KR1999-0000003", std::string("전극"));
    }
    // Saves an evaluation of the patent in which every criterion scores s.
    void saveAll(velt::value::frmValueEvaluation& w, const std::string& subject, const std::string& number, int s,
                 const std::string& evaluator = {}) {
        choose(w, subject, number);
        std::array<int, 18> scores;
        scores.fill(s);
        grade(w, scores);
        w.txtEvaluator->setText(evaluator);
        w.cmdSave_Click();
    }
    std::vector<Cell> chart() {
        velt::db::Recordset rs(db(), "SELECT * FROM CHT100 ORDER BY row, col");
        std::vector<Cell> out;
        for (; !rs.eof(); rs.moveNext())
            out.emplace_back(rs.field(0).toInt64(), rs.field(1).toInt64(), rs.field(2).toString());
        return out;
    }
    static std::vector<Cell> headings() {
        return {{0, 1, "기술의 권리성"},
                {0, 2, "기술의 완성도"},
                {0, 3, "기술의 우위성"},
                {0, 4, "기술의 수명"},
                {0, 5, "기술의 확장성"}};
    }
    static void addRow(std::vector<Cell>& cells, long long row, const std::string& number, const std::string& score) {
        cells.emplace_back(row, 0, number);
        for (int k = 1; k <= 5; ++k) cells.emplace_back(row, k, score);
    }
    static void clickMark(velt::value::frmValueEvaluation& w, int row, int col = 0) {
        w.msgComp->setRow(row);
        w.msgComp->setCol(col);
        w.msgComp_Click();
    }
    std::int32_t chip = 0;
    std::int32_t cell = 0;
};

TEST_F(ComparisonTest, TheGridListsTheSavedEvaluationsOfTheChosenSubjectsPatents) {
    auto w = loadWindow();
    saveAll(*w, "반도체", "KR1999-0000002", 4, "갑");
    saveAll(*w, "반도체", "KR1999-0000003", 3, "을");
    saveAll(*w, "배터리", "KR1999-0000003", 5, "병");
    // The working tables hold 배터리's one patent: both evaluations of that
    // number are listed, each with its own subject.
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 3);
    EXPECT_EQ(w->msgComp->Cols(), 7);
    EXPECT_EQ(w->msgComp->FixedRows(), 1);
    EXPECT_EQ(w->msgComp->FixedCols(), 0);
    const char* heads[] = {"선택", "주제이름", "출원번호", "제목", "평가자", "평가주석", "평점"};
    const int widths[] = {500, 1500, 1500, 2200, 1000, 3000, 500};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(w->msgComp->TextMatrix(0, c), heads[c]);
        // The number columns are at least as wide as their texts in the
        // grid's font: a number cut at the edge reads as another number.
        const bool number = c == 2 || c == 6;
        int needed = widths[c];
        for (int r = 0; number && r < w->msgComp->Rows(); ++r)
            needed = std::max(needed, w->msgComp->TextWidth(w->msgComp->TextMatrix(r, c)));
        // The note takes the room the columns leave in the window's width.
        if (c == 5)
            EXPECT_GT(w->msgComp->ColWidth(c), needed) << heads[c];
        else
            EXPECT_EQ(w->msgComp->ColWidth(c), needed) << heads[c];
    }
    int used = 0;
    for (int c = 0; c < 7; ++c) used += w->msgComp->ColWidth(c);
    EXPECT_LE(used, w->msgComp->Width());
    EXPECT_GE(used, w->msgComp->Width() - 500) << "the columns fill the grid";
    EXPECT_GE(w->msgComp->ColWidth(2), w->msgComp->TextWidth("KR1999-0000003"));
    EXPECT_EQ(w->msgComp->TextMatrix(1, 1), "반도체");
    EXPECT_EQ(w->msgComp->TextMatrix(1, 3), "전극");
    EXPECT_EQ(w->msgComp->TextMatrix(1, 4), "을");
    EXPECT_EQ(w->msgComp->TextMatrix(1, 6), "3");
    EXPECT_EQ(w->msgComp->TextMatrix(2, 1), "배터리");
    EXPECT_EQ(w->msgComp->TextMatrix(2, 6), "5");
    EXPECT_EQ(w->msgComp->RowHeight(1), 300);
    EXPECT_EQ(w->compSubjectIds, (std::vector<std::int32_t>{chip, cell}));

    // Back, another subject, and the grid lists the evaluations of its
    // patents' numbers.
    w->TabStrip1->setSelectedItem(1);
    w->cboSubject->setListIndex(0);
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 4);
    EXPECT_EQ(w->msgComp->TextMatrix(1, 2), "KR1999-0000002");
    EXPECT_EQ(w->msgComp->TextMatrix(1, 3), "명칭 KR1999-0000002");
    EXPECT_EQ(w->msgComp->TextMatrix(2, 2), "KR1999-0000003");
    EXPECT_EQ(w->msgComp->TextMatrix(3, 1), "배터리");
}

// After a restart the stored evaluations are listed before any subject is
// chosen, each titled from its own subject's patent; an evaluation whose
// subject no longer holds the patent is not. Choosing a subject then lists
// that subject's patents' evaluations, as before.
TEST_F(ComparisonTest, AfterARestartTheGridListsTheStoredEvaluationsBeforeASubjectIsChosen) {
    {
        auto w = loadWindow();
        saveAll(*w, "반도체", "KR1999-0000002", 4, "갑");
        saveAll(*w, "배터리", "KR1999-0000003", 5, "병");
        saveAll(*w, "반도체", "KR1999-0000005", 2, "정");
    }
    prompts();  // the saves' messages
    db().execute("DELETE FROM ApplMain WHERE subject_id = ? AND appl_num = 'KR1999-0000005'", {chip});
    // The program ends and starts again.
    velt::value::CloseValueDatabase();
    auto w = loadWindow();
    ASSERT_EQ(w->lngCurrentSubjectId, 0);
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 3);
    const std::vector<std::vector<std::string>> expected = {
        {"", "반도체", "KR1999-0000002", "명칭 KR1999-0000002", "갑", "", "4"},
        {"", "배터리", "KR1999-0000003", "전극", "병", "", "5"},
    };
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(w->msgComp->TextMatrix(r, c), expected[std::size_t(r - 1)][std::size_t(c)]) << r << "," << c;
    EXPECT_EQ(w->compSubjectIds, (std::vector<std::int32_t>{chip, cell}));
    EXPECT_TRUE(prompts().empty());

    w->TabStrip1->setSelectedItem(1);
    w->cboSubject->setListIndex(0);  // 반도체
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 3);
    EXPECT_EQ(w->msgComp->TextMatrix(1, 2), "KR1999-0000002");
    EXPECT_EQ(w->msgComp->TextMatrix(2, 2), "KR1999-0000003");
    EXPECT_EQ(w->msgComp->TextMatrix(2, 3), "명칭 KR1999-0000003");
}

TEST_F(ComparisonTest, MarksToggleInTheFirstColumnOnlyAndVanishWithTheTab) {
    auto w = loadWindow();
    saveAll(*w, "반도체", "KR1999-0000001", 4);
    saveAll(*w, "반도체", "KR1999-0000002", 3);
    w->TabStrip1->setSelectedItem(2);
    clickMark(*w, 1);
    EXPECT_EQ(w->msgComp->TextMatrix(1, 0), "▶");
    clickMark(*w, 1);
    EXPECT_EQ(w->msgComp->TextMatrix(1, 0), "");
    clickMark(*w, 2, 3);
    EXPECT_EQ(w->msgComp->TextMatrix(2, 0), "");
    clickMark(*w, 2);
    w->TabStrip1->setSelectedItem(1);
    w->TabStrip1->setSelectedItem(2);
    EXPECT_EQ(w->msgComp->TextMatrix(2, 0), "");
}

TEST_F(ComparisonTest, MarkedRowsFiveAndTwoChartTopDownAndAskForIndex100) {
    MainReceiver main;
    std::vector<Cell> atSend;
    main.onMessage = [&] { atSend = chart(); };
    auto w = loadWindow();
    for (int i = 1; i <= 5; ++i) saveAll(*w, "반도체", "KR1999-000000" + std::to_string(i), i);
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 6);
    clickMark(*w, 5);
    clickMark(*w, 2);
    m_script.clearRecords();
    w->cmdChartComp_Click();

    std::vector<Cell> expected = headings();
    addRow(expected, 1, "KR1999-0000002 (반도체)", "2");
    addRow(expected, 2, "KR1999-0000005 (반도체)", "5");
    EXPECT_EQ(chart(), expected);
    // Every cell was written before the main program was asked.
    EXPECT_EQ(atSend, expected);
    // The request names the two saved evaluations in the chart's order,
    // then asks for the chart, every message naming the file.
    ASSERT_EQ(main.received.size(), 3u);
    const auto nameOf = [&](const char* number) {
        return db()
            .scalar("SELECT min(rowid) FROM ValueResultLarge WHERE subject_id = ? AND appl_num = ?",
                    {chip, std::string(number)})
            .toInt64();
    };
    EXPECT_EQ(main.received[0].msg, velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION);
    EXPECT_EQ(main.received[0].index(), 0);
    EXPECT_EQ(main.received[0].lParam, nameOf("KR1999-0000002"));
    EXPECT_EQ(main.received[1].index(), 1);
    EXPECT_EQ(main.received[1].lParam, nameOf("KR1999-0000005"));
    EXPECT_EQ(main.received[2].msg, velt::WM_VELT_MAIN_SHOW_ANALYSIS);
    EXPECT_EQ(main.received[2].index(), 100);
    EXPECT_EQ(main.received[2].subject(), chip);
    for (const ReceivedMessage& m : main.received) EXPECT_EQ(m.fileTag(), fileTag());
    EXPECT_TRUE(prompts().empty());
}

TEST_F(ComparisonTest, ANumberEvaluatedUnderTwoSubjectsChartsEachWithItsOwnScores) {
    MainReceiver main;
    auto w = loadWindow();
    saveAll(*w, "반도체", "KR1999-0000003", 2);
    saveAll(*w, "배터리", "KR1999-0000003", 4);
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 3);
    clickMark(*w, 1);
    clickMark(*w, 2);
    w->cmdChartComp_Click();
    // Each row names its subject: the chart's legend tells the two apart.
    std::vector<Cell> expected = headings();
    addRow(expected, 1, "KR1999-0000003 (반도체)", "2");
    addRow(expected, 2, "KR1999-0000003 (배터리)", "4");
    EXPECT_EQ(chart(), expected);
    EXPECT_EQ(main.received.at(2).subject(), cell);
}

TEST_F(ComparisonTest, NothingMarkedLeavesThePreviousChart) {
    MainReceiver main;
    db().execute("INSERT INTO CHT100 (row, col, val) VALUES (7, 7, 'previous')");
    auto w = loadWindow();
    w->TabStrip1->setSelectedItem(2);
    EXPECT_EQ(w->msgComp->Rows(), 1);  // the heading row only
    w->cmdChartComp_Click();
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "비교하고자 하는 특허/실용을 선택하십시요");
    EXPECT_EQ(shown[0].title, "가치평가");
    EXPECT_EQ(shown[0].icon(), vbInformation);
    EXPECT_EQ(chart(), (std::vector<Cell>{{7, 7, "previous"}}));
    EXPECT_TRUE(main.received.empty());
}

TEST_F(ComparisonTest, TheChartOfThePatentShowsWhatWasSaved) {
    MainReceiver main;
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000004");
    grade(*w, kExampleScores, kExampleWeights);
    w->cmdSave_Click();
    // Changed on the form but not saved: the chart shows the saved scores.
    w->cbo[1][0]->setListIndex(0);
    m_script.clearRecords();
    w->cmdChart_Click();
    EXPECT_EQ(w->txtLargeV[1]->Text(), "3");  // evaluated afresh on the form
    std::vector<Cell> expected = headings();
    expected.emplace_back(1, 0, "KR1999-0000004 (반도체)");
    const char* saved[] = {"3.5", "1.62", "1.88", "4.33", "3"};
    for (int k = 1; k <= 5; ++k) expected.emplace_back(1, k, saved[k - 1]);
    EXPECT_EQ(chart(), expected);
    ASSERT_EQ(main.received.size(), 2u);
    EXPECT_EQ(main.received[0].msg, velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION);
    EXPECT_EQ(main.received[1].index(), 100);
    EXPECT_EQ(main.received[1].subject(), chip);
    EXPECT_TRUE(prompts().empty());
}

TEST_F(ComparisonTest, APatentNeverSavedOrIncompleteInputChartsNothing) {
    MainReceiver main;
    db().execute("INSERT INTO CHT100 (row, col, val) VALUES (7, 7, 'previous')");
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    grade(*w, kExampleScores);
    w->cmdChart_Click();
    EXPECT_EQ(prompts(),
              (std::vector<std::string>{"저장된 평가 결과가 없습니다. 평가 결과를 저장한 뒤에 차트를 보십시요"}));
    w->cbo[3][0]->setListIndex(-1);
    w->cmdChart_Click();
    EXPECT_EQ(prompts(), (std::vector<std::string>{"소분류 평점을 입력하여 주시거나 평가내용을 선택하여 주십시요"}));
    EXPECT_EQ(chart(), (std::vector<Cell>{{7, 7, "previous"}}));
    EXPECT_TRUE(main.received.empty());
}

TEST_F(ComparisonTest, WithoutTheMainProgramTheChartIsWrittenAndTheMessageShows) {
    auto w = loadWindow();
    saveAll(*w, "반도체", "KR1999-0000001", 4);
    m_script.clearRecords();
    w->cmdChart_Click();
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "메인 프로그램을 실행시켜 주십시요");
    EXPECT_EQ(shown[0].title, "가치평가");
    EXPECT_EQ(shown[0].icon(), vbInformation);
    std::vector<Cell> expected = headings();
    addRow(expected, 1, "KR1999-0000001 (반도체)", "4");
    EXPECT_EQ(chart(), expected);
}

// Another program deleted the subject after its patents were evaluated
// here: its evaluations stay listed, but no chart of it is written and the
// main program is not asked to show one; the analyst reads why.
TEST_F(ComparisonTest, ASubjectDeletedElsewhereGetsNoChart) {
    MainReceiver main;
    auto w = loadWindow();
    saveAll(*w, "배터리", "KR1999-0000003", 2);
    saveAll(*w, "반도체", "KR1999-0000001", 4);
    w->cmdChart_Click();
    const std::vector<Cell> previous = chart();
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 3);
    clickMark(*w, 1);
    clickMark(*w, 2);
    main.received.clear();
    db().execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {chip});

    const auto toldAndUnchanged = [&] {
        const auto shown = prompts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("주제를 다른 곳에서 삭제했습니다"), std::string::npos) << shown[0];
        EXPECT_EQ(chart(), previous);
        EXPECT_TRUE(main.received.empty());
    };
    m_script.clearRecords();
    w->cmdChartComp_Click();
    toldAndUnchanged();
    // The chosen patent's own chart, its subject gone.
    w->TabStrip1->setSelectedItem(1);
    m_script.clearRecords();
    w->cmdChart_Click();
    toldAndUnchanged();
}

TEST_F(ComparisonTest, AFailedChartKeepsThePreviousOneAndSendsNothing) {
    MainReceiver main;
    auto w = loadWindow();
    saveAll(*w, "반도체", "KR1999-0000001", 4);
    w->cmdChart_Click();
    const std::vector<Cell> previous = chart();
    main.received.clear();
    db().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON CHT100 WHEN NEW.col = 3 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    saveAll(*w, "반도체", "KR1999-0000002", 2);
    m_script.clearRecords();
    w->cmdChart_Click();
    const auto shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("locked"), std::string::npos);
    EXPECT_EQ(chart(), previous);
    EXPECT_TRUE(main.received.empty());
}

// A database file that can only be read here (a share, another user's
// folder): the value chart failed with "가치 차트를 만들지 못했습니다. 이전
// 차트는 그대로 있습니다." and the read-only sentence, as the chart was
// first written into CHT100; a patent never saved was told to be saved
// first, which cannot be done here. The charts now name the saved
// evaluations to the main program, one message each in the chart's order,
// write nothing, and ask for no input that could only be stored; a patent
// never saved is told that nothing can be saved here; a main program that
// does not take the evaluations is asked for no chart (it would show what
// CHT100 holds). Tests run as root, whom no folder stops: the folder is
// refused through what decides it.
TEST_F(ComparisonTest, OnAReadOnlyFileTheChartsNameTheSavedEvaluationsAndWriteNothing) {
    {
        auto w = loadWindow();
        saveAll(*w, "반도체", "KR1999-0000002", 2);
        saveAll(*w, "반도체", "KR1999-0000005", 5);
    }
    db().execute("INSERT INTO CHT100 (row, col, val) VALUES (7, 7, 'previous')");
    const auto nameOf = [&](const char* number) {
        return velt::win::LPARAM(db().scalar("SELECT min(rowid) FROM ValueResultLarge WHERE subject_id = ? AND "
                                             "appl_num = ?",
                                             {chip, std::string(number)})
                                     .toInt64());
    };
    const velt::win::LPARAM two = nameOf("KR1999-0000002"), five = nameOf("KR1999-0000005");
    velt::value::CloseValueDatabase();
    closeTestConnection();
    const auto bytes = [&] {
        std::ifstream in(dbPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    const std::filesystem::path folder = dbPath().parent_path();
    velt::db::testing::setFolderWritable([folder](const std::filesystem::path& f) { return f != folder; });

    MainReceiver main;
    main.answer = [](const ReceivedMessage& m) -> velt::win::LRESULT {
        return m.msg == velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION ? 1 : 0;
    };
    using Received = std::tuple<velt::win::UINT, velt::win::WPARAM, velt::win::LPARAM>;
    const auto received = [&] {
        std::vector<Received> out;
        for (const ReceivedMessage& m : main.received) {
            EXPECT_EQ(m.fileTag(), fileTag());
            out.emplace_back(m.msg, m.index(), m.msg == velt::WM_VELT_MAIN_SHOW_ANALYSIS ? m.subject() : m.lParam);
        }
        main.received.clear();
        return out;
    };
    const velt::win::UINT evaluation = velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION;
    const velt::win::UINT show = velt::WM_VELT_MAIN_SHOW_ANALYSIS;

    auto w = loadWindow();
    w->TabStrip1->setSelectedItem(2);
    ASSERT_EQ(w->msgComp->Rows(), 3);
    clickMark(*w, 2);
    clickMark(*w, 1);
    m_script.clearRecords();
    w->cmdChartComp_Click();
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(received(), (std::vector<Received>{{evaluation, 0, two}, {evaluation, 1, five}, {show, 100, 0}}));

    // The chosen patent's chart: its saved evaluation; nothing on screen
    // is asked for.
    w->TabStrip1->setSelectedItem(1);
    choose(*w, "반도체", "KR1999-0000005");
    m_script.clearRecords();
    w->cmdChart_Click();
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(received(), (std::vector<Received>{{evaluation, 0, five}, {show, 100, chip}}));

    // A patent never saved.
    choose(*w, "반도체", "KR1999-0000001");
    m_script.clearRecords();
    w->cmdChart_Click();
    EXPECT_EQ(prompts(), (std::vector<std::string>{"이 특허의 저장된 평가 결과가 없어 가치 차트를 볼 수 없습니다.\n"
                                                   "이 데이터베이스 파일은 읽기 전용이라 평가 결과를 저장할 수 없습니다.\n"
                                                   "저장하려면 쓸 수 있는 폴더에 복사해 그 파일을 여십시오."}));
    EXPECT_TRUE(received().empty());

    // A main program that does not take them.
    main.answer = [](const ReceivedMessage&) -> velt::win::LRESULT { return 0; };
    choose(*w, "반도체", "KR1999-0000005");
    m_script.clearRecords();
    w->cmdChart_Click();
    const std::vector<std::string> told = prompts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("이 차트는 읽기 전용 파일에서 보여 드릴 수 없습니다."), std::string::npos) << told[0];
    EXPECT_EQ(received(), (std::vector<Received>{{evaluation, 0, five}}));

    w.reset();
    velt::value::CloseValueDatabase();
    velt::db::testing::setFolderWritable({});
    EXPECT_TRUE(bytes() == before) << "the file changed";
    EXPECT_EQ(chart(), (std::vector<Cell>{{7, 7, "previous"}}));
}

// The same charts asked for by another user, whose program finds the file
// as a share gives it: a file of mode 0444 in a folder of mode 0555 (as the
// user running the tests where that is not root: the modes refuse the
// owner too). The copy of this test program below is that user's value
// program, with a stand-in for the main program that takes the saved
// evaluations. Commands, one answer line each (the messages sent, then
// every box shown):
//   compare           가치비교: the two listed evaluations marked, 차트보기
//   chart <number>    가치평가: 반도체's patent chosen, 차트보기
constexpr const char* kSharedFile = "VELT_TEST_READ_ONLY_FILE";

TEST_F(ComparisonTest, ProgramOfAnotherUser) {
    const char* file = std::getenv(kSharedFile);
    if (!file || !velt::testsupport::ParentLink::present()) GTEST_SKIP() << "run by the test below";
    velt::value::CloseValueDatabase();
    closeTestConnection();
    velt::testsupport::useAsDataSource(file);
    MainReceiver main;
    main.answer = [](const ReceivedMessage& m) -> velt::win::LRESULT {
        return m.msg == velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION ? 1 : 0;
    };
    auto w = loadWindow();
    velt::testsupport::ParentLink parent;
    std::string line;
    while (parent.receive(line)) {
        std::istringstream words(line);
        std::string command, number;
        words >> command >> number;
        m_script.clearRecords();
        main.received.clear();
        std::string answer;
        if (command == "compare") {
            w->TabStrip1->setSelectedItem(2);
            answer = "rows=" + std::to_string(w->msgComp->Rows());
            clickMark(*w, 2);
            clickMark(*w, 1);
            w->cmdChartComp_Click();
        } else if (command == "chart") {
            w->TabStrip1->setSelectedItem(1);
            choose(*w, "반도체", number);
            w->cmdChart_Click();
            answer = "chosen=" + w->cboApplNum->Text();
        } else {
            answer = "unknown command " + command;
        }
        for (const ReceivedMessage& m : main.received)
            answer += std::string(m.msg == velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION ? " evaluation" : " show") + " " +
                      std::to_string(m.index()) + " " +
                      std::to_string(m.msg == velt::WM_VELT_MAIN_SHOW_ANALYSIS ? m.subject() : m.lParam);
        for (const std::string& box : prompts()) answer += " | box: " + box;
        parent.send(answer);
    }
    w.reset();
    velt::value::CloseValueDatabase();
}

// Before: the value program wrote CHT100 before it asked the main program,
// and on a share that could only be read every chart request ended in "가치
// 차트를 만들지 못했습니다." with the read-only sentence.
TEST_F(ComparisonTest, AnotherUsersValueProgramOnASharedReadOnlyFileNamesTheSavedEvaluationsAndWritesNothing) {
    VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER();
    {
        auto w = loadWindow();
        saveAll(*w, "반도체", "KR1999-0000002", 2);
        saveAll(*w, "반도체", "KR1999-0000005", 5);
    }
    const auto nameOf = [&](const char* number) {
        return std::to_string(db().scalar("SELECT min(rowid) FROM ValueResultLarge WHERE subject_id = ? AND "
                                          "appl_num = ?",
                                          {chip, std::string(number)})
                                  .toInt64());
    };
    const std::string two = nameOf("KR1999-0000002"), five = nameOf("KR1999-0000005");
    velt::value::CloseValueDatabase();
    closeTestConnection();

    // The share: a folder of mode 0555 that other users can reach, the file
    // in it of mode 0444.
    namespace fs = std::filesystem;
    fs::permissions(m_home.root(), fs::perms(0755));
    fs::permissions(m_home.home(), fs::perms(0755));
    const fs::path share = m_home.root() / "share";
    fs::create_directory(share);
    const fs::path shared = share / "velt21.db";
    fs::copy_file(dbPath(), shared);
    fs::permissions(shared, fs::perms(0444));
    fs::permissions(share, fs::perms(0555));
    const auto bytes = [&] {
        std::ifstream in(shared, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    {
        velt::testsupport::ChildTestProgram program("ComparisonTest.ProgramOfAnotherUser",
                                                    {std::string(kSharedFile) + "=" + shared.string()},
                                                    velt::testsupport::anotherUserAvailable());
        const std::string chipId = std::to_string(chip);
        EXPECT_EQ(program.ask("compare"), "rows=3 evaluation 0 " + two + " evaluation 1 " + five + " show 100 0");
        EXPECT_EQ(program.ask("chart KR1999-0000005"),
                  "chosen=KR1999-0000005 evaluation 0 " + five + " show 100 " + chipId);
        EXPECT_EQ(program.ask("chart KR1999-0000001"),
                  "chosen=KR1999-0000001 | box: 이 특허의 저장된 평가 결과가 없어 가치 차트를 볼 수 없습니다.\\n"
                  "이 데이터베이스 파일은 읽기 전용이라 평가 결과를 저장할 수 없습니다.\\n"
                  "저장하려면 쓸 수 있는 폴더에 복사해 그 파일을 여십시오.");
        EXPECT_EQ(program.wait(), 0);
    }
    EXPECT_TRUE(bytes() == before) << "the file changed";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(share)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"velt21.db"});
    // The folder goes with the test's home: writable again first.
    fs::permissions(share, fs::perms(0755));
}

}  // namespace
}  // namespace valuetest
