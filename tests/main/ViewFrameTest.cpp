// The frame of the chart and grid views: the opening steps, the snapshot a
// view keeps, the chart picture, the five commands and the report page, on a
// small drawn view of the test's own and a context of the test's own.
#include "main/shell/CChartSnapshot.h"
#include "main/views/CChartFormView.h"
#include "main/views/ViewTexts.h"
#include "platform/forms/Testing.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "support/ViewFixtures.h"
#include "platform/win/FileFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace orbinal::views::test {
namespace {

using orbinal::test::TempVeltHome;
using orbinal::test::TestViewContext;

// A chart area that paints a white field with a red block in its middle.
class PaintedArea : public QWidget {
protected:
    // The red block takes the middle half in each direction. At the 690 by 386 pixels of the
    // written picture it starts at (172, 96) and measures 345 by 193, so pixel (345, 193) is red
    // and (5, 5) lies in the white margin. The picture test probes those two points.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(width() / 4, height() / 4, width() / 2, height() / 2), Qt::red);
        ++paints;
    }

public:
    int paints = 0;
};

// The smallest drawn view: the cells of its table in the snapshot, a chart
// area that paints, and the report page with the picture.
class TestDrawnView : public CChartFormView {
public:
    // Only the area is set up here. LoadChartData and FillView cannot be reached from the base
    // constructor, because virtual calls made there do not get to this class's overrides; they run
    // later, in the opening steps.
    TestDrawnView(ViewContext& context, int nIndex, QWidget* parent = nullptr)
        : CChartFormView(context, nIndex, {QStringLiteral("CHT025"), CReportPage::kWithPicture, Form()}, parent) {
        m_area = new PaintedArea;
        Place(m_area, Spec().form.area, kIdChartArea);
        SetChartArea(m_area);
    }
    // Static because it is called to build the base class's argument, before the object exists.
    // The chart area of 345 by 193 form units comes out as 690 by 386 pixels in the picture, two
    // pixels to a unit, so changing the area changes the sizes the tests expect.
    static FormLayout Form() {
        FormLayout f;
        f.size = QSize(363, 295);
        f.caption = QStringLiteral("차트");
        f.captionRect = QRect(7, 0, 349, 7);
        f.area = QRect(7, 7, 345, 193);
        f.reviewLabel = QRect(7, 203, 97, 8);
        f.review = QRect(7, 213, 349, 28);
        f.filterLabel = QRect(7, 244, 130, 11);
        f.conditionLabel = QRect(184, 244, 148, 11);
        f.filter = QRect(7, 255, 168, 33);
        f.condition = QRect(182, 255, 174, 33);
        return f;
    }
    // Count the calls of the two hooks, so that a test can tell whether a repeated OnInitialUpdate
    // ran the opening steps again.
    int loads = 0, fills = 0;
    PaintedArea* m_area;

protected:
    // Open closes the set as soon as the view is created, so the cells have to be copied into the
    // snapshot during the opening steps. The maxima are the highest indices in use, hence the
    // added one: a highest row of 3 gives 4 rows. KeepSnapshot takes ownership, so the cells must
    // be put in before the move.
    void LoadChartData() override {
        ++loads;
        ChartCells cells;
        ReadChartCells(cells);
        auto snapshot = NewSnapshot(cells.maxRow + 1, cells.maxCol + 1);
        PutCells(*snapshot, cells);
        KeepSnapshot(std::move(snapshot));
    }
    // Nothing to fill, since PaintedArea draws itself from its own size; only the call is counted.
    void FillView() override { ++fills; }
};

