// Chart requests from the analysis tree through the real data manager, with
// a stand-in condition dialog registered for one chart: a view opens only for
// a chart done, the returned texts reach the frame whatever the result, the
// previous chart, the value chart and the requests of another program.
#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/core/charts/ChartRegistry.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"
#include "main/shell/CAnalysisView.h"
#include "main/shell/CMdiClientTabWnd.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/views/CChartFormView.h"
#include "main/views/CChartFxView.h"
#include "main/views/CChartRowsView.h"
#include "main/views/CEntNAView.h"
#include "main/views/CTimeAAView.h"
#include "main/views/CTimeNewAAView.h"
#include "platform/chart/Chart.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/forms/ListBox.h"
#include "shared/RequestFile.h"
#include "shared/WindowMessages.h"
#include "support/FrameFixture.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/DataManagerTest.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace orbinal::test {
namespace {

constexpr const char* kOtherToolFile = "VELT_TEST_OTHER_TOOL_FILE";
constexpr const char* kOtherToolSubject = "VELT_TEST_OTHER_TOOL_SUBJECT";

constexpr int kIndex = 12;  // CHT013, the chart the stand-in dialog answers for

struct DialogLog {
    std::vector<std::int32_t> subjects;  // one per showing
    std::int16_t outcome = 1;
    std::filesystem::path database;
};

// Stores conditions and a comment for the subject as a real dialog's OK does
// (through its own connection), and leaves the scripted outcome.
class StandInChartDialog : public velt::mgr::charts::ChartConditionDialog {
public:
    explicit StandInChartDialog(DialogLog& log) : m_log(log) {}
    void showFor(std::int32_t subjectId, const std::string& chartId) override {
        m_log.subjects.push_back(subjectId);
        velt::db::Connection db(m_log.database);
        db.execute("DELETE FROM " + chartId + "Sum WHERE subject_id = ?", {subjectId});
        db.execute("INSERT INTO " + chartId + "Sum (subject_id, sel_conditions, comments) VALUES (?, ?, ?)",
                   {subjectId, std::string("삼성|LG"), std::string("검토|의견")});
        velt::mgr::gintChartResult = m_log.outcome;
    }

private:
    DialogLog& m_log;
};

class ChartRequestTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        m_log.database = m_home.file("velt21.db");
        m_saved = velt::mgr::charts::chartRegistry();
        velt::mgr::charts::chartRegistry().clear();
        velt::mgr::charts::chartRegistry().addDialog(
            "CHT013", [this] { return std::make_unique<StandInChartDialog>(m_log); });
        // The subject the requests are for, in the subject tree.
        {
            velt::db::Connection db(m_home.file("velt21.db"));
            db.execute(
                "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (5, '반도체', 1, 2)");
        }
        Frame().m_nSubjectId = 5;
        Frame().m_strSubjectLabel = QStringLiteral("반도체(12/40)");
        Frame().m_bRootSubject = false;
        Frame().m_strSubjectName = QStringLiteral("반도체");
    }
    void TearDown() override {
        velt::mgr::charts::chartRegistry() = m_saved;
        FrameFixture::TearDown();
        velt::db::testing::setFolderWritable({});
    }
    CAnalysisView& Tree() { return *Frame().m_wndLeftPane->GetView<CAnalysisView>(); }
    void Select(const QString& title) {
        const QList<QTreeWidgetItem*> items = Tree().findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << title.toStdString();
        Tree().setCurrentItem(items[0]);
    }
    void SelectAnalysis(int index) { Select(Frame().m_astrChartName[size_t(index)]); }
    int Windows() { return int(Frame().m_pMdiClient->subWindowList().size()); }
    CChartRowsView* ActiveView() { return qobject_cast<CChartRowsView*>(Frame().ActiveAnalysisView()); }
    // The database file made one that can only be read here: its folder
    // refused (tests run as root, whom no folder stops), every connection
    // opened again.
    void MakeReadOnly() {
        velt::mgr::resetModuleState();
        const std::filesystem::path folder = m_home.file("velt21.db").parent_path();
        velt::db::testing::setFolderWritable([folder](const std::filesystem::path& f) { return f != folder; });
        Frame().m_wndLeftPane->GetView<CSubjectView>()->ReopenTreeSet();
        ASSERT_FALSE(std::filesystem::exists(m_home.file("velt21.db").string() + "-wal"));
    }
    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    velt::mgr::charts::ChartRegistry m_saved;
    DialogLog m_log;
};

