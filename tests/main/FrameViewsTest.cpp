// Analysis windows: one view per analysis index through its template, the
// snapshots they keep with the frame, and the export of the active one.
#include "XlsxReadBack.h"
#include "main/shell/CChartRecordset.h"
#include "main/shell/CMdiClientTabWnd.h"
#include "main/shell/DataManagerCalls.h"
#include "main/views/CAppCountView.h"
#include "main/views/CAppGrowView.h"
#include "main/views/CAppYearView.h"
#include "main/views/CChartRowsView.h"
#include "main/views/CChartFormView.h"
#include "main/views/CColorListBox.h"
#include "main/views/CCoreTechView.h"
#include "main/views/CRelationView.h"
#include "main/views/CReportHtmlView.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "shared/ChartCatalogue.h"
#include "shared/Velt2MgrInterfaces.h"
#include "support/FrameFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

class FrameViewsTest : public orbinal::test::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        orbinal::test::CreateChartFixture(m_home.file("charts.db"));
        velt::db::registerDataSource("velt2", m_home.file("charts.db"));
        // The report pages are checked without starting the browser.
        orbinal::views::CReportHtmlView::SetBrowserlessForTesting(true);
    }
    void TearDown() override {
        orbinal::views::CReportHtmlView::SetBrowserlessForTesting(false);
        FrameFixture::TearDown();
    }
    // What the analysis tree does once the data manager has prepared a chart.
    QWidget* OpenView(int index, const QString& subject = QStringLiteral("반도체")) {
        CMainFrame& f = Frame();
        f.m_strChartName = f.m_astrChartName[size_t(index)];
        f.m_strSubjectName = subject;
        if (!f.OpenChartRecordset(index)) return nullptr;
        QWidget* view = f.OpenAnalysisView(index);
        f.CloseChartRecordsets();
        return view;
    }
    CChartRowsView* Open(int index) { return qobject_cast<CChartRowsView*>(OpenView(index)); }
    int OpenWindows() { return int(Frame().m_pMdiClient->subWindowList().size()); }
};

// A view's review-save command: its text becomes the frame's and the data
// manager stores it as the chart's comment for the subject the view was
// opened for, whichever subject is selected now.
TEST_F(FrameViewsTest, ReviewCommentIsSavedAsTheChartsComment) {
    const std::filesystem::path file = m_home.file("review.db");
    QString error;
    ASSERT_TRUE(orbinal::CreateNewDatabase(QString::fromStdString(file.string()), &error)) << error.toStdString();
    velt::db::registerDataSource("velt2", file);
    orbinal::views::ViewContext& context = Frame();
    ASSERT_NE(Frame().m_nSubjectId, 5);
    context.SaveReviewComment(QStringLiteral("  성장기 진입  "), QStringLiteral("CHT013"), 5);
    EXPECT_EQ(Frame().m_strReviewText, QStringLiteral("  성장기 진입  "));
    EXPECT_TRUE(m_script->messages().empty());
    velt::db::Connection db(file);
    EXPECT_EQ(db.scalar("SELECT comments FROM CHT013Sum WHERE subject_id = ?", {5}).toString(), "성장기 진입");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CHT013Sum WHERE subject_id = ?", {Frame().m_nSubjectId}).toInt64(), 0);
}

// A new database made through the data manager's entry point; an existing
// file is refused with the reason and left as it was.
TEST_F(FrameViewsTest, NewDatabaseThroughTheDataManagersEntryPoint) {
    const std::filesystem::path file = m_home.file("new.db");
    ASSERT_TRUE(orbinal::CreateNewDatabase(QString::fromStdString(file.string()), nullptr));
    EXPECT_EQ(velt::db::Connection(file).scalar("SELECT count(*) FROM ArcSubjectTree").toInt64(), 1);
    QString error;
    EXPECT_FALSE(orbinal::CreateNewDatabase(QString::fromStdString(file.string()), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("exists"))) << error.toStdString();
}

