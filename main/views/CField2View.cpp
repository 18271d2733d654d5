#include "main/views/CField2View.h"

#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/views/CReportPage.h"
#include "platform/text/Cp949Width.h"
#include "shared/PatentFields.h"

#include <string_view>

using namespace orbinal::views;

CField2View::CField2View(ViewContext& context, int nIndex, QWidget* parent)
    : CReportHtmlView(context, nIndex, {ReportFolder::Fal, QStringLiteral("fal.html")}, parent) {}

QByteArray CField2View::CellHtml(const QString& value) {
    QByteArray html;
    AppendCellHtml(html, value);
    return html;
}

void CField2View::AppendCellHtml(QByteArray& html, const QString& value) {
    if (value.isEmpty()) {
        html += "&nbsp";
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    std::string_view rest(utf8.constData(), size_t(utf8.size()));
    while (!rest.empty()) {
        const std::string_view piece = velt::text::cutToCp949Width(rest, kWrapWidth);
        if (piece.empty()) break;  // cannot happen: no character is wider than a piece
        rest.remove_prefix(piece.size());
        // Each piece escaped on its own, so an entity is never split.
        reportpage::PutValue(html, piece);
        if (!rest.empty()) html += "<br>";
    }
}

QStringList CField2View::RefusedColumns(const QStringList& columns) {
    QStringList refused;
    for (const QString& column : columns)
        if (!velt::fields::patentFieldOfColumn(column.toStdString())) refused << column;
    return refused;
}

QString CField2View::ColumnList(const QStringList& columns) {
    return columns.join(QStringLiteral(", "));
}

void CField2View::LoadAndWritePages() {
    for (const auto& row : ReadFrameSet()) {
        m_columns << (row.size() > 0 ? row[0] : QString());
        m_captions << (row.size() > 1 ? row[1] : QString());
    }
    const int fields = int(m_columns.size());
    std::vector<std::vector<QString>> rows;
    // Only the patent fields' columns go into the statement.
    const QStringList refused = RefusedColumns(m_columns);
    if (fields == 0)
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_NO_FIELDS_CHOSEN), QStringLiteral("VELT 2.1"));
    else if (!refused.isEmpty()) {
        // Each name in quotes, so that an empty or blank one shows too.
        QStringList names;
        for (const QString& name : refused) names << u'"' + name + u'"';
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_FIELD_NOT_LISTED, names.join(u'\n')),
                            QStringLiteral("VELT 2.1"));
    }
    else {
        // The patents by their application numbers, as the other lists
        // and the editors list them: the working copy holds them in the
        // order they were stored, in which an edited record, stored again,
        // comes last.
        rows = ReadSortedByQuery(QStringLiteral("ApplMainTemp where filter_flag = 1"), ColumnList(m_columns), fields,
                                 QStringLiteral("appl_num, rowid"));
    }

    auto snapshot = NewListSnapshot(int(rows.size()), fields, fields, CChartSnapshot::kList);
    PutCaptionsAndRows(*snapshot, m_captions, rows, QStringLiteral("&nbsp"));
    KeepSnapshot(std::move(snapshot));
    // The page goes to its file as it grows.
    WritePage(QStringLiteral("fal.html"),
              [&](reportpage::PageSink& sink) { WriteHtmlPage(sink, ChartName(), m_captions, rows); });
}

void CField2View::WriteHtmlPage(reportpage::PageSink& sink, const QString& name, const QStringList& captions,
                                const std::vector<std::vector<QString>>& rows) {
    using namespace reportpage;
    QByteArray& page = sink.text;
    PutNamedHead(page, name);
    Put(page,
        "- </b></font><font size=4 color=#6666FF><b>VELT 2.1</b></font><font size=5 "
        "color=#6666FF><b><br><hr></b></font></p>");
    std::vector<QByteArray> captionCells;
    for (const QString& caption : captions) {
        QByteArray cell("<tr><td width=120 bgcolor=#CCCCFF><p><font color=#330099><b>");
        PutValue(cell, caption);
        cell += "</b></font></td><td width = 620><p>";
        captionCells.push_back(cell);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        page += "<p align=left><b>";
        page += QByteArray::number(qulonglong(i + 1));
        page += ".</b><table border cellpadding=0 cellspacing=0 bordercolor=blue>";
        for (size_t j = 0; j < captionCells.size(); ++j) {
            page += captionCells[j];
            AppendCellHtml(page, j < rows[i].size() ? rows[i][j] : QString());
            page += "</td></tr>";
        }
        page += "</table><p>";
        sink.Drain();
    }
    Put(page, "<p align=left>&nbsp;</p></body></html>");
}
