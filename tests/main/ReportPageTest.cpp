// The analysis report page: its three forms written part by part for one
// snapshot, escaping, line ends and the writing of the file.
#include "main/shell/CChartSnapshot.h"
#include "main/views/CReportPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orbinal::views::test {
namespace {

// A 2 x 2 snapshot with an empty cell and a value that is markup.
CChartSnapshot Snapshot() {
    // The title contains angle brackets so that the page head has something to escape. The last
    // argument comes back as the picture's base name: 0503140509 is expected as 0503140509.bmp.
    CChartSnapshot s(2, 2, 0, QStringLiteral("출원인_연도(매)(반도체 <신규>)"), QStringLiteral("0503140509"));
    // Row 0 holds the captions. Row 1 has a null cell, which the forms of the page write
    // differently, and a cell made of characters that must come out escaped.
    s.m_ppCells = {{QStringLiteral("출원인"), QStringLiteral("1998")}, {QString(), QStringLiteral("<b>&")}};
    s.m_strFilterInfo = QStringLiteral("출원년도 >= 1995");
    s.m_strConditionInfo = QStringLiteral("A&B");
    return s;
}

const CReportPage::Sections kSections{QStringLiteral("차트"), QStringLiteral("필터링 정보"),
                                      QStringLiteral("조건 정보"), QStringLiteral("검토의견")};

// The parts as the page gives them, with the values escaped by hand.
const char* const kHead =
    "<html>\n<head>\n<meta charset=\"utf-8\">\n<title>출원인_연도(매)(반도체 &lt;신규&gt;)</title>\n"
    "<body bgcolor=white text=black>\n<hr>\n<table border=1 bordercolor=blue>\n<tr>\n"
    "<td width=700 height=69 bgcolor=#ccccFF>\n<p><b><font size=4>Velterion(VELT) 2.0</font></b></p>\n</td>\n"
    "</tr>\n<tr>\n<td width=964 height=45><p>출원인_연도(매)(반도체 &lt;신규&gt;)</p>\n</td>\n</tr>\n</table>\n";
const char* const kTable = "<table border=1 bordercolor=blue cellspacing=0>\n";
// A finished row has no line end after it, so the next row starts on the same line. The exact
// comparisons below depend on this.
const char* const kRow0 = "<tr>\n<td>\n<p>출원인</p>\n</td>\n<td>\n<p>1998</p>\n</td>\n</tr>";
const char* const kEnd = "<hr>\n</body>\n</html>";

// Closes the data table and builds the three sections after it. The argument first is the number
// that follows the Data section: 3 for the form with the picture (1 chart, 2 Data, then 3 to 5)
// and 2 for the other forms (1 Data, then 2 to 4).
std::string Sections(int first, const char* review) {
    const std::string n2 = std::to_string(first), n3 = std::to_string(first + 1), n4 = std::to_string(first + 2);
    return "</table>\n <br><br><p><font size=4 color=red><b>" + n2 +
           ".필터링 정보</b></font></p>\n출원년도 &gt;= 1995<br>"
           "<br><br><p><font size=4 color=red><b>" +
           n3 +
           ".조건 정보</b></font></p>\n A&amp;B<br>"
           "<p><font size=4 color=red><b>" +
           n4 + ".검토의견</b></font></p>\n<br> " + review + "<br>";
}

TEST(ReportPage, EachFormOfATwoByTwoSnapshotReadsAsExpected) {
    // The review arrives with a Windows line end, and the page must carry a bare line feed in its
    // place. The check for carriage returns at the end of the loop covers the rest of the page.
    const QString review = QStringLiteral("성장기 <진입>\r\n확인 & 검토");
    const char* reviewHtml = "성장기 &lt;진입&gt;\n확인 &amp; 검토";
    struct Case {
        CReportPage::Form form;
        std::string expected;
    };
    // Two things tell the forms apart. The null cell becomes a no-break space with kBlankCells and
    // an empty paragraph with the other two, and the chart section of kWithPicture moves Data from
    // number 1 to number 2.
    const Case cases[] = {
        {CReportPage::kWithPicture, std::string(kHead) + "<font size=4 color=red><b><p>1.차트</p></b></font>\n" +
                                        "<p><img src=\"0503140509.bmp\" width=690 height=386 border=0></p>" +
                                        "<font size=4 color=red><p><b>2.Data</b></p></font>\n" + kTable + kRow0 +
                                        "<tr>\n<td>\n<p></p>\n</td>\n<td>\n<p>&lt;b&gt;&amp;</p>\n</td>\n</tr>" +
                                        Sections(3, reviewHtml) + kEnd},
        {CReportPage::kBlankCells, std::string(kHead) + "<font size=4 color=red><p><b>1.Data</b></p></font>\n" +
                                       kTable + kRow0 +
                                       "<tr>\n<td>\n<p>&nbsp;</p>\n</td>\n<td>\n<p>&lt;b&gt;&amp;</p>\n</td>\n</tr>" +
                                       Sections(2, reviewHtml) + kEnd},
        {CReportPage::kPlain, std::string(kHead) + "<font size=4 color=red><p><b>1.Data</b></p></font>\n" + kTable +
                                  kRow0 + "<tr>\n<td>\n<p></p>\n</td>\n<td>\n<p>&lt;b&gt;&amp;</p>\n</td>\n</tr>" +
                                  Sections(2, reviewHtml) + kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.form));
        const QByteArray page = CReportPage::OfSnapshot(Snapshot(), review, c.form, kSections);
        EXPECT_EQ(page.toStdString(), c.expected);
        EXPECT_FALSE(page.contains('\r'));
    }
}