TEST_F(ChartRequestTest, ADoneChartOpensItsViewWithTheReturnedTexts) {
    SelectAnalysis(kIndex);
    Tree().OnDblClick();
    ASSERT_EQ(m_log.subjects, std::vector<std::int32_t>{5});
    ASSERT_EQ(Windows(), 1);
    auto* view = qobject_cast<orbinal::views::CChartFormView*>(Frame().ActiveAnalysisView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Index(), kIndex);
    EXPECT_EQ(view->windowTitle(), Frame().m_astrChartName[kIndex]);
    EXPECT_EQ(Frame().m_strConditionText.contains(QStringLiteral("삼성,LG")), true)
        << Frame().m_strConditionText.toStdString();
    EXPECT_EQ(Frame().m_strReviewText, QStringLiteral("검토,의견"));
    auto* review = view->Control<QPlainTextEdit>(orbinal::views::kIdReview);
    EXPECT_EQ(review->toPlainText(), QStringLiteral("검토,의견"));
    EXPECT_EQ(Frame().m_strTableSel, QStringLiteral("반도체(12/40)")) << "the label sent comes back";
    EXPECT_FALSE(Frame().m_bBusy);
    EXPECT_TRUE(m_script->messages().empty());

    // The view's review command saves its text for the chart.
    review->setPlainText(QStringLiteral("새 의견"));
    view->OnSaveReview();
    velt::db::Connection db(m_home.file("velt21.db"));
    EXPECT_EQ(db.scalar("SELECT comments FROM CHT013Sum WHERE subject_id = 5").toString(), "새 의견");
}

TEST_F(ChartRequestTest, AClosedDialogOpensNothingButItsTextsAreKept) {
    m_log.outcome = -1;
    Frame().m_strFilterText = Frame().m_strConditionText = QStringLiteral("이전 값");
    SelectAnalysis(kIndex);
    Tree().OnPmAnalysis();
    EXPECT_EQ(m_log.subjects.size(), 1u);
    EXPECT_EQ(Windows(), 0);
    EXPECT_FALSE(Tree().m_bRequestOk);
    EXPECT_EQ(Frame().m_strReviewText, QStringLiteral("검토,의견"));
    EXPECT_TRUE(Frame().m_strFilterText.isEmpty()) << "what came back, also when nothing did";
    EXPECT_TRUE(Frame().m_strConditionText.isEmpty());
    EXPECT_FALSE(Frame().m_bBusy);
}

TEST_F(ChartRequestTest, AChartWithoutItsDialogShowsTheDataManagersMessage) {
    SelectAnalysis(2);  // CHT003: its dialog is not registered here
    Tree().OnPmAnalysis();
    EXPECT_EQ(Windows(), 0);
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_NE(m_script->messages()[0].prompt.find("CHT003"), std::string::npos);
    EXPECT_TRUE(m_log.subjects.empty());
}

TEST_F(ChartRequestTest, TheRootAndCategoriesRequestNothing) {
    Tree().setCurrentItem(Tree().m_hRoot);
    Tree().OnDblClick();
    Select(Frame().m_astrCategory[3]);
    Tree().OnPmAnalysis();
    EXPECT_TRUE(m_log.subjects.empty());
    EXPECT_EQ(Windows(), 0);
    EXPECT_FALSE(Tree().OnUpdatePrevChart());
    SelectAnalysis(kIndex);
    EXPECT_TRUE(Tree().OnUpdatePrevChart());
}

TEST_F(ChartRequestTest, NoPreviousChartOpensNothing) {
    SelectAnalysis(kIndex);
    Tree().OnPrevChart();
    EXPECT_EQ(Windows(), 0);
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt.rfind("이전 차트 데이터가 없습니다", 0), 0u);
}

