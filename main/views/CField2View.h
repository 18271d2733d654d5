#pragma once
// The field list (CHT045): the filtered patents of the subject with the
// fields the analyst chose, one numbered two-column table per patent (the
// caption of each field beside its value) on the page "fal.html". CHT045
// names the columns of the working copy ApplMainTemp and their captions; only
// the columns of the patent fields are read, any other name is refused.

#include "main/views/CReportHtmlView.h"

#include <QStringList>

class CField2View : public orbinal::views::CReportHtmlView {
    Q_OBJECT
public:
    // The longest piece of a value on one line, in code-page-949 width.
    static constexpr int kWrapWidth = 60;

    CField2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    // A value as its cell shows it: "&nbsp" when empty, else escaped and
    // broken by "<br>" into pieces of at most kWrapWidth width each, cut
    // between characters.
    static QByteArray CellHtml(const QString& value);
    static void AppendCellHtml(QByteArray& html, const QString& value);
    // The columns of the chosen fields that are not patent fields.
    static QStringList RefusedColumns(const QStringList& columns);
    // The chosen columns as a statement lists them.
    static QString ColumnList(const QStringList& columns);
    // The page, written into the sink as it grows (whole in sink.text
    // without a writer).
    static void WriteHtmlPage(orbinal::views::reportpage::PageSink& sink, const QString& name,
                              const QStringList& captions, const std::vector<std::vector<QString>>& rows);

    const QStringList& Columns() const { return m_columns; }
    const QStringList& Captions() const { return m_captions; }

protected:
    void LoadAndWritePages() override;

private:
    QStringList m_columns;   // [A] of CHT045, in its order
    QStringList m_captions;  // [B]
};
