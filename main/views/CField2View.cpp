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
    if (value.isEmpty()) return QByteArrayLiteral("&nbsp");
    const QByteArray utf8 = value.toUtf8();
    std::string_view rest(utf8.constData(), size_t(utf8.size()));
    QByteArray html;
    html.reserve(utf8.size() + utf8.size() / 8);
    while (!rest.empty()) {
        const std::string_view piece = velt::text::cutToCp949Width(rest, kWrapWidth);
        if (piece.empty()) break;  // cannot happen: no character is wider than a piece
        rest.remove_prefix(piece.size());
        html += PageValue(QString::fromUtf8(piece.data(), qsizetype(piece.size()))).toUtf8();
        if (!rest.empty()) html += "<br>";
    }
    return html;
}

QStringList CField2View::RefusedColumns(const QStringList& columns) {
    QStringList refused;
    for (const QString& column : columns)
        if (!velt::fields::patentFieldOfColumn(column.toStdString())) refused << column;
    return refused;
}

QString CField2View::SelectStatement(const QStringList& columns) {
    QString list;
    for (const QString& column : columns) list += u' ' + column + u',';
    list.chop(1);
    return QStringLiteral("select") + list + QStringLiteral(" from ApplMainTemp where filter_flag = 1");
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
        const QString sql = SelectStatement(m_columns);
        rows = ReadByQuery(sql, sql, fields);
    }

    auto snapshot = NewListSnapshot(int(rows.size()), fields, fields, CChartSnapshot::kList);
    for (int c = 0; c < fields; ++c) {
        snapshot->m_ppCells[0][size_t(c)] = m_captions[c];
        snapshot->m_pExtra[size_t(c)] = m_captions[c];
    }
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields; ++c) {
            const QString& value = rows[r][size_t(c)];
            snapshot->m_ppCells[r + 1][size_t(c)] = value.isEmpty() ? QStringLiteral("&nbsp") : value;
        }
    KeepSnapshot(std::move(snapshot));
    WritePage(QStringLiteral("fal.html"), BuildHtmlPage(ChartName(), m_captions, rows));
}

QByteArray CField2View::BuildHtmlPage(const QString& name, const QStringList& captions,
                                      const std::vector<std::vector<QString>>& rows) {
    using namespace reportpage;
    QByteArray page;
    Put(page, kMetaPrefix);
    PutValue(page, name);
    Put(page, kBodyOpening);
    PutValue(page, name);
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
        page += "<p align=left><b>" + QByteArray::number(qulonglong(i + 1)) +
                ".</b><table border cellpadding=0 cellspacing=0 bordercolor=blue>";
        for (size_t j = 0; j < captionCells.size(); ++j) {
            page += captionCells[j];
            page += CellHtml(j < rows[i].size() ? rows[i][j] : QString());
            page += "</td></tr>";
        }
        page += "</table><p>";
    }
    Put(page, "<p align=left>&nbsp;</p></body></html>");
    return page;
}
