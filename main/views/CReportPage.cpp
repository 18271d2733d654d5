/*
 * Builds an HTML report in memory: each Add call converts its text to UTF-8 and appends it to one
 * byte array, and nothing already appended is changed later. The parts depend on their order,
 * because AddTableStart opens a table that stays open through the rows until AddFilter closes it.
 * OfSnapshot makes the calls in the required order for a stored snapshot. WriteFile is separate
 * and static, so it takes the bytes of a page however they were built.
 */
#include "main/views/CReportPage.h"

#include "main/shell/CChartSnapshot.h"

#include "platform/base/FileWriting.h"

#include <QFile>

#include <utility>

namespace orbinal::views {

// The pair "\r\n" is replaced before the lone "\r"; the other way round one line end would become
// two. "a\r\nb\rc" comes out as "a\nb\nc".
QString PageValue(const QString& text) {
    QString value = HtmlEscape(text);
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(u'\r', u'\n');
    return value;
}

// Works in one pass over the source, so the "&" of an entity just written is not escaped again.
// Text that is escaped already does get escaped a second time: "&lt;" becomes "&amp;lt;". A value
// must therefore pass through here exactly once.
QString HtmlEscape(const QString& text, bool attribute) {
    QString out;
    // Room for an eighth more than the source, 900 characters for 800; a text with more entities
    // just makes the string grow.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                out += QStringLiteral("&amp;");
                break;
            case u'<':
                out += QStringLiteral("&lt;");
                break;
            case u'>':
                out += QStringLiteral("&gt;");
                break;
            case u'"':
                // Single quotes are left alone in both modes, so an attribute filled from here has
                // to be enclosed in double quotes, as AddPicture does.
                if (attribute) {
                    out += QStringLiteral("&quot;");
                    break;
                }
                out += c;
                break;
            default:
                out += c;
        }
    }
    return out;
}

CReportPage::CReportPage(Form form, Sections sections) : m_form(form), m_sections(std::move(sections)) {}

void CReportPage::Append(const QString& text) {
    m_page += text.toUtf8();
}

QString CReportPage::Number(int sectionWithoutPicture) const {
    return QString::number(m_form == kWithPicture ? sectionWithoutPicture + 1 : sectionWithoutPicture);
}

void CReportPage::AddHead(const QString& title) {
    const QString t = PageValue(title);
    Append(QStringLiteral("<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + t +
           QStringLiteral("</title>\n<body bgcolor=white text=black>\n<hr>\n<table border=1 bordercolor=blue>\n<tr>\n"
                          "<td width=700 height=69 bgcolor=#ccccFF>\n<p><b><font size=4>Velterion(VELT) 2.0</font></b>"
                          "</p>\n</td>\n</tr>\n<tr>\n<td width=964 height=45><p>") +
           t + QStringLiteral("</p>\n</td>\n</tr>\n</table>\n"));
    // This heading has its 1 written out, which is why Number adds one to the later sections in
    // this form: the filter section is 3 here and 2 in the other forms.
    if (m_form == kWithPicture)
        Append(QStringLiteral("<font size=4 color=red><b><p>1.") + PageValue(m_sections.chart) +
               QStringLiteral("</p></b></font>\n"));
}

void CReportPage::AddPicture(const QString& timestamp, QSize size) {
    if (m_form != kWithPicture) return;
    // QSize counts as empty when either side is zero or negative, so a default-constructed size or
    // 0 x 386 also falls back to the standard size.
    if (size.isEmpty()) size = kPictureSize;
    Append(QStringLiteral("<p><img src=\"") + HtmlEscape(timestamp, true) + QStringLiteral(".bmp\" width=") +
           QString::number(size.width()) + QStringLiteral(" height=") + QString::number(size.height()) +
           QStringLiteral(" border=0></p>"));
}

void CReportPage::AddTableStart() {
    Append(QStringLiteral("<font size=4 color=red><p><b>") + Number(1) +
           QStringLiteral(".Data</b></p></font>\n<table border=1 bordercolor=blue cellspacing=0>\n"));
}

// The blank entity must bypass PageValue, which would turn its "&" into visible text. A cell
// holding just a space is not empty and is written as it stands.
void CReportPage::AddRow(const std::vector<QString>& cells) {
    QStringList html;
    html.reserve(qsizetype(cells.size()));
    for (const QString& cell : cells)
        html << (m_form == kBlankCells && cell.isEmpty() ? QStringLiteral("&nbsp;") : PageValue(cell));
    AddRowHtml(html);
}

void CReportPage::AddRowHtml(const QStringList& htmlCells) {
    QString row = QStringLiteral("<tr>\n");
    for (const QString& cell : htmlCells) row += QStringLiteral("<td>\n<p>") + cell + QStringLiteral("</p>\n</td>\n");
    row += QStringLiteral("</tr>");
    Append(row);
}

// Closes the table first, so the last row must have been added by now; a row appended afterwards
// would lie outside the table.
void CReportPage::AddFilter(const QString& filter) {
    Append(QStringLiteral("</table>\n <br><br><p><font size=4 color=red><b>") + Number(2) + u'.' +
           PageValue(m_sections.filter) + QStringLiteral("</b></font></p>\n") + PageValue(filter) +
           QStringLiteral("<br>"));
}

void CReportPage::AddCondition(const QString& condition) {
    Append(QStringLiteral("<br><br><p><font size=4 color=red><b>") + Number(3) + u'.' +
           PageValue(m_sections.condition) + QStringLiteral("</b></font></p>\n ") + PageValue(condition) +
           QStringLiteral("<br>"));
}

void CReportPage::AddReview(const QString& review) {
    Append(QStringLiteral("<p><font size=4 color=red><b>") + Number(4) + u'.' + PageValue(m_sections.review) +
           QStringLiteral("</b></font></p>\n<br> ") + PageValue(review) + QStringLiteral("<br>"));
}

void CReportPage::AddEnd() {
    Append(QStringLiteral("<hr>\n</body>\n</html>"));
}

QByteArray CReportPage::OfSnapshot(const CChartSnapshot& snapshot, const QString& review, Form form,
                                   const Sections& sections, QSize pictureSize) {
    CReportPage page(form, sections);
    page.AddHead(snapshot.m_strTitle);
    page.AddPicture(snapshot.m_strTimestamp, pictureSize);
    page.AddTableStart();
    // Declared outside the loop so that the reference taken for a missing row stays valid while
    // AddRow uses it.
    const std::vector<QString> noCells;
    // The snapshot's row count sets the number of table rows, not the number of stored cell rows:
    // a count of 5 with nothing stored still gives five empty rows.
    for (int r = 0; r < snapshot.m_nRows; ++r) {
        // A snapshot without columns keeps no cells: its rows are empty.
        const std::vector<QString>& cells =
            size_t(r) < snapshot.m_ppCells.size() ? snapshot.m_ppCells[size_t(r)] : noCells;
        page.AddRow(cells);
    }
    page.AddFilter(snapshot.m_strFilterInfo);
    page.AddCondition(snapshot.m_strConditionInfo);
    page.AddReview(review);
    page.AddEnd();
    return page.Bytes();
}

QString CReportPage::WriteFile(const QString& path, const QByteArray& page) {
    // The path is converted to the platform's file name encoding, while the page is passed as a
    // view with its explicit length, so it is not copied and must outlive the call.
    const velt::FileFailure failure =
        velt::writeFileWhole(std::filesystem::path(QFile::encodeName(path).toStdString()),
                             std::string_view(page.constData(), std::size_t(page.size())));
    return failure ? QString::fromStdString(failure.reason()) : QString();
}

}  // namespace orbinal::views