TEST_F(ChartRequestTest, ThePreviousChartOpensWhenTheSubjectHasOne) {
    SelectAnalysis(kIndex);
    Tree().OnPmAnalysis();
    Tree().OnPmAnalysis();
    ASSERT_EQ(Windows(), 2) << "each request opens its own window";
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("INSERT INTO CHT013Old (subject_id) VALUES (5)");
    }
    Tree().OnPrevChart();
    EXPECT_EQ(Windows(), 3);
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(ChartRequestTest, TheItemPopupsFollowTheItem) {
    CAnalysisView& tree = Tree();
    tree.BuildTree();  // the root takes the subject's label, as when the tab is chosen
    Frame().show();
    tree.resize(300, 600);
    QString shown;
    bool enabled = false;
    tree.m_trackPopup = [&](QMenu& menu, const QPoint&) -> QAction* {
        shown = menu.objectName();
        enabled = menu.actions().at(0)->isEnabled();
        return nullptr;
    };
    tree.expandAll();
    tree.OnRClick(tree.visualItemRect(tree.m_hRoot).center());
    EXPECT_EQ(shown, QStringLiteral("menu132_4"));
    EXPECT_TRUE(enabled);
    const QList<QTreeWidgetItem*> category =
        tree.findItems(Frame().m_astrCategory[0], Qt::MatchExactly | Qt::MatchRecursive);
    tree.OnRClick(tree.visualItemRect(category[0]).center());
    EXPECT_EQ(shown, QStringLiteral("menu132_3"));
    EXPECT_FALSE(enabled) << "no previous chart of a category";
    const QList<QTreeWidgetItem*> leaf =
        tree.findItems(Frame().m_astrChartName[kIndex], Qt::MatchExactly | Qt::MatchRecursive);
    tree.OnRClick(tree.visualItemRect(leaf[0]).center());
    EXPECT_EQ(shown, QStringLiteral("menu132_3"));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(tree.m_strSelText, Frame().m_astrChartName[kIndex]);
}

TEST_F(ChartRequestTest, AnotherProgramsRequestRunsOnceForItsSubject) {
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (12, '배터리', 1, 2)");
    }
    QProcess probe;
    probe.setProgram(QStringLiteral(VELT_BINARY_DIR "/tests/main/orbinal_message_probe"));
    // An index without a chart, one beyond the catalogue and "Nothing Chart"
    // twice do nothing; then analysis 12 for subject 12.
    probe.setArguments({QStringLiteral("2344:37:3"), QStringLiteral("2344:40:3"), QStringLiteral("2344:46:3"),
                        QStringLiteral("2344:-1:3"), QStringLiteral("2344:12:12")});
    QEventLoop loop;
    QObject::connect(&probe, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&probe, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    probe.start();
    loop.exec();
    ASSERT_EQ(probe.exitCode(), 0);
    // The request runs after the handler has answered.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_log.subjects, std::vector<std::int32_t>{12});
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(Frame().m_nSubjectId, 5) << "the selected subject stays";
    EXPECT_TRUE(Tree().m_bUseCurrentSubject);

    // The next request from the tree is for the selected subject again.
    SelectAnalysis(kIndex);
    Tree().OnPmAnalysis();
    EXPECT_EQ(m_log.subjects, (std::vector<std::int32_t>{12, 5}));
}

// Another tool on the analysis file, in a process of its own: deletes a
// subject and its patents as a script with SQLite's own library would, in
// one transaction of its own. Run by the test below.
TEST(AnotherTool, DeletesASubject) {
    const char* file = std::getenv(kOtherToolFile);
    const char* subject = std::getenv(kOtherToolSubject);
    if (!file || !subject || !velt::testsupport::ParentLink::present()) GTEST_SKIP() << "run by the test below";
    const std::string id = std::to_string(std::stoi(subject));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 30000);
    const std::string sql = "BEGIN IMMEDIATE; DELETE FROM ApplMain WHERE subject_id = " + id +
                            "; DELETE FROM ArcSubjectTree WHERE subject_id = " + id + "; COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A subject deleted by another program stayed in the tree; its chart dialog