class ViewFrameTest : public ::testing::Test {
protected:
    // Sets up what a view takes over when it opens: the texts it shows, the subject it belongs to
    // and the folder for its picture. The tests compare against these exact values, and those that
    // need other ones change the context before calling Open.
    void SetUp() override {
        m_context = std::make_unique<TestViewContext>();
        m_database = m_home.file("charts.db");
        orbinal::test::CreateViewFixture(m_database);
        m_chartDir = QString::fromStdString(m_home.file("Ch").string());
        QDir().mkpath(m_chartDir);
        TestViewContext& c = *m_context;
        c.chartDir = m_chartDir;
        c.workDir = QString::fromStdString(m_home.path().string());
        c.chartName = QStringLiteral("발명자상관맵");
        c.subjectId = 7;
        c.subjectName = QStringLiteral("반도체");
        c.review = QStringLiteral("성장기");
        c.filter = QStringLiteral("출원년도 >= 1995");
        c.condition = QStringLiteral("홍길동,김철수");
    }
    // The views refer to the context and give their snapshots back to it when they close, so they
    // have to go first.
    void TearDown() override {
        m_views.clear();
        m_context.reset();
    }
    // Opens a view on the fixture's table, with the set open just for the time of creation. The
    // view stays owned by m_views; the returned pointer is borrowed and becomes invalid once
    // m_views is cleared. Each call adds another view, so several can be open side by side.
    TestDrawnView* Open() {
        m_context->OpenSet(24, m_database);
        auto* view = CreateChartView<TestDrawnView>(*m_context, 24);
        m_context->CloseSet();
        m_views.emplace_back(view);
        return view;
    }
    // Tries the edit box first, then the label. A control that is missing gives a text naming its
    // id, so the comparison fails with a readable message instead of a null pointer being
    // followed.
    static QString TextOf(const CChartFormView& view, int id) {
        if (auto* edit = view.Control<QPlainTextEdit>(id)) return edit->toPlainText();
        if (auto* label = view.Control<QLabel>(id)) return label->text();
        return QStringLiteral("(no control %1)").arg(id);
    }
    // A file that cannot be opened gives an empty array, just like an empty file, so a test that
    // needs the file to be there also checks its size or its content.
    QByteArray ReadAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared first and therefore destroyed last: the database and the chart folder live inside
    // it and must outlast the context and the views.
    TempVeltHome m_home;
    // Answers the file dialogs and records them along with the messages. An answer has to be
    // queued before the command that opens the dialog, because the dialog is handled inside that
    // call.
    velt::forms::testing::Script m_script;
    std::unique_ptr<TestViewContext> m_context;
    std::filesystem::path m_database;
    QString m_chartDir;
    std::vector<std::unique_ptr<TestDrawnView>> m_views;
};