TEST_F(FrameViewsTest, EveryAnalysisButTheEmptyOneOpensItsViewWithItsRows) {
    int opened = 0;
    for (int index = 0; index < velt::catalogue::kAnalysisCount; ++index) {
        SCOPED_TRACE(index);
        QWidget* widget = OpenView(index);
        if (index == velt::catalogue::kNoAnalysisIndex) {
            EXPECT_EQ(widget, nullptr);
            continue;
        }
        ASSERT_NE(widget, nullptr);
        ++opened;
        auto* view = qobject_cast<CChartRowsView*>(widget);
        // The analysis's own view where it is built, else the row list.
        const QString viewClass = view ? view->m_strViewClass : QString::fromLatin1(widget->metaObject()->className());
        EXPECT_EQ(viewClass.toStdString(), velt::catalogue::analyses()[size_t(index)].viewClass);
        // The value chart has its own title; the detailed technology's
        // snapshot has no subject.
        const QString valueTitle = QStringLiteral("가치평가");
        EXPECT_EQ(widget->windowTitle(), index == 40 ? valueTitle : Frame().m_astrChartName[size_t(index)]);
        // Its snapshot was appended and is the current one.
        EXPECT_EQ(Frame().m_nSnapshotCount, opened);
        EXPECT_EQ(Frame().m_nCurSnapshot, opened - 1);
        const CChartSnapshot& snap = *Frame().m_arrSnapshots.back();
        EXPECT_EQ(snap.m_pOwner, widget);
        const QString title = index == 40  ? valueTitle
                              : index == 8 ? Frame().m_astrChartName[size_t(index)]
                                           : Frame().m_astrChartName[size_t(index)] + QStringLiteral("(반도체)");
        EXPECT_EQ(snap.m_strTitle, title);
        EXPECT_EQ(Frame().GetOpenChartSet(), nullptr) << "the set is gone after the view was made";
        if (!view) continue;
        EXPECT_TRUE(view->m_strLoadError.isEmpty()) << view->m_strLoadError.toStdString();
        const int expectedRows = (index == 27 || index == 40) ? 1 : 2;
        EXPECT_EQ(int(view->m_rows.size()), expectedRows);
        // The rows are the analysis's own (the value chart's slot reads CHT100).
        QString table = CChartRowsView::OwnTableOf(index);
        if (table.isEmpty()) table = QString::fromStdString(velt::catalogue::chartIdOfIndex(index));
        if (index >= 16 && index <= 19) table += u'A';
        for (const QStringList& row : view->m_rows)
            EXPECT_TRUE(row.join(u'|').contains(table + u' ')) << row.join(u'|').toStdString();
        EXPECT_EQ(snap.GetRowCount(), expectedRows + 1);
    }
    EXPECT_EQ(opened, 45);
    EXPECT_EQ(OpenWindows(), 45);
    EXPECT_TRUE(Frame().CommandAction(CMainFrame::ID_CLOSE_ALL)->isEnabled());
    EXPECT_TRUE(m_script->messages().empty());

    // Closing all windows takes every snapshot with them.
    Frame().OnCloseAll();
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_EQ(Frame().m_nSnapshotCount, 0);
    EXPECT_EQ(Frame().m_nCurSnapshot, 0);
    EXPECT_FALSE(Frame().CommandAction(CMainFrame::ID_CLOSE_ALL)->isEnabled());
}

