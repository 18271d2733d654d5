// The views drawn with the charting control: rankings (CHT001-CHT004), time
// series (CHT010-CHT016) and radars (CHT021-CHT024) opened on fixture tables,
// checked on the chart's drawing model, their snapshots, the toggles that
// redraw from the arrays, the pictures and the report page.
#include "main/shell/CChartSnapshot.h"
#include "main/views/CCharAnalysis2View.h"
#include "main/views/CEntNAView.h"
#include "main/views/CEntTAView.h"
#include "main/views/COrbinalView.h"
#include "main/views/CRanTAView.h"
#include "main/views/CTimeAAView.h"
#include "main/views/CTimeNewAAView.h"
#include "main/views/CTimeNumAView.h"
#include "main/views/RanAAView.h"
#include "platform/chart/CChartFX1.h"
#include "platform/db/Connection.h"
#include "platform/forms/Testing.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "support/ViewFixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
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

class ChartViewsTest : public ::testing::Test {
public:
    void SetUp() override {
        m_database = m_home.file("charts.db");
        m_chartDir = QString::fromStdString(m_home.file("Ch").string());
        QDir().mkpath(m_chartDir);
        m_context = std::make_unique<TestViewContext>();
        m_context->chartDir = m_chartDir;
        m_context->chartName = Q("차트");
        m_context->subjectName = Q("반도체");
    }
    void TearDown() override { m_context.reset(); }

    // Writes the chart table of `index` and opens the view on it.
    template <class View>
    std::unique_ptr<View> Open(int index, const char* table, const TextMatrix& cells) {
        orbinal::test::WriteCells(m_database, table, cells);
        m_context->OpenSet(index, m_database);
        std::unique_ptr<View> view(CreateChartView<View>(*m_context, index));
        m_context->CloseSet();
        return view;
    }
    static const ChartState& State(const CChartFxView& view) { return view.m_pChart->state(); }
    static std::vector<std::vector<double>> Values(const ChartState& s) {
        std::vector<std::vector<double>> out(size_t(s.seriesCount), std::vector<double>(size_t(s.pointCount)));
        for (int i = 0; i < s.seriesCount; ++i)
            for (int j = 0; j < s.pointCount; ++j) out[size_t(i)][size_t(j)] = s.value(i, j);
        return out;
    }

protected:
    orbinal::test::TempVeltHome m_home;
    velt::forms::testing::Script m_script;
    std::filesystem::path m_database;
    QString m_chartDir;
    std::unique_ptr<TestViewContext> m_context;
};

