// Writes a picture of each analysis view built on the chart and grid frame,
// of their small widgets, of the views that draw their own charts and of two
// report pages in the browser (family map, a gist page), filled from fixture
// tables, for a developer to look at: view_gallery [folder] (default:
// view-gallery in the build folder).
#include "main/views/CAppCountView.h"
#include "main/views/CAppGrowView.h"
#include "main/views/CAppYearView.h"
#include "main/views/CCApplyView.h"
#include "main/views/CCInvetorView.h"
#include "main/views/CCTechView.h"
#include "main/views/CColorListBox.h"
#include "main/views/CContacProView.h"
#include "main/views/CCoreTechView.h"
#include "main/views/CEntNAView.h"
#include "main/views/CEntNewIAView.h"
#include "main/views/CInvAppView.h"
#include "main/views/COrbinalView.h"
#include "main/views/CPFM2View.h"
#include "main/views/CPartnerListDlg.h"
#include "main/views/CPatentAbs2View.h"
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
#include "platform/html/Engine.h"
#include "platform/html/HtmlPage.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "support/ViewFixtures.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QPixmap>

#include <cstdio>

namespace {

using namespace orbinal::views;
using orbinal::test::TestViewContext;

// Draws the widget into a pixmap without needing it on the screen and lets the name's extension
// choose the image format. The name is read as Latin-1, so it should stay plain ASCII. A failed
// save is printed and returned, and ends up in the program's exit code.
bool Write(QWidget& widget, const QString& folder, const char* name) {
    const QString path = folder + u'/' + QLatin1String(name);
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Opens one view, writes its picture and destroys it again on return, so the next view starts
// without it. The view type and the index must belong together: the type decides what is drawn,
// the index which table is opened.
template <class View>
bool WriteView(TestViewContext& context, const std::filesystem::path& db, int index, const char* chartName,
               const QString& tableSel, const QString& folder, const char* name) {
    // Both are set on each call and before the view is created, because it takes them over while
    // opening; an empty tableSel also clears the previous view's choice.
    context.chartName = QString::fromUtf8(chartName);
    context.tableSel = tableSel;
    // The value chart, the citation relation and the conflict prediction
    // read their tables themselves.
    if (index != 27 && index != 40 && index != 41) context.OpenSet(index, db);
    std::unique_ptr<View> view(CreateChartView<View>(context, index));
    context.CloseSet();
    // Gives the window exactly the form's size, so the picture shows the whole form without spare
    // room around it.
    view->resize(view->FormWidget()->size());
    return Write(*view, folder, name);
}

// Waits (at most a minute) until the report view has loaded its page and
// drawn some text, then writes its picture.
bool WriteReportView(CReportHtmlView& view, const QString& folder, const char* name) {
    view.resize(900, 700);
    view.show();
    bool loaded = false;
    QObject::connect(&view.Page(), &velt::html::HtmlPage::loadFinished, &view,
                     [&loaded](const velt::html::LoadResult& r) { loaded = r.ok; });
    // Bounds the wait. When it runs out the picture is written all the same, with whatever has
    // been drawn by then, and the result tells only whether the file was saved.
    QDeadlineTimer deadline(60000);
    QEventLoop loop;
    QTimer check;
    // The deadline is tested before the loaded flag, so the loop also ends for a page that never
    // finishes loading or whose load fails.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (deadline.hasExpired()) loop.quit();
        if (!loaded) return;
        // A finished load does not yet mean that text is on the screen, so the drawn pixels
        // decide. Each third pixel in each third row is sampled: for 900 by 700 at a pixel ratio
        // of 1 that is 300 * 234 = 70200 samples, and more than 200 dark ones, about 0.3 percent,
        // end the wait.
        const QImage image = view.grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (qGray(image.pixel(x, y)) < 128) ++dark;
        if (dark > 200) loop.quit();
    });
    check.start(50);
    loop.exec();
    return Write(view, folder, name);
}