// The charts the data manager builds without a dialog, requested as the
// frame requests charts, open in their windows with the rows it wrote.
TEST_F(FrameViewsTest, ChartsBuiltWithoutADialogOpenWithTheRowsTheDataManagerWrote) {
    const std::filesystem::path file = m_home.file("built.db");
    ASSERT_TRUE(orbinal::CreateNewDatabase(QString::fromStdString(file.string()), nullptr));
    velt::db::registerDataSource("velt2", file);
    std::int32_t subject = 0;
    {
        velt::db::Connection db(file);
        db.execute("INSERT INTO ArcSubjectTree (subject_name, parent, status) VALUES ('반도체', 1, 2)");
        subject = static_cast<std::int32_t>(db.lastInsertId());
        db.execute("DELETE FROM Country");
        db.execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국')");
        db.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, reg_num, appl_date, assignees, families, "
            "claim_scope, citations, patent_class, abstract, filter_flag) VALUES "
            "(?1, ?1, 'KR-1', 'R-1', '2001-01-01', '갑|을', 'KR-F1|KR-F2', '청구', 'KR-2', '11', '요약', 1), "
            "(?1, ?1, 'KR-2', 'R-2', '2002-01-01', 'O''Neil', NULL, NULL, 'R-1', '21', NULL, 1)",
            {subject});
    }
    Frame().m_nSubjectId = subject;
    velt::com::ScopedCoInitialize com;
    velt::com::ComPtr<_VeltChartMgr> chart;
    ASSERT_EQ(velt::com::CoCreateInstance(CLSID_VeltChartMgr, IID__VeltChartMgr, chart.put()), velt::com::S_OK);
    auto request = [&](const char* chartId, std::int16_t menuIndex, const std::string& patent) {
        velt::com::BStr appMsg = velt::com::BStr::allocLength(10000);
        std::int32_t subjectId = subject;
        velt::com::BStr id = velt::com::BStr::fromUtf8(chartId);
        velt::com::BStr msg1 = velt::com::BStr::fromUtf8(patent);
        velt::com::BStr retMsg1 = velt::com::BStr::fromUtf8("");
        velt::com::BStr retMsg2 = velt::com::BStr::fromUtf8("");
        std::int16_t result = 0;
        EXPECT_EQ(chart->VeltChartMgrMenu(appMsg, subjectId, menuIndex, id, msg1, retMsg1, retMsg2, &result),
                  velt::com::S_OK);
        return result;
    };
    for (const char* chartId : {"CHT028", "CHT029", "CHT036", "CHT037", "CHT039", "CHT040", "CHT043", "CHT044"}) {
        SCOPED_TRACE(chartId);
        const bool citation = std::string(chartId) == "CHT028";
        ASSERT_EQ(request(chartId, citation ? 1 : 0, citation ? "KR-1(R-1)" : ""), 1);
        const std::int64_t written =
            velt::db::Connection(file).scalar(std::string("SELECT count(*) FROM ") + chartId).toInt64();
        EXPECT_GT(written, 0);
        QWidget* widget = OpenView(velt::catalogue::indexOfChartId(chartId));
        ASSERT_NE(widget, nullptr);
        // The core patents in their grid: a numbered row per row written.
        if (auto* core = qobject_cast<CCoreTechView*>(widget)) {
            EXPECT_EQ(core->m_nPatentCount, written);
            EXPECT_EQ(core->m_grid->Rows(), written + 1);
            EXPECT_EQ(core->Snapshot()->m_nRows, written + 1);
            EXPECT_EQ(QString::fromStdString(core->m_grid->TextMatrix(1, 1)), core->m_ppRows[0][0]);
            continue;
        }
        // The citation relation as the data manager wrote it; a double click
        // on a patent of the subject re-centres it for real.
        if (auto* relation = qobject_cast<CRelationView*>(widget)) {
            EXPECT_FALSE(relation->Control<QLineEdit>(1083)->text().isEmpty());
            EXPECT_EQ(relation->Snapshot()->m_nRows, 2 + std::max(relation->m_nCiting, relation->m_nCited));
            const int snapshots = Frame().m_nSnapshotCount;
            for (CColorListBox* list : {relation->m_lstCiting, relation->m_lstCited}) {
                for (int i = 0; i < list->count(); ++i) {
                    if (list->GetItemData(i) != 0) continue;
                    const QString patent = list->item(i)->text();
                    list->item(i)->setSelected(true);
                    if (list == relation->m_lstCiting)
                        relation->OnDblclkCitingList();
                    else
                        relation->OnDblclkCitedList();
                    EXPECT_EQ(relation->Control<QLineEdit>(1083)->text(), patent);
                    EXPECT_EQ(Frame().m_nSnapshotCount, snapshots);
                    break;
                }
            }
            continue;
        }
        // The report pages: a snapshot row and a page for each row written.
        if (auto* report = qobject_cast<orbinal::views::CReportHtmlView*>(widget)) {
            ASSERT_NE(report->Snapshot(), nullptr);
            EXPECT_EQ(report->Snapshot()->m_nRows, written + 1);
            EXPECT_TRUE(QFile::exists(report->PagePath())) << report->PagePath().toStdString();
            continue;
        }
        // The life-cycle charts: a year per row, or per row-0 cell.
        if (auto* counts = qobject_cast<CAppCountView*>(widget)) {
            EXPECT_EQ(std::int64_t(counts->Data().years.size()), written);
            continue;
        }
        if (auto* growth = qobject_cast<CAppGrowView*>(widget)) {
            EXPECT_EQ(std::int64_t(growth->Data().years.size()) * 2, written);
            continue;
        }
        auto* view = qobject_cast<CChartRowsView*>(widget);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->m_strLoadError.isEmpty()) << view->m_strLoadError.toStdString();
        EXPECT_EQ(std::int64_t(view->m_rows.size()), written);
    }
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(FrameViewsTest, ClosingAViewRemovesItsOwnSnapshotWhicheverIsCurrent) {
    QWidget* first = OpenView(0);
    QWidget* second = OpenView(12);
    QWidget* third = OpenView(44);
    ASSERT_TRUE(first && second && third);
    ASSERT_EQ(Frame().m_nCurSnapshot, 2);
    // Close the first while the third is active.
    Frame().m_pMdiClient->subWindowList()[0]->close();
    ASSERT_EQ(Frame().m_nSnapshotCount, 2);
    EXPECT_EQ(Frame().m_arrSnapshots[0]->m_pOwner, second);
    EXPECT_EQ(Frame().m_arrSnapshots[1]->m_pOwner, third);
    EXPECT_EQ(Frame().m_arrSnapshots[size_t(Frame().m_nCurSnapshot)]->m_pOwner, Frame().ActiveAnalysisView());
}