// then opened titled "VELT 2.1 - " with only "[0]UnKnown" and refused only
// at OK. The request is refused at the opening with the deleted-subject
// message, nothing opens, and the subject leaves the tree, whose root is
// selected. The previous chart of such a subject the same.
TEST_F(ChartRequestTest, ASubjectDeletedByAnotherProgramIsRefusedAtTheOpeningAndLeavesTheTree) {
    CSubjectView& subjects = *Frame().m_wndLeftPane->GetView<CSubjectView>();
    const struct {
        const char* name;
        std::function<void()> request;
        std::string said;
    } cases[] = {
        {"the chart", [this] { Tree().OnPmAnalysis(); },
         "다른 곳에서 이 주제를 삭제했습니다. 삭제된 주제의 차트는 만들지 않습니다."},
        {"the previous chart", [this] { Tree().OnPrevChart(); },
         "다른 곳에서 이 주제를 삭제했습니다. 삭제된 주제의 이전 차트는 불러오지 않습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        subjects.Reload();
        const int row = subjects.FindRowBySubjectId(5);
        ASSERT_GT(row, 1);
        subjects.setCurrentItem(subjects.ItemOfRow(row));
        ASSERT_EQ(Frame().m_nSubjectId, 5);
        {
            velt::testsupport::ChildTestProgram other(
                "AnotherTool.DeletesASubject",
                {std::string(kOtherToolFile) + "=" + m_home.file("velt21.db").string(),
                 std::string(kOtherToolSubject) + "=5"},
                false);
            ASSERT_EQ(other.wait(), 0);
        }
        {
            velt::db::Connection db(m_home.file("velt21.db"));
            ASSERT_EQ(db.scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = 5").toInt64(), 0);
        }
        m_script->clearRecords();
        SelectAnalysis(kIndex);
        c.request();
        EXPECT_TRUE(m_log.subjects.empty()) << "no dialog opened";
        EXPECT_EQ(Windows(), 0);
        ASSERT_EQ(m_script->messages().size(), 1u);
        EXPECT_EQ(m_script->messages()[0].prompt, c.said);
        EXPECT_EQ(subjects.FindRowBySubjectId(5), -1) << "the subject left the tree";
        EXPECT_TRUE(subjects.IsRootSelected());
        EXPECT_EQ(Frame().m_nSubjectId, 1);
        EXPECT_TRUE(Frame().m_bRootSubject);
        // The next case's subject.
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (5, '반도체', 1, 2)");
    }
}

TEST_F(ChartRequestTest, TheValueProgramsChartOpensWithoutARecordSet) {
    Frame().WindowProc(velt::WM_VELT_MAIN_SHOW_ANALYSIS, 100, 3);
    QCoreApplication::processEvents();
    ASSERT_EQ(Windows(), 1);
    auto* view = qobject_cast<orbinal::views::CChartFormView*>(Frame().ActiveAnalysisView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Index(), 40);
    EXPECT_TRUE(m_log.subjects.empty());
}

// A file that can only be read here (a share, another user's folder):
// every chart request gave the read-only box, whose sentence says that the
// stored charts can still be seen, and none could be. The subject's chart
// that the file holds now opens without its dialog, after a box that says
// it is the stored chart; a chart the file does not hold for the subject
// says that it cannot be shown from a read-only file, and opens nothing.
// Tests run as root, whom no folder stops: the folder is refused through
// what decides it (tests/datamgr/com/ReadOnlyReadsTest.cpp asks as another
// user).
TEST_F(ChartRequestTest, OnAReadOnlyFileTheStoredChartOpensAndAChartNotStoredSaysSo) {
    const std::filesystem::path file = m_home.file("velt21.db");
    {
        velt::db::Connection db(file);
        db.execute("INSERT INTO CHT013 (row, col, val) VALUES (0, 1, '2001'), (1, 0, '삼성'), (1, 1, '7')");
        velt::mgr::charts::setChartTableOwner(db, "CHT013", 5);
        db.execute("INSERT INTO CHT013Sum (subject_id, sel_conditions, comments) VALUES (5, '삼성', '저장된|의견')");
    }
    MakeReadOnly();
    const std::string bytes = Bytes(file);

    SelectAnalysis(kIndex);
    Tree().OnPmAnalysis();
    EXPECT_TRUE(m_log.subjects.empty()) << "no dialog for a chart that cannot be made";
    ASSERT_EQ(Windows(), 1);
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt,
              "이 데이터베이스 파일은 읽기 전용이라 차트를 새로 만들 수 없습니다.\n"
              "파일에 저장된 이 주제의 차트를 그대로 보여 드립니다.");
    EXPECT_EQ(Frame().m_strReviewText, QStringLiteral("저장된,의견"));

    // Another subject's chart, or none: nothing opens.
    m_script->clearRecords();
    SelectAnalysis(2);
    Tree().OnPmAnalysis();
    Tree().OnPrevChart();
    EXPECT_EQ(Windows(), 1);
    ASSERT_EQ(m_script->messages().size(), 2u);
    for (const auto& box : m_script->messages()) {
        EXPECT_NE(box.prompt.find("읽기 전용 파일에서 보여 드릴 수 없습니다."), std::string::npos) << box.prompt;
        EXPECT_EQ(box.prompt.find("저장된 자료와 차트는 그대로 볼 수 있습니다"), std::string::npos) << box.prompt;
    }
    EXPECT_TRUE(Bytes(file) == bytes) << "the file changed";
}

// A value chart's window is of the subjects its evaluations are of, not of
// the subject the tree showed when it opened (one of the file open before,
// perhaps): its tab and the tab's tip name them, and two windows of one
// chart opened while the tree showed different subjects read alike.
TEST_F(ChartRequestTest, AValueChartsTabNamesTheSubjectsItWasDrawnFrom) {
    std::int64_t evaluation = 0;
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("DELETE FROM ValueLargeItem");
        db.execute("INSERT INTO ValueLargeItem (item_id, item_name) VALUES (1, '권리성')");
        db.execute(
            "INSERT INTO ValueResultLarge (subject_id, appl_num, item_id, value_int, value_int_weight) "
            "VALUES (5, 'KR-1', 1, 3.5, 1)");
        evaluation = db.scalar("SELECT min(rowid) FROM ValueResultLarge").toInt64();
    }
    Frame().show();
    for (const char* shown : {"차전", "다른 주제"}) {
        Frame().m_strSubjectName = QString::fromUtf8(shown);
        ASSERT_EQ(Frame().WindowProc(velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION, 0, velt::win::LPARAM(evaluation)), 1);
        Frame().WindowProc(velt::WM_VELT_MAIN_SHOW_ANALYSIS, 100, 5);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(Windows(), 2);
    CMdiTabCtrl* tabs = Frame().m_wndMdiTabs->TabCtrl();
    tabs->UpdateTabs();
    ASSERT_EQ(tabs->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tabs->tabText(i), QStringLiteral("가치평가 - 반도체")) << i;
        EXPECT_EQ(tabs->tabToolTip(i), QStringLiteral("가치평가 - 반도체\n주제: 반도체")) << i;
    }
    EXPECT_TRUE(m_script->messages().empty());
}