TEST_F(ViewFrameTest, OpeningShowsTheRequestKeepsTheSnapshotAndWritesThePictureOnce) {
    TestDrawnView* view = Open();
    EXPECT_EQ(view->loads, 1);
    EXPECT_EQ(view->fills, 1);
    view->OnInitialUpdate();  // the opening steps run once
    EXPECT_EQ(view->loads, 1);

    EXPECT_EQ(view->windowTitle(), QStringLiteral("발명자상관맵"));
    const std::pair<int, const char*> texts[] = {
        {kIdCaption, "발명자상관맵"},        {kIdReview, "성장기"},
        {kIdReviewLabel, "검토의견:"},       {kIdFilterLabel, "필터링 정보:"},
        {kIdConditionLabel, "검색식 정보:"}, {kIdFilter, "출원년도 >= 1995"},
        {kIdCondition, "홍길동,김철수"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(TextOf(*view, id).toStdString(), text) << id;
    // The filter describes how the chart was made and is shown for reading, while the review is
    // the user's own text, which OnSaveReview stores.
    EXPECT_TRUE(view->Control<QPlainTextEdit>(kIdFilter)->isReadOnly());
    EXPECT_FALSE(view->Control<QPlainTextEdit>(kIdReview)->isReadOnly());

    // The snapshot: the table's cells, the title "chart(subject)", the texts.
    ASSERT_EQ(m_context->snapshots.size(), 1u);
    const CChartSnapshot* snap = view->Snapshot();
    // Compares addresses: the view hands out the very snapshot the context holds, not a copy. It
    // is an ASSERT because the lines below dereference the pointer.
    ASSERT_EQ(snap, m_context->snapshots[0].get());
    EXPECT_EQ(snap->m_strTitle, QStringLiteral("발명자상관맵(반도체)"));
    EXPECT_EQ(snap->m_nRows, 4);
    EXPECT_EQ(snap->m_nCols, 4);
    EXPECT_EQ(snap->m_ppCells[2][1], QStringLiteral("3"));
    EXPECT_EQ(snap->m_nKind, CChartSnapshot::kMatrix);
    EXPECT_EQ(snap->m_strFilterInfo, QStringLiteral("출원년도 >= 1995"));
    EXPECT_EQ(snap->m_strConditionInfo, QStringLiteral("홍길동,김철수"));

    // The picture: <chart folder>/<timestamp>.bmp, the chart area's size,
    // 24 bits per pixel without a colour table, rows from offset 54.
    ASSERT_FALSE(snap->m_strTimestamp.isEmpty());
    EXPECT_EQ(view->PicturePath(), QDir(m_chartDir).filePath(snap->m_strTimestamp + QStringLiteral(".bmp")));
    const QByteArray bmp = ReadAll(view->PicturePath());
    // Guards the header reads below, which index the bytes directly.
    ASSERT_GT(bmp.size(), 54);
    // Little-endian read. The quint8 casts matter where char is signed: 690 is stored as B2 02,
    // and B2 would otherwise count as -78 instead of 178. With them the result is 178 + 2 * 256 =
    // 690.
    auto u16 = [&](int at) { return quint8(bmp[at]) | quint8(bmp[at + 1]) << 8; };
    auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(2), quint32(bmp.size()));
    // 54 is the 14-byte file header plus the 40-byte info header, which leaves no room for a
    // colour table before the rows.
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 690u);
    EXPECT_EQ(u32(22), 386u);  // positive: rows bottom-up
    EXPECT_EQ(u16(28), 24);
    EXPECT_EQ(u32(30), 0u);
    const QImage picture(view->PicturePath());
    ASSERT_EQ(picture.size(), QSize(690, 386));
    EXPECT_EQ(picture.pixel(345, 193), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_FALSE(view->isVisible()) << "the picture needs no window on the screen";
    // Written once: a later paint leaves the file alone.
    QFile::remove(view->PicturePath());
    // Grabbing forces a paint without a window. The file was removed first, so a paint that wrote
    // the picture again would show by bringing it back.
    view->m_area->grab();
    EXPECT_FALSE(QFile::exists(view->PicturePath()));
}

// The subject changes from 7 to 9 between the two openings. Everything the first view does
// afterwards must still carry subject 7 and its own snapshot, although the context has moved on.
TEST_F(ViewFrameTest, CommandsUseTheViewsOwnSnapshotAndTheSubjectItWasOpenedFor) {
    TestDrawnView* first = Open();
    m_context->subjectId = 9;
    m_context->subjectName = QStringLiteral("디스플레이");
    TestDrawnView* second = Open();
    // Two snapshots are kept and the newest, at index 1, is the current one, so a command of the
    // first view that used the current snapshot would act on the wrong chart.
    ASSERT_EQ(m_context->current, 1);

    // The first view's commands, while the second is the newest.
    first->Control<QPlainTextEdit>(kIdReview)->setPlainText(QStringLiteral("검토 <완료>"));
    first->OnSaveReview();
    first->OnSaveExcel();
    second->OnSaveExcel();
    first->OnSaveAllExcel();
    first->OnMessageWindow();
    ASSERT_EQ(m_context->reviews.size(), 1u);
    EXPECT_EQ(m_context->reviews[0].text, QStringLiteral("검토 <완료>"));
    EXPECT_EQ(m_context->reviews[0].chartId, QStringLiteral("CHT025"));
    EXPECT_EQ(m_context->reviews[0].subjectId, 7);
    // The context records which view asked for each export, in call order. Together with the zero
    // below, this shows that both exports named their view and neither fell back on the current
    // chart.
    EXPECT_EQ(m_context->excelExports, (std::vector<const void*>{static_cast<QWidget*>(first), second}));
    EXPECT_EQ(m_context->excelCurrentExports, 0);
    EXPECT_EQ(m_context->allExcelExports, 1);
    EXPECT_EQ(m_context->messageWindowToggles, 1);
    EXPECT_EQ(first->Snapshot()->m_strTitle, QStringLiteral("발명자상관맵(반도체)"));
    EXPECT_EQ(second->Snapshot()->m_strTitle, QStringLiteral("발명자상관맵(디스플레이)"));

    // Two views opened at once keep a picture each.
    EXPECT_NE(first->PicturePath(), second->PicturePath());
    // The file name is the snapshot's timestamp, so two views opened in quick succession need
    // different timestamps, or the second picture would replace the first.
    EXPECT_TRUE(QFile::exists(first->PicturePath()));
    EXPECT_TRUE(QFile::exists(second->PicturePath()));
}

TEST_F(ViewFrameTest, ClosingGivesTheViewsOwnSnapshotBackAndAGoneFrameIsLeftAlone) {
    TestDrawnView* first = Open();
    TestDrawnView* second = Open();
    // Remembered by address, because the count alone would also be 1 if closing the first view had
    // removed the newest snapshot instead of its own.
    const CChartSnapshot* kept = second->Snapshot();
    // close() does not delete the view here; m_views still owns it, so its Snapshot can be asked
    // for afterwards.
    first->close();
    ASSERT_EQ(m_context->snapshots.size(), 1u);
    EXPECT_EQ(m_context->snapshots[0].get(), kept);
    EXPECT_EQ(first->Snapshot(), nullptr);
    // The frame goes first: the view neither reads nor gives back anything.
    m_context->Die();
    EXPECT_EQ(second->Snapshot(), nullptr);
    second->OnSaveExcel();
    second->OnSaveHtml();
    EXPECT_TRUE(m_context->excelExports.empty());
    // Destroys the views after the frame has gone. The remaining snapshot must stay where it is; a
    // view that still gave it back would bring the count to 0.
    m_views.clear();
    EXPECT_EQ(m_context->snapshots.size(), 1u);
}

TEST_F(ViewFrameTest, ReportPageWithThePictureBesideIt) {
    TestDrawnView* view = Open();
    // Typed into the box but not saved, so the page has to take the review from the control. The
    // ampersand shows whether the text is escaped.
    view->Control<QPlainTextEdit>(kIdReview)->setPlainText(QStringLiteral("A&B"));
    const QString folder = QString::fromStdString(m_home.file("보고서").string());
    QDir().mkpath(folder);
    const QString page = QDir(folder).filePath(QStringLiteral("상관맵.html"));
    m_script.chooseFile(page.toStdString());
    view->OnSaveHtml();
    ASSERT_EQ(m_script.fileDialogs().size(), 1u);
    EXPECT_TRUE(m_script.fileDialogs()[0].save);
    EXPECT_EQ(m_script.fileDialogs()[0].filter, "HTML파일(*.HTML)|*.html||");
    EXPECT_EQ(m_script.fileDialogs()[0].initDir, velt::win::documentsFolder())
        << "the first report page starts in the user's documents folder";
    EXPECT_TRUE(m_script.messages().empty());

    const CChartSnapshot& snap = *view->Snapshot();
    const QByteArray html = ReadAll(page);
    const CReportPage::Sections sections{QStringLiteral("차트"), QStringLiteral("필터링 정보"),
                                         QStringLiteral("조건 정보"), QStringLiteral("검토의견")};
    // The expected page comes from the same generator, so this proves that the right inputs were
    // passed on. The escaped text is therefore checked separately below.
    EXPECT_EQ(html, CReportPage::OfSnapshot(snap, QStringLiteral("A&B"), CReportPage::kWithPicture, sections));
    EXPECT_TRUE(html.contains("<br> A&amp;B<br>"));
    const QString beside = QDir(folder).filePath(snap.m_strTimestamp + QStringLiteral(".bmp"));
    EXPECT_EQ(ReadAll(beside), ReadAll(view->PicturePath()));
    EXPECT_EQ(QImage(beside).size(), QSize(690, 386));

    // Saved into the chart folder itself: the picture is already there.
    m_script.chooseFile(QDir(m_chartDir).filePath(QStringLiteral("r.html")).toStdString());
    // Source and target of the picture are now the same path. The command must not complain, and
    // the file must still be readable at full size afterwards.
    view->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_TRUE(QImage(view->PicturePath()).size() == QSize(690, 386));
    // Each dialog starts where the last report page went.
    ASSERT_EQ(m_script.fileDialogs().size(), 2u);
    EXPECT_EQ(m_script.fileDialogs()[1].initDir, folder.toStdString());
    // A cancelled dialog is recorded too, which is enough to see the folder it started in: now the
    // chart folder, where the second page went.
    m_script.cancelFileDialog();
    view->OnSaveHtml();
    ASSERT_EQ(m_script.fileDialogs().size(), 3u);
    EXPECT_EQ(m_script.fileDialogs()[2].initDir, m_chartDir.toStdString());
}

TEST_F(ViewFrameTest, ReportPageFailuresAreReportedAndLeaveNoHalfPage) {
    TestDrawnView* view = Open();
    const QString timestamp = view->Snapshot()->m_strTimestamp;

    // Cancel: nothing written, nothing said.
    m_script.cancelFileDialog();
    view->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());

    // A folder that cannot take the page: the path and the reason.
    const QString missing = QString::fromStdString(m_home.file("없음").string()) + QStringLiteral("/r.html");
    m_script.chooseFile(missing.toStdString());
    view->OnSaveHtml();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find("HTML 보고서를 저장할 수 없습니다."), std::string::npos);
    EXPECT_NE(m_script.messages()[0].prompt.find(missing.toStdString()), std::string::npos);
    EXPECT_FALSE(QFile::exists(missing));
    // Saving a page does not create the folder it should go into, unlike the chart folder, which
    // is made when missing.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_home.file("없음").string())));

    // The page is saved but the picture cannot go beside it.
    m_script.clearRecords();
    const QString folder = QString::fromStdString(m_home.file("r").string());
    // A directory bearing the picture's exact name blocks the copy whatever rights the test runs
    // with. Making it also creates the report folder itself, so the page can be saved.
    QDir().mkpath(folder + u'/' + timestamp + QStringLiteral(".bmp"));  // a folder in its way
    m_script.chooseFile((folder + QStringLiteral("/r.html")).toStdString());
    view->OnSaveHtml();
    // The page stays although its picture failed; the one message is about the picture alone.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/r.html")));
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find("차트 그림을 보고서 옆에 저장할 수 없습니다."), std::string::npos);
    EXPECT_NE(m_script.messages()[0].prompt.find(timestamp.toStdString() + ".bmp"), std::string::npos);
}