// The rankings: a point per column, counts read by their leading digits, the
// item word on the value axis and "건수" on the category axis, the scale 5
// above the largest count; a row from 2 up only in the snapshot.
TEST_F(ChartViewsTest, RankingsDrawAPointPerColumnWithTheItemWordOnTheValueAxis) {
    struct Case {
        const char* name;
        TextMatrix table;
        std::vector<double> values;
        std::vector<QString> labels;
        double max;
        QSize snapshot;  // rows x columns
    };
    const Case cases[] = {
        {"three items", {{Q("KR"), Q("US"), Q("JP")}, {Q("12"), Q("7"), Q("3")}}, {12, 7, 3},
         {Q("KR"), Q("US"), Q("JP")}, 17, QSize(2, 3)},
        {"count texts", {{Q("가"), Q("나"), Q("다"), Q("라")}, {Q("12abc"), Q("abc"), Q(" -3"), {}}}, {12, 0, -3, 0},
         {Q("가"), Q("나"), Q("다"), Q("라")}, 17, QSize(2, 4)},
        {"a third row", {{Q("KR")}, {Q("4")}, {Q("extra")}}, {4}, {Q("KR")}, 9, QSize(3, 1)},
        {"empty table", {}, {}, {}, 5, QSize(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<COrbinalView> view = Open<COrbinalView>(0, "CHT001", c.table);
        const ChartState& s = State(*view);
        EXPECT_EQ(s.kind, ChartKind::Bar);
        EXPECT_EQ(s.seriesCount, c.values.empty() ? 0 : 1);
        EXPECT_EQ(s.pointCount, int(c.values.size()));
        if (!c.values.empty()) {
            EXPECT_EQ(Values(s)[0], c.values);
            EXPECT_EQ(s.seriesLegends, std::vector<QString>{Q("건수")});
        }
        EXPECT_EQ(s.pointLabels, c.labels);
        EXPECT_EQ(s.valueAxis.max, c.max);
        EXPECT_EQ(s.valueAxis.option, 0);
        EXPECT_EQ(s.valueAxis.title, Q("국가"));
        EXPECT_EQ(s.valueAxis.titleColor, QColor(Qt::blue));
        EXPECT_EQ(s.categoryAxis.title, Q("건수"));
        EXPECT_EQ(s.categoryAxis.titleColor, QColor(Qt::red));
        EXPECT_EQ(s.title, Q("차트"));
        const CChartSnapshot& snap = *view->Snapshot();
        EXPECT_EQ(QSize(snap.m_nRows, snap.m_nCols), c.snapshot);
        EXPECT_EQ(snap.m_strTitle, Q("차트(반도체)"));
        EXPECT_FALSE(snap.m_strTimestamp.isEmpty());
    }
    // Each ranking's item word and chart id.
    const TextMatrix one = {{Q("A")}, {Q("1")}};
    EXPECT_EQ(State(*Open<CCharAnalysis2View>(1, "CHT002", one)).valueAxis.title, Q("발명자"));
    EXPECT_EQ(State(*Open<RanAAView>(2, "CHT003", one)).valueAxis.title, Q("출원인"));
    std::unique_ptr<CRanTAView> tech = Open<CRanTAView>(3, "CHT004", one);
    EXPECT_EQ(State(*tech).valueAxis.title, Q("기술"));
    EXPECT_EQ(tech->ChartId(), Q("CHT004"));
}

// Three applicants by five years: a series per applicant, a point per year;
// the box switches to running totals that restart for every applicant and
// back, from the arrays alone; the axis titles follow the state.
TEST_F(ChartViewsTest, TimeSeriesToggleBetweenYearlyCountsAndRunningTotals) {
    const TextMatrix table = {{{}, Q("1998"), Q("1999"), Q("2000"), Q("2001"), Q("2002")},
                              {Q("삼성전자"), Q("1"), Q("0"), Q("2"), Q("0"), Q("0")},
                              {Q("엘지전자"), Q("7"), Q("3"), Q("5"), Q("5"), Q("0")},
                              {Q("현대"), Q("0"), Q("0"), Q("0"), Q("0"), Q("4")}};
    std::unique_ptr<CTimeAAView> view = Open<CTimeAAView>(12, "CHT013", table);
    EXPECT_EQ(view->Control<QCheckBox>(1068)->text(), Q("누적여부"));
    const ChartState perYear = State(*view);
    EXPECT_EQ(perYear.kind, ChartKind::Bar);
    EXPECT_EQ(perYear.seriesCount, 3);
    EXPECT_EQ(perYear.pointCount, 5);
    EXPECT_EQ(perYear.seriesLegends, (std::vector<QString>{Q("삼성전자"), Q("엘지전자"), Q("현대")}));
    EXPECT_EQ(perYear.pointLabels, (std::vector<QString>{Q("1998"), Q("1999"), Q("2000"), Q("2001"), Q("2002")}));
    EXPECT_EQ(Values(perYear)[0], (std::vector<double>{1, 0, 2, 0, 0}));
    EXPECT_EQ(perYear.valueAxis.max, 12);
    EXPECT_EQ(perYear.valueAxis.title, Q("건수"));
    EXPECT_EQ(perYear.categoryAxis.title, Q("연도"));
    const CChartSnapshot snapshotBefore = *view->Snapshot();
    EXPECT_TRUE(snapshotBefore.m_ppCells[0][0].isEmpty());
    EXPECT_EQ(snapshotBefore.m_ppCells[2][1], Q("7"));

    view->Control<QCheckBox>(1068)->click();
    const ChartState& totals = State(*view);
    EXPECT_EQ(view->m_bCumulative, 1);
    EXPECT_EQ(totals.kind, ChartKind::Area);
    EXPECT_EQ(Values(totals)[0], (std::vector<double>{1, 1, 3, 3, 3}));
    EXPECT_EQ(Values(totals)[2], (std::vector<double>{0, 0, 0, 0, 4}));
    EXPECT_EQ(totals.valueAxis.max, 25);
    EXPECT_EQ(totals.valueAxis.title, Q("Number of Appliance"));
    EXPECT_EQ(totals.categoryAxis.title, Q("Year"));
    EXPECT_EQ(totals.seriesLegends, perYear.seriesLegends);
    EXPECT_EQ(view->Snapshot()->m_ppCells, snapshotBefore.m_ppCells) << "the snapshot keeps the yearly counts";

    // Back, without the table: it is gone by now.
    velt::db::Connection(m_database).execute("DROP TABLE CHT013");
    view->Control<QCheckBox>(1068)->click();
    const ChartState& again = State(*view);
    EXPECT_FALSE(view->Control<QCheckBox>(1068)->isChecked());
    EXPECT_EQ(again.kind, ChartKind::Bar);
    EXPECT_EQ(Values(again), Values(perYear));
    EXPECT_EQ(again.pointLabels, perYear.pointLabels);
    EXPECT_EQ(again.valueAxis.max, 12);
    EXPECT_EQ(again.valueAxis.title, Q("건수"));
    EXPECT_EQ(view->ChartId(), Q("CHT013"));
}

// The one-series layout: years from column 0 (the snapshot's corner is the
// first year), rows from 2 up only in the snapshot, the class's own value
// title per year and "건수" for the totals; an empty multi-series table.
TEST_F(ChartViewsTest, OneSeriesViewsAndAnEmptyTable) {
    const TextMatrix table = {{Q("1998"), Q("1999"), Q("2000")}, {Q("2"), Q("5x"), Q("1")}, {Q("비고"), {}, {}}};
    std::unique_ptr<CTimeNewAAView> view = Open<CTimeNewAAView>(14, "CHT015", table);
    const ChartState& s = State(*view);
    EXPECT_EQ(s.seriesCount, 1);
    EXPECT_EQ(Values(s)[0], (std::vector<double>{2, 5, 1}));
    EXPECT_EQ(s.seriesLegends, std::vector<QString>{Q("건수")});
    EXPECT_EQ(s.valueAxis.title, Q("신규출원인수"));
    EXPECT_EQ(s.indexedOptions.count(4), 1u);
    EXPECT_EQ(s.indexedOptions.count(14), 1u);
    EXPECT_EQ(s.valueAxis.max, 10);
    const CChartSnapshot& snap = *view->Snapshot();
    EXPECT_EQ(snap.m_nRows, 3);
    EXPECT_EQ(snap.m_ppCells[0][0], Q("1998"));
    EXPECT_EQ(snap.m_ppCells[2][0], Q("비고"));
    view->OnToggleCumulative();
    EXPECT_EQ(Values(State(*view))[0], (std::vector<double>{2, 7, 8}));
    EXPECT_EQ(State(*view).valueAxis.title, Q("건수"));
    EXPECT_EQ(State(*view).categoryAxis.title, Q("연도"));
    EXPECT_EQ(State(*view).valueAxis.max, 13);

    EXPECT_EQ(State(*Open<CTimeNumAView>(9, "CHT010", table)).valueAxis.title, Q("건수"));

    std::unique_ptr<CTimeAAView> empty = Open<CTimeAAView>(12, "CHT013", {});
    EXPECT_EQ(State(*empty).seriesCount, 0);
    EXPECT_EQ(State(*empty).pointCount, 0);
    EXPECT_EQ(State(*empty).valueAxis.max, 5);
    EXPECT_EQ(empty->Snapshot()->m_nRows, 1);
    EXPECT_EQ(empty->Snapshot()->m_nCols, 1);
}

// A 2 x 3 radar: rows are polygons, columns spokes; "Swapping" exchanges
// them (first press always) and back; the scale ends 1 above the largest
// count in the table orientation and 5 above it swapped.
TEST_F(ChartViewsTest, RadarsSwapTheirAxesAndBack) {
    const TextMatrix table = {{{}, Q("C1"), Q("C2"), Q("C3")},
                              {Q("R1"), Q("1"), Q("2"), Q("3")},
                              {Q("R2"), Q("4"), Q("5"), Q("6abc")}};
    std::unique_ptr<CEntNAView> view = Open<CEntNAView>(20, "CHT021", table);
    ChartState s = State(*view);
    EXPECT_EQ(s.kind, ChartKind::Radar);
    EXPECT_EQ(s.seriesCount, 2);
    EXPECT_EQ(s.pointCount, 3);
    EXPECT_EQ(s.seriesLegends, (std::vector<QString>{Q("R1"), Q("R2")}));
    EXPECT_EQ(s.pointLabels, (std::vector<QString>{Q("C1"), Q("C2"), Q("C3")}));
    EXPECT_EQ(Values(s)[1], (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(s.valueAxis.max, 7);
    EXPECT_TRUE(s.valueAxis.title.isEmpty());
    EXPECT_EQ(s.categoryAxis.option, 0);

    view->Control<QPushButton>(1002)->click();
    s = State(*view);
    EXPECT_EQ(s.seriesCount, 3);
    EXPECT_EQ(s.pointCount, 2);
    EXPECT_EQ(s.seriesLegends, (std::vector<QString>{Q("C1"), Q("C2"), Q("C3")}));
    EXPECT_EQ(s.pointLabels, (std::vector<QString>{Q("R1"), Q("R2")}));
    EXPECT_EQ(Values(s)[2], (std::vector<double>{3, 6}));
    EXPECT_EQ(s.valueAxis.max, 11);
    EXPECT_EQ(view->Snapshot()->m_ppCells[2][3], Q("6abc")) << "the snapshot keeps the table orientation";

    view->Control<QPushButton>(1002)->click();
    s = State(*view);
    EXPECT_EQ(s.seriesCount, 2);
    EXPECT_EQ(s.valueAxis.max, 7);

    std::unique_ptr<CEntTAView> empty = Open<CEntTAView>(23, "CHT024", {});
    EXPECT_EQ(State(*empty).seriesCount, 0);
    EXPECT_EQ(State(*empty).valueAxis.max, 1);
    empty->OnSwapAxes();
    EXPECT_EQ(State(*empty).valueAxis.max, 5);
    EXPECT_EQ(empty->Snapshot()->m_nRows, 1);
}

// Two views opened within one second keep two pictures, each the chart as
// first drawn; each one's Excel export is its own; the report page's
// picture is the chart as shown at that moment, the chart folder's stays.
TEST_F(ChartViewsTest, PicturesAreEachViewsOwnAndTheReportShowsTheChartAsShown) {
    const TextMatrix table = {{{}, Q("1998"), Q("1999")}, {Q("가"), Q("1"), Q("2")}, {Q("나"), Q("3"), Q("4")}};
    std::unique_ptr<CTimeAAView> first = Open<CTimeAAView>(12, "CHT013", table);
    std::unique_ptr<CTimeAAView> second = Open<CTimeAAView>(12, "CHT013", table);
    ASSERT_NE(first->PicturePath(), second->PicturePath());
    const QImage firstPicture(first->PicturePath());
    EXPECT_EQ(firstPicture.size(), QSize(690, 386));
    EXPECT_TRUE(QFile::exists(second->PicturePath()));
    first->OnSaveExcel();
    second->OnSaveExcel();
    EXPECT_EQ(m_context->excelExports, (std::vector<const void*>{first.get(), second.get()}));

    first->OnToggleCumulative();
    const QString folder = QString::fromStdString(m_home.file("보고서").string());
    QDir().mkpath(folder);
    const QString page = QDir(folder).filePath(Q("시계열.html"));
    m_script.chooseFile(page.toStdString());
    first->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());
    const QString beside = QDir(folder).filePath(first->Snapshot()->m_strTimestamp + Q(".bmp"));
    const QImage shown(beside);
    ASSERT_EQ(shown.size(), QSize(690, 386));
    EXPECT_NE(shown, firstPicture) << "the report shows the running totals";
    EXPECT_EQ(QImage(first->PicturePath()), firstPicture) << "the chart folder keeps the first drawing";
    EXPECT_EQ(first->m_wndChart->grabChart(QSize(690, 386)).convertToFormat(QImage::Format_RGB888),
              shown.convertToFormat(QImage::Format_RGB888));

    // The review goes with the view's chart id and subject.
    first->Control<QPlainTextEdit>(kIdReview)->setPlainText(Q("증가세"));
    first->OnSaveReview();
    ASSERT_EQ(m_context->reviews.size(), 1u);
    EXPECT_EQ(m_context->reviews[0].chartId, Q("CHT013"));
    EXPECT_EQ(m_context->reviews[0].text, Q("증가세"));
}


QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report page of a ranking whose texts hold markup and Korean: Cancel
// writes nothing; the page equals the golden file (values escaped, UTF-8,
// line feeds only) with the picture beside it; a folder that cannot hold
// the page says so with the path and writes nothing.
TEST_F(ChartViewsTest, RankingReportPageEqualsItsGoldenFile) {
    m_context->filter = Q("출원년도 >= 1995 & 국가 <> 'JP'");
    m_context->condition = Q("삼성전자,<LG>");
    m_context->chartName = Q("국가분석(랭)");
    std::unique_ptr<COrbinalView> view =
        Open<COrbinalView>(0, "CHT001", {{Q("KR"), Q("<US>"), Q("한&국")}, {Q("12"), Q("7"), Q("3")}});
    view->Control<QPlainTextEdit>(kIdReview)->setPlainText(Q("상위 <3>개국\r\n집중 & 증가"));
    const QString folder = QString::fromStdString(m_home.file("보고서").string());
    QDir().mkpath(folder);
    const QString page = QDir(folder).filePath(Q("국가.html"));

    m_script.cancelFileDialog();
    view->OnSaveHtml();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "Cancel writes nothing";
    ASSERT_EQ(m_script.fileDialogs().size(), 1u);
    EXPECT_EQ(m_script.fileDialogs()[0].filter, "HTML파일(*.HTML)|*.html||");

    m_script.chooseFile(page.toStdString());
    view->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());
    const QString stamp = view->Snapshot()->m_strTimestamp;
    QByteArray html = ReadAll(page);
    html.replace(stamp.toUtf8(), "@STAMP@");
    EXPECT_EQ(html.toStdString(), ReadAll(Q(VELT_MAIN_TEST_DATA "/ranking-report.html")).toStdString());
    EXPECT_EQ(QImage(QDir(folder).filePath(stamp + Q(".bmp"))).size(), QSize(690, 386));

    // A "folder" that is a file.
    const QString blocked = QDir(folder).filePath(Q("파일"));
    QFile(blocked).open(QIODevice::WriteOnly);
    m_script.clearRecords();
    m_script.chooseFile(QDir(blocked).filePath(Q("보고서.html")).toStdString());
    view->OnSaveHtml();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "HTML 보고서를 저장할 수 없습니다.\n폴더가 있어야 할 자리에 파일이 "
                                             "있습니다.\n(" +
                                                 QDir(blocked).filePath(Q("보고서.html")).toStdString() + ")");
}

// The ranking of nations prints its chart as shown (here to a PDF file
// chosen in the print dialog): one page with the chart's picture on it; a
// cancelled dialog prints nothing.
TEST_F(ChartViewsTest, RankingOfNationsPrintsItsChart) {
    std::unique_ptr<COrbinalView> view =
        Open<COrbinalView>(0, "CHT001", {{Q("KR"), Q("US"), Q("JP")}, {Q("12"), Q("7"), Q("3")}});
    const QString pdf = QString::fromStdString(m_home.file("chart.pdf").string());
    m_script.onDialogRun([](QDialog& dialog) { dialog.reject(); });
    view->OnFilePrint();
    EXPECT_FALSE(QFile::exists(pdf));

    m_script.onDialogRun([&pdf](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // As the dialog ends when the user chose printing to this file (the
        // test machine has no printer for the dialog to apply).
        dialog.done(QDialog::Accepted);
    });
    view->OnFilePrint();
    EXPECT_TRUE(m_script.messages().empty());
    const QByteArray bytes = ReadAll(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF")) << "nothing printed";
    EXPECT_TRUE(bytes.contains("/Subtype /Image")) << "the page holds no picture of the chart";
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1) << "one page";

    // Fitting keeps the proportions and starts at the top.
    QImage page(1000, 2000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        view->PrintChart(painter, page.rect());
    }
    // The drawn area: the page's width and 386/690 of it in height, from the top.
    int top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); x += 4)
            if (page.pixel(x, y) != QColor(Qt::white).rgb()) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                break;
            }
    EXPECT_LT(top, 60);
    EXPECT_GT(bottom, 400);
    EXPECT_LE(bottom, 1000 * 386 / 690) << "the chart keeps its proportions";
}

}  // namespace
}  // namespace orbinal::views::test