// Adds the tables of the two report pages to the database, then opens and writes each page in
// turn.
bool WriteReportViews(TestViewContext& context, const std::filesystem::path& db, const QString& folder) {
    {
        // The connection lives in this block alone, so it is gone before the views open the same
        // database.
        velt::db::Connection c(db);
        // The rows are chosen for their awkward cases: an empty applicant, markup and an ampersand
        // inside the text, NULL columns, and a last record with just two of its eighteen columns
        // filled. The pictures show what the pages make of them.
        c.executeScript(
            "CREATE TABLE IF NOT EXISTS CHT039 (An TEXT, Bn TEXT, Cn TEXT, Dn TEXT);"
            "INSERT INTO CHT039 VALUES ('1019990012345', '삼성전자 주식회사', 'US6123456, JP2000-123456', 'US(1), JP(1)');"
            "INSERT INTO CHT039 VALUES ('1020000054321', '', 'EP1234567', 'EP(1)');"
            "INSERT INTO CHT039 VALUES ('1020010099999', '<b>한국전자통신연구원</b> & 엘지', 'US7000001', 'US(1)');"
            "CREATE TABLE IF NOT EXISTS CHT043 (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, f TEXT, g TEXT, h TEXT,"
            " i TEXT, j TEXT, k TEXT, l TEXT, m TEXT, n TEXT, o TEXT, p TEXT, q TEXT, r TEXT);"
            "INSERT INTO CHT043 VALUES ('반도체 소자 및 그 제조 방법', '공개특허', '삼성전자 주식회사', '홍길동; 김철수',"
            " '1020010012345(20010305)', '1020020067890(20020910)', '', '', 'H01L 21/00', 'A01', 'A',"
            " 'US 09/123,456', NULL, 'US6123456', '핵심 특허로 검토 필요', '본 발명은 반도체 소자에 관한 것으로, "
            "<script>alert(1)</script> 누설 전류를 줄이는 구조를 제공한다.', '1. 기판; 상기 기판 위의 게이트 절연막을 "
            "포함하는 반도체 소자.', NULL);"
            "INSERT INTO CHT043 (a, e) VALUES ('메모리 셀', '1020020000001(20020101)');");
    }
    bool ok = true;
    // The report folders are made under the temporary root before the first report view exists.
    for (const char* f : {"PFM", "CPM", "PAL", "AM", "FAL", "IML"}) QDir().mkpath(context.reportRoot + u'/' + QLatin1String(f));
    context.chartName = QStringLiteral("Patent Family Map");
    context.OpenSet(38, db);
    std::unique_ptr<CPFM2View> family(CreateReportView<CPFM2View>(context, 38));
    context.CloseSet();
    ok &= WriteReportView(*family, folder, "cht039-family-map.png");
    context.chartName = QStringLiteral("특허요지리스트");
    // Unlike the family map, this page is created with no set open.
    std::unique_ptr<CPatentAbs2View> gist(CreateReportView<CPatentAbs2View>(context, 42));
    ok &= WriteReportView(*gist, folder, "cht043-gist-page.png");
    return ok;
}

}  // namespace