TEST_F(FrameViewsTest, ProgramEndsCleanlyWithWindowsOpenAndOneJustClosed) {
    Open(0);
    Open(1);
    Open(2);
    // Closed, but its window is deleted only later by the event loop.
    Frame().m_pMdiClient->subWindowList()[1]->close();
    EXPECT_EQ(Frame().m_nSnapshotCount, 2);
    Close();
    EXPECT_FALSE(std::filesystem::exists(m_home.file("Ch")));
    QCoreApplication::processEvents();
}

// Two main programs on one working folder: each keeps its chart pictures in
// a folder of its own inside "Ch", so the end of one leaves the other's
// pictures and its Excel exports whole; the last one to end removes "Ch".
TEST_F(FrameViewsTest, TwoProgramsOnOneFolderExportWhileOneOfThemEnds) {
    CMainFrame& first = Frame();
    auto* firstView = qobject_cast<orbinal::views::CChartFormView*>(OpenView(0));
    ASSERT_NE(firstView, nullptr);
    ASSERT_TRUE(QFile::exists(firstView->PicturePath()));

    // A second program on the same folder (its start registers the working
    // folder's database again; the test's chart tables stay current).
    auto second = std::make_unique<CMainFrame>();
    ASSERT_TRUE(second->LoadFrame());
    velt::db::registerDataSource("velt2", m_home.file("charts.db"));
    EXPECT_NE(second->m_strChartDir, first.m_strChartDir);
    second->m_strChartName = second->m_astrChartName[12];
    ASSERT_TRUE(second->OpenChartRecordset(12));
    auto* secondView = qobject_cast<orbinal::views::CChartFormView*>(second->OpenAnalysisView(12));
    second->CloseChartRecordsets();
    ASSERT_NE(secondView, nullptr);
    const QString secondFolder = second->m_strChartDir;
    ASSERT_TRUE(QFile::exists(secondView->PicturePath()));

    // The second program ends; the first exports its analysis.
    second->close();
    second.reset();
    g_pMainFrame = &first;
    EXPECT_FALSE(QFileInfo::exists(secondFolder)) << "its own pictures go with it";
    EXPECT_TRUE(QFile::exists(firstView->PicturePath())) << "the other program's pictures stay";
    m_script->clearRecords();
    m_launches->requests.clear();
    first.ExportAllToExcel();
    EXPECT_TRUE(m_script->messages().empty()) << m_script->messages()[0].prompt;
    ASSERT_EQ(m_launches->requests.size(), 1u);
    const QString path = QUrl(QString::fromStdString(m_launches->requests[0].url)).toLocalFile();
    std::string error;
    auto sheets = velt::test::readWorkbook(path.toStdString(), &error);
    QFile::remove(path);
    ASSERT_EQ(sheets.size(), 1u) << error;
    EXPECT_EQ(sheets[0].pictures.size(), 1u);

    // The last program to end removes the folder.
    Close();
    EXPECT_FALSE(std::filesystem::exists(m_home.file("Ch")));
}

