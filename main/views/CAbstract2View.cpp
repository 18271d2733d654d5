/*
 * Reads the patent rows of one table and delivers them twice: as a snapshot kept for the chart and
 * as an HTML page. LoadAndWritePages does the reading and passes the same captions and rows to
 * both, while BuildHtmlPage only assembles bytes from its arguments.
 */
#include "main/views/CAbstract2View.h"

#include "main/shell/CChartSnapshot.h"

#include <QStringList>

using namespace orbinal::views;

namespace {

// Captions, widths and query values are matched by index, so a new column needs an entry in both
// arrays below.
constexpr int kColumns = 3;
// "특허번호", "출원인", "초록".
constexpr int kCaptions[kColumns] = {57, 58, 64};
constexpr const char* kWidths[kColumns] = {"164", "206", "417"};

}  // namespace

// The file name given here must match the one LoadAndWritePages writes.
CAbstract2View::CAbstract2View(ViewContext& context, int nIndex, QWidget* parent)
    : CReportHtmlView(context, nIndex, {ReportFolder::Am, QStringLiteral("am.html")}, parent) {}

void CAbstract2View::LoadAndWritePages() {
    const QString sql = QStringLiteral("select * from CHT044 order by rowid");
    const std::vector<std::vector<QString>> rows = ReadByQuery(sql, sql, kColumns);
    QStringList captions;
    for (int position : kCaptions) captions << Text(position);

    // An empty value reads as "&nbsp" in the snapshot (the page marks it the same).
    auto snapshot = NewListSnapshot(int(rows.size()), kColumns + 1, kColumns + 1, CChartSnapshot::kList);
    PutCaptionsAndRows(*snapshot, captions, rows, QStringLiteral("&nbsp"));
    // The snapshot is one column wider than the table; index 3 is that extra column.
    snapshot->m_pExtra[kColumns] = QStringLiteral(" ");
    KeepSnapshot(std::move(snapshot));
    WritePage(QStringLiteral("am.html"), BuildHtmlPage(ChartName(), captions, rows));
}

QByteArray CAbstract2View::BuildHtmlPage(const QString& name, const QStringList& captions,
                                         const std::vector<std::vector<QString>>& rows) {
    using namespace reportpage;
    QByteArray page;
    // The head leaves a bold and a font tag open, which the next literal closes after the name.
    PutNamedHead(page, name);
    Put(page,
        " - </b></font><font size=4 color=#6666FF><b>VELT 2.1</b></font><font size=5 "
        "color=#6666FF><b><br><hr>&nbsp;</b></font><div align=left><table border cellpadding=0 cellspacing=0 "
        "bordercolor=blue><tr>");
    for (int c = 0; c < kColumns; ++c) {
        Put(page, "<td width=");
        Put(page, kWidths[c]);
        Put(page, " height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>");
        // QStringList::value gives an empty text for a missing caption, where operator[] would be
        // out of range.
        PutValue(page, captions.value(c));
        Put(page, "</b></font></td>");
    }
    Put(page, "</tr>");
    // The rows get the same widths as the caption cells, which keeps the columns aligned.
    PutListRows(page, rows, kWidths, kColumns);
    Put(page, "</table></div><p align=left>&nbsp;</p></body></html>");
    return page;
}
