// The value chart (CHT100), the share pies (CHT005-CHT008), the detailed
// technology shares stacked to 100 % (CHT009) and the conflict prediction
// (CHT042), opened on fixture tables and checked on the chart's drawing
// model and their snapshots.
#include "main/shell/CChartSnapshot.h"
#include "main/views/CContacProView.h"
#include "main/views/CPosAAView.h"
#include "main/views/CPosNanoTAView.h"
#include "main/views/CPosNAView.h"
#include "main/views/CRelationView.h"
#include "main/views/CColorListBox.h"
#include "main/views/CRightView.h"
#include "platform/chart/CChartFX1.h"
#include "platform/chart/ChartLayout.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Testing.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "support/ViewFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/chart/ChartLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace orbinal::views::test {
namespace {

using orbinal::test::TestViewContext;
using orbinal::test::TextMatrix;
using velt::chart::ChartKind;
using velt::chart::ChartState;

QString Q(const char* s) {
    return QString::fromUtf8(s);
}

class ShareViewsTest : public ::testing::Test {
public:
    void SetUp() override {
        m_database = m_home.file("charts.db");
        velt::db::Connection(m_database, velt::db::OpenMode::CreateIfMissing)
            .execute("CREATE TABLE IF NOT EXISTS CHT009 (main TEXT, sub TEXT, num INTEGER)");
        velt::db::Connection(m_database).execute(
            "CREATE TABLE IF NOT EXISTS CHT028 (row INTEGER, col INTEGER, val TEXT, state TEXT)");
        velt::db::Connection(m_database).execute("CREATE TABLE IF NOT EXISTS CHT042 (tech TEXT, num INTEGER)");
        velt::db::registerDataSource("velt2", m_database);
        const QString chartDir = QString::fromStdString(m_home.file("Ch").string());
        QDir().mkpath(chartDir);
        m_context.chartDir = chartDir;
        m_context.chartName = Q("차트");
        m_context.subjectName = Q("반도체");
    }