// The value program's chart on a file that can only be read: the value
// program could not write CHT100 and said "가치 차트를 만들지 못했습니다."
// Now it names the saved evaluations, one message each, and the chart is
// read from them, CHT100 (another chart) left alone; the scale ends at
// full marks and every bar carries its value.
TEST_F(ChartRequestTest, OnAReadOnlyFileTheValueChartIsReadFromTheSavedEvaluationsNamed) {
    const std::filesystem::path file = m_home.file("velt21.db");
    std::int64_t first = 0, second = 0;
    {
        velt::db::Connection db(file);
        db.execute("DELETE FROM ValueLargeItem");
        db.execute("INSERT INTO ValueLargeItem (item_id, item_name) VALUES (1, '권리성'), (2, '완성도')");
        db.execute("INSERT INTO ValueResultLarge (subject_id, appl_num, item_id, value_int, value_int_weight) "
                   "VALUES (5, 'KR-1', 1, 3.5, 1), (5, 'KR-1', 2, 4.2, 1), (5, 'KR-2', 1, 2, 1), (5, 'KR-2', 2, 1, 1)");
        first = db.scalar("SELECT min(rowid) FROM ValueResultLarge WHERE appl_num = 'KR-2'").toInt64();
        second = db.scalar("SELECT min(rowid) FROM ValueResultLarge WHERE appl_num = 'KR-1'").toInt64();
        db.execute("INSERT INTO CHT100 (row, col, val) VALUES (1, 0, 'another chart')");
    }
    MakeReadOnly();
    const std::string bytes = Bytes(file);

    EXPECT_EQ(Frame().WindowProc(velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION, 0, velt::win::LPARAM(first)), 1);
    EXPECT_EQ(Frame().WindowProc(velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION, 1, velt::win::LPARAM(second)), 1);
    Frame().WindowProc(velt::WM_VELT_MAIN_SHOW_ANALYSIS, 100, 5);
    QCoreApplication::processEvents();
    ASSERT_EQ(Windows(), 1);
    auto* view = qobject_cast<orbinal::views::CChartFxView*>(Frame().ActiveAnalysisView());
    ASSERT_NE(view, nullptr);
    const velt::chart::ChartState& chart = view->m_pChart->state();
    // Each evaluation named with its subject, in the legend and the title.
    EXPECT_EQ(chart.seriesLegends,
              (std::vector<QString>{QStringLiteral("KR-2 (반도체)"), QStringLiteral("KR-1 (반도체)")}));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("가치평가 - 반도체"));
    EXPECT_EQ(chart.pointLabels, (std::vector<QString>{QStringLiteral("권리성"), QStringLiteral("완성도")}));
    EXPECT_EQ(chart.value(0, 0), 2);
    EXPECT_EQ(chart.value(1, 1), 4.2);
    EXPECT_EQ(chart.valueAxis.max, 5);
    EXPECT_TRUE(chart.valuesOnEveryBar);
    EXPECT_TRUE(m_script->messages().empty());

    // Named out of order, the list is dropped and nothing is taken; the
    // next value chart is CHT100's again.
    EXPECT_EQ(Frame().WindowProc(velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION, 1, velt::win::LPARAM(first)), 0);
    Frame().WindowProc(velt::WM_VELT_MAIN_SHOW_ANALYSIS, 100, 5);
    QCoreApplication::processEvents();
    ASSERT_EQ(Windows(), 2);
    view = qobject_cast<orbinal::views::CChartFxView*>(Frame().ActiveAnalysisView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_pChart->state().seriesCount, 0) << "CHT100 holds no criteria";
    EXPECT_TRUE(Bytes(file) == bytes) << "the file changed";
}