TEST_F(ViewFrameTest, AMissingChartFolderIsMadeAndAPictureThatCannotBeWrittenSaysWhereAndWhy) {
    // A regular file where the folder should be: nothing can be made there.
    const QString blocked = QString::fromStdString(m_home.file("파일").string());
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* name;
        QString chartDir;
        bool written;
    };
    const Case cases[] = {
        {"a missing folder", QString::fromStdString(m_home.file("없는 폴더").string()), true},
        {"a missing folder inside a missing one", QString::fromStdString(m_home.file("없음/Ch").string()), true},
        {"a file in the folder's place", blocked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_script.clearRecords();
        // Must be set before Open, because the picture is written while the view opens.
        m_context->chartDir = c.chartDir;
        TestDrawnView* view = Open();
        // The view reports the intended path even when nothing could be written, and the failure
        // message quotes it.
        EXPECT_EQ(QFileInfo(view->PicturePath()).absolutePath(), QFileInfo(c.chartDir).absoluteFilePath());
        EXPECT_EQ(QFile::exists(view->PicturePath()), c.written);
        if (c.written) {
            EXPECT_TRUE(m_script.messages().empty());
            EXPECT_EQ(QImage(view->PicturePath()).size(), QSize(690, 386));
            continue;
        }
        // Earlier views stay open through the loop, but the records were cleared at the start of
        // this round, so the one message belongs to this case.
        ASSERT_EQ(m_script.messages().size(), 1u);
        const std::string prompt = m_script.messages()[0].prompt;
        EXPECT_NE(prompt.find("차트 그림을 저장할 수 없습니다."), std::string::npos);
        EXPECT_NE(prompt.find(view->PicturePath().toStdString()), std::string::npos) << prompt;
    }
}

