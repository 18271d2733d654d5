// The analyses shown as report pages (family map, claim point map, gist map,
// inventor movements, gist pages, field list) opened on fixture tables without
// a browser: the exact page texts, the snapshots, escaping, the field
// whitelist, the line breaks of long values, the saved copies and the files
// of each window.
#include "main/shell/CChartSnapshot.h"
#include "main/views/CAbstract2View.h"
#include "main/views/CCPM2View.h"
#include "main/views/CField2View.h"
#include "main/views/CInvMove2View.h"
#include "main/views/CPFM2View.h"
#include "main/views/CPatentAbs2View.h"
#include "main/views/CReportPage.h"
#include "main/views/ViewClasses.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Testing.h"
#include "platform/html/FakeHtmlPage.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "platform/win/FileFolders.h"
#include "tests/support/SyncRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbinal::views::test {
namespace {

using orbinal::test::TestViewContext;
using Rows = std::vector<std::vector<QString>>;

// Q("") gives a string that is empty but not null, while QString() is null. Insert treats the two
// differently: the first is stored as empty text, the second as NULL.
QString Q(const char* s) {
    return QString::fromUtf8(s);
}
// A file that cannot be opened reads as empty bytes. A check that some text is absent therefore
// passes on a missing file as well, so it needs a check beside it that finds text which must be
// there.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// These are zero-based analysis indexes, one below the number in the table name: 38 reads CHT039,
// 42 reads CHT043 and 45 reads CHT046.
constexpr int kFamilyMap = 38, kClaimMap = 39, kGistPages = 42, kGistMap = 43, kFieldList = 44, kMoves = 45;

// Fixture for the report views. A test fills the tables first and then calls Open, because a view
// reads its rows, writes its pages and starts its display while it is being created; rows changed
// later reach the next view opened, not this one. Results are then read from the report folder,
// from the window's own copies, from the snapshot and from the recorded message boxes.
class ReportViewsTest : public ::testing::Test {
public:
    void SetUp() override {
        // The switch is static, so it holds for the whole process and not just for this test; it
        // must be on before a view is created, and TearDown turns it off again so that later tests
        // in the same program can use the real browser.
        CReportHtmlView::SetBrowserlessForTesting(true);
        m_database = m_home.file("charts.db");
        // This connection lives until SetUp returns and creates the database file. The helpers
        // below open the existing file again, each on a short-lived connection of its own.
        velt::db::Connection db(m_database, velt::db::OpenMode::CreateIfMissing);
        db.executeScript(
            "CREATE TABLE CHT039 (An TEXT, Bn TEXT, Cn TEXT, Dn TEXT);"
            "CREATE TABLE CHT040 (An TEXT, Bn TEXT, Cn TEXT, Dn TEXT, En TEXT);"
            "CREATE TABLE CHT043 (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, f TEXT, g TEXT, h TEXT, i TEXT, j TEXT,"
            " k TEXT, l TEXT, m TEXT, n TEXT, o TEXT, p TEXT, q TEXT, r TEXT);"
            "CREATE TABLE CHT044 (A TEXT, B TEXT, C TEXT);"
            "CREATE TABLE CHT045 (A TEXT, B TEXT);"
            "CREATE TABLE CHT046 (A TEXT, B TEXT, C TEXT, D TEXT);"
            "CREATE TABLE ApplMainTemp (seq INTEGER, appl_num TEXT, title TEXT, abstract TEXT, assignees TEXT,"
            " filter_flag INTEGER);");
        velt::db::registerDataSource("velt2", m_database);
        // The context stands in for the main window. Its chart name and subject give the snapshot
        // title 분석(반도체), and the filter and condition texts are copied into the snapshot as they
        // are.
        m_context = std::make_unique<TestViewContext>();
        m_context->chartName = Q("분석");
        m_context->workDir = QString::fromStdString(m_home.path().string());
        m_context->subjectName = Q("반도체");
        m_context->filter = Q("필터");
        m_context->condition = Q("조건");
        m_context->reportRoot = QString::fromStdString(m_home.path().string());
        // The report folders have to exist beforehand: the views do not create them, and a missing
        // one leads to a message box, which two tests below bring about on purpose. One folder
        // belongs to each kind of page, for example PFM to the family map and PAL to the gist
        // pages.
        for (const char* folder : {"PFM", "CPM", "PAL", "AM", "FAL", "IML"})
            std::filesystem::create_directories(m_home.file(folder));
    }
    // The views are local to the test bodies and are gone by now. That order matters because a
    // closing view gives its snapshot back to the context, which must still exist then.
    void TearDown() override {
        m_context.reset();
        CReportHtmlView::SetBrowserlessForTesting(false);
    }

    // Adds rows to a table in the table's own column order, so a row needs one value for each
    // column. The table name goes into the statement as text and the values are bound: two values
    // give INSERT INTO CHT045 VALUES (?,?), with the closing bracket added when the statement is
    // run.
    void Insert(const char* table, const Rows& rows) {
        velt::db::Connection db(m_database);
        for (const auto& row : rows) {
            std::string sql = std::string("INSERT INTO ") + table + " VALUES (";
            velt::db::Params params;
            for (size_t i = 0; i < row.size(); ++i) {
                sql += i ? ",?" : "?";
                // A null string is bound as NULL and an empty one as empty text. The difference
                // shows in sorting, where NULL comes first, so tests choose between QString() and
                // Q("") with care.
                if (row[i].isNull())
                    params.emplace_back();
                else
                    params.emplace_back(row[i].toStdString());
            }
            db.execute(sql + ")", params);
        }
    }
    // Stores one patent in the working table, naming its columns and so leaving seq NULL. With the
    // default flag 1 the field list shows the patent; flag 0 marks it as filtered out.
    void Patent(const char* applNum, const QString& title, const QString& abstract, const QString& assignees,
                int flag = 1) {
        velt::db::Connection db(m_database);
        db.execute("INSERT INTO ApplMainTemp (appl_num, title, abstract, assignees, filter_flag) VALUES (?,?,?,?,?)",
                   {std::string(applNum), title.toStdString(), abstract.toStdString(), assignees.toStdString(),
                    flag});
    }