// Views hand their snapshots back to the frame while it is being destroyed;
// the test passes when that teardown neither crashes nor touches freed memory.
TEST_F(FrameViewsTest, DroppingTheFrameWithWindowsOpenGivesEverySnapshotBack) {
    Open(0);
    Open(1);
    Frame().m_pMdiClient->subWindowList()[0]->close();
    m_app.reset();  // no closing of the window first
    QCoreApplication::processEvents();
}

// Two chart views opened within one second keep two pictures; the Excel
// export of each shows its own picture and its own cells.
TEST_F(FrameViewsTest, ExcelExportOfAViewWritesTheActiveViewsResult) {
    auto* first = qobject_cast<orbinal::views::CChartFormView*>(OpenView(0));
    auto* second = qobject_cast<orbinal::views::CChartFormView*>(OpenView(12));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(OpenWindows(), 2);
    EXPECT_NE(first->PicturePath(), second->PicturePath());
    EXPECT_TRUE(QFile::exists(first->PicturePath()));
    EXPECT_TRUE(QFile::exists(second->PicturePath()));
    // The user brings each analysis forward and asks for its workbook.
    std::string media[2];
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        Frame().m_pMdiClient->setActiveSubWindow(Frame().m_pMdiClient->subWindowList()[i]);
        ASSERT_TRUE(Frame().CommandAction(CMainFrame::ID_SAVE_EXCEL)->isEnabled());
        m_launches->requests.clear();
        Frame().CommandAction(CMainFrame::ID_SAVE_EXCEL)->trigger();
        ASSERT_EQ(m_launches->requests.size(), 1u);
        const QString path = QUrl(QString::fromStdString(m_launches->requests[0].url)).toLocalFile();
        std::string error;
        auto sheets = velt::test::readWorkbook(path.toStdString(), &error);
        ASSERT_EQ(sheets.size(), 1u) << error;
        ASSERT_EQ(sheets[0].pictures.size(), 1u);
        media[i] = velt::test::readZipEntry(path.toStdString(), sheets[0].pictures[0].media);
        QFile::remove(path);
        EXPECT_FALSE(media[i].empty());
        // The cells start under the picture.
        if (i == 0) {
            EXPECT_EQ(sheets[0].name, "국가분석(랭)(반도체)");
            EXPECT_EQ(sheets[0].cells["B22"].text, "CHT001 r0 c1");
        } else {
            EXPECT_EQ(sheets[0].name, "출원인분석(시)(반도체)");
            EXPECT_EQ(sheets[0].cells["B22"].text, "CHT013 r0 c1");
        }
    }
    EXPECT_NE(media[0], media[1]) << "each workbook shows its own view's picture";

    // The export of all writes both, in opening order.
    m_launches->requests.clear();
    Frame().CommandAction(CMainFrame::ID_SAVE_ALL_EXCEL)->trigger();
    ASSERT_EQ(m_launches->requests.size(), 1u);
    const QString all = QUrl(QString::fromStdString(m_launches->requests[0].url)).toLocalFile();
    std::string error;
    auto sheets = velt::test::readWorkbook(all.toStdString(), &error);
    QFile::remove(all);
    ASSERT_EQ(sheets.size(), 2u) << error;
    EXPECT_EQ(sheets[0].name, "1. 국가분석(랭)(반도체)");
    // 25 bytes as code page 949 counts them (2 per Hangul syllable): whole.
    EXPECT_EQ(sheets[1].name, "2. 출원인분석(시)(반도체)");
}

