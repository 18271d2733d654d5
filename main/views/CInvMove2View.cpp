/*
 * Reads the movement rows once and turns them into two outputs, a snapshot and an HTML table.
 * LoadAndWritePages gives the same captions and padded rows to both, so the two agree.
 * BuildHtmlPage works on its arguments alone and touches no state of the view.
 */
#include "main/views/CInvMove2View.h"

#include "main/shell/CChartSnapshot.h"

#include <QStringList>

using namespace orbinal::views;

namespace {

constexpr int kColumns = 4;
// "발명자", "출원인", "출원기간", "출원건수".
constexpr int kCaptions[kColumns] = {65, 58, 66, 67};
// The caption cell of the count is one pixel wider than its data cells.
constexpr const char* kCaptionWidths[kColumns] = {"140", "141", "180", "121"};
constexpr const char* kDataWidths[kColumns] = {"140", "141", "180", "120"};

}  // namespace

CInvMove2View::CInvMove2View(ViewContext& context, int nIndex, QWidget* parent)
    : CReportHtmlView(context, nIndex, {ReportFolder::Iml, QStringLiteral("iml.html")}, parent) {}

void CInvMove2View::LoadAndWritePages() {
    std::vector<std::vector<QString>> rows = ReadFrameSet();
    // Brings each row to exactly four values: missing ones become empty strings, surplus ones are
    // cut. The snapshot and the page are both built from rows of this width.
    for (auto& row : rows) row.resize(kColumns);
    QStringList captions;
    for (int position : kCaptions) captions << Text(position);

    // The snapshot is one column wider than the data; the loop below puts a blank into that fifth
    // column.
    auto snapshot = NewListSnapshot(int(rows.size()), kColumns + 1, kColumns + 1, CChartSnapshot::kMatrix);
    PutCaptionsAndRows(*snapshot, captions, rows);
    // Row 0 holds the captions, so data row r sits at r + 1: with three rows the blanks go into
    // rows 1 to 3 of column 4.
    for (size_t r = 0; r < rows.size(); ++r) snapshot->m_ppCells[r + 1][kColumns] = QStringLiteral(" ");
    KeepSnapshot(std::move(snapshot));
    WritePage(QStringLiteral("iml.html"), BuildHtmlPage(ChartName(), captions, rows));
}

QByteArray CInvMove2View::BuildHtmlPage(const QString& name, const QStringList& captions,
                                        const std::vector<std::vector<QString>>& rows) {
    using namespace reportpage;
    QByteArray page;
    PutNamedHead(page, name);
    Put(page,
        ": </b></font><font size=4 color=#6666FF><b>VELT 2.1</b></font><font size=5 "
        "color=#6666FF><b><br><hr>&nbsp;</b></font><div align=left><table border cellpadding=0 cellspacing=0 "
        "bordercolor=blue><tr>");
    for (int c = 0; c < kColumns; ++c) {
        Put(page, "<td width=");
        Put(page, kCaptionWidths[c]);
        // One blank stands before the third caption, as the page has always had it.
        Put(page, c == 2 ? " height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b> "
                         : " height=31 align=center bgcolor=#CCCCFF><p><font color=#000099><b>");
        // value(c) gives an empty string past the end of the list, so too few captions leave empty
        // heading cells and cause no access out of range.
        PutValue(page, captions.value(c));
        Put(page, "</b></font></td>");
    }
    Put(page, "</tr>");
    PutListRows(page, rows, kDataWidths, kColumns);
    Put(page, "</table></div><p align=left>&nbsp;</p></body></html>");
    return page;
}