TEST_F(ViewFrameTest, TheViewsTextsSitAtTheirPlacesInTheFramesTable) {
    const std::pair<int, const char*> cases[] = {
        {text::kChartSection, "차트"},
        {text::kFilterSection, "필터링 정보"},
        {text::kConditionSection, "조건 정보"},
        {text::kReviewSection, "검토의견"},
        {text::kNumber, "번호"},
        {text::kTechComponent, "기술구성요소"},
        {text::kCount, "건수"},
        {text::kSaveFailed, "저장하는데 문제가 생겼습니다.\n 분석을 다시하여 주십시오."},
        {text::kNoSnapshot, "기존차트가 존재하지 않습니다."},
        {text::kReviewLabel, "검토의견:"},
        {text::kFilterLabel, "필터링 정보:"},
        {text::kConditionLabel, "검색식 정보:"},
        {text::kCumulative, "누적여부"},
        {text::kNation, "국가"},
        {text::kNewApplicants, "신규출원인수"},
        {text::kNewInventors, "신규발명자수"},
        {text::kTechnology, "기술"},
        {text::kYear, "연도"},
        {text::kGrowthRate, "신장율"},
        {text::kApplications, "출원건수"},
        {text::kApplicantCount, "출원인수"},
        {text::kYearlyApplications, "각년도출원건수->"},
        {text::kGrowthOverYear, "전년대비출원건수신장율"},
        {text::kValueChart, "가치평가"},
        {text::kPatentNumber, "특허번호"},
        {text::kApplicant, "출원인"},
        {text::kInventor, "발명자"},
        {text::kCitingPatents, "인용된특허[출원인]"},
        {text::kCitationCount, "인용횟수"},
    };
    // The position is printed on a mismatch, so a shifted table shows up as a run of wrong
    // neighbours.
    for (const auto& [position, text] : cases) EXPECT_EQ(m_context->TextAt(position).toStdString(), text) << position;
}

}  // namespace
}  // namespace orbinal::views::test
