/*
 * Writes one HTML page per patent, each linked to the first, previous, next and last page, and
 * keeps the rows as a list snapshot. LoadAndWritePages stores the rows in m_rows and the text
 * common to the pages in m_fixed; AppendPage weaves these parts together with the links and values
 * of one row. OnSaveHtml builds its pages from the same two members, so it depends on
 * LoadAndWritePages having run. It passes another link function, because the saved files have
 * other names.
 */
#include "main/views/CPatentAbs2View.h"

#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellStrings.h"
#include "main/views/CReportPage.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

using namespace orbinal::views;

namespace {

// The analysis's name in the frame's text table ("특허요지리스트").
constexpr int kChartNamePosition = 11 + 42;
// "명칭", "특허종류", "출원인", "발명자", "출원번호(일)", "공개번호(일)",
// "공고번호(일)", "등록번호(일)", "IPC분류", "기술분류", "중요도", "우선권번호",
// "권리만료일", "대응특허", "검토", "초록", "청구범위", "기타".
constexpr int kCaptions[CPatentAbs2View::kColumns] = {68, 69, 58, 65, 70, 71, 72, 73, 74,
                                                      75, 76, 77, 78, 59, 63, 64, 62, 79};

// Each part ends inside an open value cell, so the value can follow at once and the next part
// begins by closing that cell. The table is six columns wide: here the caption takes one, its
// value three, and the next pair the last two. The marker %%s1%% stands where the caption goes.
constexpr const char* kPart4 =
    "<table border cellpadding=0 cellspacing=0 width=647 bordercolor=blue><tr><td width=78 height=29 "
    "bgcolor=#CCCCFF><p align=center><font size=2 color=#000066><b>%%s1%%</b></font></td><td width=396 height=29 "
    "colspan=3><p><font size=2>";
// Continues the same table row, since it closes only the cell. The parts that begin a new row
// carry the closing and opening row tags as well.
constexpr const char* kPart6 =
    "</font></td><td width=72 height=29 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=73 height=29><p><font size=2>";
constexpr const char* kPart8 =
    "</font></td></tr><tr><td width=78 height=29 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=202 height=29><p><font size=2>";
// The value spans three columns, which fills the row of six after two captions and one value.
constexpr const char* kPart10 =
    "</font></td><td width=77 height=29 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=262 height=29 colspan=3><p><font size=2>";
constexpr const char* kPart12 =
    "</font></td></tr><tr><td width=78 height=28 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=202 height=28><p><font size=2>";
constexpr const char* kPart14 =
    "</font></td><td width=77 height=28 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=262 height=28 colspan=3><p><font size=2>";
// Used together with kPart24 to put three pairs into one row. The value therefore spans a single
// column here, unlike in kPart14.
constexpr const char* kPart22 =
    "</font></td><td width=77 height=28 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=105 height=28><p><font size=2>";
constexpr const char* kPart24 =
    "</font></td><td width=72 height=28 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=73 height=28><p><font size=2>";
// One caption with its value across the other five columns, so the pair has a row of its own.
constexpr const char* kPart30 =
    "</font></td></tr><tr><td width=78 height=32 bgcolor=#CCCCFF><p align=center><font size=2 "
    "color=#000066><b>%%s1%%</b></font></td><td width=553 height=32 colspan=5><p><font size=2>";
// From here on the caption stands above the value in a single cell across all six columns. The
// value lies in a paragraph of its own, which the part that follows closes along with the cell.
constexpr const char* kPart32 =
    "</font></td></tr><tr><td width=637 height=104 valign=top colspan=6><p><font size=2 "
    "color=#000066><b>&lt;%%s1%%&gt;<br><br></b></font></p><p><font size=2>";
constexpr const char* kPart34 =
    "</font></p></td></tr><tr><td width=637 valign=top colspan=6><p><font size=2 "
    "color=#000066><b>&lt;%%s1%%&gt;<br><br></b></font></p><p><font size=2>";
// Unlike kPart34, this has no line breaks after the caption.
constexpr const char* kPart38 =
    "</font></p></td></tr><tr><td width=637 valign=top colspan=6><p><font size=2 "
    "color=#000066><b>&lt;%%s1%%&gt;</b></font></p><p><font size=2>";
// The even parts 4 to 38, one before each of the 18 values.
constexpr const char* kCaptionParts[CPatentAbs2View::kColumns] = {
    kPart4,  kPart6,  kPart8,  kPart10, kPart12, kPart14, kPart8,  kPart10, kPart12,
    kPart22, kPart24, kPart12, kPart14, kPart30, kPart32, kPart34, kPart34, kPart38};
// Closes the cell of the last value, then the table and the page.
constexpr const char* kPart40 = "</font></p></td></tr></table><p>&nbsp;</p></body></html>";

// Puts the caption into a part. This is done once per caption when the fixed parts are made, so
// the pages need no replacing of their own.
QByteArray WithCaption(const char* part, const QString& caption) {
    QByteArray text(part);
    text.replace("%%s1%%", PageValue(caption).toUtf8());
    return text;
}

}  // namespace