    // Opens the record set, creates the view on it and closes the set again. The view must have
    // taken what it needs from the set by the time its creation returns, since the set is gone
    // before any test looks at the view. The caller owns the view, and destroying it is how the
    // tests close a window.
    template <class View>
    std::unique_ptr<View> Open(int index) {
        m_context->OpenSet(index, m_database);
        std::unique_ptr<View> view(CreateReportView<View>(*m_context, index));
        m_context->CloseSet();
        return view;
    }
    QString Report(const char* relative) const { return QString::fromStdString(m_home.file(relative).string()); }
    // The cast is unchecked and holds because SetUp switched the browser off before the view was
    // created; with a real browser page it would be undefined behaviour.
    static velt::html::FakeHtmlPage& Fake(const CReportHtmlView& view) {
        return static_cast<velt::html::FakeHtmlPage&>(view.Page());
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> prompts;
        for (const auto& m : m_script.messages()) prompts.push_back(m.prompt);
        return prompts;
    }

protected:
    // Members are destroyed in reverse order, so the temporary home, which holds the database and
    // the report folders, outlives the others.
    orbinal::test::TempVeltHome m_home;
    velt::forms::testing::Script m_script;
    std::filesystem::path m_database;
    std::unique_ptr<TestViewContext> m_context;
};

// ---- every page's text for a two-row fixture ----

TEST_F(ReportViewsTest, TheFamilyMapPageIsTheFixedPageWithOneRowPerPatentAndItsEmptyForms) {
    // The second patent has nothing but its number, which brings out the empty forms of this page:
    // the applicant cell has a blank on both sides of its no-break space, the two cells after it
    // have none. The entity stands without a semicolon here, unlike in the claim point map.
    Insert("CHT039", {{Q("KR1"), Q("삼성"), Q("US5"), Q("US(1)")}, {Q("KR2"), Q(""), Q(""), Q("")}});
    auto view = Open<CPFM2View>(kFamilyMap);
    const QByteArray expected =
        "<meta charset=\"utf-8\"><html><head><title>Patent Family Map</title></head>\n"
        "<body bgcolor=white text=black link=blue vlink=purple alink=red><p align=left><font size=5 "
        "color=#6666FF><b>Patent Family Map - </b></font><font size=4 color=#6666FF><b>VELT 2.1</b></font><font "
        "size=5 color=#6666FF><b><br><hr>&nbsp;</b></font><table border cellpadding=0 cellspacing=0 "
        "bordercolor=blue><tr><td width=150 bgcolor=#CCCCFF><p align=center><font size=2 "
        "color=navy><b>특허번호</b></font></td><td width=150 bgcolor=#CCCCFF><p align=center><font size =2 "
        "color=navy><b>출원인</b></font></td><td width=150 bgcolor=#CCCCFF><p align=center><font size =2 "
        "color=navy><b>대응특허</b></font></td><td width=150 bgcolor=#CCCCFF><p align=center><font size =2 "
        "color=navy><b>지정국</b></font></td></tr>"
        "<tr><td width=150><p align=center><font size=2>KR1</font></td><td width=150><p align=center><font "
        "size=2>삼성</font></td><td width=150><p align=center><font size=2>US5</font></td><td width=150><p "
        "align=center><font size=2>US(1)</font></td></tr>"
        "<tr><td width=150><p align=center><font size=2>KR2</font></td><td width=150><p align=center> &nbsp "
        "</td><td width=150><p align=center>&nbsp</td><td width=150><p align=center>&nbsp</td></tr>"
        "</table><p>&nbsp;</p></body></html>";
    // The bytes are compared as standard strings so that a failure prints the two pages readably
    // instead of as byte arrays.
    EXPECT_EQ(ReadAll(Report("PFM/pfm.html")).toStdString(), expected.toStdString());
    EXPECT_EQ(view->PagePath(), Report("PFM/pfm.html"));
    // The window shows its own copy of the same page.
    EXPECT_EQ(ReadAll(view->ShownPath()), expected);
    // Creating the view leads to exactly one navigation, and it goes to the window's own copy, not
    // to the file in the report folder that a later window may overwrite.
    ASSERT_EQ(Fake(*view).navigated.size(), 1u);
    EXPECT_EQ(Fake(*view).navigated[0], QUrl::fromLocalFile(view->ShownPath()));
    EXPECT_EQ(view->windowTitle(), Q("분석"));
}

TEST_F(ReportViewsTest, TheClaimPointMapPageHasItsCaptionWidthsAndNbspWithSemicolonForEmptyValues) {
    // The second row leaves the title and the opinion empty to show this page's form for missing
    // values. Its data cells carry no width of their own; the widths 100 and 320 stand in the
    // caption row.
    Insert("CHT040", {{Q("KR1"), Q("삼성"), Q("제목1"), Q("청구1"), Q("좋음")},
                      {Q("KR2"), Q("LG"), Q(""), Q("청구2"), Q("")}});
    auto view = Open<CCPM2View>(kClaimMap);
    const QByteArray expected =
        "<meta charset=\"utf-8\"><html><head><title>Claim Point Map</title></head>\n"
        "<body bgcolor=white text=black link=blue vlink=purple alink=red><p align=left><font size=5 "
        "color=#6666FF><b>Claim Point Map - </b></font><font size=4 color=#6666FF><b>VELT 2.1</b></font><font size=5 "
        "color=#6666FF><b><br><hr>&nbsp;</b></font><table border cellpadding=0 cellspacing=0 bordercolor=blue><tr><td "
        "width=100 bgcolor=#CCCCFF><p align=center><font size = 2 color=navy><b>특허번호</b></font></td><td width=100 "
        "bgcolor=#CCCCFF><p align=center><font size = 2 color=navy><b>출원인</b></font></td><td width=100 "
        "bgcolor=#CCCCFF><p align=center><font size=2 color=navy><b>제목</b></font></td><td width=320 "
        "bgcolor=#CCCCFF><p align=center><font size = 2 color=navy><b>청구범위</b></font></td><td width=100 "
        "bgcolor=#CCCCFF><p align=center><font size = 2 color=navy><b>검토의견</b></font></td></tr>"
        "<tr><td><p align=center><font size=2>KR1</font></td><td><p align=center><font size=2>삼성</font></td><td><p "
        "align=center><font size=2>제목1</font></td><td><p align=center><font size=2>청구1</font></td><td><p "
        "align=center><font size=2>좋음</font></td></tr>"
        "<tr><td><p align=center><font size=2>KR2</font></td><td><p align=center><font size=2>LG</font></td><td><p "
        "align=center>&nbsp;</td><td><p align=center><font size=2>청구2</font></td><td><p "
        "align=center>&nbsp;</td></tr>"
        "</table><p>&nbsp;</p></body></html>";
    EXPECT_EQ(ReadAll(Report("CPM/cpm.html")).toStdString(), expected.toStdString());
}

TEST_F(ReportViewsTest, TheGistMapAndTheMovementListCarryTheAnalysisNameAndTheirWidths) {
    Insert("CHT044", {{Q("KR1"), Q("삼성"), Q("초록1")}, {Q("KR2"), Q(""), Q("초록2")}});
    Insert("CHT046", {{Q("홍길동"), Q("삼성"), Q("1998~2003"), Q("3")}, {Q("홍길동"), Q("LG"), Q(""), Q("1")}});
    // Both views are open at once, which is possible because they write to different folders, AM
    // and IML.
    auto gist = Open<CAbstract2View>(kGistMap);
    auto moves = Open<CInvMove2View>(kMoves);
    // The title is the analysis name followed by a dash, and caption and data cells use the same
    // widths: 164, 206 and 417. The missing applicant of KR2 becomes a no-break space in its cell.
    const QByteArray gistPage =
        "<meta charset=\"utf-8\"><html><head><title>분석</title></head><body bgcolor=white text=black link=blue "
        "vlink=purple alink=red><p align=left><font size=5 color=#6666FF><b>분석 - </b></font><font size=4 "
        "color=#6666FF><b>VELT 2.1</b></font><font size=5 color=#6666FF><b><br><hr>&nbsp;</b></font><div "
        "align=left><table border cellpadding=0 cellspacing=0 bordercolor=blue><tr>"
        "<td width=164 height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>특허번호</b></font></td>"
        "<td width=206 height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>출원인</b></font></td>"
        "<td width=417 height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>초록</b></font></td></tr>"
        "<tr><td width=164 align=center><p>KR1</td><td width=206 align=center><p>삼성</td><td width=417 "
        "align=center><p>초록1</td></tr>"
        "<tr><td width=164 align=center><p>KR2</td><td width=206 align=center><p>&nbsp</td><td width=417 "
        "align=center><p>초록2</td></tr>"
        "</table></div><p align=left>&nbsp;</p></body></html>";
    // Small irregularities here are part of the expected page: the name is followed by a colon
    // instead of a dash, the third caption starts with a blank, and the last column is 121 wide in
    // the caption row but 120 in the data rows.
    const QByteArray movesPage =
        "<meta charset=\"utf-8\"><html><head><title>분석</title></head><body bgcolor=white text=black link=blue "
        "vlink=purple alink=red><p align=left><font size=5 color=#6666FF><b>분석: </b></font><font size=4 "
        "color=#6666FF><b>VELT 2.1</b></font><font size=5 color=#6666FF><b><br><hr>&nbsp;</b></font><div "
        "align=left><table border cellpadding=0 cellspacing=0 bordercolor=blue><tr>"
        "<td width=140 height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>발명자</b></font></td>"
        "<td width=141 height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>출원인</b></font></td>"
        "<td width=180 height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b> 출원기간</b></font></td>"
        "<td width=121 height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>출원건수</b></font></td></tr>"
        "<tr><td width=140 align=center><p>홍길동</td><td width=141 align=center><p>삼성</td><td width=180 "
        "align=center><p>1998~2003</td><td width=120 align=center><p>3</td></tr>"
        "<tr><td width=140 align=center><p>홍길동</td><td width=141 align=center><p>LG</td><td width=180 "
        "align=center><p>&nbsp</td><td width=120 align=center><p>1</td></tr>"
        "</table></div><p align=left>&nbsp;</p></body></html>";
    EXPECT_EQ(ReadAll(Report("AM/am.html")).toStdString(), gistPage.toStdString());
    EXPECT_EQ(ReadAll(Report("IML/iml.html")).toStdString(), movesPage.toStdString());
}

// The fixed part of every gist page before its navigation.
QByteArray GistHead() {
    // The title is a fixed text on these pages. The analysis name that the fixture sets, 분석, does
    // not appear, unlike in the gist map and the field list.
    return "<meta charset=\"utf-8\"><html><head><title>특허요지리스트</title></head><body bgcolor=white text=black "
           "link=blue vlink=purple alink=red><p align=left><font size=5 color=#6666FF><b>특허요지리스트 - "
           "</b></font><font size=4 color=#6666FF><b>VELT 2.1</b></font><font size=5 "
           "color=#6666FF><b><br></b></font><hr></p><p align=left>&nbsp;";
}

// The table of a gist page with values v[0..17] (already page text).
QByteArray GistTable(const std::vector<QByteArray>& v) {
    // The page is put together from separators instead of whole cells. Each value is added while
    // its cell is still open, and the next piece closes that cell before it opens the following
    // caption, so the appends cannot be reordered without breaking the nesting.
    const QByteArray cap = "<p align=center><font size=2 color=#000066><b>";
    const QByteArray end = "</b></font></td>";
    // Closes the current cell and its row and starts a new row of height 29 with a caption cell;
    // row28 does the same for height 28.
    const QByteArray row29 = "</font></td></tr><tr><td width=78 height=29 bgcolor=#CCCCFF>";
    // Closes the current cell but stays in the row, opening the caption of the right-hand pair. A
    // row such as applicant and inventor is therefore one row piece, a value, one right piece and
    // a value.
    const QByteArray right29 = "</font></td><td width=77 height=29 bgcolor=#CCCCFF>";
    const QByteArray row28 = "</font></td></tr><tr><td width=78 height=28 bgcolor=#CCCCFF>";
    const QByteArray right28 = "</font></td><td width=77 height=28 bgcolor=#CCCCFF>";
    QByteArray t = "<table border cellpadding=0 cellspacing=0 width=647 bordercolor=blue><tr><td width=78 height=29 "
                   "bgcolor=#CCCCFF>" + cap + "명칭" + end + "<td width=396 height=29 colspan=3><p><font size=2>" + v[0];
    t += "</font></td><td width=72 height=29 bgcolor=#CCCCFF>" + cap + "특허종류" + end +
         "<td width=73 height=29><p><font size=2>" + v[1];
    t += row29 + cap + "출원인" + end + "<td width=202 height=29><p><font size=2>" + v[2];
    t += right29 + cap + "발명자" + end + "<td width=262 height=29 colspan=3><p><font size=2>" + v[3];
    t += row28 + cap + "출원번호(일)" + end + "<td width=202 height=28><p><font size=2>" + v[4];
    t += right28 + cap + "공개번호(일)" + end + "<td width=262 height=28 colspan=3><p><font size=2>" + v[5];
    t += row29 + cap + "공고번호(일)" + end + "<td width=202 height=29><p><font size=2>" + v[6];
    t += right29 + cap + "등록번호(일)" + end + "<td width=262 height=29 colspan=3><p><font size=2>" + v[7];
    t += row28 + cap + "IPC분류" + end + "<td width=202 height=28><p><font size=2>" + v[8];
    t += right28 + cap + "기술분류" + end + "<td width=105 height=28><p><font size=2>" + v[9];
    // This row has three pairs, so the third caption is opened by hand; there is no shared piece
    // of width 72.
    t += "</font></td><td width=72 height=28 bgcolor=#CCCCFF>" + cap + "중요도" + end +
         "<td width=73 height=28><p><font size=2>" + v[10];
    t += row28 + cap + "우선권번호" + end + "<td width=202 height=28><p><font size=2>" + v[11];
    t += right28 + cap + "권리만료일" + end + "<td width=262 height=28 colspan=3><p><font size=2>" + v[12];
    t += "</font></td></tr><tr><td width=78 height=32 bgcolor=#CCCCFF>" + cap + "대응특허" + end +
         "<td width=553 height=32 colspan=5><p><font size=2>" + v[13];
    // From here on a row spans all six columns and holds its heading and its value in one cell.
    // The headings themselves contain angle brackets as visible text, so these are escaped.
    t += "</font></td></tr><tr><td width=637 height=104 valign=top colspan=6><p><font size=2 "
         "color=#000066><b>&lt;검토&gt;<br><br></b></font></p><p><font size=2>" + v[14];
    t += "</font></p></td></tr><tr><td width=637 valign=top colspan=6><p><font size=2 "
         "color=#000066><b>&lt;초록&gt;<br><br></b></font></p><p><font size=2>" + v[15];
    t += "</font></p></td></tr><tr><td width=637 valign=top colspan=6><p><font size=2 "
         "color=#000066><b>&lt;청구범위&gt;<br><br></b></font></p><p><font size=2>" + v[16];
    // The last heading is not followed by line breaks, while the three before it are.
    t += "</font></p></td></tr><tr><td width=637 valign=top colspan=6><p><font size=2 "
         "color=#000066><b>&lt;기타&gt;</b></font></p><p><font size=2>" + v[17];
    t += "</font></p></td></tr></table><p>&nbsp;</p></body></html>";
    return t;
}

// Builds one row whose values name their columns: with the title 하나 the cells are 하나0, 하나1 and so
// on, so a value put in the wrong place shows. Column 4 is column e of the table, the application
// number that the pages are sorted by.
std::vector<QString> GistRow(const QString& title, const char* applNum) {
    std::vector<QString> row;
    for (int c = 0; c < CPatentAbs2View::kColumns; ++c) row.push_back(title + QString::number(c));
    row[4] = QString::fromUtf8(applNum);
    // In Qt, clear makes a string null, so this cell is stored as NULL, as is the last one below.
    // Both test the no-break space on the page.
    row[12].clear();  // the expiry date stays empty
    row[17] = QString();
    return row;
}

// Turns a row into the page text of its values. Nothing is escaped, so it fits rows from GistRow,
// which contain no special characters, and not rows with markup in them.
std::vector<QByteArray> GistValues(const std::vector<QString>& row) {
    std::vector<QByteArray> v;
    for (const QString& value : row) v.push_back(value.isEmpty() ? QByteArray("&nbsp") : value.toUtf8());
    return v;
}

TEST_F(ReportViewsTest, GistPagesFollowColumnEAndLinkFirstPreviousNextAndLast) {
    // Written out of order: the pages follow the application numbers.
    const auto second = GistRow(Q("둘"), "KR2(2001)"), first = GistRow(Q("하나"), "KR1(2000)");
    Insert("CHT043", {second, first});
    auto view = Open<CPatentAbs2View>(kGistPages);
    ASSERT_EQ(view->PageCount(), 2);
    // The first page has no way back, so its marks for first and previous are plain text, while
    // next and last are links. In a set of two both lead to pal1.html. File numbers start at 0 and
    // the count shown starts at 1.
    EXPECT_EQ(ReadAll(Report("PAL/pal0.html")).toStdString(),
              (GistHead() + "&lt;&lt; &lt;1/2<a href= pal1.html>&gt;</a>&nbsp;<a href= pal1.html>&gt;&gt;</a>" +
               GistTable(GistValues(first)))
                  .toStdString());
    // The last page is the mirror image: first and previous both link to pal0.html, and the marks
    // for next and last are plain text.
    EXPECT_EQ(ReadAll(Report("PAL/pal1.html")).toStdString(),
              (GistHead() + "<a href= pal0.html>&lt;&lt;</a>&nbsp;<a href= pal0.html>&lt;</a>2/2&gt;&nbsp;&gt;&gt;" +
               GistTable(GistValues(second)))
                  .toStdString());
    EXPECT_EQ(view->PagePath(), Report("PAL/pal0.html"));
    EXPECT_EQ(Fake(*view).navigated.back(), QUrl::fromLocalFile(view->ShownPath(QStringLiteral("pal0.html"))));
    // The copy in the window's folder matches the report folder byte for byte, so the plain file
    // names in the links lead to the right neighbour in either place.
    EXPECT_EQ(ReadAll(view->ShownPath(QStringLiteral("pal1.html"))), ReadAll(Report("PAL/pal1.html")));
}

TEST_F(ReportViewsTest, GistPagesFollowColumnEAsTheDatabaseOrdersIt) {
    // The analysis database declares its texts case-blind; an empty number
    // gives NULL in column E, which comes first. A table without row ids is
    // read in the same order.
    struct Case {
        const char* table;
    };
    // The tables differ in having row ids. The second has none, so a read that depends on row ids
    // cannot work on it and the order has to be obtained in another way. Its key on a and b is met
    // because both columns are filled and the titles differ.
    const Case cases[] = {
        {"CREATE TABLE CHT043 (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT COLLATE NOCASE, f TEXT, g TEXT, h TEXT, "
         "i TEXT, j TEXT, k TEXT, l TEXT, m TEXT, n TEXT, o TEXT, p TEXT, q TEXT, r TEXT)"},
        {"CREATE TABLE CHT043 (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT COLLATE NOCASE, f TEXT, g TEXT, h TEXT, "
         "i TEXT, j TEXT, k TEXT, l TEXT, m TEXT, n TEXT, o TEXT, p TEXT, q TEXT, r TEXT, "
         "PRIMARY KEY (a, b)) WITHOUT ROWID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        {
            velt::db::Connection db(m_database);
            // Replaces the table from SetUp, which has no case-blind column, and clears out the
            // rows of the previous round at the same time.
            db.execute("DROP TABLE CHT043");
            db.execute(c.table);
        }
        // The numbers are chosen so that a byte-wise sort would be noticed. Case-blind they run
        // KR1, kr2, Kr3; by bytes they would run KR1, Kr3, kr2, since capitals come before small
        // letters.
        auto lower = GistRow(Q("소문자"), "kr2(2001)"), upper = GistRow(Q("대문자"), "KR1(2000)"),
             mixed = GistRow(Q("섞임"), "Kr3(2002)"), none = GistRow(Q("없음"), "");
        // GistRow has put an empty text here, not a null one. It is replaced so that column e is
        // stored as NULL.
        none[4] = QString();
        Insert("CHT043", {mixed, lower, none, upper});
        auto view = Open<CPatentAbs2View>(kGistPages);
        ASSERT_EQ(view->PageCount(), 4);
        // The titles in the expected order; the 0 at their end is the column number that GistRow
        // adds.
        const char* titles[] = {"없음0", "대문자0", "소문자0", "섞임0"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(ReadAll(Report(("PAL/pal" + std::to_string(i) + ".html").c_str())).contains(titles[i]))
                << i;
            // Row 0 of the snapshot holds the captions, so page i belongs to row i + 1. Pages and
            // snapshot must agree on the order.
            EXPECT_EQ(view->Snapshot()->m_ppCells[size_t(i) + 1][0], Q(titles[i])) << i;
        }
        EXPECT_TRUE(m_script.messages().empty());
    }
}

TEST_F(ReportViewsTest, TheMiddleOfTenPagesLinksToItsNeighboursAndTheEnds) {
    Rows rows;
    // Creates the numbers KR0 to KR9. With one digit each, the order as text is also the order by
    // number; an eleventh patent, KR10, would sort between KR1 and KR2 and move the pages.
    for (int i = 0; i < 10; ++i) rows.push_back(GistRow(Q("p"), QByteArray("KR" + QByteArray::number(i)).constData()));
    Insert("CHT043", rows);
    auto view = Open<CPatentAbs2View>(kGistPages);
    const QByteArray third = ReadAll(Report("PAL/pal2.html"));
    // The third page is pal2.html and shows 3/10. Its four links lead to files 0, 1, 3 and 9, so
    // each kind of link has a target of its own and a mix-up cannot go unnoticed.
    EXPECT_TRUE(third.contains("<a href= pal0.html>&lt;&lt;</a>&nbsp;<a href= pal1.html>&lt;</a>3/10<a href= "
                               "pal3.html>&gt;</a>&nbsp;<a href= pal9.html>&gt;&gt;</a>"));
    EXPECT_TRUE(QFile::exists(Report("PAL/pal9.html")));
}

TEST_F(ReportViewsTest, TheFieldListShowsEachChosenFieldBesideItsCaptionInTheChosenOrder) {
    // Each row pairs a column of the patent table with the caption to show for it, and the order
    // of the rows is the order on the page. The third caption is empty and must stay an empty
    // caption cell; it does not drop the field.
    Insert("CHT045", {{Q("title"), Q("제목")}, {Q("appl_num"), Q("출원번호")}, {Q("assignees"), Q("")}});
    Patent("KR1", Q("반도체 소자"), Q("초록"), Q(""));
    Patent("KR2", Q("메모리"), Q(""), Q("삼성"));
    // Flag 0 keeps this patent off the page, so the numbering below ends at 2.
    Patent("KR3", Q("걸러진 특허"), Q(""), Q("LG"), 0);
    auto view = Open<CField2View>(kFieldList);
    // Builds the row of one field, the caption on the left and the value on the right. Neither is
    // escaped, so callers pass plain text or text that is already escaped.
    auto field = [](const char* caption, const char* value) {
        return QByteArray("<tr><td width=120 bgcolor=#CCCCFF><p><font color=#330099><b>") + caption +
               "</b></font></td><td width = 620><p>" + value + "</td></tr>";
    };
    // Each patent gets a number and a table of its own with one row per chosen field. The abstract
    // of KR1 is stored but was not chosen, so it does not appear.
    const QByteArray expected =
        "<meta charset=\"utf-8\"><html><head><title>분석</title></head><body bgcolor=white text=black link=blue "
        "vlink=purple alink=red><p align=left><font size=5 color=#6666FF><b>분석- </b></font><font size=4 "
        "color=#6666FF><b>VELT 2.1</b></font><font size=5 color=#6666FF><b><br><hr></b></font></p>"
        "<p align=left><b>1.</b><table border cellpadding=0 cellspacing=0 bordercolor=blue>" +
        field("제목", "반도체 소자") + field("출원번호", "KR1") + field("", "&nbsp") + "</table><p>" +
        "<p align=left><b>2.</b><table border cellpadding=0 cellspacing=0 bordercolor=blue>" +
        field("제목", "메모리") + field("출원번호", "KR2") + field("", "삼성") + "</table><p>" +
        "<p align=left>&nbsp;</p></body></html>";
    EXPECT_EQ(ReadAll(Report("FAL/fal.html")).toStdString(), expected.toStdString());
    EXPECT_TRUE(m_script.messages().empty());
}

// A saved edit stores its record again, last in the working copy: the
// field list still lists the patents by their numbers, as the other lists
// and the editors do, not in the order they were stored.
TEST_F(ReportViewsTest, TheFieldListListsThePatentsByNumberNotAsTheyWereStored) {
    Insert("CHT045", {{Q("appl_num"), Q("출원번호")}, {Q("title"), Q("제목")}});
    Patent("KR2", Q("둘째"), Q(""), Q(""));
    Patent("KR3", Q("셋째"), Q(""), Q(""));
    Patent("KR1", Q("고친 첫째"), Q(""), Q(""));  // edited and stored again
    auto view = Open<CField2View>(kFieldList);
    const QByteArray page = ReadAll(Report("FAL/fal.html"));
    const qsizetype first = page.indexOf("KR1"), second = page.indexOf("KR2"), third = page.indexOf("KR3");
    // A text that is not found has position -1. With the first position known to be 0 or more, the
    // two comparisons after it also prove that the other numbers are present.
    ASSERT_GE(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(view->Snapshot()->m_ppCells[1][0], Q("KR1"));
    EXPECT_EQ(view->Snapshot()->m_ppCells[3][0], Q("KR3"));
}

// ---- snapshots ----

struct SnapshotCase {
    // Describes the snapshot expected from one view with one data row. The name in view is used
    // for the failure trace; the view itself is found by its position in the list, so both lists
    // must keep the same order.
    const char* view;
    int rows, cols, extra, kind;
    std::vector<QString> row0, extraRow, row1;
};

TEST_F(ReportViewsTest, EachSnapshotHasItsColumnsSeparatorCellsAndKind) {
    Insert("CHT039", {{Q("KR1"), Q("삼성"), Q("US5"), Q("")}});
    Insert("CHT040", {{Q("KR1"), Q("삼성"), Q("제목"), Q(""), Q("좋음")}});
    Insert("CHT044", {{Q("KR1"), Q(""), Q("초록")}});
    Insert("CHT046", {{Q("홍길동"), Q("삼성"), Q(""), Q("3")}});
    auto row = GistRow(Q("t"), "KR1");
    Insert("CHT043", {row});
    Insert("CHT045", {{Q("appl_num"), Q("출원번호")}, {Q("abstract"), Q("초록")}});
    Patent("KR1", Q("t"), Q(""), Q(""));

    // All six views stay open together, so the context holds six snapshots at once and a view that
    // looked at the latest one instead of its own would be caught.
    std::vector<std::unique_ptr<CReportHtmlView>> views;
    views.push_back(Open<CPFM2View>(kFamilyMap));
    views.push_back(Open<CCPM2View>(kClaimMap));
    views.push_back(Open<CAbstract2View>(kGistMap));
    views.push_back(Open<CInvMove2View>(kMoves));
    views.push_back(Open<CPatentAbs2View>(kGistPages));
    views.push_back(Open<CField2View>(kFieldList));
    std::vector<QString> gistCaptions = {Q("명칭"), Q("특허종류"), Q("출원인"), Q("발명자"), Q("출원번호(일)"),
                                         Q("공개번호(일)"), Q("공고번호(일)"), Q("등록번호(일)"), Q("IPC분류"),
                                         Q("기술분류"), Q("중요도"), Q("우선권번호"), Q("권리만료일"),
                                         Q("대응특허"), Q("검토"), Q("초록"), Q("청구범위"), Q("기타")};
    // Returns a copy of a row with one more cell. The gist snapshot has 19 columns: the 18 of its
    // table and a separator cell.
    auto with = [](std::vector<QString> cells, const QString& last) {
        cells.push_back(last);
        return cells;
    };
    // Five of the views add a separator column after their own, for example 4 + 1 = 5 for the
    // family map; the field list adds none. Whether that cell is empty or holds blanks differs by
    // view and by row and is compared exactly. An empty applicant is kept as the nbsp text in the
    // gist map's snapshot, but an empty cell elsewhere, such as the movement list's period, stays
    // empty.
    const std::vector<SnapshotCase> cases = {
        {"CPFM2View", 2, 5, 5, 1, {Q("특허번호"), Q("출원인"), Q("대응특허"), Q("지정국"), Q("")},
         {Q("특허번호"), Q("출원인"), Q("대응특허"), Q("지정국"), Q("")},
         {Q("KR1"), Q("삼성"), Q("US5"), Q(""), Q(" ")}},
        {"CCPM2View", 2, 6, 6, 1, {Q("특허번호"), Q("출원인"), Q("제목"), Q("청구범위"), Q("검토"), Q("")},
         {Q("특허번호"), Q("출원인"), Q("제목"), Q("청구범위"), Q("검토"), Q(" ")},
         {Q("KR1"), Q("삼성"), Q("제목"), Q(""), Q("좋음"), Q("   ")}},
        {"CAbstract2View", 2, 4, 4, 1, {Q("특허번호"), Q("출원인"), Q("초록"), Q("")},
         {Q("특허번호"), Q("출원인"), Q("초록"), Q(" ")}, {Q("KR1"), Q("&nbsp"), Q("초록"), Q("")}},
        {"CInvMove2View", 2, 5, 5, 0, {Q("발명자"), Q("출원인"), Q("출원기간"), Q("출원건수"), Q("")},
         {Q("발명자"), Q("출원인"), Q("출원기간"), Q("출원건수"), Q("")},
         {Q("홍길동"), Q("삼성"), Q(""), Q("3"), Q(" ")}},
        {"CPatentAbs2View", 2, 19, 19, 1, with(gistCaptions, Q(" ")), with(gistCaptions, Q(" ")), with(row, Q(""))},
        {"CField2View", 2, 2, 2, 1, {Q("출원번호"), Q("초록")}, {Q("출원번호"), Q("초록")}, {Q("KR1"), Q("&nbsp")}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const SnapshotCase& c = cases[i];
        SCOPED_TRACE(c.view);
        const CChartSnapshot* s = views[i]->Snapshot();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_nRows, c.rows);
        EXPECT_EQ(s->m_nCols, c.cols);
        EXPECT_EQ(s->m_nExtra, c.extra);
        EXPECT_EQ(s->m_nKind, c.kind);
        // The title is put together from the analysis name and the subject in brackets.
        EXPECT_EQ(s->m_strTitle, Q("분석(반도체)"));
        EXPECT_EQ(s->m_strFilterInfo, Q("필터"));
        EXPECT_EQ(s->m_strConditionInfo, Q("조건"));
        EXPECT_TRUE(s->m_strTimestamp.isEmpty());
        EXPECT_EQ(s->m_ppCells[0], c.row0);
        EXPECT_EQ(s->m_pExtra, c.extraRow);
        // QString compares null and empty as equal, so the null cells that GistRow leaves match
        // whatever kind of empty value the view read from the database.
        EXPECT_EQ(s->m_ppCells[1], c.row1);
    }
    // Closing a view gives back its own snapshot, not the current one.
    ASSERT_EQ(m_context->snapshots.size(), 6u);
    // Closes a window from the middle of the list. The count falls by one, and the first and the
    // last view must still reach snapshots with their own column counts, 5 and 2.
    views[1].reset();
    ASSERT_EQ(m_context->snapshots.size(), 5u);
    EXPECT_EQ(views[0]->Snapshot()->m_nCols, 5);
    EXPECT_EQ(views[5]->Snapshot()->m_nCols, 2);
    // The Excel commands work on the view's own snapshot.
    views[2]->OnSaveExcel();
    views[2]->OnSaveAllExcel();
    ASSERT_EQ(m_context->excelExports.size(), 1u);
    // The export is recorded as an untyped address. The view is converted to QWidget first, as the
    // address of a base class part can differ from that of the whole object.
    EXPECT_EQ(m_context->excelExports[0], static_cast<const void*>(static_cast<QWidget*>(views[2].get())));
    EXPECT_EQ(m_context->allExcelExports, 1);
}

TEST_F(ReportViewsTest, AnEmptyTableGivesTheHeaderAndCaptionsOnly) {
    auto claims = Open<CCPM2View>(kClaimMap);
    auto moves = Open<CInvMove2View>(kMoves);
    // The one row is the caption row; a snapshot without data still has it.
    EXPECT_EQ(claims->Snapshot()->m_nRows, 1);
    EXPECT_EQ(moves->Snapshot()->m_nRows, 1);
    // The page ends directly after the caption row: no empty data row is added and the closing
    // part is the usual one.
    EXPECT_TRUE(ReadAll(Report("CPM/cpm.html")).endsWith("검토의견</b></font></td></tr></table><p>&nbsp;</p></body></html>"));
    EXPECT_TRUE(ReadAll(Report("IML/iml.html")).endsWith("출원건수</b></font></td></tr></table></div><p align=left>&nbsp;</p></body></html>"));
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(ReportViewsTest, AStatementThatCannotRunSaysQueryErrorForEachPassAndLeavesTheCaptions) {
    // The temporary connection is closed at the end of this statement, so the table is gone before
    // the view is opened.
    velt::db::Connection(m_database).execute("DROP TABLE CHT044");
    auto view = Open<CAbstract2View>(kGistMap);
    const auto messages = m_script.messages();
    // The view reads its table in two passes, one to count the rows and one to read them. Each
    // pass reports its own failure under its own title, which is how the checks below tell the
    // passes apart.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].prompt, "Query Error.");
    EXPECT_EQ(messages[0].title, "Velt2.0");
    EXPECT_EQ(messages[1].prompt, "Query Error.");
    EXPECT_EQ(messages[1].title, "VELT 2.1");
    EXPECT_EQ(view->Snapshot()->m_nRows, 1);
    EXPECT_TRUE(ReadAll(Report("AM/am.html")).contains("초록</b></font></td></tr></table>"));
}

TEST_F(ReportViewsTest, ASortedReadThatCannotRunSaysQueryErrorOnceForEachPassOfItsLastTry) {
    // The lists read in order try the row ids first and then the database's
    // sort of whole rows; a statement that cannot run says so for the count
    // and the read of that last try, as every other view, and not once more.
    Insert("CHT045", {{Q("appl_num"), Q("번호")}});
    struct Case {
        const char* table;
        std::function<std::unique_ptr<CReportHtmlView>()> open;
    };
    // The functions delay the opening until after the table has been dropped in the loop, and they
    // bring two view types to one base pointer. The field chosen above is needed for the second
    // case: without it the view would complain about missing fields and not reach the patent
    // table.
    const std::vector<Case> cases = {
        {"CHT043", [&] { return std::unique_ptr<CReportHtmlView>(Open<CPatentAbs2View>(kGistPages)); }},
        {"ApplMainTemp", [&] { return std::unique_ptr<CReportHtmlView>(Open<CField2View>(kFieldList)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The script keeps its messages for the whole test, so they are cleared to count the two
        // of each case separately.
        m_script.clearRecords();
        velt::db::Connection(m_database).execute(std::string("DROP TABLE ") + c.table);
        const auto view = c.open();
        const auto messages = m_script.messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].prompt, "Query Error.");
        EXPECT_EQ(messages[0].title, "Velt2.0");
        EXPECT_EQ(messages[1].prompt, "Query Error.");
        EXPECT_EQ(messages[1].title, "VELT 2.1");
        EXPECT_EQ(view->Snapshot()->m_nRows, 1);
    }
}

// ---- escaping ----

TEST_F(ReportViewsTest, ValuesNeverRunAsMarkupOnAnyPage) {
    // One value with a script, an ampersand, double quotes and a tag around Korean text. Stored in
    // every column of the five analysis tables and as a field caption, it reaches each place where
    // a page shows text from the database.
    const QString evil = Q("<script>alert(\"x\")</script> & <b>굵게</b>");
    // The same value as it must stand on the page. The double quotes stay as they are, because the
    // values are placed in text and not in attributes.
    const QByteArray shown = "&lt;script&gt;alert(\"x\")&lt;/script&gt; &amp; &lt;b&gt;굵게&lt;/b&gt;";
    Insert("CHT039", {{evil, evil, evil, evil}});
    Insert("CHT040", {{evil, evil, evil, evil, evil}});
    Insert("CHT044", {{evil, evil, evil}});
    Insert("CHT046", {{evil, evil, evil, evil}});
    std::vector<QString> gist(CPatentAbs2View::kColumns, evil);
    Insert("CHT043", {gist});
    // The hostile text is the caption here. The field's value comes from the patent added next,
    // which has markup of its own, so caption and value are checked separately.
    Insert("CHT045", {{Q("title"), evil}});
    Patent("KR1", Q("<i>a&b</i>"), Q(""), Q(""));
    // The analysis name goes into the titles and headings of some of the pages, so it needs
    // escaping there too.
    m_context->chartName = Q("<u>이름</u>");
    std::vector<std::unique_ptr<CReportHtmlView>> views;
    views.push_back(Open<CPFM2View>(kFamilyMap));
    views.push_back(Open<CCPM2View>(kClaimMap));
    views.push_back(Open<CAbstract2View>(kGistMap));
    views.push_back(Open<CInvMove2View>(kMoves));
    views.push_back(Open<CPatentAbs2View>(kGistPages));
    views.push_back(Open<CField2View>(kFieldList));
    struct Case {
        const char* file;
        int values;  // how often the value stands on the page
    };
    // The counts are the number of columns in the one stored row: 4, 5, 3, 4 and 18. The field
    // list shows 1, its caption. An exact count also catches a value that was dropped or written
    // twice.
    const Case cases[] = {{"PFM/pfm.html", 4}, {"CPM/cpm.html", 5}, {"AM/am.html", 3},
                          {"IML/iml.html", 4}, {"PAL/pal0.html", 18}, {"FAL/fal.html", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray page = ReadAll(Report(c.file));
        EXPECT_FALSE(page.contains("<script")) << page.toStdString();
        EXPECT_FALSE(page.contains("<b>굵게")) << page.toStdString();
        EXPECT_FALSE(page.contains("<u>"));
        EXPECT_EQ(page.count(shown), c.values);
        // The page's own markup stays.
        EXPECT_TRUE(page.startsWith("<meta charset=\"utf-8\"><html><head><title>"));
        EXPECT_TRUE(page.endsWith("</body></html>"));
    }
    EXPECT_TRUE(ReadAll(Report("AM/am.html")).contains("<title>&lt;u&gt;이름&lt;/u&gt;</title>"));
    EXPECT_TRUE(ReadAll(Report("FAL/fal.html")).contains("<td width = 620><p>&lt;i&gt;a&amp;b&lt;/i&gt;</td>"));
}

TEST_F(ReportViewsTest, PageTextOfAValueIsPageValueInUtf8) {
    // The pages escape on the UTF-8 bytes; the text must be the shared rule's.
    const QChar lone[] = {QChar(0xD800), QChar(u'x'), QChar(0xDC00)};
    // The edges of the one-, two- and three-byte forms.
    const QChar edges[] = {QChar(0x7F), QChar(0x80), QChar(u'é'), QChar(0x7FF), QChar(0x800),
                           QChar(0xD7FF), QChar(0xE000), QChar(0xFFFD), QChar(0xFFFF), QChar(u'>')};
    // Carriage returns are placed alone, before a line feed, doubled, and at the end of a value,
    // since a routine that works byte by byte has to look ahead at these. The unpaired surrogates
    // have no valid UTF-8 form and must be replaced exactly as the conversion of the whole text
    // does it.
    const std::vector<QString> values = {
        QString(),
        Q("평문 그대로"),
        Q("a&b<c>d\"e'"),
        Q("&amp; 이미 있는 개체"),
        Q("줄\r\n끝\r혼자\n새 줄\r\r\n\n\r"),
        Q("\r"),
        Q("<\r>"),
        Q("𝄞 네 바이트 문자 & 끝"),
        QString(lone, 3),  // unpaired surrogates
        QString(edges, 10),
        QString(lone, 1),
        QString(lone + 2, 1) + QString(lone, 1),  // a pair the wrong way round
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        // The page starts with some text, so the comparison also proves that PutValue adds to the
        // page and leaves what is already there.
        QByteArray page = "앞";
        reportpage::PutValue(page, value);
        EXPECT_EQ(page.toStdString(), ("앞" + PageValue(value).toUtf8()).toStdString());
        // The second form of PutValue takes bytes that are already UTF-8. It must give the same
        // page text as the form that takes a QString.
        const QByteArray utf8 = value.toUtf8();
        QByteArray fromBytes;
        reportpage::PutValue(fromBytes, std::string_view(utf8.constData(), size_t(utf8.size())));
        EXPECT_EQ(fromBytes, PageValue(value).toUtf8());
    }
}

TEST_F(ReportViewsTest, AFieldListLongerThanOneWriteIsTheSameAsBuiltWhole) {
    // Enough rows that the page goes to its file in several pieces.
    Insert("CHT045", {{Q("appl_num"), Q("번호")}, {Q("abstract"), Q("초록")}});
    // In UTF-8 this is 300 bytes of Hangul, 5 of punctuation and 300 of plain letters, 605 in all.
    // Over 3000 patents that is about 1.8 million bytes, and the captions, numbers and cells of
    // each patent carry the page past the 2 MiB checked below.
    const QString abstract = QString(100, QChar(0xAC00)) + Q(" <&> ") + QString(300, u'x');
    velt::db::Connection db(m_database);
    // One transaction spans the 3000 inserts. It has to be committed before the view is opened,
    // because the view reads through another connection and would not see uncommitted rows.
    velt::db::Transaction work(db);
    // Numbers that sort as they were stored: the list goes by number.
    const auto number = [](int i) { return Q("KR%1").arg(i, 4, 10, QLatin1Char('0')); };
    // The numbers run from KR0000 to KR2999. Four digits with leading zeros make text order and
    // number order the same; without them KR10 would come before KR2 and the rows built by hand
    // below would not match.
    for (int i = 0; i < 3000; ++i)
        db.execute("INSERT INTO ApplMainTemp (appl_num, abstract, filter_flag) VALUES (?, ?, 1)",
                   {number(i).toStdString(), (abstract + QString::number(i)).toStdString()});
    work.commit();
    auto view = Open<CField2View>(kFieldList);
    const QByteArray written = ReadAll(Report("FAL/fal.html"));
    EXPECT_GT(written.size(), 2 << 20);
    std::vector<std::vector<QString>> rows;
    for (int i = 0; i < 3000; ++i) rows.push_back({number(i), abstract + QString::number(i)});
    // With no file behind it the sink keeps the page in memory, so its text is the same page made
    // in one piece. A difference points at the places where the view's writing is split.
    reportpage::PageSink whole;
    CField2View::WriteHtmlPage(whole, Q("분석"), {Q("번호"), Q("초록")}, rows);
    // Compared as a plain condition, so a failure does not print two texts of more than 2 MiB.
    EXPECT_TRUE(written == whole.text);
    EXPECT_EQ(ReadAll(view->ShownPath()).size(), written.size());
    EXPECT_EQ(view->Snapshot()->m_nRows, 3001);
}

// ---- the field list: whitelist and line breaks ----

TEST_F(ReportViewsTest, OnlyPatentFieldColumnsAreReadAndOthersAreRefusedWithAMessage) {
    struct Case {
        Rows fields;
        bool read;            // the patents are read
        const char* message;  // the box shown, "" for none
    };
    const std::string notListed = "필드지정리스트에 보여줄 수 없는 필드가 있습니다.\n";
    // A name must match an allowed field exactly. filter_flag is a real column and is still
    // refused, as is Title because of its capital letter, and one refused name stops the whole
    // list even after a good one. A statement or a subquery in place of a name is refused in the
    // same way and is not put into the query.
    const std::vector<Case> cases = {
        {{{Q("appl_num"), Q("번호")}, {Q("appl_num"), Q("번호")}}, true, ""},
        {{}, false, "필드지정리스트에 선택된 필드가 없습니다."},
        {{{Q("appl_num"), Q("번호")}, {Q("filter_flag"), Q("x")}}, false, ""},
        {{{Q("title from ApplMainTemp; DROP TABLE CHT045; --"), Q("x")}}, false, ""},
        {{{Q("(select group_concat(name) from sqlite_master)"), Q("x")}}, false, ""},
        {{{Q("Title"), Q("x")}}, false, ""},
        {{{Q(""), Q("x")}}, false, ""},
    };
    Patent("KR1", Q("제목"), Q(""), Q(""));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        velt::db::Connection(m_database).execute("DELETE FROM CHT045");
        Insert("CHT045", cases[i].fields);
        // The messages of earlier cases stay in the script, so the count is remembered and just
        // the newer ones are looked at.
        const size_t before = m_script.messages().size();
        auto view = Open<CField2View>(kFieldList);
        const auto all = m_script.messages();
        const std::vector<velt::forms::testing::ShownMessage> messages(all.begin() + std::ptrdiff_t(before), all.end());
        if (cases[i].read) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(view->Snapshot()->m_nRows, 2);
            // A field chosen twice shows twice.
            EXPECT_EQ(ReadAll(Report("FAL/fal.html")).count("<p>KR1</td>"), 2);
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        // In a refused case an empty message stands for the general text followed by the refused
        // name in quotes. That name is taken from the last field of the case, so a new case must
        // put its bad name last.
        if (*cases[i].message)
            EXPECT_EQ(messages[0].prompt, cases[i].message);
        else
            EXPECT_EQ(messages[0].prompt, notListed + '"' + cases[i].fields.back()[0].toStdString() + '"');
        // A refusal leaves the captions in the snapshot and no patents, and the page keeps its
        // head and end without a table between them.
        EXPECT_EQ(view->Snapshot()->m_nRows, 1);
        EXPECT_FALSE(ReadAll(Report("FAL/fal.html")).contains("<table"));
        EXPECT_TRUE(ReadAll(Report("FAL/fal.html")).endsWith("<br><hr></b></font></p><p align=left>&nbsp;</p></body></html>"));
    }
    // The table is untouched by the refused names.
    EXPECT_NO_THROW(velt::db::Connection(m_database).execute("SELECT * FROM CHT045"));
}

TEST_F(ReportViewsTest, LongValuesBreakEverySixtyWidthUnitsBetweenCharacters) {
    // Width is counted as 1 for a Latin letter and 2 for a Hangul syllable, so sixty letters and
    // thirty syllables both fill a line exactly.
    const QString a60(60, u'a'), a61(61, u'a'), a120(120, u'a');
    const QString h30 = QString(30, QChar(0xAC00));  // 가 x 30 = width 60
    struct Case {
        QString value;
        QByteArray html;
    };
    // A break comes between pieces and not after the last one: 60 letters give none, 61 give one
    // with a single letter behind it, and 120 give one and not two. In the mixed case 1 + 29 x 2 =
    // 59, and the next syllable would reach 61, so it moves to the next line and leaves that line
    // one short.
    const std::vector<Case> cases = {
        {QString(), "&nbsp"},
        {a60, a60.toUtf8()},
        {a61, a60.toUtf8() + "<br>a"},
        {a120, a60.toUtf8() + "<br>" + a60.toUtf8()},
        {h30, h30.toUtf8()},
        {h30 + Q("나"), h30.toUtf8() + "<br>" + Q("나").toUtf8()},
        // An odd width before a Hangul syllable: the syllable moves whole to the next piece.
        {Q("a") + h30, (Q("a") + QString(29, QChar(0xAC00))).toUtf8() + "<br>" + Q("가").toUtf8()},
        // Escaping follows the cut, so an entity is never split.
        {QString(59, u'a') + Q("<b"), QByteArray(59, 'a') + "&lt;<br>b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(CField2View::CellHtml(c.value).toStdString(), c.html.toStdString());
    }
    // On the page: the snapshot keeps the value whole.
    Insert("CHT045", {{Q("abstract"), Q("초록")}});
    // The width is 60 + 60 + 2 = 122, so the page shows three pieces. The breaks belong to the
    // page alone; an export from the snapshot gets the value without them.
    Patent("KR1", Q(""), h30 + h30 + Q("다"), Q(""));
    auto view = Open<CField2View>(kFieldList);
    EXPECT_TRUE(ReadAll(Report("FAL/fal.html"))
                    .contains("<p>" + h30.toUtf8() + "<br>" + h30.toUtf8() + "<br>" + Q("다").toUtf8() + "</td>"));
    EXPECT_EQ(view->Snapshot()->m_ppCells[1][0], h30 + h30 + Q("다"));
}

TEST_F(ReportViewsTest, ValuesOverTheHelpersLimitAreCutAtACharacter) {
    // The text is 5000 syllables, or 10000 in width. What is kept is 4095 whole syllables, a width
    // of 8190, and the snapshot and the page hold the same shortened value.
    QString longText;
    for (int i = 0; i < 5000; ++i) longText += Q("가");  // 10000 width
    Insert("CHT044", {{Q("KR1"), Q("삼성"), longText}});
    auto view = Open<CAbstract2View>(kGistMap);
    const QString kept = view->Snapshot()->m_ppCells[1][2];
    EXPECT_EQ(kept, longText.left(4095));
    EXPECT_TRUE(ReadAll(Report("AM/am.html")).contains(kept.toUtf8() + "</td></tr>"));
}

// ---- saving ----

TEST_F(ReportViewsTest, TheSaveBaseIsTheChosenPathWithoutItsExtension) {
    struct Case {
        const char* chosen;
        const char* base;
    };
    // What counts is the last dot in the file name, not in the path: the folder my.reports keeps
    // its dot even when the name has none, and gist.v2.html loses just its final part. A name that
    // is nothing but an extension stays whole, since cutting it would leave no name to add page
    // numbers to.
    const Case cases[] = {
        {"/home/u/reports/gist.html", "/home/u/reports/gist"},
        {"/home/u/my.reports/gist.html", "/home/u/my.reports/gist"},
        {"/home/u/my.reports/gist", "/home/u/my.reports/gist"},
        {"/home/u/a b/요지 목록.html", "/home/u/a b/요지 목록"},
        {"/home/u/gist.v2.html", "/home/u/gist.v2"},
        {"/home/u/.html", "/home/u/.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPatentAbs2View::SaveBase(Q(c.chosen)).toStdString(), c.base) << c.chosen;
}

TEST_F(ReportViewsTest, SavedGistPagesLinkEachOtherByQuotedNamesInADottedFolderWithBlanks) {
    Insert("CHT043", {GistRow(Q("하나"), "KR1"), GistRow(Q("둘"), "KR2"), GistRow(Q("셋"), "KR3")});
    auto view = Open<CPatentAbs2View>(kGistPages);
    const std::filesystem::path folder = m_home.file("my.reports");
    std::filesystem::create_directories(folder);
    // The answer to the file dialog is set beforehand; the save below then takes this path as if
    // the user had chosen it.
    m_script.chooseFile((folder / "요지 목록.html").string());
    view->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());
    ASSERT_EQ(m_script.fileDialogs().size(), 1u);
    EXPECT_EQ(m_script.fileDialogs()[0].initDir, velt::win::documentsFolder())
        << "the first report page starts in the user's documents folder";
    // The saved pages take their names from the chosen one without its extension, followed by 0, 1
    // and 2. The chosen name itself is not written, which the next check confirms.
    const QString base = QString::fromStdString((folder / "요지 목록").string());
    EXPECT_FALSE(QFile::exists(QString::fromStdString((folder / "요지 목록.html").string())));
    const QByteArray middle = ReadAll(base + QStringLiteral("1.html"));
    // The file name as it must stand in a link: each Korean syllable is three percent-encoded
    // bytes of UTF-8, and the blank is %20.
    const QByteArray name = "%EC%9A%94%EC%A7%80%20%EB%AA%A9%EB%A1%9D";
    EXPECT_TRUE(middle.contains("<a href=\"" + name + "0.html\">&lt;&lt;</a>&nbsp;<a href=\"" + name +
                                "0.html\">&lt;</a>2/3<a href=\"" + name + "2.html\">&gt;</a>&nbsp;<a href=\"" + name +
                                "2.html\">&gt;&gt;</a>"))
        << middle.toStdString();
    // The window's own pages use links without quotes. A leftover of that form here would mean
    // that a saved page still points at the pal names.
    EXPECT_FALSE(middle.contains("href= "));
    EXPECT_TRUE(ReadAll(base + QStringLiteral("0.html")).contains("1/3"));
    EXPECT_TRUE(ReadAll(base + QStringLiteral("2.html")).contains("3/3&gt;&nbsp;&gt;&gt;"));
    // The link targets resolve to the saved files beside each other.
    const QUrl target = QUrl::fromLocalFile(base + QStringLiteral("1.html")).resolved(QUrl(QString::fromUtf8(name + "2.html")));
    EXPECT_EQ(target.toLocalFile(), base + QStringLiteral("2.html"));
}

// The window's own pages and their names in the report folder are output
// that every opening writes again: plain writes, never forced to the disk
// (a sync, a rename and a folder sync per page made the 20,000 gist pages
// of a large subject twenty times slower). Pages saved with "HTML로 저장"
// are the user's: each is forced to the disk once before it takes its name.
TEST_F(ReportViewsTest, TheWindowsOwnPagesAreNeverSyncedAndEachSavedPageIsSyncedOnce) {
    Insert("CHT043", {GistRow(Q("하나"), "KR1"), GistRow(Q("둘"), "KR2"), GistRow(Q("셋"), "KR3")});
    // The files synced in a folder (the save also remembers its folder in
    // the settings, which are synced as well).
    const auto fileSyncsIn = [](const std::filesystem::path& folder,
                                const std::vector<velt::testsupport::RecordedSync>& syncs) {
        std::vector<std::string> files;
        // Keeps the syncs of files that lie directly in the given folder, in the order in which
        // they happened. The order matters because the list is compared position by position with
        // the pages.
        for (const auto& sync : syncs)
            if (!sync.folder && std::filesystem::path(sync.path).parent_path() == folder) files.push_back(sync.path);
        return files;
    };
    // Declared outside the block so that the view outlives the first recording. That recording
    // ends with the block, before the save starts one of its own.
    std::unique_ptr<CPatentAbs2View> view;
    std::vector<velt::testsupport::RecordedSync> opening;
    {
        velt::testsupport::SyncRecording recording;
        // The first opening names the report folder's pages, the second
        // replaces them.
        Open<CPatentAbs2View>(kGistPages);
        view = Open<CPatentAbs2View>(kGistPages);
        opening = recording.recorded();
    }
    ASSERT_EQ(view->PageCount(), 3);
    EXPECT_TRUE(ReadAll(Report("PAL/pal2.html")).contains("3/3"));
    // Collects the paths for the failure text, so that a sync that should not have happened can be
    // traced to its file.
    std::string synced;
    for (const auto& sync : opening) synced += sync.path + " ";
    EXPECT_TRUE(opening.empty()) << synced;

    const std::filesystem::path folder = m_home.file("saved");
    std::filesystem::create_directories(folder);
    m_script.chooseFile((folder / "요지.html").string());
    velt::testsupport::SyncRecording recording;
    view->OnSaveHtml();
    const std::vector<velt::testsupport::RecordedSync> saving = recording.recorded();
    EXPECT_TRUE(m_script.messages().empty());
    std::vector<std::string> expected;
    for (const char* page : {"요지0.html", "요지1.html", "요지2.html"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / page)) << page;
        // A page is written and synced under a temporary name and takes its final name afterwards,
        // so the recorded path is the page's name with .part- and a varying end. The comparison
        // below therefore checks how each path begins.
        expected.push_back((folder / page).string() + ".part-");
    }
    std::vector<std::string> files = fileSyncsIn(folder, saving);
    ASSERT_EQ(files.size(), expected.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i].rfind(expected[i], 0), 0u) << files[i] << " for " << expected[i];
    // Syncing the files is not enough to keep their new names after a power loss; the folder that
    // holds the names has to be synced as well.
    bool folderSynced = false;
    for (const auto& sync : saving) folderSynced = folderSynced || (sync.folder && sync.path == folder.string());
    EXPECT_TRUE(folderSynced);
}

TEST_F(ReportViewsTest, WithoutGistRowsANoDataPageIsWrittenAndShownInsteadOfAnOlderOne) {
    Insert("CHT043", {GistRow(Q("하나"), "KR1"), GistRow(Q("둘"), "KR2")});
    // Opened with two patents and kept open while the table is emptied, so that the report folder
    // already has an older first page for the new view to replace.
    auto older = Open<CPatentAbs2View>(kGistPages);
    velt::db::Connection(m_database).execute("DELETE FROM CHT043");
    auto view = Open<CPatentAbs2View>(kGistPages);
    // The notice comes straight after the fixed head: there is no navigation and no table, and the
    // closing part is shorter than on a page with a patent.
    const QByteArray expected = GistHead() + "해당자료가 없습니다.</p></body></html>";
    EXPECT_EQ(ReadAll(Report("PAL/pal0.html")).toStdString(), expected.toStdString());
    EXPECT_EQ(ReadAll(view->ShownPath()), expected);
    EXPECT_EQ(Fake(*view).navigated.back(), QUrl::fromLocalFile(view->ShownPath()));
    EXPECT_EQ(view->Snapshot()->m_nRows, 1);
    // The earlier window still shows and leafs through its own pages.
    EXPECT_TRUE(ReadAll(older->ShownPath()).contains("1/2"));
    EXPECT_TRUE(ReadAll(older->ShownPath(QStringLiteral("pal1.html"))).contains("2/2"));
}

TEST_F(ReportViewsTest, EachWindowShowsAndSavesItsOwnPageWhileTheReportFolderHoldsTheLatest) {
    Insert("CHT039", {{Q("KR-EARLY"), Q("삼성"), Q("US1"), Q("US(1)")}});
    auto earlier = Open<CPFM2View>(kFamilyMap);
    // Changes the row behind the first window's back. The first window has its page already, so
    // the new number may show in the second window and in the report folder but not in the first.
    velt::db::Connection(m_database).execute("UPDATE CHT039 SET An = 'KR-LATER'");
    auto later = Open<CPFM2View>(kFamilyMap);
    EXPECT_TRUE(ReadAll(Report("PFM/pfm.html")).contains("KR-LATER"));
    EXPECT_NE(earlier->ShownPath(), later->ShownPath());
    EXPECT_TRUE(ReadAll(earlier->ShownPath()).contains("KR-EARLY"));
    const QString saved = Report("saved.html");
    m_script.chooseFile(saved.toStdString());
    // Saving from the first window after the second was opened shows which page is used: the file
    // must hold what this window shows and not the newer page of the report folder.
    earlier->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_TRUE(ReadAll(saved).contains("KR-EARLY"));
    EXPECT_FALSE(ReadAll(saved).contains("KR-LATER"));
    // The window's own pages go with the window.
    const QString shown = earlier->ShownPath();
    earlier.reset();
    EXPECT_FALSE(QFile::exists(shown));
    EXPECT_TRUE(QFile::exists(Report("PFM/pfm.html")));
}

TEST_F(ReportViewsTest, ACopyThatCannotBeWrittenSaysSoAndAReportFolderThatCannotBeWrittenIsTold) {
    Insert("CHT040", {{Q("KR1"), Q("삼성"), Q("제목"), Q("청구"), Q("")}});
    // Removes the folder that SetUp made, so the copy in the report folder cannot be written when
    // the view is opened.
    std::filesystem::remove_all(m_home.file("CPM"));
    auto view = Open<CCPM2View>(kClaimMap);
    auto messages = m_script.messages();
    ASSERT_EQ(messages.size(), 1u);
    // The reason in Korean and the file under it, without the system's
    // English words; titled as the main window ("Velt 2" before).
    EXPECT_EQ(messages[0].prompt, "HTML 보고서를 저장할 수 없습니다.\n파일이나 폴더가 없습니다.\n(" +
                                      Report("CPM/cpm.html").toStdString() + ")")
        << messages[0].prompt;
    EXPECT_EQ(messages[0].title, "VELT 2");
    // The window still shows the page it built, never an older file.
    EXPECT_TRUE(ReadAll(view->ShownPath()).contains("청구"));

    // The chosen folder does not exist, so this time the user's own save fails. Its message
    // advises running the analysis again and names no file, unlike the one for the report folder.
    m_script.chooseFile(Report("no such folder/copy.html").toStdString());
    view->OnSaveHtml();
    messages = m_script.messages();
    // The count includes the message from the opening, so the failed save has added exactly one.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].prompt, "저장하는데 문제가 생겼습니다.\n 분석을 다시하여 주십시오.");
    EXPECT_EQ(messages[1].title, "VELT 2.1");
    // A cancelled dialog writes nothing and says nothing.
    m_script.cancelFileDialog();
    view->OnSaveHtml();
    EXPECT_EQ(m_script.messages().size(), 2u);
}

TEST_F(ReportViewsTest, AReportFolderThatCannotBeWrittenIsToldOnceForAllTheGistPages) {
    Insert("CHT043", {GistRow(Q("하나"), "KR1(2000)"), GistRow(Q("둘"), "KR2(2001)"), GistRow(Q("셋"), "KR3(2002)")});
    std::filesystem::remove_all(m_home.file("PAL"));
    auto view = Open<CPatentAbs2View>(kGistPages);
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // The box names the first page, the one at which the writing failed first; the failures of the
    // other two pages are not reported.
    EXPECT_NE(prompts[0].find(Report("PAL/pal0.html").toStdString()), std::string::npos) << prompts[0];
    // Every page is still written for the window itself.
    ASSERT_EQ(view->PageCount(), 3);
    for (const char* page : {"pal0.html", "pal1.html", "pal2.html"})
        EXPECT_TRUE(QFile::exists(view->ShownPath(QString::fromLatin1(page)))) << page;
}

TEST_F(ReportViewsTest, TheSixAnalysesOpenTheirReportViews) {
    struct Case {
        int index;
        const char* className;
    };
    // Pairs the index of an analysis with the view class that must open for it. The classes are
    // looked up through ViewClassOfIndex, as a caller without the type would do it, and not
    // through the fixture's Open.
    const Case cases[] = {{kFamilyMap, "CPFM2View"},   {kClaimMap, "CCPM2View"},
                          {kGistPages, "CPatentAbs2View"}, {kGistMap, "CAbstract2View"},
                          {kFieldList, "CField2View"}, {kMoves, "CInvMove2View"}};
    Insert("CHT045", {{Q("appl_num"), Q("번호")}});
    for (const Case& c : cases) {
        const ViewClass viewClass = ViewClassOfIndex(c.index);
        ASSERT_TRUE(viewClass.create) << c.index;
        m_context->OpenSet(c.index, m_database);
        // The view is created without a parent widget, so the pointer here is its sole owner and
        // no parent deletes it a second time.
        std::unique_ptr<QWidget> view(viewClass.create(*m_context, c.index, nullptr));
        m_context->CloseSet();
        ASSERT_NE(view, nullptr);
        // The class name comes from Qt's meta-object and so gives the type that was really
        // created, although the factory returns a plain widget.
        EXPECT_STREQ(view->metaObject()->className(), c.className);
        auto* report = qobject_cast<CReportHtmlView*>(view.get());
        ASSERT_NE(report, nullptr);
        EXPECT_FALSE(report->ShownPath().isEmpty()) << c.className;
    }
}

}  // namespace
}  // namespace orbinal::views::test
