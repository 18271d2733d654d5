/*
 * Reads the rows of CHT040 once and uses them twice: first for the snapshot handed over with
 * KeepSnapshot, then for the HTML page written as cpm.html. BuildHtmlPage works from its arguments
 * alone, so the same captions and rows give the same page.
 */
#include "main/views/CCPM2View.h"

#include "main/shell/CChartSnapshot.h"

#include <QStringList>

using namespace orbinal::views;

namespace {

// Sizes the query result, both caption arrays and the page's loops, so a change here must reach
// all of them and the select.
constexpr int kColumns = 5;
// "특허번호", "출원인", "제목", "청구범위" and, on the page, "검토의견"; the
// snapshot names the last column "검토".
constexpr int kPageCaptions[kColumns] = {57, 58, 80, 62, 87};
constexpr int kSnapshotCaptions[kColumns] = {57, 58, 80, 62, 63};

}  // namespace

CCPM2View::CCPM2View(ViewContext& context, int nIndex, QWidget* parent)
    : CReportHtmlView(context, nIndex, {ReportFolder::Cpm, QStringLiteral("cpm.html")}, parent) {}

void CCPM2View::LoadAndWritePages() {
    const QString sql = QStringLiteral("select * from CHT040 order by rowid");
    const std::vector<std::vector<QString>> rows = ReadByQuery(sql, sql, kColumns);

    // The snapshot is one column wider than the query: 6 columns, with index 5 filled by blanks
    // below.
    auto snapshot = NewListSnapshot(int(rows.size()), kColumns + 1, kColumns + 1, CChartSnapshot::kList);
    QStringList snapshotCaptions;
    for (int position : kSnapshotCaptions) snapshotCaptions << Text(position);
    PutCaptionsAndRows(*snapshot, snapshotCaptions, rows);
    snapshot->m_pExtra[kColumns] = QStringLiteral(" ");
    // Data row r goes to cell row r + 1, because row 0 is not a data row.
    for (size_t r = 0; r < rows.size(); ++r) snapshot->m_ppCells[r + 1][kColumns] = QStringLiteral("   ");
    KeepSnapshot(std::move(snapshot));

    QStringList captions;
    for (int position : kPageCaptions) captions << Text(position);
    WritePage(QStringLiteral("cpm.html"), BuildHtmlPage(captions, rows));
}

// Each row must hold at least five values, since they are indexed unchecked; a missing caption
// merely comes out empty.
QByteArray CCPM2View::BuildHtmlPage(const QStringList& captions, const std::vector<std::vector<QString>>& rows) {
    using namespace reportpage;
    QByteArray page;
    Put(page, kMetaPrefix);
    Put(page,
        "Claim Point Map</title></head>\n<body bgcolor=white text=black link=blue vlink=purple alink=red><p "
        "align=left><font size=5 color=#6666FF><b>Claim Point Map - </b></font><font size=4 color=#6666FF><b>VELT "
        "2.1</b></font><font size=5 color=#6666FF><b><br><hr>&nbsp;</b></font><table border cellpadding=0 "
        "cellspacing=0 bordercolor=blue><tr><td width=100 bgcolor=#CCCCFF><p align=center><font size = 2 "
        "color=navy><b>");
    // Entry c closes caption c's cell and opens the next, so its width belongs to column c + 1:
    // the 320 in entry 2 widens column 3, the claims. The last entry ends the heading row instead.
    static const char* const kAfterCaption[kColumns] = {
        "</b></font></td><td width=100 bgcolor=#CCCCFF><p align=center><font size = 2 color=navy><b>",
        "</b></font></td><td width=100 bgcolor=#CCCCFF><p align=center><font size=2 color=navy><b>",
        "</b></font></td><td width=320 bgcolor=#CCCCFF><p align=center><font size = 2 color=navy><b>",
        "</b></font></td><td width=100 bgcolor=#CCCCFF><p align=center><font size = 2 color=navy><b>",
        "</b></font></td></tr>",
    };
    for (int c = 0; c < kColumns; ++c) {
        PutValue(page, captions.value(c));
        Put(page, kAfterCaption[c]);
    }
    for (const auto& row : rows) {
        for (int c = 0; c < kColumns; ++c) {
            const QString& value = row[size_t(c)];
            Put(page, c == 0 ? "<tr><td><p align=center>" : "<td><p align=center>");
            // A non-breaking space keeps an empty cell from collapsing, so its border is still
            // drawn.
            if (value.isEmpty()) {
                Put(page, "&nbsp;</td>");
            } else {
                Put(page, "<font size=2>");
                PutValue(page, value);
                Put(page, "</font></td>");
            }
            if (c == kColumns - 1) Put(page, "</tr>");
        }
    }
    Put(page, "</table><p>&nbsp;</p></body></html>");
    return page;
}