// A grid analysis opened by the frame: its own window shows the table, and
// the workbook and the report page of that window carry its cells.
TEST_F(FrameViewsTest, AGridAnalysisShowsItsTableAndItsExportsCarryIt) {
    Frame().m_strTableSel = QStringLiteral("1");
    auto* view = qobject_cast<CAppYearView*>(OpenView(34));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_grid->TextMatrix(0, 1), "CHT035 r0 c1");
    EXPECT_EQ(view->m_grid->TextMatrix(1, 0), "CHT035 r1 c0");
    EXPECT_EQ(view->m_grid->FixedCols(), 1);

    m_launches->requests.clear();
    Frame().CommandAction(CMainFrame::ID_SAVE_EXCEL)->trigger();
    ASSERT_EQ(m_launches->requests.size(), 1u);
    const QString book = QUrl(QString::fromStdString(m_launches->requests[0].url)).toLocalFile();
    // Handed over from a folder of the program's own that only the user may
    // enter, with the mode the umask gives (before, 0600 in the temporary
    // folder itself, so that a copy of it in a share stayed unreadable).
    {
        struct stat st {};
        ASSERT_EQ(::stat(QFileInfo(book).absolutePath().toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        const mode_t umask = ::umask(022);
        ::umask(umask);
        ASSERT_EQ(::stat(book.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~umask);
    }
    std::string error;
    auto sheets = velt::test::readWorkbook(book.toStdString(), &error);
    QFile::remove(book);
    ASSERT_EQ(sheets.size(), 1u) << error;
    EXPECT_EQ(sheets[0].cells["B1"].text, "CHT035 r0 c1") << "a grid's data starts at A1";
    EXPECT_EQ(sheets[0].cells["A2"].text, "CHT035 r1 c0");

    const QString page = QDir(QString::fromStdString(m_home.path().string())).filePath(QStringLiteral("출원인.html"));
    m_script->chooseFile(page.toStdString());
    Frame().CommandAction(CMainFrame::ID_SAVE_HTML)->trigger();
    EXPECT_TRUE(m_script->messages().empty());
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    EXPECT_TRUE(html.contains("<p>CHT035 r0 c1</p>"));
    EXPECT_TRUE(html.contains("<p>CHT035 r1 c0</p>"));
    EXPECT_TRUE(html.contains("<p>&nbsp;</p>")) << "the matrices mark their empty cells";
    EXPECT_FALSE(html.contains("<img"));
}

TEST_F(FrameViewsTest, ExcelExportOfAViewWithoutASnapshotExportsNoOtherViewsResult) {
    OpenView(0);
    QWidget* second = OpenView(12);
    ASSERT_NE(second, nullptr);
    // The active analysis keeps no result of its own (as a view whose data
    // could not be read).
    Frame().RemoveSnapshotOf(second);
    ASSERT_EQ(Frame().m_nSnapshotCount, 1);
    ASSERT_EQ(Frame().ActiveAnalysisView(), second);
    m_launches->requests.clear();
    Frame().CommandAction(CMainFrame::ID_SAVE_EXCEL)->trigger();
    EXPECT_TRUE(m_launches->requests.empty()) << "a workbook of another analysis was written";
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "기존차트가 존재하지 않습니다.");
}

TEST_F(FrameViewsTest, AViewWhoseTableCannotBeReadSaysSoInKorean) {
    {
        velt::db::Connection db(m_home.file("charts.db"));
        db.execute("DROP TABLE CHT040");
    }
    // The plain row list reads CHT040 itself (the claim point map's own view
    // has its own failure box).
    auto owned = std::make_unique<CChartRowsView>(Frame(), 39, QStringLiteral("CCPM2View"));
    CChartRowsView* view = owned.get();
    EXPECT_FALSE(view->m_strLoadError.isEmpty());
    QStringList texts;
    for (QLabel* label : view->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("차트 자료를 읽을 수 없습니다."))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(view->m_strLoadError)) << "the database's own words stay in the log";
}