// Prepares the engine, the data and the context first, then writes the pictures one after another.
// Tables are rewritten between views where the fixtures do not supply the rows wanted.
int main(int argc, char** argv) {
    // Has to stay ahead of the QApplication, and the widgets in turn need the QApplication, so no
    // view can be made before both lines have run.
    velt::html::prepareEngine();
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELT_BINARY_DIR "/view-gallery");
    QDir().mkpath(folder);
    // Declared before the context and the views, so the temporary folder with the database
    // outlives them. The gallery itself goes to the separate output folder and remains after the
    // run.
    orbinal::test::TempVeltHome home;
    const std::filesystem::path db = home.file("charts.db");
    orbinal::test::CreateViewFixture(db);
    orbinal::test::CreateDrawnViewFixture(db);
    // WriteView hands no database to the views that read their tables themselves, so the database
    // is registered by name before any view is created.
    velt::db::registerDataSource("velt2", db);

    TestViewContext context;
    context.subjectName = QStringLiteral("반도체 소자");
    context.review = QStringLiteral("2000년 이후 출원이 늘었다.");
    context.filter = QStringLiteral("출원년도 >= 1995 AND 국가 = KR");
    context.condition = QStringLiteral("삼성전자주식회사,엘지전자 주식회사,한국전자통신연구원");
    // The pictures the views write on opening go into the temporary home and do not mix with the
    // gallery's files.
    context.chartDir = QString::fromStdString(home.file("Ch").string());
    QDir().mkpath(context.chartDir);
    context.reportRoot = QString::fromStdString(home.path().string());
    // Results are gathered with &=, which does not short-circuit: after a failure the remaining
    // pictures are still written.
    bool ok = true;
    ok &= WriteReportViews(context, db, folder);
    // The index is one less than the table's number: 24 goes with CHT025 and 0 with CHT001. The
    // value chart is the exception, index 40 with CHT100.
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
    // Two rows, the names above their counts, so KR has 12 and US 7. The tables with series below
    // use an empty corner cell instead, with the years across the top and the names down the side.
    WriteCells(db, "CHT001", {{Q("KR"), Q("US"), Q("JP"), Q("EP"), Q("CN")}, {Q("12"), Q("7"), Q("3"), Q("5"), Q("1")}});
    {
        context.chartName = Q("국가분석(랭)");
        context.OpenSet(0, db);
        // Written out instead of calling WriteView because the same view is needed again for the
        // printed page.
        std::unique_ptr<COrbinalView> view(CreateChartView<COrbinalView>(context, 0));
        context.CloseSet();
        view->resize(view->FormWidget()->size());
        ok &= Write(*view, folder, "cht001-ranking.png");
        // The printed page (A4 proportions), as the print commands draw it.
        QImage page(595, 842, QImage::Format_RGB32);
        // A new QImage has undefined contents, so the page must be filled before anything is drawn
        // on it.
        page.fill(Qt::white);
        {
            // The painter lives in a block of its own, so it has finished with the page before the
            // image is saved. The margins of 30 leave 535 by 782 for the chart.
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
        // Switches the open view over, so both pictures show the same data. As running totals, the
        // first applicant's 1, 0, 2, 4, 3 reads 1, 1, 3, 7, 10.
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
        // Two applicants over five years make the swap easy to see: the same ten numbers are then
        // arranged the other way round.
        view->OnSwapAxes();
        ok &= Write(*view, folder, "cht021-radar-swapped.png");
    }
    // No cells are written for this view and the four pictures after it; what they show comes from
    // the two fixture calls at the start.
    ok &= WriteView<CAppCountView>(context, db, 36, "출원인수_출원건수", {}, folder, "cht037-applicant-counts.png");
    ok &= WriteView<CAppGrowView>(context, db, 35, "출원신장율분석", {}, folder, "cht036-growth.png");
    ok &= WriteView<CEntNewIAView>(context, db, 17, "발명자별 진입분석", QStringLiteral("A"), folder,
                                   "cht018a-new-inventors.png");
    ok &= WriteView<CEntNewIAView>(context, db, 17, "발명자별 진입분석", QStringLiteral("B"), folder,
                                   "cht018b-inventor-periods.png");
    ok &= WriteView<CInvAppView>(context, db, 29, "발명자*출원인 매트릭스", {}, folder, "cht030-bubbles.png");

    // The share pie, the detailed technology, the conflict prediction, the
    // value chart and the citation relation.
    WriteCells(db, "CHT007", {{Q("삼성전자주식회사"), Q("엘지전자 주식회사"), Q("한국전자통신연구원"), Q("기타")},
                              {Q("12"), Q("7"), Q("3"), Q("5")}});
    ok &= WriteView<CPosAAView>(context, db, 6, "출원인분석(점)", {}, folder, "cht007-share-pie.png");
    {
        // The DELETE after each CREATE IF NOT EXISTS drops any rows a table already had, so just
        // the rows given here are drawn. The block closes the connection before the views open.
        velt::db::Connection conn(db);
        conn.execute("CREATE TABLE IF NOT EXISTS CHT009 (main TEXT, sub TEXT, num INTEGER)");
        conn.execute("DELETE FROM CHT009");
        // The counts add up by main class: 6 + 2 = 8 for H01, 5 + 1 + 3 = 9 for G06 and 4 for B60,
        // 21 in all.
        conn.execute("INSERT INTO CHT009 VALUES ('H01', 'H01L', 6), ('H01', 'H01M', 2), ('G06', 'G06F', 5), "
                     "('G06', 'G06K', 1), ('G06', 'G06T', 3), ('B60', 'B60K', 4)");
        conn.execute("CREATE TABLE IF NOT EXISTS CHT042 (tech TEXT, num INTEGER)");
        conn.execute("DELETE FROM CHT042");
        conn.execute("INSERT INTO CHT042 VALUES (' 0%  ~  20%', 3), ('21% ~  40%', 5), ('41% ~  60%', 8), "
                     "('61% ~  80%', 2), ('81% ~ 100%', 1)");
        conn.execute("CREATE TABLE IF NOT EXISTS CHT028 (row INTEGER, col INTEGER, val TEXT, state TEXT)");
        conn.execute("DELETE FROM CHT028");
        // The cells are sparse on purpose of layout: column 2 has none, row 2 has just column 0,
        // and both states, 0 and 1, occur.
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
    // The dialog gets a pointer to the matrix, not a copy, so the matrix has to outlive it, and
    // the members must be set before Show. Value column 1 is the column whose heading,
    // matrix[0][1], forms the title.
    CPartnerListDlg dlg;
    dlg.m_ppMatrix = &matrix;
    dlg.m_nValueCol = 1;
    dlg.m_strColumnTitle = QStringLiteral("발명자");
    dlg.m_nMatrixRows = int(matrix.size());
    dlg.m_strTitle = matrix[0][1] + QStringLiteral("의 공동발명자 리스트");
    dlg.Show();
    ok &= Write(dlg, folder, "partner-list.png");
    dlg.Unload();

    // Four pictures of one list: nothing selected, the item added with 255 selected, a plain one
    // selected, and the disabled list with that plain row still selected. The order matters, since
    // each state builds on the one before.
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
    // A single failed picture is enough for exit code 1.
    return ok ? 0 : 1;
}