// A request names the file of its subject (shared/RequestFile.h): one of
// another file than the one open (a value program left on the file that DB
// 열기 left) opens nothing, is answered so, and drops the evaluations named
// for it; a request of the file open opens its chart from the evaluations
// it named.
TEST_F(ChartRequestTest, ARequestOfAnotherFileThanTheOneOpenOpensNothing) {
    std::int64_t named = 0;
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("DELETE FROM ValueLargeItem");
        db.execute("INSERT INTO ValueLargeItem (item_id, item_name) VALUES (1, '권리성')");
        db.execute("INSERT INTO ValueResultLarge (subject_id, appl_num, item_id, value_int, value_int_weight) "
                   "VALUES (5, 'KR-1', 1, 3.5, 1)");
        named = db.scalar("SELECT min(rowid) FROM ValueResultLarge").toInt64();
    }
    const std::uint32_t own = velt::databaseFileTag(velt::db::dataSourcePath("velt2"));
    const std::uint32_t other = velt::databaseFileTag(m_home.file("other.db"));
    const auto w = [](std::uint32_t value, std::uint32_t tag) {
        return static_cast<velt::win::WPARAM>(velt::withDatabaseFileTag(value, tag));
    };
    const auto l = [](std::uint32_t value, std::uint32_t tag) {
        return static_cast<velt::win::LPARAM>(velt::withDatabaseFileTag(value, tag));
    };
    const velt::win::UINT show = velt::WM_VELT_MAIN_SHOW_ANALYSIS;
    const velt::win::UINT evaluation = velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION;

    EXPECT_EQ(Frame().WindowProc(show, 100, l(5, other)), velt::kRequestOfAnotherFile);
    EXPECT_EQ(Frame().WindowProc(show, kIndex, l(5, other)), velt::kRequestOfAnotherFile);
    EXPECT_EQ(Frame().WindowProc(evaluation, w(0, other), named), velt::kRequestOfAnotherFile);
    // Evaluations named for the file open, then a chart of another file.
    EXPECT_EQ(Frame().WindowProc(evaluation, w(0, own), named), 1);
    EXPECT_EQ(Frame().WindowProc(show, 100, l(5, other)), velt::kRequestOfAnotherFile);
    EXPECT_TRUE(Frame().m_valueChartEvaluations.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Windows(), 0);
    EXPECT_TRUE(m_log.subjects.empty()) << "no dialog";
    EXPECT_TRUE(m_script->messages().empty());

    EXPECT_EQ(Frame().WindowProc(evaluation, w(0, own), named), 1);
    EXPECT_EQ(Frame().WindowProc(show, 100, l(5, own)), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(Windows(), 1);
    auto* view = qobject_cast<orbinal::views::CChartFxView*>(Frame().ActiveAnalysisView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_pChart->state().seriesLegends, std::vector<QString>{QStringLiteral("KR-1 (반도체)")});
}

}  // namespace
}  // namespace orbinal::test