CPatentAbs2View::CPatentAbs2View(ViewContext& context, int nIndex, QWidget* parent)
    : CReportHtmlView(context, nIndex, {ReportFolder::Pal, QStringLiteral("pal0.html")}, parent) {}

// Page numbers in file names count from 0, so three patents give pal0.html to pal2.html.
QString CPatentAbs2View::PageFile(int i) {
    return QStringLiteral("pal") + QString::number(i) + QStringLiteral(".html");
}

// AppendPage writes the address straight after "href=", so the blank at the start falls between
// the equals sign and the unquoted name, where HTML allows it.
QByteArray CPatentAbs2View::PageLink(int i) {
    return " pal" + QByteArray::number(i) + ".html";
}

// The order of kCaptions has to match the order of the columns in the rows, because AppendPage
// sets caption c before value c.
QStringList CPatentAbs2View::Captions() const {
    QStringList captions;
    for (int position : kCaptions) captions << Text(position);
    return captions;
}

// Returns the parts in the order AppendPage indexes them: the head at 0, the part before value c
// at c + 1, and the end of the page at kColumns + 1, which is 19. The head stops inside an open
// paragraph, where the links or the message of an empty list go.
std::vector<QByteArray> CPatentAbs2View::FixedParts(const QString& name, const QStringList& captions) {
    std::vector<QByteArray> fixed;
    QByteArray head;
    reportpage::PutNamedHead(head, name);
    reportpage::Put(head,
                    " - </b></font><font size=4 color=#6666FF><b>VELT 2.1</b></font><font size=5 "
                    "color=#6666FF><b><br></b></font><hr></p><p align=left>&nbsp;");
    fixed.push_back(head);
    for (int c = 0; c < kColumns; ++c) fixed.push_back(WithCaption(kCaptionParts[c], captions.value(c)));
    fixed.push_back(kPart40);
    return fixed;
}

QByteArray CPatentAbs2View::BuildPage(const std::vector<QByteArray>& fixed, int i, int n,
                                      const std::vector<QString>& row, const LinkTarget& link) {
    QByteArray page;
    AppendPage(page, fixed, i, n, row, link);
    return page;
}

// Adds page i of n to the buffer without clearing it, so a caller that reuses the buffer must
// empty it first. Needs 0 <= i < n. Page 0 of 3 shows plain arrows, "1/3", then links to pages 1
// and 2; page 2 shows links to 0 and 1, "3/3", then plain arrows. A single page has no links at
// all.
void CPatentAbs2View::AppendPage(QByteArray& page, const std::vector<QByteArray>& fixed, int i, int n,
                                 const std::vector<QString>& row, const LinkTarget& link) {
    page += fixed[0];
    if (i == 0) {
        page += "&lt;&lt; &lt;";
    } else {
        page += "<a href=";
        page += link(0);
        page += ">&lt;&lt;</a>&nbsp;<a href=";
        page += link(i - 1);
        page += ">&lt;</a>";
    }
    page += QByteArray::number(i + 1);
    page += '/';
    page += QByteArray::number(n);
    if (i + 1 == n) {
        page += "&gt;&nbsp;&gt;&gt;";
    } else {
        page += "<a href=";
        page += link(i + 1);
        page += ">&gt;</a>&nbsp;<a href=";
        page += link(n - 1);
        page += ">&gt;&gt;</a>";
    }
    for (int c = 0; c < kColumns; ++c) {
        page += fixed[size_t(c) + 1];
        // A row shorter than the table counts as having empty values at its end, so its length
        // needs no padding beforehand.
        if (size_t(c) >= row.size() || row[size_t(c)].isEmpty())
            page += "&nbsp";
        else
            reportpage::PutValue(page, row[size_t(c)]);
    }
    page += fixed[kColumns + 1];
}