TEST(ReportPage, EscapingKeepsTextAsWritten) {
    struct Case {
        const char* in;
        const char* text;
        const char* attribute;
    };
    // An ampersand is escaped even where the input already looks like an entity, so the reader
    // sees the text as it was typed. The two expected columns differ in the double quote, which is
    // escaped for attributes and left alone in text; the single quote stays in both.
    const Case cases[] = {
        {"", "", ""},
        {"a<b>&c", "a&lt;b&gt;&amp;c", "a&lt;b&gt;&amp;c"},
        {"&nbsp;", "&amp;nbsp;", "&amp;nbsp;"},
        {"\"삼성\" 'x'", "\"삼성\" 'x'", "&quot;삼성&quot; 'x'"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEscape(QString::fromUtf8(c.in)).toStdString(), c.text);
        EXPECT_EQ(HtmlEscape(QString::fromUtf8(c.in), true).toStdString(), c.attribute);
    }
}

TEST(ReportPage, ASnapshotOfHeadsOnlyOrWithoutColumnsGivesItsRowsEmpty) {
    CChartSnapshot heads(1, 3, 0, QStringLiteral("T"), QString());
    // The captions are the whole content here, so the one data row counted below is the caption
    // row.
    heads.m_ppCells[0] = {QStringLiteral("특허번호"), QStringLiteral("인용횟수"), QStringLiteral("인용된특허[출원인]")};
    QByteArray page = CReportPage::OfSnapshot(heads, {}, CReportPage::kPlain, kSections);
    EXPECT_EQ(page.count("<tr>\n"), 1 + 2);  // two rows of the header table, one data row
    EXPECT_TRUE(page.contains("<p>인용된특허[출원인]</p>"));

    // With two rows and no columns each row is still opened and closed, and the table is still
    // ended, so the page stays well nested.
    CChartSnapshot noColumns(2, 0, 0, QStringLiteral("T"), QString());
    page = CReportPage::OfSnapshot(noColumns, {}, CReportPage::kBlankCells, kSections);
    EXPECT_TRUE(page.contains("<tr>\n</tr><tr>\n</tr></table>"));
}

TEST(ReportPage, RowsOfMarkupStayMarkup) {
    CReportPage page(CReportPage::kPlain, kSections);
    // AddRowHtml takes cells that are already page text and does not escape them; that is how a
    // cell can hold a line break. The caller has to escape each value before joining them, as done
    // here.
    page.AddRowHtml({HtmlEscape(QStringLiteral("A<1>")) + QStringLiteral("<br>") + HtmlEscape(QStringLiteral("B"))});
    EXPECT_EQ(page.Bytes().toStdString(), "<tr>\n<td>\n<p>A&lt;1&gt;<br>B</p>\n</td>\n</tr>");
}

TEST(ReportPage, AFileIsWrittenWholeOrNotAtAll) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("보고서.html"));
    // An empty string from WriteFile means success; on failure it holds the reason. The second
    // call writes to the same name and must replace the first text, not add to it.
    EXPECT_EQ(CReportPage::WriteFile(path, "first"), QString());
    EXPECT_EQ(CReportPage::WriteFile(path, "second"), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));

    // A folder that does not exist: the reason, and nothing written.
    const QString missing = dir.filePath(QStringLiteral("없는 폴더/r.html"));
    EXPECT_FALSE(CReportPage::WriteFile(missing, "x").isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    // A page whose name is a folder: the reason; the folder stays a folder.
    QDir(dir.path()).mkdir(QStringLiteral("page.html"));
    // The target cannot be replaced because a folder has its name, so the call must report a
    // reason and leave the folder in place.
    EXPECT_FALSE(CReportPage::WriteFile(dir.filePath(QStringLiteral("page.html")), "x").isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("page.html"))).isDir());
}

}  // namespace
}  // namespace orbinal::views::test
