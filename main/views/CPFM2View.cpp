/*
 * Reads the family rows and hands them on twice, as a list snapshot and as one HTML table.
 * LoadAndWritePages fetches captions and rows once and uses the same data for both. BuildHtmlPage
 * is a function of its arguments alone and expects rows that already have four cells.
 */
#include "main/views/CPFM2View.h"

#include "main/shell/CChartSnapshot.h"

#include <QStringList>

using namespace orbinal::views;

namespace {

// "특허번호", "출원인", "대응특허", "지정국" in the frame's text table.
constexpr int kCaptions[] = {57, 58, 59, 60};
// The captions, the empty cell forms and the loops of the page all run to this count, so a further
// column means changing them together.
constexpr int kColumns = 4;

}  // namespace

CPFM2View::CPFM2View(ViewContext& context, int nIndex, QWidget* parent)
    : CReportHtmlView(context, nIndex, {ReportFolder::Pfm, QStringLiteral("pfm.html")}, parent) {}

void CPFM2View::LoadAndWritePages() {
    QStringList captions;
    for (int position : kCaptions) captions << Text(position);
    std::vector<std::vector<QString>> rows = ReadFrameSet();
    // BuildHtmlPage indexes the cells of a row without a check, so each row must be brought to
    // four cells first; missing ones become empty strings.
    for (auto& row : rows) row.resize(kColumns);

    auto snapshot = NewListSnapshot(int(rows.size()), kColumns + 1, kColumns + 1, CChartSnapshot::kList);
    PutCaptionsAndRows(*snapshot, captions, rows);
    // Fills the extra fifth column with a blank. The captions take row 0, so data row 0 goes to
    // snapshot row 1.
    for (size_t r = 0; r < rows.size(); ++r) snapshot->m_ppCells[r + 1][kColumns] = QStringLiteral(" ");
    KeepSnapshot(std::move(snapshot));
    WritePage(QStringLiteral("pfm.html"), BuildHtmlPage(captions, rows));
}

QByteArray CPFM2View::BuildHtmlPage(const QStringList& captions, const std::vector<std::vector<QString>>& rows) {
    using namespace reportpage;
    QByteArray page;
    Put(page, kMetaPrefix);
    Put(page,
        "Patent Family Map</title></head>\n<body bgcolor=white text=black link=blue vlink=purple alink=red><p "
        "align=left><font size=5 color=#6666FF><b>Patent Family Map - </b></font><font size=4 "
        "color=#6666FF><b>VELT 2.1</b></font><font size=5 color=#6666FF><b><br><hr>&nbsp;</b></font><table border "
        "cellpadding=0 cellspacing=0 bordercolor=blue><tr><td width=150 bgcolor=#CCCCFF><p align=center><font "
        "size=2 color=navy><b>");
    // The head above has already opened the first caption's cell, so the text that closes one cell
    // and opens the next goes in only from the second caption on. Four captions need three such
    // joints, and the last cell is closed after the loop.
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0)
            Put(page,
                "</b></font></td><td width=150 bgcolor=#CCCCFF><p align=center><font size =2 color=navy><b>");
        PutValue(page, captions.value(c));
    }
    Put(page, "</b></font></td></tr>");
    // The empty forms differ per column, as the page has always had them.
    static const char* const kEmpty[kColumns] = {
        "<tr><td width=150><p align=center>&nbsp</td>", "<td width=150><p align=center> &nbsp </td>",
        "<td width=150><p align=center>&nbsp</td>", "<td width=150><p align=center>&nbsp</td></tr>"};
    for (const auto& row : rows) {
        // Column 0 opens the table row and the last column closes it, in the filled and the empty
        // form alike, so any mix of filled and empty cells stays balanced. A row with only its
        // second value filled takes kEmpty[0], the filled form, kEmpty[2] and kEmpty[3], which
        // carries the closing tag.
        for (int c = 0; c < kColumns; ++c) {
            const QString& value = row[size_t(c)];
            if (value.isEmpty()) {
                Put(page, kEmpty[c]);
                continue;
            }
            Put(page, c == 0 ? "<tr><td width=150><p align=center><font size=2>"
                             : "<td width=150><p align=center><font size=2>");
            PutValue(page, value);
            Put(page, c == kColumns - 1 ? "</font></td></tr>" : "</font></td>");
        }
    }
    Put(page, "</table><p>&nbsp;</p></body></html>");
    return page;
}