// Consists of the common head, the message and the closing tags; the first of these ends the
// paragraph that the head left open.
QByteArray CPatentAbs2View::NoDataPage(const std::vector<QByteArray>& fixed, const QString& message) {
    QByteArray page = fixed[0];
    reportpage::PutValue(page, message);
    page += "</p></body></html>";
    return page;
}

void CPatentAbs2View::LoadAndWritePages() {
    // Kept in a member because OnSaveHtml writes its pages from these rows later without reading
    // them again.
    m_rows = ReadRows();
    const QStringList captions = Captions();

    auto snapshot = NewListSnapshot(int(m_rows.size()), kColumns + 1, kColumns + 1, CChartSnapshot::kList);
    PutCaptionsAndRows(*snapshot, captions, m_rows);
    snapshot->m_ppCells[0][kColumns] = QStringLiteral(" ");
    snapshot->m_pExtra[kColumns] = QStringLiteral(" ");
    KeepSnapshot(std::move(snapshot));

    // Needed even when there are no rows, since NoDataPage takes its head from the first part.
    m_fixed = FixedParts(Text(kChartNamePosition), captions);
    const int n = int(m_rows.size());
    if (n == 0) {
        // Never the first page of an earlier analysis.
        WritePage(PageFile(0), NoDataPage(m_fixed, orbinal::ShellString(orbinal::IDS_NO_REPORT_ROWS)));
        return;
    }
    // One page in memory at a time, built in the same buffer.
    QByteArray page;
    for (int i = 0; i < n; ++i) {
        page.resize(0);
        AppendPage(page, m_fixed, i, n, m_rows[size_t(i)], &PageLink);
        // Stops at the first page that cannot be written. The pages before it stay in place, and
        // their links to later pages are already set.
        if (!WritePage(PageFile(i), page)) break;
    }
}

std::vector<std::vector<QString>> CPatentAbs2View::ReadRows() {
    // In the order of column E (the number and date of the application) as
    // the database sorts it (its collation).
    return ReadSortedByQuery(QStringLiteral("CHT043"), QStringLiteral("*"), kColumns, QStringLiteral("E"));
}

// Removes the extension of the file name only: "a.b/list.html" has its dot at 4 in a name of 9
// characters, so 5 are cut and "a.b/list" remains. "a.b/list" itself comes back unchanged.
QString CPatentAbs2View::SaveBase(const QString& chosenPath) {
    const QString name = QFileInfo(chosenPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name that starts with its only dot has no extension; dots of the
    // folders are no extension either.
    return dot > 0 ? chosenPath.left(chosenPath.size() - (name.size() - dot)) : chosenPath;
}

// Saves the pages under a path the user picks; an empty path ends it with nothing written.
// Choosing "list.html" for three rows gives list0.html, list1.html and list2.html beside each
// other.
void CPatentAbs2View::OnSaveHtml() {
    const QString path = AskSavePath();
    if (path.isEmpty()) return;
    const QString base = SaveBase(path);
    const QString baseName = QFileInfo(base).fileName();
    // The saved pages lie side by side: each links the others by file name,
    // quoted and made safe as an address.
    const LinkTarget link = [&baseName](int i) {
        const QString name = baseName + QString::number(i) + QStringLiteral(".html");
        // Percent encoding turns a blank into %20 but leaves the listed characters as they are,
        // among them the ampersand. HtmlEscape then deals with those that have a meaning in HTML.
        // The quotes belong to the address, because AppendPage adds none.
        return '"' + HtmlEscape(QString::fromUtf8(QUrl::toPercentEncoding(name, "-._~!$&'()*+,;=@"))).toUtf8() + '"';
    };
    const int n = int(m_rows.size());
    if (n == 0) {
        // An empty result from WriteFile means success; any text is taken as a failure and shown
        // to the user.
        if (!CReportPage::WriteFile(base + QStringLiteral("0.html"),
                                    NoDataPage(m_fixed, orbinal::ShellString(orbinal::IDS_NO_REPORT_ROWS)))
                 .isEmpty())
            ShowSaveFailed();
        return;
    }
    QByteArray page;
    for (int i = 0; i < n; ++i) {
        const QString file = base + QString::number(i) + QStringLiteral(".html");
        page.resize(0);
        AppendPage(page, m_fixed, i, n, m_rows[size_t(i)], link);
        // The first failure is reported once and ends the saving, so the user does not get a
        // message for each remaining page. Files already written are left where they are.
        if (!CReportPage::WriteFile(file, page).isEmpty()) {
            ShowSaveFailed();
            return;
        }
    }
}