    template <class View>
    std::unique_ptr<View> Open(int index) {
        if (index != 27 && index != 40 && index != 41) m_context.OpenSet(index, m_database);
        std::unique_ptr<View> view(CreateChartView<View>(m_context, index));
        m_context.CloseSet();
        return view;
    }
    void Rows(const char* table, const std::vector<std::vector<velt::db::Variant>>& rows) {
        velt::db::Connection db(m_database);
        db.execute(std::string("DELETE FROM ") + table);
        for (const auto& row : rows) {
            std::string marks;
            for (size_t i = 0; i < row.size(); ++i) marks += i ? ", ?" : "?";
            db.execute(std::string("INSERT INTO ") + table + " VALUES (" + marks + ")", row);
        }
    }
    static const ChartState& State(const CChartFxView& view) { return view.m_pChart->state(); }
    static std::vector<double> Series(const ChartState& s, int i) {
        std::vector<double> out;
        for (int j = 0; j < s.pointCount; ++j) out.push_back(s.value(i, j));
        return out;
    }

protected:
    orbinal::test::TempVeltHome m_home;
    velt::forms::testing::Script m_script;
    std::filesystem::path m_database;
    TestViewContext m_context;
};

// Two evaluations on five criteria: a series per evaluation, a point per
// criterion, every bar with its value, the scale ending at full marks (5),
// not at the best score (4.75 read as full marks before); scores written
// "%f"; the cell (0, 0) skipped, a missing score 0; the review empty. The
// legend names each evaluation's subject, so that one patent evaluated in
// two subjects reads as two (two identical entries before), and so does the
// window's title ("가치평가" alone before); a chart of one evaluation keeps
// its legend (none before).
TEST_F(ShareViewsTest, ValueChartDrawsASeriesPerEvaluationNamedWithItsSubject) {
    m_context.review = Q("이전 검토");
    orbinal::test::WriteCells(m_database, "CHT100",
                              {{Q("무시"), Q("권리성"), Q("기술성"), Q("시장성"), Q("사업성"), Q("경제성")},
                               {Q("10-2001-1 (반도체)"), Q("4"), Q("3.5"), Q("2"), Q("1"), {}},
                               {Q("10-2001-1 (배터리)"), Q("1"), Q("2"), Q("4.75"), Q("3"), Q("2")}});
    std::unique_ptr<CRightView> view = Open<CRightView>(40);
    const ChartState& s = State(*view);
    EXPECT_EQ(s.seriesCount, 2);
    EXPECT_EQ(s.pointCount, 5);
    EXPECT_EQ(s.seriesLegends, (std::vector<QString>{Q("10-2001-1 (반도체)"), Q("10-2001-1 (배터리)")}));
    EXPECT_EQ(s.pointLabels[0], Q("권리성"));
    EXPECT_EQ(Series(s, 0), (std::vector<double>{4, 3.5, 2, 1, 0}));
    EXPECT_EQ(s.valueAxis.max, 5);
    EXPECT_TRUE(s.valuesOnEveryBar);
    EXPECT_TRUE(s.valueAxis.title.isEmpty());
    EXPECT_EQ(s.title, Q("가치평가"));
    EXPECT_EQ(view->windowTitle(), Q("가치평가 - 반도체, 배터리"));
    EXPECT_TRUE(view->Control<QPlainTextEdit>(kIdReview)->toPlainText().isEmpty());
    const CChartSnapshot& snap = *view->Snapshot();
    EXPECT_EQ(snap.m_strTitle, Q("가치평가"));
    EXPECT_EQ(snap.m_nRows, 3);
    EXPECT_EQ(snap.m_nCols, 6);
    EXPECT_EQ(snap.m_ppCells[0][0], Q(" "));
    EXPECT_EQ(snap.m_ppCells[2][0], Q("10-2001-1 (배터리)"));
    EXPECT_EQ(snap.m_ppCells[1][1], Q("4.000000"));
    EXPECT_EQ(snap.m_ppCells[1][5], Q("0.000000"));
    EXPECT_EQ(snap.m_ppCells[2][3], Q("4.750000"));
    EXPECT_EQ(view->ChartId(), Q("CHT100"));
    EXPECT_TRUE(m_script.messages().empty());

    // One evaluation: its legend is drawn, and the title names its subject.
    orbinal::test::WriteCells(m_database, "CHT100",
                              {{Q("무시"), Q("권리성"), Q("기술성")}, {Q("10-2001-1 (반도체)"), Q("4"), Q("3")}});
    std::unique_ptr<CRightView> one = Open<CRightView>(40);
    const velt::chart::ChartLayout drawn = velt::chart::layoutChart(State(*one), QSizeF(800, 500));
    ASSERT_EQ(drawn.legend.size(), 1u);
    EXPECT_EQ(drawn.legend[0].text, Q("10-2001-1 (반도체)"));
    EXPECT_EQ(one->windowTitle(), Q("가치평가 - 반도체"));

    // A table that cannot be read: the message, an empty chart, the corner only.
    velt::db::Connection(m_database).execute("DROP TABLE CHT100");
    std::unique_ptr<CRightView> empty = Open<CRightView>(40);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "Query Error.");
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    EXPECT_EQ(State(*empty).seriesCount, 0);
    EXPECT_EQ(empty->Snapshot()->m_nRows, 1);
    EXPECT_EQ(empty->Snapshot()->m_ppCells[0][0], Q(" "));
}

// Three applicants and the rest: four slices in the written order, "기타"
// last, counts by their leading digits; the two rows in the snapshot.
TEST_F(ShareViewsTest, SharePiesDrawASlicePerItem) {
    orbinal::test::WriteCells(m_database, "CHT007",
                              {{Q("삼성전자"), Q("LG"), Q("<현대>"), Q("기타")}, {Q("12"), Q("7x"), Q("3"), Q("5")}});
    std::unique_ptr<CPosAAView> view = Open<CPosAAView>(6);
    const ChartState& s = State(*view);
    EXPECT_EQ(s.kind, ChartKind::Pie);
    EXPECT_EQ(s.seriesCount, 1);
    EXPECT_EQ(Series(s, 0), (std::vector<double>{12, 7, 3, 5}));
    EXPECT_EQ(s.pointLabels, (std::vector<QString>{Q("삼성전자"), Q("LG"), Q("<현대>"), Q("기타")}));
    EXPECT_EQ(s.seriesLegends, std::vector<QString>{Q("건수")});
    EXPECT_EQ(s.valueAxis.max, 17);
    EXPECT_EQ(s.indexedOptions.count(4), 1u);
    EXPECT_EQ(s.indexedOptions.count(14), 1u);
    EXPECT_EQ(s.title, Q("차트"));
    EXPECT_EQ(view->Snapshot()->m_nRows, 2);
    EXPECT_EQ(view->Snapshot()->m_strTitle, Q("차트(반도체)"));
    EXPECT_EQ(view->ChartId(), Q("CHT007"));

    orbinal::test::WriteCells(m_database, "CHT005", {});
    std::unique_ptr<CPosNAView> empty = Open<CPosNAView>(4);
    EXPECT_EQ(State(*empty).pointCount, 0) << "an empty table draws no slice";
    EXPECT_EQ(empty->Snapshot()->m_nRows, 1);
}