// A chart table that cannot be opened: the box said the sentence and then
// the database's English words ("no such table: CHT003"); it now says why
// in Korean, naming the table, titled as the main window.
TEST_F(FrameViewsTest, AChartTableThatCannotBeOpenedIsToldInKorean) {
    const int index = 2;
    const std::string table = velt::catalogue::analyses()[size_t(index)].chartId;
    {
        velt::db::Connection db(m_home.file("charts.db"));
        db.execute("DROP TABLE " + table);
    }
    m_script->clearRecords();
    EXPECT_EQ(OpenView(index), nullptr);
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt,
              "차트 자료를 열 수 없습니다.\n파일에 필요한 표 " + table +
                  "이(가) 없습니다. 이 시스템의 데이터베이스 파일이 아니거나 다른 버전의 파일입니다.");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2");
}

TEST_F(FrameViewsTest, ViewCommandsAreOffWithoutAnAnalysisWindow) {
    for (int id : {CMainFrame::ID_SAVE_EXCEL, CMainFrame::ID_SAVE_ALL_EXCEL, CMainFrame::ID_SAVE_HTML,
                   CMainFrame::ID_SAVE_REVIEW})
        EXPECT_FALSE(Frame().CommandAction(id)->isEnabled()) << id;
    OpenView(3);
    for (int id : {CMainFrame::ID_SAVE_EXCEL, CMainFrame::ID_SAVE_ALL_EXCEL, CMainFrame::ID_SAVE_HTML,
                   CMainFrame::ID_SAVE_REVIEW})
        EXPECT_TRUE(Frame().CommandAction(id)->isEnabled()) << id;
    // Only the ranking of nations prints.
    const int printIds[] = {CMainFrame::ID_FILE_PRINT, CMainFrame::ID_FILE_PRINT_DIRECT,
                            CMainFrame::ID_FILE_PRINT_PREVIEW};
    Frame().UpdateCommandUI();
    for (int id : printIds) EXPECT_FALSE(Frame().CommandAction(id)->isEnabled()) << id;
    OpenView(0);
    Frame().UpdateCommandUI();
    for (int id : printIds) EXPECT_TRUE(Frame().CommandAction(id)->isEnabled()) << id;
    EXPECT_EQ(Frame().CommandAction(CMainFrame::ID_FILE_PRINT)->shortcut(), QKeySequence(QKeySequence::Print));
}

// A window opens maximised; one the user restored by a double click on its
// tab stays restored when the user visits another tab and comes back.
TEST_F(FrameViewsTest, AnalysisWindowsOpenMaximisedAndARestoredOneStaysRestored) {
    Frame().show();
    Open(5);
    Open(6);
    const QList<QMdiSubWindow*> windows = Frame().m_pMdiClient->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    for (QMdiSubWindow* w : windows) EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(windows[1]->isMaximized()) << "a new window opens maximised";
    CMdiTabCtrl* tabs = Frame().m_wndMdiTabs->TabCtrl();
    tabs->UpdateTabs();
    ASSERT_EQ(tabs->count(), 2);
    ASSERT_EQ(tabs->WindowAt(1), windows[1]);
    // While the windows are maximised, the one a tab brings forward is too.
    tabs->OnSelChange(0);
    EXPECT_TRUE(windows[0]->isMaximized());
    tabs->OnSelChange(1);
    EXPECT_TRUE(windows[1]->isMaximized());
    tabs->OnDoubleClick(1);
    ASSERT_FALSE(windows[1]->isMaximized());
    tabs->OnSelChange(0);
    EXPECT_EQ(Frame().m_pMdiClient->activeSubWindow(), windows[0]);
    tabs->OnSelChange(1);
    EXPECT_EQ(Frame().m_pMdiClient->activeSubWindow(), windows[1]);
    EXPECT_FALSE(windows[1]->isMaximized()) << "the restored window keeps its size";
    EXPECT_EQ(Frame().m_arrSnapshots[size_t(Frame().m_nCurSnapshot)]->m_pOwner, windows[1]->widget());
    // A double click maximises it again.
    tabs->OnDoubleClick(1);
    EXPECT_TRUE(windows[1]->isMaximized());
}