// The analysis tree with the data manager's own condition dialogs: the
// applicant-by-year matrix, the new applicants per year and the radar of
// applicants by year, each built through its dialog for a subject with
// patents, open in their chart views with the counts the dialog wrote.
namespace orbinal::test {
namespace {

class ChartViewsFromTreeTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        velt::db::Connection db(m_home.file("velt21.db"));
        m_subject = velt::testsupport::addSubject(db, "반도체", 1);
        struct Patent {
            const char* number;
            const char* applicants;
            const char* date;
        } patents[] = {{"1", "삼성전자", "2001-03-01"}, {"2", "삼성전자|LG", "2002-05-01"},
                       {"3", "LG", "2002-07-01"},       {"4", "삼성전자", "2003-01-01"}};
        for (const Patent& p : patents)
            velt::testsupport::insertPatent(db, m_subject, m_subject, p.number,
                                            {{"assignees", std::string(p.applicants)},
                                             {"assignees_country", std::string("KR")},
                                             {"appl_date", std::string(p.date)}});
        Frame().m_nSubjectId = m_subject;
        Frame().m_strSubjectLabel = QStringLiteral("반도체(4/4)");
        Frame().m_bRootSubject = false;
        Frame().m_strSubjectName = QStringLiteral("반도체");
    }
    // Requests the analysis from the tree; the dialog ticks its first
    // `ticks` list entries (when it has a list) and presses OK.
    orbinal::views::CChartFxView* Request(int index, int ticks) {
        m_script->onModalShow([ticks](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<velt::mgr::charts::ChartDialogFrame&>(form);
            if (dialog.lst1Item)
                for (int i = 0; i < ticks && i < dialog.lst1Item->ListCount(); ++i) dialog.lst1Item->setSelected(i, true);
            dialog.cmdOk_Click();
        });
        CAnalysisView& tree = *Frame().m_wndLeftPane->GetView<CAnalysisView>();
        const QList<QTreeWidgetItem*> items =
            tree.findItems(Frame().m_astrChartName[size_t(index)], Qt::MatchExactly | Qt::MatchRecursive);
        if (items.size() != 1) return nullptr;
        tree.setCurrentItem(items[0]);
        tree.OnDblClick();
        return qobject_cast<orbinal::views::CChartFxView*>(Frame().ActiveAnalysisView());
    }
    std::int32_t m_subject = 0;
};

TEST_F(ChartViewsFromTreeTest, ChartsBuiltThroughTheirDialogsOpenInTheirViews) {
    using velt::chart::ChartState;
    auto* matrix = qobject_cast<CTimeAAView*>(Request(12, 2));
    ASSERT_NE(matrix, nullptr);
    const ChartState& years = matrix->m_pChart->state();
    EXPECT_EQ(years.seriesCount, 2);
    EXPECT_EQ(years.pointLabels, (std::vector<QString>{QStringLiteral("2001"), QStringLiteral("2002"),
                                                       QStringLiteral("2003")}));
    EXPECT_EQ(matrix->Snapshot()->m_strTitle, QStringLiteral("출원인분석(시)(반도체)"));

    auto* fresh = qobject_cast<CTimeNewAAView*>(Request(14, 0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_pChart->state().seriesCount, 1);
    EXPECT_GT(fresh->m_pChart->state().pointCount, 0);

    auto* radar = qobject_cast<CEntNAView*>(Request(20, 2));
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->m_pChart->state().kind, velt::chart::ChartKind::Radar);
    EXPECT_EQ(radar->m_pChart->state().seriesCount, 2);
    EXPECT_EQ(Frame().m_nSnapshotCount, 3);
    EXPECT_TRUE(m_script->messages().empty());
}

}  // namespace
}  // namespace orbinal::test
