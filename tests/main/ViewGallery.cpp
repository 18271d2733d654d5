// Writes a picture of each analysis view built on the chart and grid frame,
// and of their small widgets, filled from the fixture tables, for a developer
// to look at: view_gallery [folder] (default: view-gallery in the build
// folder).
#include "main/views/CAppYearView.h"
#include "main/views/CCApplyView.h"
#include "main/views/CCInvetorView.h"
#include "main/views/CCTechView.h"
#include "main/views/CColorListBox.h"
#include "main/views/CContacProView.h"
#include "main/views/CCoreTechView.h"
#include "main/views/CEntNAView.h"
#include "main/views/COrbinalView.h"
#include "main/views/CPartnerListDlg.h"
#include "main/views/CPosAAView.h"
#include "main/views/CPosNanoTAView.h"
#include "main/views/CRelationView.h"
#include "main/views/CRightView.h"
#include "main/views/CTechAppView.h"
#include "main/views/CTechYearView.h"
#include "main/views/CTimeAAView.h"
#include "main/views/CTimeNewAAView.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "support/ViewFixtures.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

namespace {

using namespace orbinal::views;
using orbinal::test::TestViewContext;

bool Write(QWidget& widget, const QString& folder, const char* name) {
    const QString path = folder + u'/' + QLatin1String(name);
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

template <class View>
bool WriteView(TestViewContext& context, const std::filesystem::path& db, int index, const char* chartName,
               const QString& tableSel, const QString& folder, const char* name) {
    context.chartName = QString::fromUtf8(chartName);
    context.tableSel = tableSel;
    // The value chart, the citation relation and the conflict prediction
    // read their tables themselves.
    if (index != 27 && index != 40 && index != 41) context.OpenSet(index, db);
    std::unique_ptr<View> view(CreateChartView<View>(context, index));
    context.CloseSet();
    view->resize(view->FormWidget()->size());
    return Write(*view, folder, name);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELT_BINARY_DIR "/view-gallery");
    QDir().mkpath(folder);
    orbinal::test::TempVeltHome home;
    const std::filesystem::path db = home.file("charts.db");
    orbinal::test::CreateViewFixture(db);
    velt::db::registerDataSource("velt2", db);

    TestViewContext context;
    context.subjectName = QStringLiteral("반도체 소자");
    context.review = QStringLiteral("2000년 이후 출원이 늘었다.");
    context.filter = QStringLiteral("출원년도 >= 1995 AND 국가 = KR");
    context.condition = QStringLiteral("삼성전자주식회사,엘지전자 주식회사,한국전자통신연구원");
    context.chartDir = QString::fromStdString(home.file("Ch").string());
    QDir().mkpath(context.chartDir);
    bool ok = true;
    ok &= WriteView<CCInvetorView>(context, db, 24, "발명자상관맵", {}, folder, "cht025-inventors.png");
    ok &= WriteView<CCApplyView>(context, db, 25, "출원인상관맵", {}, folder, "cht026-applicants.png");
    ok &= WriteView<CCTechView>(context, db, 26, "기술상관맵", {}, folder, "cht027-technology.png");
    ok &= WriteView<CCoreTechView>(context, db, 28, "핵심특허분석", {}, folder, "cht029-core-patents.png");
    ok &=
        WriteView<CTechYearView>(context, db, 32, "기술_연도(매)", QStringLiteral("2"), folder, "cht033-tech-year.png");
    ok &= WriteView<CTechAppView>(context, db, 33, "기술_출원인(매)", QStringLiteral("1"), folder,
                                  "cht034-tech-applicant.png");
    ok &= WriteView<CAppYearView>(context, db, 34, "출원인_연도(매)", QStringLiteral("1"), folder,
                                  "cht035-applicant-year.png");

    // The charting-control views on tables of their own.
    using orbinal::test::WriteCells;
    const auto Q = [](const char* s) { return QString::fromUtf8(s); };
    WriteCells(db, "CHT001", {{Q("KR"), Q("US"), Q("JP"), Q("EP"), Q("CN")}, {Q("12"), Q("7"), Q("3"), Q("5"), Q("1")}});
    {
        context.chartName = Q("국가분석(랭)");
        context.OpenSet(0, db);
        std::unique_ptr<COrbinalView> view(CreateChartView<COrbinalView>(context, 0));
        context.CloseSet();
        view->resize(view->FormWidget()->size());
        ok &= Write(*view, folder, "cht001-ranking.png");
        // The printed page (A4 proportions), as the print commands draw it.
        QImage page(595, 842, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            view->PrintChart(painter, page.rect().adjusted(30, 30, -30, -30));
        }
        const QString path = folder + QStringLiteral("/cht001-printed-page.png");
        ok &= page.save(path);
        std::printf("wrote %s\n", qPrintable(path));
    }
    WriteCells(db, "CHT013",
               {{{}, Q("1998"), Q("1999"), Q("2000"), Q("2001"), Q("2002")},
                {Q("삼성전자주식회사"), Q("1"), Q("0"), Q("2"), Q("4"), Q("3")},
                {Q("엘지전자 주식회사"), Q("7"), Q("3"), Q("5"), Q("5"), Q("0")},
                {Q("한국전자통신연구원"), Q("0"), Q("2"), Q("1"), Q("0"), Q("4")}});
    {
        context.chartName = Q("출원인분석(시)");
        context.OpenSet(12, db);
        std::unique_ptr<CTimeAAView> view(CreateChartView<CTimeAAView>(context, 12));
        context.CloseSet();
        view->resize(view->FormWidget()->size());
        ok &= Write(*view, folder, "cht013-time-series.png");
        view->OnToggleCumulative();
        ok &= Write(*view, folder, "cht013-time-series-running-totals.png");
    }
    WriteCells(db, "CHT015", {{Q("1998"), Q("1999"), Q("2000"), Q("2001")}, {Q("3"), Q("1"), Q("4"), Q("2")}});
    ok &= WriteView<CTimeNewAAView>(context, db, 14, "신규출원인수분석", {}, folder, "cht015-new-applicants.png");
    WriteCells(db, "CHT021",
               {{{}, Q("1998"), Q("1999"), Q("2000"), Q("2001"), Q("2002")},
                {Q("삼성전자주식회사"), Q("1"), Q("4"), Q("2"), Q("4"), Q("3")},
                {Q("엘지전자 주식회사"), Q("5"), Q("3"), Q("5"), Q("2"), Q("1")}});
    {
        context.chartName = Q("출원인_연도(레)");
        context.OpenSet(20, db);
        std::unique_ptr<CEntNAView> view(CreateChartView<CEntNAView>(context, 20));
        context.CloseSet();
        view->resize(view->FormWidget()->size());
        ok &= Write(*view, folder, "cht021-radar.png");
        view->OnSwapAxes();
        ok &= Write(*view, folder, "cht021-radar-swapped.png");
    }

    // The share pie, the detailed technology, the conflict prediction, the
    // value chart and the citation relation.
    WriteCells(db, "CHT007", {{Q("삼성전자주식회사"), Q("엘지전자 주식회사"), Q("한국전자통신연구원"), Q("기타")},
                              {Q("12"), Q("7"), Q("3"), Q("5")}});
    ok &= WriteView<CPosAAView>(context, db, 6, "출원인분석(점)", {}, folder, "cht007-share-pie.png");
    {
        velt::db::Connection conn(db);
        conn.execute("CREATE TABLE IF NOT EXISTS CHT009 (main TEXT, sub TEXT, num INTEGER)");
        conn.execute("DELETE FROM CHT009");
        conn.execute("INSERT INTO CHT009 VALUES ('H01', 'H01L', 6), ('H01', 'H01M', 2), ('G06', 'G06F', 5), "
                     "('G06', 'G06K', 1), ('G06', 'G06T', 3), ('B60', 'B60K', 4)");
        conn.execute("CREATE TABLE IF NOT EXISTS CHT042 (tech TEXT, num INTEGER)");
        conn.execute("DELETE FROM CHT042");
        conn.execute("INSERT INTO CHT042 VALUES (' 0%  ~  20%', 3), ('21% ~  40%', 5), ('41% ~  60%', 8), "
                     "('61% ~  80%', 2), ('81% ~ 100%', 1)");
        conn.execute("CREATE TABLE IF NOT EXISTS CHT028 (row INTEGER, col INTEGER, val TEXT, state TEXT)");
        conn.execute("DELETE FROM CHT028");
        conn.execute("INSERT INTO CHT028 VALUES (0, 0, '10-1999-0012345(20-0234567)', '1'), (0, 1, '삼성전자', '1'), "
                     "(1, 0, 'US 5,123,456', '0'), (1, 1, 'IBM', '0'), (2, 0, '10-2000-0054321', '1'), "
                     "(0, 3, '10-2001-0001234(20-0345678)', '1'), (0, 4, '삼성전자', '1'), (0, 5, 'H01L', '1'), "
                     "(0, 6, '10-1995-0003333', '1'), (1, 6, 'JP 1995-123456', '0')");
    }
    ok &= WriteView<CPosNanoTAView>(context, db, 8, "세부기술분석(점)", {}, folder, "cht009-detailed-shares.png");
    ok &= WriteView<CContacProView>(context, db, 41, "저촉가능성예측", {}, folder, "cht042-conflict.png");
    WriteCells(db, "CHT100", {{{}, Q("권리성"), Q("기술성"), Q("시장성"), Q("사업성"), Q("경제성")},
                              {Q("10-2001-0001234"), Q("4"), Q("3"), Q("5"), Q("2"), Q("4")},
                              {Q("10-2002-0005678"), Q("2"), Q("4"), Q("3"), Q("5"), Q("1")}});
    ok &= WriteView<CRightView>(context, db, 40, "Nothing Chart", {}, folder, "cht100-value-chart.png");
    ok &= WriteView<CRelationView>(context, db, 27, "인용관계분석", {}, folder, "cht028-citation.png");

    // The partner list of the first inventor's column.
    const orbinal::test::TextMatrix matrix = orbinal::test::InventorMap();
    CPartnerListDlg dlg;
    dlg.m_ppMatrix = &matrix;
    dlg.m_nValueCol = 1;
    dlg.m_strColumnTitle = QStringLiteral("발명자");
    dlg.m_nMatrixRows = int(matrix.size());
    dlg.m_strTitle = matrix[0][1] + QStringLiteral("의 공동발명자 리스트");
    dlg.Show();
    ok &= Write(dlg, folder, "partner-list.png");
    dlg.Unload();

    CColorListBox list;
    list.resize(260, 90);
    list.AddItem(QStringLiteral("KR10-2001-0001234 (상태 0)"), 255);
    list.AddItem(QStringLiteral("KR10-2002-0005678 삼성전자"), 0);
    list.AddItem(QStringLiteral("KR10-2003-0009999 엘지전자"), 0);
    ok &= Write(list, folder, "colour-list.png");
    list.setCurrentRow(0);
    ok &= Write(list, folder, "colour-list-red-selected.png");
    list.setCurrentRow(1);
    ok &= Write(list, folder, "colour-list-plain-selected.png");
    list.setEnabled(false);
    ok &= Write(list, folder, "colour-list-disabled.png");
    return ok ? 0 : 1;
}