// The detailed technology: a bar per distinct Main (by its bytes, ascending),
// every table row a series with its count on its own parent's bar only.
TEST_F(ShareViewsTest, DetailedTechnologyStacksEachParentTo100Percent) {
    struct Case {
        const char* name;
        std::vector<std::vector<velt::db::Variant>> rows;
        std::vector<QString> bars;
        std::vector<QString> legends;
        std::vector<std::vector<double>> values;  // by series
        int snapshotRows;
    };
    const Case cases[] = {
        {"top level",
         {{"ALL", "H01", 5}, {"ALL", "G06", 3}, {"ALL", "H01", 2}},
         {Q("ALL")},
         {Q("H01"), Q("G06"), Q("H01")},
         {{5}, {3}, {2}},
         2},
        {"two parents, an empty Main, case",
         {{"H01", "H01L", 4}, {"", "X", 9}, {"G06", "G06F", 2}, {"h01", "h01x", 1}},
         {Q("G06"), Q("H01"), Q("h01")},
         {Q("X"), Q("G06F"), Q("H01L"), Q("h01x")},
         {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 1}},
         4},
        {"only empty Mains", {{"", "A", 1}}, {}, {Q("A")}, {{}}, 1},
        {"empty", {}, {}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows("CHT009", c.rows);
        m_context.chartName = Q("세부기술분석(점)");
        std::unique_ptr<CPosNanoTAView> view = Open<CPosNanoTAView>(8);
        const ChartState& s = State(*view);
        EXPECT_TRUE(s.stacked100);
        EXPECT_EQ(s.pointLabels, c.bars);
        EXPECT_EQ(s.seriesLegends, c.legends);
        for (int i = 0; i < int(c.values.size()); ++i) EXPECT_EQ(Series(s, i), c.values[size_t(i)]) << i;
        EXPECT_EQ(s.valueAxis.max, 100);
        EXPECT_EQ(s.valueAxis.title, Q("%"));
        EXPECT_EQ(s.categoryAxis.title, Q("기술"));
        const CChartSnapshot& snap = *view->Snapshot();
        EXPECT_EQ(snap.m_strTitle, Q("세부기술분석(점)")) << "no subject";
        EXPECT_EQ(snap.m_nRows, c.snapshotRows);
        EXPECT_EQ(snap.m_nCols, int(c.legends.size()) + 1);
    }
}

// The conflict prediction: a bar per row in stored order, the stored title
// kept, the form's fixed labels; an empty table gives no bar and the
// caption row only.
TEST_F(ShareViewsTest, ConflictPredictionDrawsABarPerRow) {
    Rows("CHT042", {{" 0%  ~  20%", 3}, {"21% ~  40%", 0}, {"41% ~  60%", 7}, {"61% ~  80%", 1}, {"81% ~ 100%", 2}});
    std::unique_ptr<CContacProView> view = Open<CContacProView>(41);
    const ChartState& s = State(*view);
    EXPECT_EQ(s.kind, ChartKind::Bar);
    EXPECT_EQ(Series(s, 0), (std::vector<double>{3, 0, 7, 1, 2}));
    EXPECT_EQ(s.pointLabels.front(), Q(" 0%  ~  20%"));
    EXPECT_EQ(s.pointLabels.back(), Q("81% ~ 100%"));
    EXPECT_EQ(s.valueAxis.max, 12);
    EXPECT_EQ(s.valueAxis.title, Q("기술구성요소"));
    EXPECT_EQ(s.categoryAxis.title, Q("건수"));
    EXPECT_EQ(s.title, Q("저촉가능성 예측 - 기술 구성 요소"));
    const CChartSnapshot& snap = *view->Snapshot();
    EXPECT_EQ(snap.m_nRows, 6);
    EXPECT_EQ(snap.m_ppCells[0], (std::vector<QString>{Q("기술구성요소"), Q("건수")}));
    QStringList labels;
    for (QLabel* label : view->FormWidget()->findChildren<QLabel*>())
        if (label->isVisible() || !label->text().isEmpty()) labels << label->text();
    EXPECT_TRUE(labels.contains(Q("필터링")) && labels.contains(Q("조건식"))) << labels.join(u'|').toStdString();

    Rows("CHT042", {});
    std::unique_ptr<CContacProView> empty = Open<CContacProView>(41);
    EXPECT_EQ(State(*empty).pointCount, 0);
    EXPECT_EQ(empty->Snapshot()->m_nRows, 1);
    EXPECT_TRUE(m_script.messages().empty());
}