// Two windows of one analysis for different subjects: their tabs carry the
// subject's name after the title, other tabs only the title; every tab's
// tooltip names its subject. When one of the two goes, the other's tab
// shows the title alone again.
TEST_F(FrameViewsTest, TabsOfOneAnalysisForTwoSubjectsCarryTheSubjectsName) {
    Frame().show();
    ASSERT_NE(OpenView(5, QStringLiteral("반도체")), nullptr);
    ASSERT_NE(OpenView(6, QStringLiteral("반도체")), nullptr);
    ASSERT_NE(OpenView(5, QStringLiteral("하늬솔 배터리")), nullptr);
    CMdiTabCtrl* tabs = Frame().m_wndMdiTabs->TabCtrl();
    tabs->UpdateTabs();
    ASSERT_EQ(tabs->count(), 3);
    const QString five = Frame().m_astrChartName[5];
    const QString six = Frame().m_astrChartName[6];
    EXPECT_EQ(tabs->tabText(0), five + QStringLiteral(" - 반도체"));
    EXPECT_EQ(tabs->tabText(1), six);
    EXPECT_EQ(tabs->tabText(2), five + QStringLiteral(" - 하늬솔 배터리"));
    EXPECT_EQ(tabs->tabToolTip(1), six + QStringLiteral("\n주제: 반도체"));
    EXPECT_EQ(tabs->tabToolTip(2), five + QStringLiteral("\n주제: 하늬솔 배터리"));

    tabs->WindowAt(2)->close();
    QCoreApplication::processEvents();
    tabs->UpdateTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), five);
    EXPECT_EQ(tabs->tabToolTip(0), five + QStringLiteral("\n주제: 반도체"));
}

TEST_F(FrameViewsTest, HelpMenusFirstItemIsTheAboutBoxOnlyWithoutAnAnalysisWindow) {
    QMenu* help = nullptr;
    for (QAction* a : Frame().menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("도움말(&L)")) help = a->menu();
    ASSERT_NE(help, nullptr);
    auto visibleItems = [help] {
        QStringList out;
        for (QAction* a : help->actions())
            if (a->isVisible() && !a->isSeparator()) out << a->text();
        return out;
    };
    const QStringList frameMenu{QStringLiteral("VELT 2 정보(&A)..."), QStringLiteral("도우미(&H)")};
    const QStringList analysisMenu{QStringLiteral("VELT 2.1 정보(&A)..."), QStringLiteral("도우미(&H)")};
    EXPECT_EQ(visibleItems(), frameMenu);
    Open(3);
    EXPECT_EQ(visibleItems(), analysisMenu);
    // In an analysis window's menu that item opens the help file, not the about box.
    orbinal::test::WriteFile(m_home.file("VELT_help.chm"), "help");
    m_launches->requests.clear();
    for (QAction* a : help->actions())
        if (a->isVisible() && a->text() == analysisMenu[0]) a->trigger();
    ASSERT_EQ(m_launches->requests.size(), 1u);
    EXPECT_NE(m_launches->requests[0].url.find("VELT_help.chm"), std::string::npos) << m_launches->requests[0].url;
    Frame().OnCloseAll();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_EQ(visibleItems(), frameMenu);
}

}  // namespace