// A relation of 3 citing and 1 cited patents around one patent.
std::vector<std::vector<velt::db::Variant>> Relation() {
    return {{0, 0, "10-1999-1(20-1)", "1"}, {0, 1, "삼성전자", "1"}, {0, 2, "H01L", "1"},
            {1, 0, "US 5,000,001", "0"},    {1, 1, "IBM <Corp>", "0"}, {1, 2, "G06F", "0"},
            {2, 0, "10-2000-7(20-7)", "1"}, {2, 1, "LG & Co", "1"},    {2, 2, "", "1"},
            {0, 3, "10-2001-5(20-5)", "1"}, {0, 4, "삼성전자", "1"},    {0, 5, "H01L 21", "1"},
            {0, 6, "10-1995-3", "1"},       {0, 7, "현대", "1"},        {0, 8, "B60K", "1"}};
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The relation opens with the patent in the middle, the lists (red for the
// patents outside the subject) and a snapshot of 5 rows; its page lists
// each column's values in one row and equals the golden file.
TEST_F(ShareViewsTest, CitationRelationShowsThePatentItsListsAndItsPage) {
    Rows("CHT028", Relation());
    m_context.chartName = Q("인용관계분석");
    m_context.filter = Q("필터 <A>");
    m_context.condition = Q("조건 & B");
    std::unique_ptr<CRelationView> view = Open<CRelationView>(27);
    EXPECT_EQ(view->Control<QLineEdit>(1083)->text(), Q("10-2001-5(20-5)"));
    EXPECT_EQ(view->Control<QLineEdit>(1084)->text(), Q("인용관계분석"));
    EXPECT_EQ(view->Control<QLineEdit>(1025)->text(), Q("인용한특허[번호]"));
    EXPECT_EQ(view->Control<QLineEdit>(1026)->text(), Q("인용된특허[번호]"));
    ASSERT_EQ(view->m_lstCiting->count(), 3);
    EXPECT_EQ(view->m_lstCiting->item(1)->text(), Q("US 5,000,001"));
    EXPECT_EQ(view->m_lstCiting->GetItemData(0), 0u);
    EXPECT_EQ(view->m_lstCiting->GetItemData(1), 255u) << "outside the subject: red";
    ASSERT_EQ(view->m_lstCited->count(), 1);
    const CChartSnapshot& snap = *view->Snapshot();
    EXPECT_EQ(snap.m_nRows, 5);
    EXPECT_EQ(snap.m_nCols, 9);
    EXPECT_EQ(snap.m_ppCells[0][0], Q("인용한특허[번호]"));
    EXPECT_EQ(snap.m_ppCells[0][8], Q("인용된특허[IPC]"));
    EXPECT_EQ(snap.m_ppCells[1][3], Q("10-2001-5(20-5)"));
    EXPECT_EQ(snap.m_ppCells[1][6], Q("10-1995-3"));
    EXPECT_EQ(snap.m_ppCells[3][1], Q("LG & Co"));
    EXPECT_TRUE(snap.m_strTimestamp.isEmpty());
    EXPECT_EQ(snap.m_strTitle, Q("인용관계분석(반도체)"));

    const QString folder = QString::fromStdString(m_home.file("보고서").string());
    QDir().mkpath(folder);
    const QString page = QDir(folder).filePath(Q("인용.html"));
    m_script.chooseFile(page.toStdString());
    view->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_EQ(ReadAll(page).toStdString(), ReadAll(Q(VELT_MAIN_TEST_DATA "/relation-report.html")).toStdString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{Q("인용.html")}) << "no picture";
}

// In a window larger than its form (a maximised window) the relation uses
// the room: the two lists widen by half the extra width each and lengthen,
// the braces lengthen with them, and the chosen patent stays in the middle.
TEST_F(ShareViewsTest, CitationRelationGrowsWithALargerWindow) {
    Rows("CHT028", Relation());
    std::unique_ptr<CRelationView> view = Open<CRelationView>(27);
    const QSize form = view->FormWidget()->size();
    const auto geometry = [&](int id) { return view->Control<QWidget>(id)->geometry(); };
    const QRect citing = geometry(1081), cited = geometry(1082), chosen = geometry(1083), group = geometry(1078),
                closing = geometry(251), opening = geometry(250);
    view->resize(form + QSize(640, 360));
    view->show();
    QCoreApplication::processEvents();
    const QSize room = view->viewport()->size() - form;
    ASSERT_GT(room.width(), 500);
    EXPECT_EQ(view->FormWidget()->size(), view->viewport()->size());
    EXPECT_EQ(geometry(1078).size(), group.size() + room);
    EXPECT_EQ(geometry(1081), citing.adjusted(0, 0, room.width() / 2, room.height()));
    EXPECT_EQ(geometry(1082), cited.translated(room.width() / 2, 0).adjusted(0, 0, room.width() / 2, room.height()));
    EXPECT_EQ(geometry(251).height(), closing.height() + room.height());
    EXPECT_EQ(geometry(250).height(), opening.height() + room.height());
    // The middle column between the lists, the chosen patent halfway down.
    EXPECT_EQ(geometry(1083), chosen.translated(room.width() / 2, room.height() / 2));
    EXPECT_LT(geometry(1081).right(), geometry(251).left());
    EXPECT_LT(geometry(250).right(), geometry(1082).left());
    EXPECT_LE(geometry(1082).right(), geometry(1078).right());
}

// Combined numbers as long as the data manager writes them show whole in
// the middle field and in both lists (the form shares its width out for
// them), and each stays whole under the pointer.
TEST_F(ShareViewsTest, CitationRelationShowsLongNumbersWhole) {
    const QString citing = Q("10-1999-0012345(20-0234567)"), chosen = Q("10-2001-0001234(20-0345678)"),
                  cited = Q("10-1995-0003333(20-0099999)");
    Rows("CHT028", {{0, 0, citing.toStdString(), "1"},
                    {0, 3, chosen.toStdString(), "1"},
                    {0, 6, cited.toStdString(), "0"}});
    std::unique_ptr<CRelationView> view = Open<CRelationView>(27);
    auto* middle = view->Control<QLineEdit>(1083);
    EXPECT_EQ(middle->text(), chosen);
    EXPECT_EQ(middle->toolTip(), chosen);
    EXPECT_EQ(middle->cursorPosition(), 0) << "a number wider than the field would show from its start";
    EXPECT_LE(middle->fontMetrics().horizontalAdvance(chosen) + 8, middle->width());
    for (CColorListBox* list : {view->m_lstCiting, view->m_lstCited}) {
        ASSERT_EQ(list->count(), 1);
        const QString text = list->item(0)->text();
        EXPECT_EQ(list->item(0)->toolTip(), text);
        EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 2 * list->frameWidth() + 4, list->width()) << text.toStdString();
    }
}

// A double click on a black item asks the data manager once to re-centre
// on it, for the subject the view was opened for, then reads the table
// again: the view keeps one snapshot and shows what the table now holds (a
// table without a middle shows an empty middle). Red items and a list
// without a selection ask nothing.
TEST_F(ShareViewsTest, DoubleClickOnAPatentOfTheSubjectRecentres) {
    Rows("CHT028", Relation());
    std::unique_ptr<CRelationView> view = Open<CRelationView>(27);
    std::vector<orbinal::ChartMenuCall> calls;
    view->m_callChartMenu = [&](orbinal::ChartMenuCall& call) {
        calls.push_back(call);
        Rows("CHT028", {{0, 6, "10-1990-9", "0"}});  // what the rebuild left
        call.stage = orbinal::CallStage::Returned;
        call.result = 1;
    };
    m_context.subjectId = 99;  // another subject selected meanwhile
    const size_t snapshots = m_context.snapshots.size();

    view->OnDblclkCitingList();  // nothing selected
    view->m_lstCiting->item(1)->setSelected(true);
    view->OnDblclkCitingList();  // red
    EXPECT_TRUE(calls.empty());

    view->m_lstCiting->clearSelection();
    view->m_lstCiting->item(2)->setSelected(true);
    view->OnDblclkCitingList();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].menuIndex, 1);
    EXPECT_EQ(calls[0].chartId, Q("CHT028"));
    EXPECT_EQ(calls[0].subjectId, 7) << "the subject the view was opened for";
    EXPECT_EQ(calls[0].msg1, Q("10-2000-7(20-7)"));
    EXPECT_EQ(m_context.snapshots.size(), snapshots);
    EXPECT_EQ(view->Snapshot()->m_nRows, 3);
    EXPECT_EQ(view->Snapshot()->m_ppCells[1][6], Q("10-1990-9"));
    EXPECT_TRUE(view->Snapshot()->m_ppCells[1][3].isEmpty());
    EXPECT_TRUE(view->Control<QLineEdit>(1083)->text().isEmpty()) << "no patent of the old table stays";
    EXPECT_EQ(view->m_lstCiting->count(), 0);
    EXPECT_EQ(view->m_lstCited->count(), 1);
    EXPECT_TRUE(m_script.messages().empty());
}

}  // namespace
}  // namespace orbinal::views::test
